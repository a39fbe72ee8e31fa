// The CAD reader's file progress: how far the reader has read its file,
// followed on its descriptor while it tells nothing itself.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "FileProgress.h"
#include "TestSupport.h"

namespace {

using Clock = std::chrono::steady_clock;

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
