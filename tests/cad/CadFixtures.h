// CAD files written by Open CASCADE's own writers for the converter's tests.
#pragma once
#include <string>

namespace ovratest {

// The test assembly, in millimetres, Z up, named "bench":
//   base   a 100 x 60 x 10 box at the origin, grey with a red top face,
//          part number BX-100 (description "base plate")
//   pin-1, pin-2, pin-3  one 5 x 20 cylinder (radius, height) standing at
//          (20, 30, 10), (50, 30, 10), and lying along +X from (60, 10, 15)
//          (a quarter turn about Y); steel-grey, but pin-2 red as the base's top;
//          description "locating pin"
//   cover  a 100 x 60 x 2 box at (0, 0, 30), blue with alpha 0.4, described
//          in Latin-1 bytes as "Deckel für Gehäuse"
//   datum  an empty sub-assembly at (0, 0, 50)
// STEP unless the path ends in .igs or .iges.
void WriteTestAssembly(const std::string& path);

// A STEP file in millimetres, but written with `unit` (e.g. "INCH", "M") as the file's length unit.
void WriteTestAssemblyIn(const std::string& path, const std::string& unit);

// Two parts side by side, without an assembly and without colours: the box
// "block" at the origin and the cylinder "rod" at (200, 0, 0), as STEP.
void WriteLooseParts(const std::string& path);

// A sub-assembly used twice, in millimetres, as STEP: "rack" holds "shelf-1"
// at the origin and "shelf-2" at (0, 0, 100), both the assembly "shelf",
// which holds the 10 mm box "bracket" (description "corner bracket") as
// "bracket-1" at its origin and "bracket-2" at (30, 0, 0).
void WriteNestedAssembly(const std::string& path);

// A chain of `depth` assemblies, each holding the next as "level-N" at
// (0, 0, 1), the last one the 10 mm box "leaf", as STEP.
void WriteDeepAssembly(const std::string& path, int depth);

// An assembly "board" whose instances have the names exporters make up where
// there is none, as STEP: four placements 10 mm apart of the box part
// "SW_SPST_REED", named "=>[0:1:1:2]", "7", "" and (the one real name)
// "switch-A", and one of the box part "R_0402\r\nBourns", its name wrapped
// over two lines inside the STEP string, named "[0:1:1:5]".
void WriteGeneratedNames(const std::string& path);

// One cylinder part "cylinder" of `radius`, four times as high, at the
// origin, as STEP; with `besideBox`, also the 100 mm cube "box" at x = 200.
void WriteCylinder(const std::string& path, double radius, bool besideBox);

// A valid STEP file whose data section holds no shape.
void WriteStepWithoutShapes(const std::string& path);

}  // namespace ovratest
