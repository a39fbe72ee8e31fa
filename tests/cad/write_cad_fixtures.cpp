// Writes the CAD fixtures into a folder: the test assembly as STEP (millimetres
// and inches) and as IGES, the sub-assembly used twice and the two loose
// parts, for the runs that the external checkers read.
#include <cstdio>
#include <exception>
#include <string>

#include "CadFixtures.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: write_cad_fixtures DIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  try {
    ovratest::WriteTestAssembly(dir + "/bench.step");
    ovratest::WriteTestAssemblyIn(dir + "/bench-inch.stp", "INCH");
    ovratest::WriteTestAssembly(dir + "/bench.igs");
    ovratest::WriteNestedAssembly(dir + "/rack.step");
    ovratest::WriteGeneratedNames(dir + "/names.step");
    ovratest::WriteLooseParts(dir + "/loose.step");
  } catch (const std::exception& error) {
    std::fprintf(stderr, "write_cad_fixtures: %s\n", error.what());
    return 1;
  }
  return 0;
}
