// What a save does to what stands at its target: a replaced file keeps its
// mode, owner and links, what cannot be replaced is written in place, a file
// the saver may not write is left alone, and neither a link planted by another
// user nor a kill makes a save write anything but its target.
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "TestSupport.h"
#include "validator/SampleModels.h"

namespace {

namespace fs = std::filesystem;
using ovratest::HostDocument;
using ovratest::ListDir;
using ovratest::ReadBytes;
using ovratest::TempDir;

constexpr uid_t kNobody = 65534;
constexpr gid_t kNogroup = 65534;
// A child's exit code for "this machine cannot set the case up".
constexpr int kCannotSetUp = 77;
const std::string kEarlier = "an earlier file";

bool IsRoot() { return ::geteuid() == 0; }

void WriteFile(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

struct stat Lstat(const std::string& path) {
  struct stat status {};
  EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
  return status;
}

std::string LinkText(const std::string& path) {
  std::error_code ec;
  return fs::read_symlink(path, ec).string();
}

int32_t SaveTo(const std::shared_ptr<importData>& data, const std::string& path) {
  HostDocument document;
  std::shared_ptr<importData> given = data;
  document.SetPath(path);
  document->SetImportData(given);
  return document->DoSave().GetCode();
}

// Runs `body` in a forked child and returns its exit code, or -1 when it did
// not exit. With `unprivileged`, a suite running as root runs it as nobody.
int InChild(const std::function<int()>& body, bool unprivileged = false) {
  const pid_t child = ::fork();
  if (child == 0) {
    if (unprivileged && IsRoot() && (::setgroups(0, nullptr) != 0 || ::setgid(kNogroup) != 0 || ::setuid(kNobody) != 0))
      ::_exit(kCannotSetUp);
    ::_exit(body());
  }
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A mount namespace of the child's own, so that what it mounts stays its own.
bool OwnMounts() {
  return ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

class SaveTarget : public ::testing::Test {
protected:
  void SetUp() override {
    // The unprivileged user of some cases must reach the folders inside.
    ::chmod(dir.path().c_str(), 0755);
    TempDir reference;
    ASSERT_EQ(SaveTo(data, reference / "model.glb"), 0);
    expected = ReadBytes(reference / "model.glb");
  }
  // A folder in the test's folder; when the suite runs as root, nobody's.
  std::string UserFolder(const std::string& name) {
    const std::string folder = dir / name;
    fs::create_directory(folder);
    if (IsRoot()) {
      EXPECT_EQ(::chown(folder.c_str(), kNobody, kNogroup), 0);
    }
    return folder;
  }

  TempDir dir;
  std::shared_ptr<importData> data = ovrasamples::Assembly();
  std::string expected;  // what a save of `data` writes
};

// --- Replaced targets ------------------------------------------------------

class SaveMode : public SaveTarget, public ::testing::WithParamInterface<mode_t> {};

TEST_P(SaveMode, ReplacedTargetKeepsItsMode) {
  const std::string target = dir / "model.glb";
  WriteFile(target, kEarlier);
  ASSERT_EQ(::chmod(target.c_str(), GetParam()), 0);
  ASSERT_EQ(SaveTo(data, target), 0);
  EXPECT_EQ(ReadBytes(target), expected);
  EXPECT_EQ(Lstat(target).st_mode & 07777, GetParam());
  EXPECT_EQ(ListDir(dir.path()), std::vector<std::string>{"model.glb"});
}

INSTANTIATE_TEST_SUITE_P(Modes, SaveMode, ::testing::Values(0600, 0640, 0664, 0755), [](const auto& info) {
  char name[16];
  std::snprintf(name, sizeof name, "Mode%04o", static_cast<unsigned>(info.param));
  return std::string(name);
});

TEST_F(SaveTarget, ReplacedTargetKeepsItsOwnerAndGroup) {
  if (!IsRoot()) GTEST_SKIP() << "only root can give a file to another user";
  const std::string target = dir / "model.glb";
  WriteFile(target, kEarlier);
  ASSERT_EQ(::chown(target.c_str(), kNobody, kNogroup), 0);
  ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
  ASSERT_EQ(SaveTo(data, target), 0);
  const struct stat status = Lstat(target);
  EXPECT_EQ(status.st_uid, kNobody);
  EXPECT_EQ(status.st_gid, kNogroup);
  EXPECT_EQ(status.st_mode & 07777, 0640u);
  EXPECT_EQ(ReadBytes(target), expected);
}

// Names at the file system's limits: the hidden name is cut to fit, and a
// path of the greatest length (PATH_MAX - 1 bytes) is saved, although a
// temporary file beside it would have a longer one.
TEST_F(SaveTarget, LongestNameAndPathAreSaved) {
  for (const std::string& name : {std::string(NAME_MAX - 4, 'n') + ".glb", std::string("m.glb")}) {
    std::string folder = dir / name.substr(0, 1);
    while (folder.size() + 2 + name.size() + NAME_MAX < PATH_MAX) folder += "/" + std::string(NAME_MAX, 'd');
    folder += "/" + std::string(PATH_MAX - 1 - folder.size() - 2 - name.size(), 'e');
    fs::create_directories(folder);
    const std::string target = folder + "/" + name;
    ASSERT_EQ(target.size(), size_t(PATH_MAX - 1));
    for (const bool earlier : {false, true}) {
      if (earlier) WriteFile(target, kEarlier);
      ASSERT_EQ(SaveTo(data, target), 0) << name.size() << " bytes, earlier file: " << earlier;
      EXPECT_EQ(ReadBytes(target), expected);
      EXPECT_EQ(ListDir(folder), std::vector<std::string>{name});
    }
  }
}

// --- Links -----------------------------------------------------------------

struct LinkCase {
  const char* label;
  // Links made in the test's folder, name and text; "@" in a text stands for the folder.
  std::vector<std::pair<std::string, std::string>> links;
  const char* file;  // the file that must end up holding the save, relative to the folder
  bool fileExists;
};

void PrintTo(const LinkCase& c, std::ostream* out) { *out << c.label; }

class SaveLink : public SaveTarget, public ::testing::WithParamInterface<LinkCase> {
protected:
  std::string Text(std::string text) {
    const size_t at = text.find('@');
    if (at != std::string::npos) text.replace(at, 1, dir.path().string());
    return text;
  }
};

TEST_P(SaveLink, LinkStaysAndTheFileItNamesIsReplaced) {
  const LinkCase& c = GetParam();
  fs::create_directory(dir / "sub");
  if (c.fileExists) WriteFile(dir / c.file, kEarlier);
  for (const auto& [name, text] : c.links) ASSERT_EQ(::symlink(Text(text).c_str(), (dir / name).c_str()), 0);
  ASSERT_EQ(SaveTo(data, dir / c.links.front().first), 0);
  for (const auto& [name, text] : c.links) EXPECT_EQ(LinkText(dir / name), Text(text)) << name;
  EXPECT_EQ(ReadBytes(dir / c.file), expected);
  EXPECT_TRUE(S_ISREG(Lstat(dir / c.file).st_mode));
  EXPECT_EQ(ListDir(dir.path()).size() + ListDir(dir / "sub").size(), c.links.size() + 2) << "a stray file";
}

INSTANTIATE_TEST_SUITE_P(
    Links, SaveLink,
    ::testing::Values(LinkCase{"Relative", {{"link.glb", "sub/real.glb"}}, "sub/real.glb", true},
                      LinkCase{"Absolute", {{"link.glb", "@/sub/real.glb"}}, "sub/real.glb", true},
                      LinkCase{"Dangling", {{"link.glb", "sub/made.glb"}}, "sub/made.glb", false},
                      LinkCase{"Chain", {{"a.glb", "b.glb"}, {"b.glb", "sub/real.glb"}}, "sub/real.glb", true}),
    [](const auto& info) { return std::string(info.param.label); });

// Another user's link is followed only into that user's own files: a link that
// someone who may write the folder plants cannot aim a save at anyone else's.
TEST_F(SaveTarget, LinkOfAnotherUserLeadsOnlyIntoThatUsersFiles) {
  if (!IsRoot()) GTEST_SKIP() << "only root can make a link of another user";
  for (const uid_t fileOwner : {uid_t(0), kNobody}) {
    const std::string file = dir / "file.glb";
    const std::string link = dir / "link.glb";
    WriteFile(file, kEarlier);
    ASSERT_EQ(::chown(file.c_str(), fileOwner, kNogroup), 0);
    ASSERT_EQ(::symlink(file.c_str(), link.c_str()), 0);
    ASSERT_EQ(::lchown(link.c_str(), kNobody, kNogroup), 0);
    const bool followed = fileOwner == kNobody;
    EXPECT_EQ(SaveTo(data, link), followed ? OVRA_SUCCESS : OVRA_FAILURE) << "file of " << fileOwner;
    EXPECT_EQ(ReadBytes(file), followed ? expected : kEarlier) << "file of " << fileOwner;
    EXPECT_EQ(LinkText(link), file);
    fs::remove(link);
  }
}

TEST_F(SaveTarget, HardLinkedTargetIsWrittenInPlace) {
  const std::string target = dir / "model.glb";
  WriteFile(target, kEarlier + kEarlier + kEarlier);  // longer than nothing: the rest must go
  ASSERT_EQ(::link(target.c_str(), (dir / "other.glb").c_str()), 0);
  const ino_t inode = Lstat(target).st_ino;
  ASSERT_EQ(SaveTo(data, target), 0);
  EXPECT_EQ(ReadBytes(dir / "other.glb"), expected) << "both names see the new bytes";
  EXPECT_EQ(Lstat(target).st_ino, inode);
  EXPECT_EQ(Lstat(target).st_nlink, 2u);
}

// A replaced target's extended attributes go to the new file, its ACL among
// them (an ACL that no mode can stand for, which the file system keeps).
TEST_F(SaveTarget, ReplacedTargetKeepsItsAttributesAndAcl) {
  const std::string target = dir / "model.glb";
  WriteFile(target, kEarlier);
  const std::string acl = ovratest::NobodyReadsAcl();
  if (::setxattr(target.c_str(), "user.origin", "cad", 3, 0) != 0 ||
      ::setxattr(target.c_str(), "user.empty", "", 0, 0) != 0 ||
      ::setxattr(target.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) != 0)
    GTEST_SKIP() << "this file system keeps no extended attributes or ACLs: " << std::strerror(errno);
  const ino_t inode = Lstat(target).st_ino;
  ASSERT_EQ(SaveTo(data, target), 0);
  EXPECT_NE(Lstat(target).st_ino, inode) << "not replaced";
  EXPECT_EQ(ReadBytes(target), expected);
  EXPECT_EQ(ovratest::Attribute(target, "user.origin"), "cad");
  EXPECT_EQ(::getxattr(target.c_str(), "user.empty", nullptr, 0), 0);
  EXPECT_EQ(ovratest::Attribute(target, "system.posix_acl_access"), acl);
  EXPECT_EQ(Lstat(target).st_mode & 07777, 0640u);
}

// --- What is not replaced --------------------------------------------------

TEST_F(SaveTarget, FifoIsWrittenWithoutBeingReplaced) {
  const std::string target = dir / "pipe.glb";
  ASSERT_EQ(::mkfifo(target.c_str(), 0600), 0);
  std::string received;
  std::thread reader([&] { received = ReadBytes(target); });
  const int32_t result = SaveTo(data, target);
  reader.join();
  EXPECT_EQ(result, 0);
  EXPECT_EQ(received, expected);
  EXPECT_TRUE(S_ISFIFO(Lstat(target).st_mode));
  EXPECT_EQ(ListDir(dir.path()), std::vector<std::string>{"pipe.glb"});
}

TEST_F(SaveTarget, DeviceIsWrittenWithoutBeingReplaced) {
  const struct stat before = Lstat("/dev/null");
  EXPECT_EQ(SaveTo(data, "/dev/null"), 0);
  const struct stat after = Lstat("/dev/null");
  EXPECT_TRUE(S_ISCHR(after.st_mode));
  EXPECT_EQ(after.st_rdev, before.st_rdev);
  EXPECT_EQ(after.st_ino, before.st_ino);
  for (const std::string& name : ListDir("/dev")) EXPECT_NE(name.rfind(".null.", 0), 0u) << "left /dev/" << name;
}

// Saves made by a user without privileges, on targets that user owns unless
// the case says otherwise.
struct UserCase {
  const char* label;
  mode_t folderMode;
  mode_t targetMode;
  bool targetOfRoot;  // needs a suite running as root
  int32_t result;
  bool written;  // else the target keeps its bytes
};

void PrintTo(const UserCase& c, std::ostream* out) { *out << c.label; }

class SaveAsUser : public SaveTarget, public ::testing::WithParamInterface<UserCase> {};

TEST_P(SaveAsUser, WritesInPlaceOrLeavesTheTarget) {
  const UserCase& c = GetParam();
  if (c.targetOfRoot && !IsRoot()) GTEST_SKIP() << "needs a target of another user";
  const std::string folder = UserFolder("folder");
  const std::string target = folder + "/model.glb";
  WriteFile(target, kEarlier);
  const uid_t owner = IsRoot() && !c.targetOfRoot ? kNobody : ::geteuid();
  ASSERT_EQ(::chown(target.c_str(), owner, IsRoot() && !c.targetOfRoot ? kNogroup : ::getegid()), 0);
  ASSERT_EQ(::chmod(target.c_str(), c.targetMode), 0);
  ASSERT_EQ(::chmod(folder.c_str(), c.folderMode), 0);
  const ino_t inode = Lstat(target).st_ino;

  const int code = InChild([&] { return SaveTo(data, target) == OVRA_SUCCESS ? 0 : 1; }, /*unprivileged=*/true);
  ::chmod(folder.c_str(), 0755);
  ASSERT_NE(code, kCannotSetUp) << "cannot become nobody";
  EXPECT_EQ(code, c.result == OVRA_SUCCESS ? 0 : 1);
  EXPECT_EQ(ReadBytes(target), c.written ? expected : kEarlier);
  const struct stat status = Lstat(target);
  EXPECT_EQ(status.st_ino, inode) << "the target was replaced";
  EXPECT_EQ(status.st_uid, owner);
  EXPECT_EQ(status.st_mode & 07777, c.targetMode);
  EXPECT_EQ(ListDir(folder), std::vector<std::string>{"model.glb"});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SaveAsUser,
    ::testing::Values(UserCase{"ReadOnlyTargetIsRefused", 0755, 0444, false, OVRA_FAILURE, false},
                      UserCase{"TargetInReadOnlyFolder", 0555, 0644, false, OVRA_SUCCESS, true},
                      // Its owner cannot be given to a new file; the folder is the user's.
                      UserCase{"WritableTargetOfAnotherUser", 0755, 0666, true, OVRA_SUCCESS, true}),
    [](const auto& info) { return std::string(info.param.label); });

// A file mounted over the target's name cannot be renamed over: it is written
// in place, and the mounted file gets the bytes.
TEST_F(SaveTarget, BindMountedTargetIsWrittenInPlace) {
  const std::string source = dir / "source.glb";
  const std::string target = dir / "model.glb";
  WriteFile(source, kEarlier);
  WriteFile(target, kEarlier);
  const int code = InChild([&] {
    if (!OwnMounts() || ::mount(source.c_str(), target.c_str(), nullptr, MS_BIND, nullptr) != 0) return kCannotSetUp;
    return SaveTo(data, target) == OVRA_SUCCESS ? 0 : 1;
  });
  if (code == kCannotSetUp) GTEST_SKIP() << "cannot bind-mount here";
  EXPECT_EQ(code, 0);
  EXPECT_EQ(ReadBytes(source), expected);
  EXPECT_EQ(ReadBytes(target), kEarlier) << "the file under the mount";
  EXPECT_EQ(ListDir(dir.path()), (std::vector<std::string>{"model.glb", "source.glb"}));
}

// Without /proc an unnamed file cannot be named; the save then writes a
// hidden file named after the target and renames it: in a folder that others
// may write, from inside a folder of the saver's own.
TEST_F(SaveTarget, WithoutUnnamedFilesAHiddenFileIsRenamed) {
  const std::string shared = dir / "shared";
  fs::create_directory(shared);
  ASSERT_EQ(::chmod(shared.c_str(), 0777), 0);
  for (const std::string& folder : {dir.path().string(), shared}) {
    const std::string replaced = folder + "/model.glb";
    WriteFile(replaced, kEarlier);
    ASSERT_EQ(::chmod(replaced.c_str(), 0640), 0);
    const int code = InChild([&] {
      if (!OwnMounts() || ::mount("none", "/proc", "tmpfs", 0, nullptr) != 0) return kCannotSetUp;
      return SaveTo(data, replaced) == OVRA_SUCCESS && SaveTo(data, folder + "/new.glb") == OVRA_SUCCESS ? 0 : 1;
    });
    if (code == kCannotSetUp) GTEST_SKIP() << "cannot mount over /proc here";
    EXPECT_EQ(code, 0) << folder;
    EXPECT_EQ(ReadBytes(replaced), expected) << folder;
    EXPECT_EQ(ReadBytes(folder + "/new.glb"), expected) << folder;
    EXPECT_EQ(Lstat(replaced).st_mode & 07777, 0640u) << folder;
  }
  EXPECT_EQ(ListDir(dir.path()), (std::vector<std::string>{"model.glb", "new.glb", "shared"}));
  EXPECT_EQ(ListDir(shared), (std::vector<std::string>{"model.glb", "new.glb"}));
}

// --- Hostile folders and kills ---------------------------------------------

// Swaps every entry of `folder` for a link to `aims[i]` in turn, for ever.
[[noreturn]] void SwapForLinks(const std::string& folder, const std::vector<std::string>& aims) {
  const std::string swap = folder + "/.swap";
  size_t turn = 0;
  for (unsigned pass = 0;; ++pass) {
    // Now and then the links go again, so that saves also meet plain names.
    const bool clear = pass % 256 == 0;
    DIR* entries = ::opendir(folder.c_str());
    if (!entries) ::_exit(1);
    while (const dirent* entry = ::readdir(entries)) {
      const std::string name = entry->d_name;
      if (name == "." || name == ".." || name == ".swap") continue;
      const std::string path = folder + "/" + name;
      struct stat status {};
      if (::lstat(path.c_str(), &status) != 0) continue;
      if (S_ISLNK(status.st_mode)) {
        if (clear) ::unlink(path.c_str());
        continue;
      }
      if (::symlink(aims[turn++ % aims.size()].c_str(), swap.c_str()) == 0) ::rename(swap.c_str(), path.c_str());
    }
    ::closedir(entries);
  }
}

// Swaps every hidden entry of `folder` (a save's own) for a link to `aim`, for ever.
[[noreturn]] void SwapHiddenForLinks(const std::string& folder, const std::string& aim) {
  const std::string swap = folder + "/.swap";
  for (;;) {
    DIR* entries = ::opendir(folder.c_str());
    if (!entries) ::_exit(1);
    while (const dirent* entry = ::readdir(entries)) {
      const std::string name = entry->d_name;
      if (name[0] != '.' || name == "." || name == ".." || name == ".swap") continue;
      const std::string path = folder + "/" + name;
      struct stat status {};
      if (::lstat(path.c_str(), &status) != 0 || S_ISLNK(status.st_mode)) continue;
      if (::symlink(aim.c_str(), swap.c_str()) == 0 && ::rename(swap.c_str(), path.c_str()) != 0) ::unlink(swap.c_str());
    }
    ::closedir(entries);
  }
}

TEST_F(SaveTarget, LinksSwappedInWhileSavingNeverLeadOutside) {
  if (!IsRoot()) GTEST_SKIP() << "needs a second user to be the intruder";
  const std::string outside = dir / "outside";
  fs::create_directory(outside);
  const std::string victim = outside + "/victim.glb";
  WriteFile(victim, kEarlier);
  ASSERT_EQ(::chmod(victim.c_str(), 0644), 0);
  const std::string folder = UserFolder("folder");

  const pid_t intruder = ::fork();
  ASSERT_GE(intruder, 0);
  if (intruder == 0) {
    if (::setgroups(0, nullptr) != 0 || ::setgid(kNogroup) != 0 || ::setuid(kNobody) != 0) ::_exit(kCannotSetUp);
    SwapForLinks(folder, {victim, outside + "/created.glb", "../outside/victim.glb"});
  }
  int saved = 0;
  for (int round = 0; round < 400; ++round)
    saved += SaveTo(data, folder + (round % 2 ? "/model.glb" : "/model.gltf")) == OVRA_SUCCESS;
  ::kill(intruder, SIGKILL);
  ::waitpid(intruder, nullptr, 0);

  EXPECT_EQ(ReadBytes(victim), kEarlier);
  const struct stat status = Lstat(victim);
  EXPECT_EQ(status.st_mode & 07777, 0644u);
  EXPECT_EQ(status.st_uid, 0u);
  EXPECT_EQ(ListDir(outside), std::vector<std::string>{"victim.glb"});
  RecordProperty("saved", saved);
}

// True once the child `pid` holds a file in `folder` that has bytes in it.
bool IsWritingInto(pid_t pid, const std::string& folder) {
  const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(fds, ec)) {
    const std::string text = LinkText(entry.path().string());
    struct stat status {};
    if (text.rfind(folder + "/", 0) == 0 && ::stat(entry.path().c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
        status.st_size > 0)
      return true;
  }
  return false;
}

// Only an unnamed file vanishes with a killed save; elsewhere (overlayfs on
// older kernels) a hidden file named after the target stays by design.
bool HasUnnamedFiles(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

class SaveKilled : public SaveTarget, public ::testing::WithParamInterface<bool> {};

TEST_P(SaveKilled, MidWriteLeavesNoFile) {
  const bool earlier = GetParam();
  if (!HasUnnamedFiles(dir.path().string())) GTEST_SKIP() << "no unnamed files in this file system";
  const std::string target = dir / "model.glb";
  if (earlier) WriteFile(target, kEarlier);
  data->model->buffers[0].data.resize(size_t(256) << 20, 7);
  const pid_t saver = ::fork();
  ASSERT_GE(saver, 0);
  if (saver == 0) ::_exit(SaveTo(data, target) == OVRA_SUCCESS ? 0 : 1);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!IsWritingInto(saver, dir.path().string()) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  ::kill(saver, SIGKILL);
  int status = 0;
  ASSERT_EQ(::waitpid(saver, &status, 0), saver);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the save ended before it was killed";
  if (earlier) {
    EXPECT_EQ(ReadBytes(target), kEarlier);
    EXPECT_EQ(ListDir(dir.path()), std::vector<std::string>{"model.glb"});
  } else {
    EXPECT_EQ(ListDir(dir.path()), std::vector<std::string>{});
  }
}

INSTANTIATE_TEST_SUITE_P(Targets, SaveKilled, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "OverAnEarlierFile" : "NewFile"); });

// Another user who may write the folder swaps every hidden name for a link as
// fast as it can: no save reports success unless the target is the file it
// wrote, and nothing the link names is written.
TEST_F(SaveTarget, RacingUserNeverTurnsASaveOntoALink) {
  if (!IsRoot()) GTEST_SKIP() << "needs a second user to be the intruder";
  const std::string folder = dir / "shared";
  fs::create_directory(folder);
  ASSERT_EQ(::chmod(folder.c_str(), 0777), 0);
  const std::string bait = UserFolder("intruder") + "/bait.glb";
  WriteFile(bait, kEarlier);
  ASSERT_EQ(::chown(bait.c_str(), kNobody, kNogroup), 0);
  const pid_t intruder = ::fork();
  ASSERT_GE(intruder, 0);
  if (intruder == 0) {
    if (::setgroups(0, nullptr) != 0 || ::setgid(kNogroup) != 0 || ::setuid(kNobody) != 0) ::_exit(kCannotSetUp);
    SwapHiddenForLinks(folder, bait);
  }
  int saved = 0, wrong = 0;
  for (int round = 0; round < 400; ++round) {
    const std::string target = folder + (round % 2 ? "/model.glb" : "/model.gltf");
    if (SaveTo(data, target) != OVRA_SUCCESS) continue;
    ++saved;
    struct stat status {};
    wrong += ::lstat(target.c_str(), &status) != 0 || !S_ISREG(status.st_mode);
  }
  ::kill(intruder, SIGKILL);
  ::waitpid(intruder, nullptr, 0);
  EXPECT_EQ(wrong, 0) << "of " << saved << " saves reported as done";
  EXPECT_GT(saved, 360) << "the saver's own folder must keep saves going";
  EXPECT_EQ(ReadBytes(bait), kEarlier);
  // Besides the targets, only the intruder's links stay (made where a hidden name had just gone).
  for (const std::string& name : ListDir(folder)) {
    if (name == "model.glb" || name == "model.gltf") continue;
    EXPECT_TRUE(S_ISLNK(Lstat(folder + "/" + name).st_mode)) << "a save left " << name;
  }
  RecordProperty("saved", saved);
}

// A hard-linked target is written in place; killed while it is, it holds its
// old bytes or its new ones complete, or its old bytes are whole in the copy
// that stays beside it.
TEST_F(SaveTarget, KilledInPlaceSaveKeepsTheOldContent) {
  const std::string target = dir / "model.glb";
  std::string old(size_t(1) << 20, '\0');
  for (size_t i = 0; i < old.size(); ++i) old[i] = char('a' + i % 26);
  data->model->buffers[0].data.resize(size_t(256) << 20, 7);
  int copies = 0;
  for (int trial = 0; trial < 3; ++trial) {
    WriteFile(target, old);
    ASSERT_EQ(::link(target.c_str(), (dir / "other.glb").c_str()), 0);
    const pid_t saver = ::fork();
    ASSERT_GE(saver, 0);
    if (saver == 0) ::_exit(SaveTo(data, target) == OVRA_SUCCESS ? 0 : 1);
    // Killed once the new bytes have gone past the old file's end.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (Lstat(target).st_size <= off_t(old.size()) + off_t(trial) * (off_t(32) << 20) &&
           std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    ::kill(saver, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(saver, &status, 0), saver);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the save ended before it was killed";
    std::vector<std::string> left = ListDir(dir.path());
    left.erase(std::remove(left.begin(), left.end(), "model.glb"), left.end());
    left.erase(std::remove(left.begin(), left.end(), "other.glb"), left.end());
    const std::string now = ReadBytes(target);
    if (now != old && now != expected) {
      ASSERT_EQ(left.size(), 1u) << "the target is broken and no copy of its old bytes stays";
      EXPECT_EQ(left[0].rfind(".model.glb.", 0), 0u) << left[0];
      EXPECT_EQ(ReadBytes(dir / left[0]), old) << "the copy is not the old file";
      ++copies;
    }
    for (const std::string& name : left) fs::remove(dir / name);
    fs::remove(dir / "other.glb");
  }
  RecordProperty("copies", copies);
}

}  // namespace
