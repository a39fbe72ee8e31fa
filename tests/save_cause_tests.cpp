// Why a save failed: DoSave leaves errno as the failing call set it, or names
// the refusal that no call made, so that a caller can say the cause.
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "TestSupport.h"
#include "validator/SampleModels.h"

namespace {

namespace fs = std::filesystem;
using ovratest::HostDocument;
using ovratest::TempDir;

constexpr uid_t kNobody = 65534;
constexpr gid_t kNogroup = 65534;

// The save's result and errno right after it.
struct Outcome {
  int32_t result;
  int error;
};

Outcome SaveTo(std::shared_ptr<importData> data, const std::string& path) {
  HostDocument document;
  document.SetPath(path);
  document->SetImportData(data);
  errno = 0;
  const int32_t result = document->DoSave().GetCode();
  return {result, errno};
}

struct Case {
  const char* name;
  // Sets the case up in `dir` and returns the target.
  std::function<std::string(const TempDir& dir)> target;
  int error;
  std::function<void(ovraglTF::Model&)> spoil = nullptr;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class SaveCause : public ::testing::TestWithParam<Case> {};

TEST_P(SaveCause, IsLeftInErrno) {
  const Case& c = GetParam();
  TempDir dir;
  const std::string target = c.target(dir);
  std::shared_ptr<importData> data = ovrasamples::Assembly();
  if (c.spoil) c.spoil(*data->model);
  const Outcome outcome = SaveTo(data, target);
  EXPECT_EQ(outcome.result, OVRA_FAILURE);
  EXPECT_EQ(outcome.error, c.error) << "errno " << outcome.error << ": " << std::strerror(outcome.error) << ", wanted "
                                    << std::strerror(c.error);
}

std::string WriteFile(const std::string& path) {
  std::ofstream(path) << "a file";
  return path;
}

INSTANTIATE_TEST_SUITE_P(
    Table, SaveCause,
    ::testing::Values(
        Case{"MissingFolder", [](const TempDir& d) { return d / "missing/model.glb"; }, ENOENT},
        Case{"FileAsFolder", [](const TempDir& d) { return WriteFile(d / "plain") + "/model.glb"; }, ENOTDIR},
        Case{"FolderAtTarget",
             [](const TempDir& d) {
               fs::create_directory(d / "model.glb");
               return d / "model.glb";
             },
             EISDIR},
        Case{"EndsInASlash", [](const TempDir& d) { return d / "folder/"; }, EISDIR},
        Case{"NameTooLong", [](const TempDir& d) { return d / (std::string(300, 'n') + ".glb"); }, ENAMETOOLONG},
        // A file system that takes no new file: nothing can be made under /proc.
        Case{"ProcFileSystem", [](const TempDir&) { return std::string("/proc/model.glb"); }, ENOENT},
        // A device that is always full, reached through a link.
        Case{"FullDevice",
             [](const TempDir& d) {
               fs::create_symlink("/dev/full", d / "full.glb");
               return d / "full.glb";
             },
             ENOSPC},
        Case{"UnconvertiblePath", [](const TempDir& d) { return d / "model\xff.glb"; }, EILSEQ},
        Case{"NotANumber", [](const TempDir& d) { return d / "model.gltf"; }, EINVAL,
             [](ovraglTF::Model& m) { m.nodes.at(0).matrix.assign(16, std::nan("")); }},
        Case{"BoundOutsideInt", [](const TempDir& d) { return d / "model.glb"; }, EINVAL,
             [](ovraglTF::Model& m) {
               ovraglTF::Accessor accessor;
               accessor.componentType = TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT;
               accessor.minValues = {0};
               accessor.maxValues = {5e9};
               m.accessors.push_back(accessor);
             }}),
    [](const auto& info) { return std::string(info.param.name); });

// Root may write anywhere: the folder that forbids it is tried as nobody.
TEST(SaveCause, NoPermissionIsEacces) {
  TempDir dir;
  ::chmod(dir.path().c_str(), 0755);
  const std::string locked = dir / "locked";
  ASSERT_EQ(::mkdir(locked.c_str(), 0555), 0);
  std::shared_ptr<importData> data = ovrasamples::Assembly();
  const pid_t child = ::fork();
  if (child == 0) {
    if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(kNogroup) != 0 || ::setuid(kNobody) != 0))
      ::_exit(100);
    const Outcome outcome = SaveTo(data, locked + "/model.glb");
    ::_exit(outcome.result == OVRA_FAILURE ? outcome.error : 101);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), EACCES);
}

}  // namespace
