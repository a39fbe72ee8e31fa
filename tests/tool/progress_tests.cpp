// The terminal's progress line (tests/cad has the position of the file a
// reader reads, which the line shows while the reader tells nothing).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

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

}  // namespace
