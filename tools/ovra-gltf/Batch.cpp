/*
 * Converts a list of files on several threads and reports each as it ends. RunBatch checks the
 * output folder and then the inputs, reports unreadable ones as failed, and shares the rest among
 * the threads through one atomic counter. ConvertItem turns a conversion's exception into a
 * failure line, so that one bad file does not stop the others. Report keeps the counts and the
 * files under way behind one mutex; an item goes through Started before Done or Failed, and Finish
 * comes after the threads have joined.
 */
#include "Batch.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <iostream>
#include <map>
#include <mutex>
#include <thread>

#include "Convert.h"
#include "Failure.h"
#include "Formats.h"
#include "Output.h"
#include "Preflight.h"
#include "Usage.h"
#include "Worker.h"

namespace ovra::tool {
namespace {

namespace fs = std::filesystem;

// What the batch prints, one thread at a time; the progress line, shown on a
// terminal only, stays the last line and names a file under way.
class Report {
public:
  Report(size_t total, Verbosity verbosity)
      : m_total(total), m_verbosity(verbosity), m_terminal(::isatty(STDERR_FILENO) == 1) {}

  void Started(const BatchItem& item) {
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_underWay.push_back(&item);
    Show();
  }
  void Done(const BatchItem& item, const Converted& converted) {
    std::vector<std::string> lines;
    if (m_verbosity != Verbosity::Quiet) {
      for (const std::string& warning : converted.warnings) lines.push_back(WarningLine(item.input + ": " + warning));
    }
    const size_t warnings = lines.size();
    if (m_verbosity != Verbosity::Quiet) lines.push_back(ConvertedLine(item.input, item.output, converted));
    if (m_verbosity == Verbosity::Verbose) {
      for (const std::string& line : DetailLines(converted)) lines.push_back(line);
    }
    Finished(item, lines, warnings, false);
  }
  void Failed(const BatchItem& item, const std::string& line) { Finished(item, {line}, 1, true); }

  int Finish() {
    const std::lock_guard<std::mutex> lock(m_mutex);
    Clear();
    if (m_verbosity != Verbosity::Quiet) {
      std::cout << Count(m_total, "file") << ": " << m_total - m_failed << " converted, " << m_failed << " failed\n";
    }
    return m_failed ? 1 : 0;
  }

private:
  // The first `errors` lines go to standard error, the rest to standard output.
  void Finished(const BatchItem& item, const std::vector<std::string>& lines, size_t errors, bool failed) {
    const std::lock_guard<std::mutex> lock(m_mutex);
    Clear();
    for (size_t i = 0; i < lines.size(); ++i) (i < errors ? std::cerr : std::cout) << lines[i] << "\n";
    // Standard output is buffered; without the flush its lines could appear after the progress
    // line that Show draws next.
    std::cout.flush();
    m_failed += failed;
    ++m_done;
    // Found by address, so Started must have been called with this same object; erasing end()
    // would be undefined.
    m_underWay.erase(std::find(m_underWay.begin(), m_underWay.end(), &item));
    Show();
  }
  void Show() {
    if (!m_terminal) return;
    // Returns to the line's start and erases it, so a shorter text leaves nothing of a longer one.
    std::cerr << "\r\033[Kovra-gltf: " << m_done << " of " << Count(m_total, "file");
    if (!m_underWay.empty()) {
      std::cerr << ", converting " << m_underWay.front()->input;
      if (m_underWay.size() > 1) std::cerr << " and " << m_underWay.size() - 1 << " more";
    }
    std::cerr << std::flush;
  }
  void Clear() {
    if (m_terminal) std::cerr << "\r\033[K";
  }

  std::mutex m_mutex;
  const size_t m_total;
  const Verbosity m_verbosity;
  const bool m_terminal;
  size_t m_done = 0, m_failed = 0;
  std::vector<const BatchItem*> m_underWay;  // oldest first
};

void ConvertItem(Module& module, const ConvertCommand& command, const BatchItem& item, Report& report) {
  report.Started(item);
  // An exception that left a pool thread would end the whole program.
  try {
    // The subfolder that mirrors the input's, under the batch's folder.
    const fs::path folder = fs::path(item.output).parent_path();
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) throw Failure(folder.string(), "cannot make the folder: " + SystemReason(ec.value()));
    report.Done(item, ConvertInput(module, command, item.input, item.output, nullptr));
  } catch (const Failure& failure) {
    report.Failed(item, failure.Line());
  } catch (const std::bad_alloc&) {
    // bad_alloc is also a std::exception, so its handler comes before the general one.
    report.Failed(item, OutOfMemory(item.input).Line());
  } catch (const std::exception& error) {
    report.Failed(item, "ovra-gltf: " + item.input + ": " + error.what());
  }
}

}  // namespace

int RunBatch(Module& module, const ConvertCommand& command, const std::vector<BatchItem>& items) {
  // A folder that cannot take the outputs fails the batch at once, in one line.
  CheckOutputFolder(command.folder);
  Report report(items.size(), command.verbosity);
  // So does every input that cannot be read, before any conversion starts.
  std::vector<const BatchItem*> readable;
  for (const BatchItem& item : items) {
    try {
      CheckInput(item.input);
      readable.push_back(&item);
    } catch (const Failure& failure) {
      report.Started(item);
      report.Failed(item, failure.Line());
    }
  }
  std::atomic<size_t> next{0};
  const auto work = [&] {
    // Each increment hands out an index once; a thread stops at its first index past the end.
    for (size_t i; (i = next++) < readable.size();) ConvertItem(module, command, *readable[i], report);
  };
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  // With 3 readable files and 8 cores, jobs 0 gives 3 threads and jobs 2 gives 2; with no readable
  // file, work returns at once.
  const size_t threads = std::min<size_t>(readable.size(), command.jobs ? command.jobs : cores);
  std::vector<std::thread> pool;
  // Starts at 1 because the calling thread works too.
  for (size_t t = 1; t < threads; ++t) pool.emplace_back(work);
  work();
  for (std::thread& thread : pool) thread.join();
  return report.Finish();
}

}  // namespace ovra::tool
