// A signal that ends a run removes the output the run's save made, only while
// the output's name still leads to that file, and waits for a save under way.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "Interrupt.h"
#include "TestSupport.h"

namespace {

using ovra::tool::RemoveOnInterrupt;
using ovra::tool::SaveWindow;

void WriteFile(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// What a save does: the file is written under a hidden name and renamed over
// the output, so it is a new file (device and inode) whatever stood there.
void SaveAs(const std::string& output, const std::string& bytes) {
  const std::string hidden = std::filesystem::path(output).parent_path() / ".out.glb.tmp";
  WriteFile(hidden, bytes);
  std::rename(hidden.c_str(), output.c_str());
}

// A save of this run, with its window.
void OwnSave(const std::string& output) {
  SaveWindow window(output);
  SaveAs(output, "this run's");
  window.Saved();
}

struct Case {
  const char* label;
  int signal;
  bool earlierFile;  // stood at the output before the run
  // The run, in a child, its guard alive; it raises the signal itself.
  std::function<void(const std::string& output, int signal)> run;
  const char* remains;  // what the output holds at the end; null: no output
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.label; }

class Interrupted : public ::testing::TestWithParam<Case> {};

TEST_P(Interrupted, RemovesOnlyWhatTheRunMadeAndStillOwns) {
  const Case& c = GetParam();
  ovratest::TempDir folder;
  const std::string output = folder / "out.glb";
  const std::string marker = folder / "marker";
  if (c.earlierFile) WriteFile(output, "earlier");
  const pid_t run = ::fork();
  ASSERT_GE(run, 0);
  if (run == 0) {
    {
      const RemoveOnInterrupt guard(output);
      c.run(output, c.signal);
      WriteFile(marker, "the run went on after the signal");
    }
    ::raise(c.signal);
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(run, &status, 0), run);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), c.signal) << "the run must end as the signal ends it";
  EXPECT_EQ(std::filesystem::exists(output), c.remains != nullptr);
  if (c.remains) {
    EXPECT_EQ(ovratest::ReadBytes(output), c.remains);
  }
  std::vector<std::string> expected = {"out.glb"};
  if (!c.remains) expected.clear();
  EXPECT_EQ(ovratest::ListDir(folder.path()), expected) << "a hidden file or the marker stayed";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Interrupted,
    ::testing::Values(
        Case{"OwnNewOutputGoes", SIGINT, false,
             [](const std::string& output, int signal) {
               OwnSave(output);
               ::raise(signal);
             },
             nullptr},
        Case{"TerminateRemovesItToo", SIGTERM, false,
             [](const std::string& output, int signal) {
               OwnSave(output);
               ::raise(signal);
             },
             nullptr},
        // Another process finished the same output while this run was still
        // converting; this run's signal leaves that file.
        Case{"AnotherProcesssFileStays", SIGINT, false,
             [](const std::string& output, int signal) {
               SaveAs(output, "another process's");
               ::raise(signal);
             },
             "another process's"},
        Case{"OwnOutputReplacedByAnotherStays", SIGINT, false,
             [](const std::string& output, int signal) {
               OwnSave(output);
               SaveAs(output, "another process's");
               ::raise(signal);
             },
             "another process's"},
        Case{"ReplacedEarlierFileStays", SIGTERM, true,
             [](const std::string& output, int signal) {
               OwnSave(output);
               ::raise(signal);
             },
             "this run's"},
        // The signal comes between the naming and the renaming: the save
        // ends first (no hidden file stays), then the signal removes its output.
        Case{"SignalWaitsForTheSaveUnderWay", SIGINT, false,
             [](const std::string& output, int signal) {
               SaveWindow window(output);
               const std::string hidden = std::filesystem::path(output).parent_path() / ".out.glb.tmp";
               WriteFile(hidden, "this run's");
               ::raise(signal);
               std::rename(hidden.c_str(), output.c_str());
               window.Saved();
             },
             nullptr}),
    [](const auto& info) { return std::string(info.param.label); });

// Once the guard is gone the run is over: its output stays.
TEST(Interrupted, FinishedRunKeepsItsOutput) {
  ovratest::TempDir folder;
  const std::string output = folder / "out.glb";
  const pid_t run = ::fork();
  ASSERT_GE(run, 0);
  if (run == 0) {
    {
      const RemoveOnInterrupt guard(output);
      OwnSave(output);
    }
    ::raise(SIGTERM);
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(run, &status, 0), run);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
  EXPECT_EQ(ovratest::ReadBytes(output), "this run's");
}

}  // namespace
