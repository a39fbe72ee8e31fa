// The tool end to end: the sample, the command line, and why a save failed.
#include <sys/stat.h>
#include <unistd.h>

#include "ToolSupport.h"

namespace ovratest {
namespace {

// --- sample ---------------------------------------------------------------

class Sample : public ::testing::TestWithParam<std::string> {};

TEST_P(Sample, WritesTheAssemblyAndPrintsItsHeader) {
  TempDir dir;
  const std::string out = dir / ("assembly." + GetParam());
  const ToolRun run = Tool(dir, "sample " + Quoted(out));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err, "");
  for (const char* entry : {"MODIFICATION_DATE: ", "FILE_NAME: assembly.", "DOCUMENT_TYPE: Part", "VERSION: ", "UNITS: "})
    EXPECT_NE(run.out.find(entry), std::string::npos) << entry << " missing in\n" << run.out;

  const tinygltf::Model model = Load(out);
  ASSERT_EQ(model.scenes.size(), 1u);
  ASSERT_EQ(model.scenes[0].nodes.size(), 1u);
  EXPECT_EQ(model.nodes.size(), 17u);  // root, plate, cover, shaft, datum, four bolts of three nodes
  EXPECT_EQ(model.meshes.size(), 5u);
  ASSERT_EQ(model.images.size(), 1u);
  EXPECT_EQ(model.images[0].width, 128);  // decoded from the PNG written
  // A GLB carries the PNG in its binary chunk; the JSON form a data URI.
  const bool glb = GetParam() == "glb";
  EXPECT_EQ(model.images[0].bufferView >= 0, glb);
  EXPECT_EQ(ReadBytes(out).find("\"data:image/png;base64,") != std::string::npos, !glb);
  EXPECT_EQ(model.cameras.size(), 1u);

  int bolts = 0, blended = 0, cameraNodes = 0;
  for (const auto& node : model.nodes) {
    bolts += node.name == "bolt";
    cameraNodes += node.camera == 0 && node.mesh == -1 && node.children.empty();
    if (node.name == "bolt") {
      EXPECT_EQ(node.matrix.size(), 16u);
      EXPECT_EQ(node.children.size(), 2u);
      ASSERT_TRUE(node.extras.Has("partNumber"));
      EXPECT_EQ(node.extras.Get("partNumber").Get<std::string>().rfind("ISO4017-M8x25-", 0), 0u);
    }
  }
  EXPECT_EQ(bolts, 4);
  EXPECT_EQ(cameraNodes, 1);
  for (const auto& material : model.materials) blended += material.alphaMode == "BLEND";
  EXPECT_EQ(blended, 1);
  for (const auto& mesh : model.meshes) {
    const auto& primitive = mesh.primitives.at(0);
    EXPECT_GE(primitive.indices, 0) << mesh.name;
    EXPECT_EQ(primitive.attributes.count("NORMAL"), 1u) << mesh.name;
    ExpectExactBounds(model, primitive.attributes.at("POSITION"));
  }
}

INSTANTIATE_TEST_SUITE_P(BothForms, Sample, ::testing::Values("glb", "gltf"));

// --- command line ---------------------------------------------------------

TEST(Usage, WrongArgumentsAndOutputNamesAreRefusedBeforeAnyWrite) {
  TempDir dir;
  Write(dir / "cube.stl", ovratest::AsciiStl(ovratest::Cube(1), true));
  const struct {
    std::string args;
    int exitCode;
    const char* message;
  } cases[] = {
      {"", 2, "usage: ovra-gltf sample"},
      {"convert " + Quoted(dir / "cube.stl"), 2, "usage:"},
      {"sample " + Quoted(dir / "out.obj"), 1, "out.obj: the output's name must end in .glb or .gltf"},
      {"convert " + Quoted(dir / "missing.stl") + " " + Quoted(dir / "out.glb"), 1, "missing.stl: cannot open the file"},
      {"convert " + Quoted(dir / "cube.stl") + " " + Quoted(dir / "out.obj"), 1, "out.obj: the output's name must end"},
      {"convert " + Quoted(dir / "cube.stl") + " " + Quoted(dir / "out.glb") + " --unit yards", 2,
       "--unit takes cm|in|m|mm, not \"yards\""},
      {"convert --up x " + Quoted(dir / "cube.stl") + " " + Quoted(dir / "out.glb"), 2, "--up takes y|z"},
      {"convert --unit", 2, "--unit needs a value"},
      {"convert --colour " + Quoted(dir / "cube.stl") + " " + Quoted(dir / "out.glb"), 2, "unknown option --colour"},
      {"convert -o " + Quoted(dir / "out"), 2, "no input to convert"},
      {"convert -j 0 -o " + Quoted(dir / "out") + " " + Quoted(dir / "cube.stl"), 2, "-j takes a number"},
      {"convert " + Quoted(dir / "cube.obj") + " " + Quoted(dir / "out.glb"), 1, "cube.obj: not a file ovra-gltf reads"},
      {"frobnicate", 2, "unknown command frobnicate"},
  };
  for (const auto& c : cases) {
    const ToolRun run = Tool(dir, c.args);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.args;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.args << ": " << run.err;
  }
  EXPECT_EQ(ovratest::ListDir(dir.path()), std::vector<std::string>{"cube.stl"});
}

// --- why a save failed ----------------------------------------------------------

struct Cause {
  const char* name;
  std::string target;  // relative to the test's folder
  const char* words;
};

void PrintTo(const Cause& cause, std::ostream* os) { *os << cause.name; }

class SaveCause : public ::testing::TestWithParam<Cause> {};

// The module answers every failed save alike; the tool names the cause.
TEST_P(SaveCause, IsNamedInWords) {
  const Cause& cause = GetParam();
  TempDir dir;
  Write(dir / "cube.stl", AsciiStl(Cube(1), true));
  Write(dir / "plain-file", "not a folder");
  ASSERT_EQ(::mkdir((dir / "out.glb").c_str(), 0755), 0);
  ASSERT_EQ(::mkdir((dir / "locked").c_str(), 0555), 0);
  // Root writes anywhere: the permission case runs the tool as nobody.
  std::string runner;
  if (cause.name == std::string("permission") && ::geteuid() == 0) {
    if (std::system("command -v setpriv >/dev/null") != 0) GTEST_SKIP() << "no setpriv to drop root";
    runner = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
    if (std::system((runner + Quoted(OVRA_TOOL) + " --help >/dev/null 2>&1").c_str()) != 0) {
      GTEST_SKIP() << "nobody may not run the tool where it was built";
    }
    ::chmod(dir.path().c_str(), 0755);
    ::chmod((dir / "cube.stl").c_str(), 0644);
  }
  const ToolRun run = Tool(dir, "convert " + Quoted(dir / "cube.stl") + " " + Quoted(dir / cause.target), runner);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("not written: "), std::string::npos) << run.err;
  EXPECT_NE(run.err.find(cause.words), std::string::npos) << run.err;
  ::chmod((dir / "locked").c_str(), 0755);
}

INSTANTIATE_TEST_SUITE_P(Table, SaveCause,
                         ::testing::Values(Cause{"missing-folder", "no-such-folder/cube.glb", "no-such-folder does not exist"},
                                           Cause{"file-as-folder", "plain-file/cube.glb", "plain-file is not a folder"},
                                           Cause{"folder-in-the-way", "out.glb", "a folder of that name is in the way"},
                                           Cause{"name-too-long", std::string(300, 'n') + ".glb", "is too long (304 bytes"},
                                           Cause{"permission", "locked/cube.glb", "no permission to write in the folder"}),
                         [](const auto& info) { return TestName(info.param.name); });

}  // namespace
}  // namespace ovratest
