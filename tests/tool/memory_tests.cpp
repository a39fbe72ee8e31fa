// Memory that runs out: the file's failure, named as such, with no output left.
#include <filesystem>

#include "ToolSupport.h"

namespace ovratest {
namespace {

// The tool starts, 10^6 triangles do not fit: 200 MiB beside Open CASCADE's
// libraries, 120 MiB without them.
#if OVRA_WITH_CAD
constexpr const char* kCap = "prlimit --as=209715200 ";
#else
constexpr const char* kCap = "prlimit --as=125829120 ";
#endif

TEST(OutOfMemory, IsTheFilesFailureInOneLineWithoutOutput) {
  if (kSanitized) GTEST_SKIP() << "address space caps do not apply to sanitized builds";
  if (std::system("command -v prlimit >/dev/null") != 0) GTEST_SKIP() << "no prlimit";
  TempDir dir;
  const std::string in = dir / "large.stl", out = dir / "large.glb";
  Write(in, BinaryStl(Sphere(501, 1000), true));  // 10^6 triangles, 48 MiB
  const ToolRun run = Tool(dir, "convert " + Quoted(in) + " " + Quoted(out), kCap);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "ovra-gltf: not enough memory to convert " + in + "\n");
  EXPECT_FALSE(std::filesystem::exists(out));
}

}  // namespace
}  // namespace ovratest
