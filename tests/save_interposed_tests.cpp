// Faults at the exact moments a save is most exposed, made by standing in for
// the system calls the module makes (this program defines them; the module's
// calls reach these first): another user swapping the hidden name between its
// naming and the rename, or the target just after the rename; an ACL the new
// file refuses; an in-place write that fails, with and without a way back;
// and a descriptor closed twice.
#include <dlfcn.h>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "validator/SampleModels.h"

namespace {

// What the stand-ins do besides the real call; set by one test at a time.
struct Hooks {
  std::atomic<bool> countBadCloses{false};
  std::atomic<int> badCloses{0};
  std::function<void(int folder, const char* name)> afterLink;
  std::function<void(int folder, const char* name)> afterRename;
  std::function<int(const char* name)> refuseAttribute;  // an errno, or 0 to let it be set
  std::function<int(int fd)> refuseWrite;                 // likewise, for writes to `fd`
};
Hooks g_hooks;

template <typename Function>
Function Real(const char* name) {
  return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

// Runs a hook without the stand-ins running hooks again inside it.
template <typename Hook, typename... Args>
void RunOnce(Hook& hook, Args... args) {
  if (!hook) return;
  Hook running = std::move(hook);
  hook = nullptr;
  running(args...);
}

int Refused(const std::function<int(int)>& refuse, int fd) { return refuse ? refuse(fd) : 0; }

}  // namespace

extern "C" {

int close(int fd) {
  static const auto real = Real<int (*)(int)>("close");
  const int result = real(fd);
  if (result != 0 && errno == EBADF && g_hooks.countBadCloses) ++g_hooks.badCloses;
  return result;
}

int linkat(int oldFolder, const char* oldName, int newFolder, const char* newName, int flags) noexcept {
  static const auto real = Real<int (*)(int, const char*, int, const char*, int)>("linkat");
  const int result = real(oldFolder, oldName, newFolder, newName, flags);
  if (result == 0) RunOnce(g_hooks.afterLink, newFolder, newName);
  return result;
}

int renameat(int oldFolder, const char* oldName, int newFolder, const char* newName) noexcept {
  static const auto real = Real<int (*)(int, const char*, int, const char*)>("renameat");
  const int result = real(oldFolder, oldName, newFolder, newName);
  if (result == 0) RunOnce(g_hooks.afterRename, newFolder, newName);
  return result;
}

int fsetxattr(int fd, const char* name, const void* value, size_t size, int flags) noexcept {
  static const auto real = Real<int (*)(int, const char*, const void*, size_t, int)>("fsetxattr");
  if (const int error = g_hooks.refuseAttribute ? g_hooks.refuseAttribute(name) : 0) {
    errno = error;
    return -1;
  }
  return real(fd, name, value, size, flags);
}

ssize_t write(int fd, const void* data, size_t size) {
  static const auto real = Real<ssize_t (*)(int, const void*, size_t)>("write");
  if (const int error = Refused(g_hooks.refuseWrite, fd)) {
    errno = error;
    return -1;
  }
  return real(fd, data, size);
}

ssize_t pwrite(int fd, const void* data, size_t size, off_t offset) {
  static const auto real = Real<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
  if (const int error = Refused(g_hooks.refuseWrite, fd)) {
    errno = error;
    return -1;
  }
  return real(fd, data, size, offset);
}

ssize_t copy_file_range(int in, off_t* inOffset, int out, off_t* outOffset, size_t size, unsigned flags) {
  static const auto real = Real<ssize_t (*)(int, off_t*, int, off_t*, size_t, unsigned)>("copy_file_range");
  if (const int error = Refused(g_hooks.refuseWrite, out)) {
    errno = error;
    return -1;
  }
  return real(in, inOffset, out, outOffset, size, flags);
}

}  // extern "C"

namespace {

namespace fs = std::filesystem;
using ovratest::HostDocument;
using ovratest::ListDir;
using ovratest::ReadBytes;
using ovratest::TempDir;

constexpr uid_t kNobody = 65534;
constexpr gid_t kNogroup = 65534;
const std::string kEarlier = "an earlier file, longer than nothing";
constexpr const char* kAccessAcl = "system.posix_acl_access";

bool IsRoot() { return ::geteuid() == 0; }

void WriteFile(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

std::string FolderPath(int folder) {
  std::error_code ec;
  return fs::read_symlink("/proc/self/fd/" + std::to_string(folder), ec).string();
}

// Does as nobody, in a forked child, what another user of the folder would:
// puts a link to `aim` in place of `name` in `folder`, making it in `scratch`
// first. True when it could.
bool SwapForLinkAsNobody(int folder, const std::string& name, const std::string& aim, const std::string& scratch) {
  const std::string path = FolderPath(folder) + "/" + name;
  const std::string swap = scratch + "/.swap";
  const pid_t child = ::fork();
  if (child == 0) {
    if (::setgroups(0, nullptr) != 0 || ::setgid(kNogroup) != 0 || ::setuid(kNobody) != 0) ::_exit(2);
    const bool swapped = ::symlink(aim.c_str(), swap.c_str()) == 0 && ::rename(swap.c_str(), path.c_str()) == 0;
    ::unlink(swap.c_str());
    ::_exit(swapped ? 0 : 1);
  }
  int status = 0;
  return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

class Interposed : public ::testing::Test {
protected:
  void SetUp() override {
    TempDir reference;
    ASSERT_EQ(Save(reference / "model.glb"), 0);
    expected = ReadBytes(reference / "model.glb");
  }
  void TearDown() override {
    g_hooks.countBadCloses = false;
    g_hooks.afterLink = nullptr;
    g_hooks.afterRename = nullptr;
    g_hooks.refuseAttribute = nullptr;
    g_hooks.refuseWrite = nullptr;
  }
  int32_t Save(const std::string& path) {
    HostDocument document;
    document.SetPath(path);
    document->SetImportData(data);
    const int32_t result = document->DoSave().GetCode();
    OVRAString copy;
    EXPECT_EQ(document->GetOldContentCopy(copy), 0);
    EXPECT_TRUE(copy.toUTF8(oldContentCopy));
    return result;
  }
  // A folder that everyone may write, without a sticky bit, holding an earlier target.
  std::string SharedFolderWithTarget() {
    const std::string folder = dir / "shared";
    fs::create_directory(folder);
    EXPECT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    EXPECT_EQ(::chmod(folder.c_str(), 0777), 0);
    WriteFile(folder + "/model.glb", kEarlier);
    return folder;
  }

  TempDir dir;
  std::shared_ptr<importData> data = ovrasamples::Assembly();
  std::string expected;
  std::string oldContentCopy;
};

// A link whose text names a folder ends the save before anything is written,
// and every descriptor it opened is closed exactly once.
TEST_F(Interposed, LinkToAFolderClosesEachDescriptorOnce) {
  fs::create_directory(dir / "somewhere");
  for (const char* text : {"somewhere/", ".", "..", "somewhere/."}) {
    const std::string link = dir / "link.glb";
    ASSERT_EQ(::symlink(text, link.c_str()), 0);
    const std::vector<std::string> before = ListDir("/proc/self/fd");
    g_hooks.badCloses = 0;
    g_hooks.countBadCloses = true;
    EXPECT_EQ(Save(link), OVRA_FAILURE) << text;
    g_hooks.countBadCloses = false;
    EXPECT_EQ(g_hooks.badCloses, 0) << text << ": a descriptor was closed twice";
    EXPECT_EQ(ListDir("/proc/self/fd"), before) << text << ": a descriptor was left open";
    fs::remove(link);
  }
}

// Another user who may write the folder swaps the hidden name for a link the
// moment it is made: the hidden name lives in the saver's own folder, so the
// swap fails and the save installs its own file.
TEST_F(Interposed, HiddenNameCannotBeSwappedInASharedFolder) {
  if (!IsRoot()) GTEST_SKIP() << "needs a second user to be the intruder";
  const std::string folder = SharedFolderWithTarget();
  const std::string bait = folder + "/bait.glb";
  WriteFile(bait, "the intruder's file");
  bool tried = false, swapped = false;
  g_hooks.afterLink = [&](int into, const char* name) {
    tried = name[0] == '.';
    if (tried) swapped = SwapForLinkAsNobody(into, name, bait, folder);
  };
  EXPECT_EQ(Save(folder + "/model.glb"), OVRA_SUCCESS);
  EXPECT_TRUE(tried) << "the save made no hidden name to swap";
  EXPECT_FALSE(swapped) << "the intruder could swap the hidden name";
  struct stat status {};
  ASSERT_EQ(::lstat((folder + "/model.glb").c_str(), &status), 0);
  EXPECT_TRUE(S_ISREG(status.st_mode));
  EXPECT_EQ(ReadBytes(folder + "/model.glb"), expected);
  EXPECT_EQ(ReadBytes(bait), "the intruder's file");
  EXPECT_EQ(ListDir(folder), (std::vector<std::string>{"bait.glb", "model.glb"}));
}

// What stands at the target after the rename is checked: a link put there by
// another user fails the save and is left as it stands.
TEST_F(Interposed, TargetSwappedAfterTheRenameFailsTheSave) {
  if (!IsRoot()) GTEST_SKIP() << "needs a second user to be the intruder";
  const std::string folder = SharedFolderWithTarget();
  const std::string bait = folder + "/bait.glb";
  WriteFile(bait, "the intruder's file");
  bool swapped = false;
  g_hooks.afterRename = [&](int into, const char* name) { swapped = SwapForLinkAsNobody(into, name, bait, folder); };
  EXPECT_EQ(Save(folder + "/model.glb"), OVRA_FAILURE);
  ASSERT_TRUE(swapped);
  std::error_code ec;
  EXPECT_EQ(fs::read_symlink(folder + "/model.glb", ec), bait) << "what stood there was not left";
  EXPECT_EQ(ReadBytes(bait), "the intruder's file");
  EXPECT_EQ(ListDir(folder), (std::vector<std::string>{"bait.glb", "model.glb"}));
}

// The new file refuses an attribute: an ACL fails the save before the target
// is touched; any other attribute is left out and the save goes on.
TEST_F(Interposed, RefusedAclFailsTheSaveOtherAttributesAreLeftOut) {
  const std::string target = dir / "model.glb";
  for (const char* refused : {kAccessAcl, "user.origin"}) {
    WriteFile(target, kEarlier);
    const std::string acl = ovratest::NobodyReadsAcl();
    if (::setxattr(target.c_str(), "user.origin", "cad", 3, 0) != 0 ||
        ::setxattr(target.c_str(), kAccessAcl, acl.data(), acl.size(), 0) != 0)
      GTEST_SKIP() << "this file system keeps no extended attributes or ACLs: " << std::strerror(errno);
    g_hooks.refuseAttribute = [refused](const char* name) { return std::strcmp(name, refused) == 0 ? ENOTSUP : 0; };
    const bool isAcl = std::strcmp(refused, kAccessAcl) == 0;
    EXPECT_EQ(Save(target), isAcl ? OVRA_FAILURE : OVRA_SUCCESS) << refused;
    g_hooks.refuseAttribute = nullptr;
    EXPECT_EQ(ReadBytes(target), isAcl ? kEarlier : expected) << refused;
    EXPECT_EQ(ovratest::Attribute(target, "user.origin"), isAcl ? "cad" : "") << refused;
    EXPECT_EQ(ovratest::Attribute(target, kAccessAcl), acl) << refused << ": the ACL is kept either way";
    EXPECT_EQ(ListDir(dir.path()), std::vector<std::string>{"model.glb"}) << refused;
  }
}

// An in-place write (a hard-linked target) that fails: the old bytes go back
// from their copy and the copy goes; where they cannot go back, the copy stays
// and the document names it.
TEST_F(Interposed, FailedInPlaceSaveRestoresOrNamesTheCopy) {
  const std::string target = dir / "model.glb";
  for (const bool restorable : {true, false}) {
    WriteFile(target, kEarlier);
    ASSERT_EQ(::link(target.c_str(), (dir / "other.glb").c_str()), 0);
    struct stat targetStatus {};
    ASSERT_EQ(::stat(target.c_str(), &targetStatus), 0);
    // Writes to the target fail (the first one only when the old bytes can go back).
    std::atomic<bool> failedOnce{false};
    g_hooks.refuseWrite = [&](int fd) {
      struct stat status {};
      if (::fstat(fd, &status) != 0 || status.st_ino != targetStatus.st_ino || status.st_dev != targetStatus.st_dev)
        return 0;
      if (restorable && failedOnce.exchange(true)) return 0;
      return EIO;
    };
    EXPECT_EQ(Save(target), OVRA_FAILURE);
    g_hooks.refuseWrite = nullptr;
    if (restorable) {
      EXPECT_EQ(ReadBytes(target), kEarlier);
      EXPECT_EQ(oldContentCopy, "");
      EXPECT_EQ(ListDir(dir.path()), (std::vector<std::string>{"model.glb", "other.glb"}));
    } else {
      ASSERT_NE(oldContentCopy, "");
      EXPECT_EQ(ReadBytes(oldContentCopy), kEarlier) << oldContentCopy;
      EXPECT_EQ(fs::path(oldContentCopy).parent_path(), dir.path()) << "beside the target in a folder of the saver's";
      fs::remove(oldContentCopy);
    }
    fs::remove(dir / "other.glb");
  }
}

}  // namespace
