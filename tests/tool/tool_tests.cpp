// The tool end to end: the sample, the command line, and why a save failed.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>

#include "ToolSupport.h"

namespace ovratest {
namespace {

// --- sample ---------------------------------------------------------------

class Sample : public ::testing::TestWithParam<std::string> {};

// The parameter is the file extension, which alone picks the form written, so one body of checks
// covers both. The exit code is asserted, not merely expected, because everything further down
// loads the file this run had to produce.
TEST_P(Sample, WritesTheAssemblyAndPrintsItsHeader) {
  TempDir dir;
  const std::string out = dir / ("assembly." + GetParam());
  const ToolRun run = Tool(dir, "sample " + Quoted(out));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err, "");
  // Texts stop where the content starts to vary: "FILE_NAME: assembly." ends at the dot so that it
  // fits both extensions, and the date, version and units are left open.
  for (const char* entry : {"MODIFICATION_DATE: ", "FILE_NAME: assembly.", "DOCUMENT_TYPE: Part", "VERSION: ", "UNITS: "})
    EXPECT_NE(run.out.find(entry), std::string::npos) << entry << " missing in\n" << run.out;

  // The file is read back through tinygltf, so the counts below describe what a reader finds in it
  // and not what the tool believes it wrote.
  const tinygltf::Model model = Load(out);
  ASSERT_EQ(model.scenes.size(), 1u);
  ASSERT_EQ(model.scenes[0].nodes.size(), 1u);
  // Five single nodes plus 4 x 3 for the bolts make 17; a bolt has three because it is a parent
  // with two children, which the loop below checks.
  EXPECT_EQ(model.nodes.size(), 17u);  // root, plate, cover, shaft, datum, four bolts of three nodes
  EXPECT_EQ(model.meshes.size(), 5u);
  ASSERT_EQ(model.images.size(), 1u);
  EXPECT_EQ(model.images[0].width, 128);  // decoded from the PNG written
  // A GLB carries the PNG in its binary chunk; the JSON form a data URI.
  const bool glb = GetParam() == "glb";
  // tinygltf leaves bufferView at -1 for an image outside the binary chunk. Comparing the test
  // with `glb` checks both directions: a GLB must have the view, and the JSON form must not.
  EXPECT_EQ(model.images[0].bufferView >= 0, glb);
  EXPECT_EQ(ReadBytes(out).find("\"data:image/png;base64,") != std::string::npos, !glb);
  EXPECT_EQ(model.cameras.size(), 1u);

  // Comparisons are added as 0 or 1, so one pass over the nodes yields exact counts, and a surplus
  // bolt or camera node fails as surely as a missing one.
  int bolts = 0, blended = 0, cameraNodes = 0;
  for (const auto& node : model.nodes) {
    bolts += node.name == "bolt";
    // A node counts here when it names camera 0 and carries nothing else: -1 is tinygltf's "no
    // mesh", and it may have no children.
    cameraNodes += node.camera == 0 && node.mesh == -1 && node.children.empty();
    if (node.name == "bolt") {
      EXPECT_EQ(node.matrix.size(), 16u);
      EXPECT_EQ(node.children.size(), 2u);
      ASSERT_TRUE(node.extras.Has("partNumber"));
      // rfind from position 0 can match at the very start or not at all, so a result of 0 means
      // "begins with". "ISO4017-M8x25-3" passes, while the same text after another prefix gives
      // npos. What follows the last dash is left open.
      EXPECT_EQ(node.extras.Get("partNumber").Get<std::string>().rfind("ISO4017-M8x25-", 0), 0u);
    }
  }
  EXPECT_EQ(bolts, 4);
  EXPECT_EQ(cameraNodes, 1);
  for (const auto& material : model.materials) blended += material.alphaMode == "BLEND";
  EXPECT_EQ(blended, 1);
  for (const auto& mesh : model.meshes) {
    // The calls to `at` throw when a mesh has no primitive or a primitive no POSITION, which ends
    // this test as failed instead of reading past the end. The first primitive of a mesh is the
    // one looked at.
    const auto& primitive = mesh.primitives.at(0);
    EXPECT_GE(primitive.indices, 0) << mesh.name;
    EXPECT_EQ(primitive.attributes.count("NORMAL"), 1u) << mesh.name;
    ExpectExactBounds(model, primitive.attributes.at("POSITION"));
  }
}

// Each value serves twice: as the output's extension, and in the test as the switch for where the
// PNG is expected to be stored.
INSTANTIATE_TEST_SUITE_P(BothForms, Sample, ::testing::Values("glb", "gltf"), PrintedName());

// --- command line ---------------------------------------------------------

std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

// Each command line against its exit code and what it prints first: help and
// the version on standard output, a usage error as one line on standard error
// followed by the hint to the help of the command concerned.
TEST(CommandLine, FollowsTheConventionsAndRefusesWrongUsageInOneLine) {
  TempDir dir;
  Write(dir / "cube.stl", AsciiStl(Cube(1), true));
  const std::string cube = Quoted(dir / "cube.stl");
  const std::string hint = "Try 'ovra-gltf convert --help' for more information.";
#if OVRA_WITH_CAD
  const std::string formats = "STL, STEP and IGES";
#else
  const std::string formats = "STL";
#endif
  const std::string tool = "Writes glTF 2.0 files through the OVRAGLTFBase module: a sample assembly, or " + formats;
  const struct {
    std::string args;
    int exitCode;
    std::string first;  // how standard output begins (exit 0), or the first line of standard error
    std::string hint = "";  // the second line of standard error
  } cases[] = {
      {"--help", 0, tool},
      {"-h", 0, tool},
      {"help", 0, tool},
      {"convert --help", 0, "convert " + formats + " files into glTF files"},
      {"help convert", 0, "convert " + formats + " files into glTF files"},
      {"sample -h", 0, "write the sample assembly (a plate, four bolts, a cover, a shaft)"},
      {"--version", 0, "ovra-gltf 1.0.0"},
      // The value after "=", attached to a short option, bundled; "--" ends the options.
      {"convert --unit=in --up=y " + cube + " " + Quoted(dir / "a.glb"), 0, "converted " + (dir / "cube.stl")},
      {"convert -j2 -o " + Quoted(dir / "b") + " " + cube, 0, "converted " + (dir / "cube.stl")},
      {"convert -qj 2 -o " + Quoted(dir / "c") + " " + cube, 0, ""},
      {"convert -- " + cube + " " + Quoted(dir / "-d.glb"), 0, "converted " + (dir / "cube.stl")},
      {"", 2, "ovra-gltf: no command given (the commands: sample, convert, help)",
       "Try 'ovra-gltf --help' for more information."},
      {"frobnicate", 2, "ovra-gltf: unknown command 'frobnicate' (the commands: sample, convert, help)",
       "Try 'ovra-gltf --help' for more information."},
      {"--colour", 2, "ovra-gltf: unknown command '--colour' (the commands: sample, convert, help)",
       "Try 'ovra-gltf --help' for more information."},
      {"-q convert " + cube + " " + Quoted(dir / "e.glb"), 2,
       "ovra-gltf: unknown option '-q' (a command's options follow its name)",
       "Try 'ovra-gltf --help' for more information."},
      {"convert --colour " + cube + " " + Quoted(dir / "e.glb"), 2, "ovra-gltf: unknown option '--colour'", hint},
      {"convert " + cube, 2, "ovra-gltf: convert takes IN OUT, or -o OUTDIR IN...", hint},
      {"convert " + cube + " " + Quoted(dir / "e.glb") + " " + Quoted(dir / "f.glb"), 2,
       "ovra-gltf: convert takes IN OUT, or -o OUTDIR IN...", hint},
      {"convert -o " + Quoted(dir / "g"), 2, "ovra-gltf: no input to convert into '" + (dir / "g") + "'", hint},
      {"convert " + cube + " " + Quoted(dir / "out.obj"), 2,
       "ovra-gltf: '" + (dir / "out.obj") + "': the output's name must end in .glb or .gltf", hint},
      {"convert " + cube + " -", 2, "ovra-gltf: '-': the output's name must end in .glb or .gltf", hint},
      {"sample " + Quoted(dir / "s.txt"), 2,
       "ovra-gltf: '" + (dir / "s.txt") + "': the output's name must end in .glb or .gltf",
       "Try 'ovra-gltf sample --help' for more information."},
      {"sample", 2, "ovra-gltf: sample takes one output file", "Try 'ovra-gltf sample --help' for more information."},
      {"convert --unit yards " + cube + " " + Quoted(dir / "e.glb"), 2, "ovra-gltf: --unit: takes cm|in|m|mm, not 'yards'",
       hint},
      {"convert --up=x " + cube + " " + Quoted(dir / "e.glb"), 2, "ovra-gltf: --up: takes y|z, not 'x'", hint},
      {"convert --format obj -o " + Quoted(dir / "g") + " " + cube, 2, "ovra-gltf: --format: takes glb|gltf, not 'obj'",
       hint},
      {"convert -j 0 -o " + Quoted(dir / "g") + " " + cube, 2,
       "ovra-gltf: --jobs: takes a number of threads (1 or more), not '0'", hint},
      {"convert -jx -o " + Quoted(dir / "g") + " " + cube, 2,
       "ovra-gltf: --jobs: takes a number of threads (1 or more), not 'x'", hint},
      {"convert --angle 1.5708 " + cube + " " + Quoted(dir / "e.glb"), 2,
       "ovra-gltf: --angle: takes a number in (0, pi/2], not '1.5708'", hint},
      {"convert --angle=0 " + cube + " " + Quoted(dir / "e.glb"), 2,
       "ovra-gltf: --angle: takes a number in (0, pi/2], not '0'", hint},
      {"convert --deflection -0.1 " + cube + " " + Quoted(dir / "e.glb"), 2,
       "ovra-gltf: --deflection: takes a number in (0, inf), not '-0.1'", hint},
      {"convert --deflection nan " + cube + " " + Quoted(dir / "e.glb"), 2,
       "ovra-gltf: --deflection: takes a number in (0, inf), not 'nan'", hint},
  };
  for (const auto& c : cases) {
    const ToolRun run = Tool(dir, c.args);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.args << "\n" << run.err;
    if (c.exitCode == 0) {
      EXPECT_EQ(FirstLine(run.out).substr(0, c.first.size()), c.first) << c.args;
      continue;
    }
    EXPECT_EQ(run.out, "") << c.args;
    EXPECT_EQ(run.err, c.first + "\n" + c.hint + "\n") << c.args;
  }
  // A value that a parser would read as the next option is still refused.
  EXPECT_EQ(Tool(dir, "convert --unit").exitCode, 2);
  EXPECT_EQ(ListDir(dir.path()), (std::vector<std::string>{"-d.glb", "a.glb", "b", "c", "cube.stl"}));
  EXPECT_EQ(ListDir(dir / "c"), std::vector<std::string>{"cube.glb"});
}

TEST(CommandLine, HelpNamesEveryOptionAndTheExitCodes) {
  TempDir dir;
  const ToolRun run = Tool(dir, "convert --help");
  ASSERT_EQ(run.exitCode, 0);
  for (const char* text : {"--unit cm|in|m|mm", "--up y|z", "--normals",
#if OVRA_WITH_CAD
                           "--deflection F", "at most 20 mm (0.001)", "--angle RAD", "whatever the part's size (0.5)",
                           "--timeout SECONDS",
#endif
                           "-o,--output-dir OUTDIR", "--format glb|gltf", "-j,--jobs N", "-q,--quiet", "-v,--verbose",
                           "Exit codes: 0 done; 1 a file could not be converted or written; 2 wrong usage;",
                           "130 and 143 ended by SIGINT and SIGTERM"})
    EXPECT_NE(run.out.find(text), std::string::npos) << text << " missing in\n" << run.out;
  const ToolRun version = Tool(dir, "--version");
  // The release as the build found it, never an empty name. (No std::regex:
  // GCC 12 warns inside it in sanitized builds.)
  const size_t at = version.out.find("glTF library tinygltf ");
  ASSERT_NE(at, std::string::npos) << version.out;
  unsigned major = 0, minor = 0, patch = 0;
  char end = 0;
  EXPECT_EQ(std::sscanf(version.out.c_str() + at, "glTF library tinygltf %u.%u.%u%c", &major, &minor, &patch, &end), 4)
      << version.out;
  EXPECT_EQ(end, '\n') << version.out;
}

// --- what a run prints -------------------------------------------------------

TEST(Output, OneLineAConversionNothingWithQuietMoreWithVerbose) {
  TempDir dir;
  Write(dir / "cube.stl", AsciiStl(Cube(1), true));
  const std::string cube = Quoted(dir / "cube.stl"), glb = Quoted(dir / "cube.glb");
  // Twelve triangles are the cube's six faces, two to a face. The same line is reused as the start
  // of the verbose output, so both forms have to agree to the character.
  const std::string line = "converted " + (dir / "cube.stl") + " -> " + (dir / "cube.glb") + " (12 triangles, 1 part)\n";

  const ToolRun plain = Tool(dir, "convert " + cube + " " + glb);
  EXPECT_EQ(plain.out, line);
  EXPECT_EQ(plain.err, "");
  // The output already exists from the run before, and the verbose run writes it again: an
  // existing file is replaced without a question or a warning.
  const ToolRun quiet = Tool(dir, "convert -q " + cube + " " + glb);
  EXPECT_EQ(quiet.exitCode, 0);
  EXPECT_EQ(quiet.out + quiet.err, "");
  // -v: the reader's account, the size, the header read back, the stage times.
  const ToolRun verbose = Tool(dir, "convert --verbose " + cube + " " + glb);
  // Verbose output has to begin with the plain line and then add indented details. The 12
  // triangles have 36 corners, but a cube has 8 distinct points, hence "8 positions".
  EXPECT_EQ(verbose.out.rfind(line + "  ASCII STL, 12 triangles, 8 positions\n  ", 0), 0u) << verbose.out;
  for (const char* text : {" bytes written\n", "  FILE_NAME: cube.glb\n", "  UNITS: ", "  times: reading and building "})
    EXPECT_NE(verbose.out.find(text), std::string::npos) << text << " missing in\n" << verbose.out;

  // A batch: a line a file and the summary, or only the errors.
  Write(dir / "bad.stl", "solid bad\n facet normal 0 0 1\n");
  // The good file comes with one that ends right after its first facet line, before any vertex, so
  // a single batch yields one success and one failure.
  const std::string batch = "convert -o " + Quoted(dir / "out") + " " + cube + " " + Quoted(dir / "bad.stl");
  const ToolRun all = Tool(dir, batch);
  // Standard output carries the conversion that worked and the summary. The failed file is counted
  // there, but its message goes to standard error.
  EXPECT_EQ(all.out, "converted " + (dir / "cube.stl") + " -> " + (dir / "out/cube.glb") +
                         " (12 triangles, 1 part)\n2 files: 1 converted, 1 failed\n");
  const ToolRun errorsOnly = Tool(dir, batch + " -q");
  EXPECT_EQ(errorsOnly.exitCode, 1);
  EXPECT_EQ(errorsOnly.out, "");
  // Quiet drops the conversion line and the summary and must leave errors untouched, so the two
  // runs are compared with each other. The next check then fixes their number at one line for the
  // one bad file.
  EXPECT_EQ(errorsOnly.err, all.err);
  EXPECT_EQ(std::count(all.err.begin(), all.err.end(), '\n'), 1) << all.err;
  // One file gives the singular "1 file:", where the batch above gave "2 files:". The newline in
  // front makes sure that the summary starts a line of its own after the conversion's.
  EXPECT_NE(Tool(dir, "convert -o " + Quoted(dir / "one") + " " + cube).out.find("\n1 file: 1 converted, 0 failed\n"),
            std::string::npos);
}

// Options that the inputs do not use are told once each, not refused; -q
// silences them with everything else that is no error.
TEST(Output, WarnsOnceForEachOptionThatDoesNotApply) {
  TempDir dir;
  Write(dir / "a.stl", AsciiStl(Cube(1), true));
  Write(dir / "b.stl", AsciiStl(Tetrahedron(), true));
  // Two STL inputs show how a warning is gathered: it names the first file and counts the rest, so
  // 2 inputs read as a.stl "and 1 more" instead of two warnings.
  const std::string two = Quoted(dir / "a.stl") + " " + Quoted(dir / "b.stl");
  // `warnings` is the whole of standard error in the order the tool prints it, which is not the
  // order of the command line: --angle is given before --deflection but warned about after it, and
  // --timeout likewise comes after --quantize-normal.
  const struct {
    std::string args;
    std::string warnings;
  } cases[] = {
      {"convert -j 4 --format gltf " + Quoted(dir / "a.stl") + " " + Quoted(dir / "a.glb"),
       "ovra-gltf: warning: --jobs applies to a batch (-o) only; ignored\n"
       "ovra-gltf: warning: --format applies to a batch (-o) only; ignored, the output's name picks the form\n"},
      {"convert --angle 0.2 --deflection=0.01 -o " + Quoted(dir / "out") + " " + two,
       "ovra-gltf: warning: --deflection applies to STEP and IGES input only; ignored for " + (dir / "a.stl") +
           " and 1 more\n"
           "ovra-gltf: warning: --angle applies to STEP and IGES input only; ignored for " + (dir / "a.stl") +
           " and 1 more\n"},
      {"convert --timeout 5 --quantize-normal 8 " + Quoted(dir / "a.stl") + " " + Quoted(dir / "c.glb"),
       "ovra-gltf: warning: --quantize-normal applies with --compress draco only; ignored\n"
       "ovra-gltf: warning: --timeout applies to STEP and IGES input only; ignored for " + (dir / "a.stl") + "\n"},
      {"convert --unit in --normals " + Quoted(dir / "a.stl") + " " + Quoted(dir / "b.glb"), ""},
  };
  for (const auto& c : cases) {
    const ToolRun run = Tool(dir, c.args);
    // Warnings do not change the exit code. In the last row the empty text demands silence, since
    // --unit and --normals do apply to STL input.
    EXPECT_EQ(run.exitCode, 0) << c.args << "\n" << run.err;
    EXPECT_EQ(run.err, c.warnings) << c.args;
    // The flag is put after the file names, so this also relies on options being accepted behind
    // the positional arguments. The output from the first run is simply written again.
    const ToolRun quiet = Tool(dir, c.args + " -q");
    EXPECT_EQ(quiet.out + quiet.err, "") << c.args;
  }
}

TEST(Output, SampleAlwaysPrintsTheHeaderItReadsBack) {
  TempDir dir;
  const ToolRun run = Tool(dir, "sample -v " + Quoted(dir / "s.glb"));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // The line is checked up to the opening bracket; the size after it depends on the sample's
  // content and is left open.
  EXPECT_EQ(run.out.rfind("wrote " + (dir / "s.glb") + " (", 0), 0u) << run.out;
  EXPECT_NE(run.out.find("  DOCUMENT_TYPE: Part\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("  times: "), std::string::npos) << run.out;
  // Quiet silences the header as well, although a sample run prints it without being asked to.
  const ToolRun quiet = Tool(dir, "sample -q " + Quoted(dir / "t.glb"));
  EXPECT_EQ(quiet.exitCode, 0);
  EXPECT_EQ(quiet.out + quiet.err, "");
}

// --- the cause of a failure ----------------------------------------------------

struct Cause {
  // Becomes part of the test's name, so it has to be unique in the table and may hold nothing but
  // letters, digits and underscores.
  const char* name;
  std::string args;  // "{}" stands for the test's folder
  std::string error;  // all of standard error, "{}" again for the folder
  // Set for causes that come from permissions. They need a user whom the modes bind, so the test
  // changes user or skips when it cannot have one.
  bool asNobody = false;
};

// GoogleTest finds this overload by the argument's type. Without it, a failing case would be
// described by the bytes of the struct instead of its name.
void PrintTo(const Cause& cause, std::ostream* os) { *os << cause.name; }

std::string InDir(std::string text, const std::string& dir) {
  for (size_t at; (at = text.find("{}")) != std::string::npos;) text.replace(at, 2, dir);
  return text;
}

class FailureCause : public ::testing::TestWithParam<Cause> {};

// Each cause in the system's words, found by a real file system, and before
// any conversion starts wherever it can be: one line, exit 1, no output.
TEST_P(FailureCause, IsTheSystemsInOneLine) {
  // Every cause gets the same prepared folder and picks its obstacle by name, so a new row in the
  // table usually needs no new setup.
  const Cause& cause = GetParam();
  TempDir dir;
  Write(dir / "cube.stl", AsciiStl(Cube(1), true));
  Write(dir / "secret.stl", AsciiStl(Cube(1), true));
  ::chmod((dir / "secret.stl").c_str(), 0);
  // An ordinary file used where a folder is needed makes the system answer "Not a directory", both
  // for a single output below it and for a batch folder.
  Write(dir / "plain-file", "not a folder");
  // The folders carry valid file extensions on purpose: out.glb and part.step pass the check of
  // the names, and the failure comes from the file system instead of being a usage error.
  ASSERT_EQ(::mkdir((dir / "out.glb").c_str(), 0755), 0);
  ASSERT_EQ(::mkdir((dir / "part.step").c_str(), 0755), 0);
  // Mode 0555 lets a folder be listed and entered but not written, so looking at it works and
  // creating a file in it fails.
  ASSERT_EQ(::mkdir((dir / "locked").c_str(), 0555), 0);
  std::filesystem::create_symlink("/dev/full", dir / "full.glb");
  // Root reads and writes anywhere: the permission cases run the tool as nobody.
  std::string runner;
  if (cause.asNobody && ::geteuid() == 0) {
    if (std::system("command -v setpriv >/dev/null") != 0) GTEST_SKIP() << "no setpriv to drop root";
    // Supplementary groups are dropped together with the user and group, because a group left over
    // from root could still grant the access that the case needs refused.
    runner = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
    // A trial run comes first: if nobody cannot reach the binary, for instance below a closed home
    // folder, the real run would fail for that reason and with other words, so the case is
    // skipped.
    if (std::system((runner + Quoted(OVRA_TOOL) + " --help >/dev/null 2>&1").c_str()) != 0) {
      GTEST_SKIP() << "nobody may not run the tool where it was built";
    }
    ::chmod(dir.path().c_str(), 0755);
    ::chmod((dir / "cube.stl").c_str(), 0644);
  } else if (cause.asNobody && ::access((dir / "secret.stl").c_str(), R_OK) == 0) {
    // A user other than root may still hold rights that override file modes. Reading secret.stl,
    // which has mode 0, is the probe for that.
    GTEST_SKIP() << "this user reads what it may not";
  }
  // Listed after the setup and just before the run, so that any difference afterwards, an output
  // or a temporary file, comes from the tool.
  const std::vector<std::string> before = ListDir(dir.path());
  const ToolRun run = Tool(dir, InDir(cause.args, dir.path().string()), runner);
  EXPECT_EQ(run.exitCode, 1);
  // The placeholder is filled in on both sides, in the command and in the message. Comparing all
  // of standard error is what holds the tool to a single line.
  EXPECT_EQ(run.err, InDir(cause.error, dir.path().string()) + "\n");
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(ListDir(dir.path()), before);
  // The listing above shows the names directly in the folder, not what lies inside them, so the
  // locked folder is looked into separately.
  EXPECT_TRUE(ListDir(dir / "locked").empty());
  ::chmod((dir / "locked").c_str(), 0755);
}

// With ".glb" the name is 304 bytes long, beyond the 255 that common Linux file systems allow for
// one path component.
const std::string kTooLong(300, 'n');

// Rows ending in `true` depend on permissions; the others fail because of the kind of path, which
// stops root as well, so they run as whoever started the tests.
INSTANTIATE_TEST_SUITE_P(
    Table, FailureCause,
    ::testing::Values(
        Cause{"MissingInput", "convert {}/missing.stl {}/a.glb",
              "ovra-gltf: {}/missing.stl: cannot read: No such file or directory"},
        Cause{"UnreadableInput", "convert {}/secret.stl {}/a.glb",
              "ovra-gltf: {}/secret.stl: cannot read: Permission denied", true},
        Cause{"FolderAsInput", "convert {}/part.step {}/a.glb", "ovra-gltf: {}/part.step: cannot read: Is a directory"},
        Cause{"MissingFolder", "convert {}/cube.stl {}/no-such-folder/a.glb",
              "ovra-gltf: {}/no-such-folder/a.glb: cannot write: No such file or directory"},
        Cause{"FileAsFolder", "convert {}/cube.stl {}/plain-file/a.glb",
              "ovra-gltf: {}/plain-file/a.glb: cannot write: Not a directory"},
        Cause{"FolderInTheWay", "convert {}/cube.stl {}/out.glb", "ovra-gltf: {}/out.glb: cannot write: Is a directory"},
        Cause{"NameTooLong", "convert {}/cube.stl {}/" + kTooLong + ".glb",
              "ovra-gltf: {}/" + kTooLong + ".glb: cannot write: File name too long"},
        Cause{"UnwritableFolder", "convert {}/cube.stl {}/locked/a.glb",
              "ovra-gltf: {}/locked/a.glb: cannot write: Permission denied", true},
        // Found only by the save, which tells the tool what the system said.
        Cause{"ProcFileSystem", "convert {}/cube.stl /proc/a.glb",
              "ovra-gltf: /proc/a.glb: cannot write: No such file or directory"},
        Cause{"NoSpace", "convert {}/cube.stl {}/full.glb", "ovra-gltf: {}/full.glb: cannot write: No space left on device"},
        Cause{"SampleIntoMissingFolder", "sample {}/no-such-folder/s.glb",
              "ovra-gltf: {}/no-such-folder/s.glb: cannot write: No such file or directory"},
        // A batch into a folder it cannot use fails at once, in one line.
        Cause{"BatchIntoAFile", "convert -o {}/plain-file {}/cube.stl",
              "ovra-gltf: {}/plain-file: cannot make the folder: Not a directory"},
        Cause{"BatchIntoUnwritableFolder", "convert -o {}/locked {}/cube.stl",
              "ovra-gltf: {}/locked: cannot write in the folder: Permission denied", true},
        Cause{"BatchUnderAFile", "convert -o {}/plain-file/out {}/cube.stl",
              "ovra-gltf: {}/plain-file/out: cannot make the folder: Not a directory"}),
    [](const auto& info) { return std::string(info.param.name); });

// In a batch, an input that cannot be read is told before any conversion
// starts, and the others are converted all the same.
TEST(FailureCause, UnreadableInputsOfABatchAreToldFirst) {
  TempDir dir;
  Write(dir / "cube.stl", AsciiStl(Cube(1), true));
  // The missing file stands first, so a tool that gave up at its first bad input would never reach
  // the cube.
  const ToolRun run = Tool(dir, "convert -o " + Quoted(dir / "out") + " " + Quoted(dir / "missing.stl") + " " +
                                    Quoted(dir / "cube.stl"));
  // One failed input is enough for exit code 1, even though the other was converted and its file
  // is kept.
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err, "ovra-gltf: " + (dir / "missing.stl") + ": cannot read: No such file or directory\n");
  EXPECT_NE(run.out.find("2 files: 1 converted, 1 failed"), std::string::npos) << run.out;
  EXPECT_EQ(ListDir(dir / "out"), std::vector<std::string>{"cube.glb"});
}

// --- interrupts -----------------------------------------------------------

// True once `pid` handles SIGINT itself (its interrupt guard is set up).
bool CatchesInterrupt(pid_t pid) {
  // When the process is gone or the system has no such file, the stream does not open, the loop is
  // skipped and the answer is false.
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    // SigCgt is a hexadecimal mask in which signal n has bit n - 1. SIGINT is 2, so bit 1 counts:
    // 0x4002 shifted right by 1 is 0x2001, whose lowest bit is set. The label takes 7 characters,
    // and stoull skips the blank after it.
    if (line.rfind("SigCgt:", 0) == 0) return (std::stoull(line.substr(7), nullptr, 16) >> (SIGINT - 1)) & 1;
  }
  return false;
}

// Two runs write one output: the first still waits for its input (a FIFO)
// when the second finishes; interrupting the first leaves the second's file.
TEST(Interrupt, AnotherRunsFinishedOutputOutlivesThisRunsInterrupt) {
  TempDir dir;
  const std::string slow = dir / "slow.stl", input = dir / "part.stl", output = dir / "out.glb";
  // Opening a FIFO for reading blocks until someone opens it for writing, which holds the first
  // run at its input for as long as the test needs.
  ASSERT_EQ(::mkfifo(slow.c_str(), 0600), 0);
  Write(input, AsciiStl(Tetrahedron(), true));
  // Started by hand because the test needs the process id to send the signal, and needs to go on
  // while this run is still waiting.
  const pid_t first = ::fork();
  ASSERT_GE(first, 0);
  if (first == 0) {
    ::execl(OVRA_TOOL, "ovra-gltf", "convert", slow.c_str(), output.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  // A SIGINT sent before the handler is in place would kill the process by default, and its
  // cleanup, which this test is about, would never run. The deadline keeps a tool that never sets
  // a handler from hanging the test.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!CatchesInterrupt(first) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  const ToolRun second = Tool(dir, "convert " + Quoted(input) + " " + Quoted(output));
  EXPECT_EQ(second.exitCode, 0) << second.err;
  // Kept before the signal is sent, as the reference for what the interrupted run must leave
  // alone.
  const std::string written = ReadBytes(output);
  ::kill(first, SIGINT);
  // A run whose signals a sanitizer's runtime queues takes them only once it
  // is out of the blocking open: give it a writer (none is needed otherwise,
  // and then this open fails with ENXIO).
  const int writer = ::open(slow.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  // Opening and closing at once gives a waiting reader an immediate end of file, enough to bring
  // it out of the blocking open.
  if (writer >= 0) ::close(writer);
  int status = 0;
  // Waiting for the end matters for the order too: the output may be judged only after the first
  // run has finished whatever cleanup it does.
  ASSERT_EQ(::waitpid(first, &status, 0), first);
  // The process has to die of the signal itself and not exit with a code of its own; a shell
  // reports such an end as 128 + 2 = 130.
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << "the first run must end by the signal";
  // Without this, an output that was never written would compare equal as two empty strings.
  EXPECT_FALSE(written.empty());
  EXPECT_EQ(ReadBytes(output), written) << "the second run's file went";
}

}  // namespace
}  // namespace ovratest
