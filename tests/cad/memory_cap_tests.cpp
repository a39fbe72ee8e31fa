// --max-memory: a CAD file whose conversion needs more than the cap fails
// alone with "not enough memory", in a batch too; one within it converts.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "CadFixtures.h"
#include "ToolSupport.h"

namespace ovratest {
namespace {

// What the tool says of the file that needs more. Open CASCADE 7.8's mesher
// does not survive the allocation it is refused (its worker dies of SIGSEGV),
// which the tool can tell only as a crash; 7.6's throws, and the tool names
// the memory.
std::string FailureOfTheCappedFile(const std::string& in) {
#if OVRA_OPENCASCADE_MESHER_FAULTS_WITHOUT_MEMORY
  return "ovra-gltf: " + in + ": the mesher crashed on this file (signal 11)\n";
#else
  return "ovra-gltf: not enough memory to convert " + in + "\n";
#endif
}

// Curved faces this fine take the mesher some hundred MiB; the boxes of the
// rack stay at two triangles a face whatever the tolerance.
constexpr const char* kFine = "--deflection 1e-7 --angle 0.002 ";

class MemoryCap : public ::testing::Test {
protected:
  void SetUp() override {
    if (kSanitized) GTEST_SKIP() << "address space caps do not apply to sanitized builds";
    WriteTestAssembly(dir / "bench.step");
    WriteNestedAssembly(dir / "rack.step");
  }
  TempDir dir;
};

TEST_F(MemoryCap, FailsTheFileThatNeedsMoreInOneLineWithoutOutput) {
  const std::string in = dir / "bench.step", out = dir / "bench.glb";
  const ToolRun run = Tool(dir, "convert --max-memory 100M " + std::string(kFine) + Quoted(in) + " " + Quoted(out));
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, FailureOfTheCappedFile(in));
  EXPECT_FALSE(std::filesystem::exists(out));
  // A cap it fits in changes nothing.
  const ToolRun roomy = Tool(dir, "convert --max-memory 4G " + Quoted(in) + " " + Quoted(out));
  EXPECT_EQ(roomy.exitCode, 0) << roomy.err;
  EXPECT_TRUE(std::filesystem::exists(out));
}

TEST_F(MemoryCap, LetsABatchGoOnPastTheFileThatNeedsMore) {
  const std::string folder = dir / "out";
  const ToolRun run = Tool(dir, "convert -j 2 --max-memory 100M " + std::string(kFine) + "-o " + Quoted(folder) + " " +
                                    Quoted(dir / "bench.step") + " " + Quoted(dir / "rack.step"));
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err, FailureOfTheCappedFile(dir / "bench.step"));
  EXPECT_FALSE(std::filesystem::exists(folder + "/bench.glb"));
  EXPECT_TRUE(std::filesystem::exists(folder + "/rack.glb"));
}

TEST(MaxMemoryOption, TakesSizesWithUnitsAndRefusesNone) {
  TempDir dir;
  const ToolRun zero = Tool(dir, "convert --max-memory 0 in.step out.glb");
  EXPECT_EQ(zero.exitCode, 2);
  EXPECT_NE(zero.err.find("--max-memory"), std::string::npos) << zero.err;
  const ToolRun word = Tool(dir, "convert --max-memory lots in.step out.glb");
  EXPECT_EQ(word.exitCode, 2);
  EXPECT_NE(word.err.find("--max-memory"), std::string::npos) << word.err;
}

}  // namespace
}  // namespace ovratest
