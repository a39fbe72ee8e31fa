// A signal that ends a run removes the output the run made, and only that.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "Interrupt.h"
#include "TestSupport.h"

namespace {

struct Case {
  const char* label;
  int signal;
  bool earlierFile;   // stood at the output before the run
  bool guardAlive;    // the signal comes while the run still holds its guard
  bool outputRemains;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.label; }

class RemoveOnInterrupt : public ::testing::TestWithParam<Case> {};

TEST_P(RemoveOnInterrupt, RemovesOnlyTheRunsOwnOutput) {
  const Case& c = GetParam();
  ovratest::TempDir folder;
  const std::string output = folder / "out.glb";
  if (c.earlierFile) std::ofstream(output) << "earlier";
  const pid_t run = ::fork();
  ASSERT_GE(run, 0);
  if (run == 0) {
    {
      const ovra::tool::RemoveOnInterrupt guard(output);
      // What a save does to a new output: it appears whole.
      if (!c.earlierFile) std::ofstream(output) << "written";
      if (c.guardAlive) ::raise(c.signal);
    }
    ::raise(c.signal);
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(run, &status, 0), run);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), c.signal) << "the run must end as the signal ends it";
  EXPECT_EQ(std::filesystem::exists(output), c.outputRemains);
  if (c.earlierFile) {
    EXPECT_EQ(ovratest::ReadBytes(output), "earlier");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RemoveOnInterrupt,
    ::testing::Values(Case{"InterruptRemovesNewOutput", SIGINT, false, true, false},
                      Case{"TerminateRemovesNewOutput", SIGTERM, false, true, false},
                      Case{"EarlierFileStays", SIGINT, true, true, true},
                      Case{"FinishedRunKeepsItsOutput", SIGTERM, false, false, true}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
