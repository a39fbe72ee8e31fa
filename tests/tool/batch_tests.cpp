// `convert -o OUTDIR IN...`: many files, folders among them, on a pool of threads.
#include <algorithm>
#include <filesystem>

#include "ToolSupport.h"

namespace ovratest {
namespace {

// Five of the six files written here are tried: notes.txt is passed over because a folder gives
// only the files with an extension the tool reads. The two bad files make the exit code 1 yet must
// not stop the other three from being written.
TEST(Batch, WritesEveryGoodFileReportsTheBadOnesAndFails) {
  TempDir dir;
  std::filesystem::create_directory(dir / "parts");
  Write(dir / "parts/cube.stl", AsciiStl(Cube(1), true));
  // The capital extension must be taken from the folder too, and the output keeps the spelling of
  // the stem: Sphere.glb.
  Write(dir / "parts/Sphere.STL", BinaryStl(Sphere(6, 10), true));
  Write(dir / "parts/broken.stl", "solid broken\n facet normal 0 0 1\n  outer loop\n");
  Write(dir / "parts/notes.txt", "not a model, and not taken from the folder");
  Write(dir / "tetra.stl", BinaryStl(Tetrahedron(), false));
  Write(dir / "empty.stl", "");

  // Three threads share five files, so the checks below search for each message rather than expect
  // an order.
  const ToolRun run = Tool(dir, "convert -j 3 --unit cm -o " + Quoted(dir / "out") + " " + Quoted(dir / "parts") +
                                    " " + Quoted(dir / "tetra.stl") + " " + Quoted(dir / "empty.stl"));
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(ListDir(dir / "out"), (std::vector<std::string>{"Sphere.glb", "cube.glb", "tetra.glb"}));
  EXPECT_NE(run.err.find("broken.stl: line 3: unexpected end of file"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("empty.stl: empty file"), std::string::npos) << run.err;
  // One line for each failed file: a line about notes.txt would make it three.
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 2) << run.err;
  EXPECT_NE(run.out.find("5 files: 3 converted, 2 failed"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("tetra.stl -> " + (dir / "out/tetra.glb") + " (4 triangles, 1 part)\n"), std::string::npos)
      << run.out;
  // Each file is its own document with the batch's options.
  const tinygltf::Model sphere = Load(dir / "out/Sphere.glb");
  // The accessor's maximum z is in file units. With z up by default it becomes the world's y,
  // times 0.01 for centimetres.
  const double highest = sphere.accessors.at(sphere.meshes.at(0).primitives.at(0).attributes.at("POSITION")).maxValues.at(2);
  EXPECT_NEAR(WorldBounds(sphere).max[1], highest * 0.01, 1e-8);
  EXPECT_EQ(sphere.nodes.at(0).name, "Sphere");
}

TEST(Batch, AllGoodExitsZero) {
  TempDir dir;
  std::string inputs;
  for (int i = 0; i < 12; ++i) {
    const std::string in = dir / ("part" + std::to_string(i) + ".stl");
    Write(in, BinaryStl(Sphere(4 + i, 8), true));
    inputs += " " + Quoted(in);
  }
  // Neither "new" nor "folder" exists yet: the tool has to make both levels.
  const ToolRun run = Tool(dir, "convert -o " + Quoted(dir / "new/folder") + inputs);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(ListDir(dir / "new/folder").size(), 12u);
  for (int i = 0; i < 12; ++i) {
    const tinygltf::Model model = Load(dir / ("new/folder/part" + std::to_string(i) + ".glb"));
    // The same Sphere call gives the expected count, so output i is held against input i.
    EXPECT_EQ(Triangles(model, model.meshes.at(0).primitives.at(0)).size(), Sphere(4 + i, 8).size());
  }
}

TEST(Batch, RefusesInputsThatWouldWriteOneFile) {
  TempDir dir;
  std::filesystem::create_directory(dir / "a");
  std::filesystem::create_directory(dir / "b");
  std::filesystem::create_directory(dir / "none");
  Write(dir / "a/part.stl", AsciiStl(Cube(1), true));
  Write(dir / "b/part.stl", AsciiStl(Cube(2), true));
  const struct {
    std::string inputs;
    std::string message;
  } cases[] = {
      {Quoted(dir / "a") + " " + Quoted(dir / "b"),
       (dir / "a/part.stl") + " and " + (dir / "b/part.stl") + " would both write " + (dir / "out/part.glb")},
      {Quoted(dir / "none"), (dir / "none") + ": the folder holds no file ovra-gltf reads"},
  };
  // A usage error: one line and the hint, not the whole help.
  for (const auto& c : cases) {
    // Exit code 2 sets a refused command line apart from a failed conversion, which gives 1.
    const ToolRun run = Tool(dir, "convert -o " + Quoted(dir / "out") + " " + c.inputs);
    EXPECT_EQ(run.exitCode, 2) << c.inputs;
    EXPECT_EQ(run.err, "ovra-gltf: " + c.message + "\nTry 'ovra-gltf convert --help' for more information.\n");
    // The refusal comes before the output folder is made, so the second case starts without one as
    // well.
    EXPECT_FALSE(std::filesystem::exists(dir / "out"));
  }
}

}  // namespace
}  // namespace ovratest
