// The terminal's progress line, and the position of a file a reader reads
// that the line shows while the reader tells nothing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "FileProgress.h"
#include "Progress.h"
#include "TestSupport.h"

namespace {

using Clock = std::chrono::steady_clock;
using ovra::tool::Progress;

// A pseudo-terminal: the tool's end, which is a terminal, and the end a
// terminal window reads.
struct Terminal {
  Terminal() {
    reader = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (reader < 0 || ::grantpt(reader) != 0 || ::unlockpt(reader) != 0) return;
    writer = ::open(::ptsname(reader), O_RDWR | O_NOCTTY);
  }
  ~Terminal() {
    if (writer >= 0) ::close(writer);
    if (reader >= 0) ::close(reader);
  }
  // What arrives until `text` has (true) or `wait` has passed (false).
  bool ReadUntil(const std::string& text, std::chrono::milliseconds wait) {
    const auto end = Clock::now() + wait;
    while (seen.find(text) == std::string::npos) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
      pollfd p{reader, POLLIN, 0};
      if (left <= 0 || ::poll(&p, 1, int(left)) <= 0) return false;
      char buffer[4096];
      const ssize_t n = ::read(reader, buffer, sizeof buffer);
      if (n <= 0) return false;
      seen.append(buffer, size_t(n));
    }
    return true;
  }
  int reader = -1, writer = -1;
  std::string seen;
};

TEST(Progress, ShowsTheStepBeforeTheWorkTellsAnythingAndMovesOn) {
  Terminal terminal;
  if (terminal.writer < 0) GTEST_SKIP() << "no pseudo-terminal on this machine";
  {
    Progress progress("converting part.step", terminal.writer);
    // Nothing is told: the line still appears, with the step's seconds.
    ASSERT_TRUE(terminal.ReadUntil("\r\033[Kovra-gltf: converting part.step, ", std::chrono::seconds(5)))
        << terminal.seen;
    progress.Step("reading part.step");
    progress(1, 4);
    const std::string line = "\r\033[Kovra-gltf: reading part.step 25.0%, ";
    EXPECT_TRUE(terminal.ReadUntil(line, std::chrono::seconds(5))) << terminal.seen;
    // The seconds move while the share stays.
    const auto nextSeconds = [&terminal, &line] {
      terminal.seen.erase(0, terminal.seen.find(line));
      if (!terminal.ReadUntil(" s", std::chrono::seconds(5))) return std::string("none");
      const std::string seconds = terminal.seen.substr(line.size(), terminal.seen.find(" s") - line.size());
      terminal.seen.erase(0, line.size());
      return terminal.ReadUntil(line, std::chrono::seconds(5)) ? seconds : std::string("none");
    };
    const std::string seconds = nextSeconds();
    EXPECT_NE(nextSeconds(), seconds) << terminal.seen;
    progress.Step("writing part.glb");
    EXPECT_TRUE(terminal.ReadUntil("ovra-gltf: writing part.glb, ", std::chrono::seconds(5))) << terminal.seen;
    terminal.seen.clear();
  }
  // Gone with the work: the line is cleared for what the tool prints next.
  EXPECT_TRUE(terminal.ReadUntil("\r\033[K", std::chrono::seconds(5)));
  EXPECT_EQ(terminal.seen.substr(terminal.seen.size() - 4), "\r\033[K") << terminal.seen;
}

TEST(Progress, IsSilentWhenNotOnATerminal) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  {
    Progress progress("converting part.step", ends[1]);
    progress(1, 2);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
  }
  ::close(ends[1]);
  char byte;
  EXPECT_EQ(::read(ends[0], &byte, 1), 0);
  ::close(ends[0]);
}

// How far a reader has read its file, while it tells nothing itself.
TEST(FileProgress, FollowsTheReadersDescriptor) {
  ovratest::TempDir dir;
  const std::string path = dir / "big.step";
  const size_t size = 1 << 20;
  std::ofstream(path, std::ios::binary) << std::string(size, 'x');
  std::atomic<uint64_t> last{0};
  std::atomic<int> calls{0};
  std::atomic<bool> wrong{false};
  const ovra::cad::ProgressFn report = [&](const std::string& stage, uint64_t done, uint64_t total) {
    wrong = wrong || stage != "parsing" || total != size;
    last = done;
    ++calls;
  };
  const auto waitFor = [&](uint64_t position) {
    const auto end = Clock::now() + std::chrono::seconds(5);
    while (last != position && Clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return last == position;
  };
  {
    const ovra::cad::FileProgress progress(path, report, "parsing");
    // The reader opens its file after the watch has begun.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    std::string buffer(300000, '\0');
    ASSERT_EQ(::read(fd, buffer.data(), buffer.size()), ssize_t(buffer.size()));
    EXPECT_TRUE(waitFor(300000)) << last;
    buffer.resize(size);
    ASSERT_EQ(::read(fd, buffer.data(), size), ssize_t(size - 300000));
    EXPECT_TRUE(waitFor(size)) << last;
    ::close(fd);
  }
  EXPECT_FALSE(wrong);
  // Nothing is reported once the watch is gone.
  const int after = calls;
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(calls, after);
}

}  // namespace
