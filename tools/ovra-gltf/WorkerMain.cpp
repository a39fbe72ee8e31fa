#include "WorkerMain.h"

#include <malloc.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <system_error>

#include "CommandLine.h"
#include "Convert.h"
#include "Failure.h"
#include "Interrupt.h"
#include "Unrecoverable.h"
#include "WorkerProtocol.h"

namespace ovra::tool {
namespace {

// Deep but legal nesting recurses deeply in the readers; the reservation
// costs address space only until it is used.
constexpr size_t kStackBytes = size_t(256) << 20;
// How far below its end a fault still counts as running off the stack: the
// guard page and a large frame that jumps over it.
constexpr uintptr_t kOverflowReach = uintptr_t(1) << 20;

// Read by the fault handler, which may call async-signal-safe functions only.
uintptr_t g_stackLow = 0;
alignas(16) char g_faultStack[64 * 1024];

void OnFault(int signal, siginfo_t* info, void*) {
  const auto address = reinterpret_cast<uintptr_t>(info->si_addr);
  const bool overflow = g_stackLow && address < g_stackLow + 4096 && address + kOverflowReach >= g_stackLow;
  static const char kOverflow[] = "fault\toverflow\n";
  static const char kCrash[] = "fault\tcrash\n";
  const ssize_t ignored = overflow ? ::write(kReplyFd, kOverflow, sizeof kOverflow - 1)
                                   : ::write(kReplyFd, kCrash, sizeof kCrash - 1);
  (void)ignored;
  // SA_RESETHAND has put the default action back: the process ends as the
  // fault would have ended it, which the tool reads from its exit status.
  ::raise(signal);
}

// On the thread that converts, so that a fault that ran off its stack can
// still be told. Returns the alternate stack the thread had.
stack_t WatchForFaults() {
  pthread_attr_t attributes;
  void* low = nullptr;
  size_t size = 0;
  if (::pthread_getattr_np(::pthread_self(), &attributes) == 0) {
    ::pthread_attr_getstack(&attributes, &low, &size);
    ::pthread_attr_destroy(&attributes);
  }
  g_stackLow = reinterpret_cast<uintptr_t>(low);
  stack_t alternate{}, previous{};
  alternate.ss_sp = g_faultStack;
  alternate.ss_size = sizeof g_faultStack;
  ::sigaltstack(&alternate, &previous);
  struct sigaction action {};
  action.sa_sigaction = OnFault;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  for (int signal : {SIGSEGV, SIGBUS}) ::sigaction(signal, &action, nullptr);
  return previous;
}

void* RunWork(void* work) {
  const stack_t previous = WatchForFaults();
  (*static_cast<const std::function<void()>*>(work))();
  // The thread leaves with the alternate stack it came with: the address
  // sanitizer's runtime unmaps that one as its own when the thread ends.
  ::sigaltstack(&previous, nullptr);
  return nullptr;
}

// Where the large stack cannot be had (a limit on address space), the work
// runs on this thread's own.
void OnLargeStack(const std::function<void()>& work) {
  pthread_attr_t attributes;
  pthread_t thread;
  const bool made = ::pthread_attr_init(&attributes) == 0 &&
                    ::pthread_attr_setstacksize(&attributes, kStackBytes) == 0 &&
                    ::pthread_create(&thread, &attributes, RunWork, const_cast<std::function<void()>*>(&work)) == 0;
  ::pthread_attr_destroy(&attributes);
  if (made) ::pthread_join(thread, nullptr);
  else RunWork(const_cast<std::function<void()>*>(&work));
}

// The conversion's progress, sent on to the tool: every step, and the share
// done each time it moves by a thousandth.
class ForwardProgress : public ProgressSink {
public:
  void operator()(uint64_t done, uint64_t total) override {
    const uint64_t permille = total ? done * 1000 / total : 1000;
    if (permille == m_sent) return;
    m_sent = permille;
    Send(kReplyFd, {"progress", std::to_string(done), std::to_string(total)});
  }
  void Step(std::string what) override { Send(kReplyFd, {"step", std::move(what)}); }

private:
  uint64_t m_sent = UINT64_MAX;
};

// The command as the tool read it from the same words.
ConvertCommand Command(const WorkerRequest& request) {
  std::vector<const char*> words = {"ovra-gltf"};
  for (const std::string& word : request.arguments) words.push_back(word.c_str());
  return ParseCommandLine(static_cast<int>(words.size()), words.data()).convert;
}

// The address space the worker holds now: its libraries and its stack,
// reserved but mostly untouched.
uint64_t AddressSpace() {
  unsigned long long pages = 0;
  FILE* statm = std::fopen("/proc/self/statm", "r");
  if (statm && std::fscanf(statm, "%llu", &pages) != 1) pages = 0;
  if (statm) std::fclose(statm);
  return pages * static_cast<uint64_t>(::sysconf(_SC_PAGESIZE));
}

// --max-memory: the conversion may take that much address space beyond what
// the worker holds when it starts on it; allocations past it fail, and the
// file fails with "not enough memory". Each malloc arena past the first
// reserves 64 MiB of address space, which the mesher's threads would take
// from the cap before they hold anything.
void CapMemory(uint64_t bytes) {
  if (bytes == 0) return;
  ::mallopt(M_ARENA_MAX, 1);
  const uint64_t held = AddressSpace();
  const rlim_t cap = bytes > RLIM_INFINITY - 1 - held ? RLIM_INFINITY : held + bytes;
  const rlimit limit{cap, cap};
  ::setrlimit(RLIMIT_AS, &limit);
}

// The tool removes the worker's output after a failure only while the
// output's name leads to the file this worker saved.
void TellSaved(uint64_t device, uint64_t inode) {
  Send(kReplyFd, {"saved", std::to_string(device), std::to_string(inode)});
}

int Convert(const WorkerRequest& request) {
  try {
    ListenForSaved(TellSaved);
    ConvertCommand command = Command(request);
    CapMemory(command.limits.memoryBytes);
    command.options.parallelMeshing = command.limits.memoryBytes == 0;
    // The worker's own save is guarded as a single conversion's: a signal waits
    // for it and removes the file it made. The tool passes SIGINT and SIGTERM on.
    const RemoveOnInterrupt guard(request.output);
    Module module;
    ForwardProgress progress;
    const Converted converted = ConvertFile(module, request.input, request.output, command.options, &progress);
    for (const std::string& warning : converted.warnings) Send(kReplyFd, {"warning", warning});
    for (const auto& [key, text] : converted.written.header) Send(kReplyFd, {"header", key, text});
    Send(kReplyFd, DoneMessage(converted));
    return 0;
  } catch (const Failure& failure) {
    Send(kReplyFd, {"failed", failure.file, failure.place, failure.what()});
  } catch (const std::bad_alloc&) {
    Send(kReplyFd, {"failed", "", "", OutOfMemoryReason(request.input)});
  } catch (const std::system_error& error) {
    // A thread that cannot be had under the cap is memory, too.
    const bool resources = error.code() == std::errc::resource_unavailable_try_again ||
                           error.code() == std::errc::not_enough_memory;
    Send(kReplyFd, resources ? Message{"failed", "", "", OutOfMemoryReason(request.input)}
                             : Message{"failed", request.input, "", error.what()});
  } catch (const std::exception& error) {
    Send(kReplyFd, {"failed", request.input, "", error.what()});
  }
  return 1;
}

}  // namespace

int RunWorker(int argc, const char* const* argv) {
  WorkerRequest request;
  if (!ParseWorkerArguments(argc, argv, request)) {
    std::fputs("ovra-gltf: 'worker' is for the tool itself to start\n", stderr);
    return 2;
  }
  // A crash here is an answer, not something to keep: no core file.
  const rlimit noCore{0, 0};
  ::setrlimit(RLIMIT_CORE, &noCore);
  // The tool's end, by a signal too, ends its workers, each as SIGTERM does.
  ::prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (::getppid() != request.parent) return 1;  // the tool ended before the line above took effect
  // An error no handler catches (in the mesher's threads) still answers for the file.
  const ConvertingFile converting(request.input, kReplyFd);
  int code = 1;
  OnLargeStack([&] { code = Convert(request); });
  return code;
}

}  // namespace ovra::tool
