/*
 * Converts an input either in this process or, for formats marked inWorker, in a child process
 * whose crash or hang then costs one file and not the tool. The parent makes a pipe, starts its
 * own executable again, gathers the answers in an Outcome until the pipe closes, and then collects
 * the exit status. Only a "done" message together with a clean exit counts as success; otherwise
 * the worker's saved file is removed and the Outcome is turned into a single Failure.
 */
#include "Worker.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "Failure.h"
#include "Formats.h"
#include "WorkerProtocol.h"

extern char** environ;

namespace ovra::tool {
namespace {

using Clock = std::chrono::steady_clock;

// Owns one file descriptor, -1 meaning none. It cannot be copied, since two owners would close the
// same number twice.
class Descriptor {
public:
  Descriptor() = default;
  ~Descriptor() { Reset(); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int Get() const { return m_fd; }
  void Reset(int fd = -1) {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = fd;
  }

private:
  int m_fd = -1;
};

// Above the descriptors the worker's own are moved to, so that moving one
// never lands on itself, and closed in every other process the tool starts.
struct Pipe {
  Pipe() {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) Fail();
    // F_DUPFD_CLOEXEC takes the lowest free number from 10 up. A dup2 onto the same number would
    // leave close-on-exec set, and the worker would lose its end.
    read.Reset(::fcntl(ends[0], F_DUPFD_CLOEXEC, 10));
    write.Reset(::fcntl(ends[1], F_DUPFD_CLOEXEC, 10));
    ::close(ends[0]);
    ::close(ends[1]);
    if (read.Get() < 0 || write.Get() < 0) Fail();
  }
  [[noreturn]] static void Fail() {
    throw Failure("ovra-gltf", std::string("cannot make a pipe: ") + std::strerror(errno));
  }
  Descriptor read, write;
};

// The worker: its request on its command line, answers on kReplyFd, its
// own standard output and error silenced, so that nothing a crashing library
// prints adds to the tool's one line.
pid_t Spawn(const WorkerRequest& request, int reply) {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  ::posix_spawn_file_actions_init(&actions);
  ::posix_spawnattr_init(&attributes);
  ::posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  ::posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  ::posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  ::posix_spawn_file_actions_adddup2(&actions, reply, kReplyFd);
  // A child inherits the signal mask of the thread that starts it; an empty one keeps signals
  // blocked here from staying blocked in the worker.
  sigset_t none;
  sigemptyset(&none);
  ::posix_spawnattr_setsigmask(&attributes, &none);
  ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
  std::vector<std::string> words = WorkerArguments(request);
  words.insert(words.begin(), "ovra-gltf");
  // These pointers lead into the strings of words, which must stay unchanged until the spawn has
  // returned.
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  // The result is the error number itself; errno is not used to report it.
  const int error = ::posix_spawn(&pid, "/proc/self/exe", &actions, &attributes, argv.data(), environ);
  ::posix_spawn_file_actions_destroy(&actions);
  ::posix_spawnattr_destroy(&attributes);
  if (error) throw Failure(request.input, std::string("cannot start a worker process: ") + std::strerror(error));
  return pid;
}

// What the worker said, and how it ended.
struct Outcome {
  std::string stage;  // the first word of its last step: reading, meshing, writing
  bool overflow = false;
  bool timedOut = false;
  bool done = false;
  bool saved = false;  // the worker saved a file where nothing stood: this one
  dev_t savedDevice = 0;
  ino_t savedInode = 0;
  // Empty until a "failed" message arrives; then four fields, with the reason last.
  Message failed;
  Converted converted;
  int status = 0;
};

// Files one message under its kind. Apart from "done", which TakeDone reads, a message with an
// unexpected number of fields is ignored, as is an unknown kind.
void Take(const Message& m, Outcome& outcome, ProgressSink* progress) {
  const std::string& kind = m.front();
  if (kind == "step" && m.size() == 2) {
    // "meshing part 2" gives "meshing"; without a space, find returns npos and the whole text is
    // kept.
    outcome.stage = m[1].substr(0, m[1].find(' '));
    if (progress) progress->Step(m[1]);
  } else if (kind == "progress" && m.size() == 3) {
    if (progress) (*progress)(std::strtoull(m[1].c_str(), nullptr, 10), std::strtoull(m[2].c_str(), nullptr, 10));
  } else if (kind == "warning" && m.size() == 2) {
    outcome.converted.warnings.push_back(m[1]);
  } else if (kind == "header" && m.size() == 3) {
    outcome.converted.written.header.emplace_back(m[1], m[2]);
  } else if (kind == "done") {
    TakeDone(m, outcome.converted);
    outcome.done = true;
  } else if (kind == "failed" && m.size() == 4) {
    outcome.failed = m;
  } else if (kind == "saved" && m.size() == 3) {
    outcome.saved = true;
    outcome.savedDevice = static_cast<dev_t>(std::strtoull(m[1].c_str(), nullptr, 10));
    outcome.savedInode = static_cast<ino_t>(std::strtoull(m[2].c_str(), nullptr, 10));
  } else if (kind == "fault" && m.size() == 2) {
    outcome.overflow = m[1] == "overflow";
  }
}

// Reads the worker's answers until it closes its end or the time is up.
void Listen(pid_t pid, int reply, const WorkerLimits& limits, Clock::time_point deadline, Outcome& outcome,
            ProgressSink* progress) {
  // One reader serves the whole exchange, because a read from a pipe can end in the middle of a
  // message.
  MessageReader reader;
  for (;;) {
    // Without a time limit, poll waits until the worker writes or closes its end.
    int wait = -1;
    if (limits.timeoutSeconds > 0) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) {
        ::kill(pid, SIGKILL);
        outcome.timedOut = true;
        return;
      }
      // The time left was cut to whole milliseconds, so one is added: with 5.7 ms left it is 5 and
      // poll waits 6, waking past the deadline instead of just before it. The cap keeps a long
      // limit within an int; the loop then simply waits again.
      wait = static_cast<int>(std::min<long long>(left + 1, 1 << 30));
    }
    pollfd watched{reply, POLLIN, 0};
    const int ready = ::poll(&watched, 1, wait);
    if (ready < 0 && errno != EINTR) return;
    // Timeouts and interrupted waits go round again, where the deadline is checked.
    if (ready <= 0) continue;
    std::vector<Message> messages;
    if (!reader.ReadFrom(reply, messages)) return;
    for (const Message& message : messages) Take(message, outcome, progress);
  }
}

// The worker has closed its end; it may still be on its way out, which the
// timeout bounds too.
int Reap(pid_t pid, const WorkerLimits& limits, Clock::time_point deadline, Outcome& outcome) {
  int status = 0;
  for (;;) {
    // Blocks when there is no limit or the worker has already been killed; otherwise it only
    // looks, and the loop checks the deadline every 2 ms or so. A kill below sets timedOut, so the
    // next call blocks until the process is collected.
    const pid_t ended = ::waitpid(pid, &status, limits.timeoutSeconds > 0 && !outcome.timedOut ? WNOHANG : 0);
    if (ended == pid) return status;
    if (ended < 0 && errno != EINTR) return status;
    if (ended == 0) {
      if (Clock::now() >= deadline) {
        ::kill(pid, SIGKILL);
        outcome.timedOut = true;
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
    }
  }
}

// %g drops trailing zeros: 60 gives "60" and 2.5 gives "2.5".
std::string Seconds(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", seconds);
  return text;
}

// Names the part to blame by the last step announced; before the first step, or while writing, it
// is the conversion as a whole.
std::string Who(const std::string& stage, const std::string& input) {
  if (stage == "reading") {
    const InputFormat* format = FormatOf(input);
    return std::string("the ") + (format ? format->name : "file's") + " reader";
  }
  if (stage == "meshing") return "the mesher";
  return "the conversion";
}

// The one line of a worker that gave no result.
Failure Cause(const std::string& input, const WorkerLimits& limits, const Outcome& outcome) {
  // Tested first, since the tool's own SIGKILL would otherwise be reported as a kill from
  // elsewhere.
  if (outcome.timedOut) return Failure(input, "timed out after " + Seconds(limits.timeoutSeconds) + " s");
  const int status = outcome.status;
  // The worker explained its failure itself, so its file, reason and place are passed on.
  if (WIFEXITED(status) && WEXITSTATUS(status) == 1 && outcome.failed.size() == 4)
    return Failure(outcome.failed[1], outcome.failed[3], outcome.failed[2]);
  if (WIFSIGNALED(status)) {
    const int signal = WTERMSIG(status);
    const std::string number = " (signal " + std::to_string(signal) + ")";
    // SIGKILL is sent to a process and not raised by a crash, so no reader or mesher is blamed.
    if (signal == SIGKILL) return Failure(input, "the conversion was killed" + number);
    const std::string who = Who(outcome.stage, input);
    if (outcome.overflow) return Failure(input, who + " ran out of stack on this file" + number);
    return Failure(input, who + " crashed on this file" + number);
  }
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return Failure(input, "the conversion ended without a result (exit code " + std::to_string(code) + ")");
}

// A worker that failed after its save leaves that file, which goes with the
// failure; never a file another process wrote at the same path, before or since.
void RemoveSaved(const std::string& output, const Outcome& outcome) {
  // Device and inode together identify the file, whatever its path. lstat looks at the path
  // itself, so a symbolic link put there is not followed to its target.
  struct stat status {};
  if (outcome.saved && ::lstat(output.c_str(), &status) == 0 && status.st_dev == outcome.savedDevice &&
      status.st_ino == outcome.savedInode)
    ::unlink(output.c_str());
}

}  // namespace

Converted ConvertInWorker(const ConvertCommand& command, const std::string& input, const std::string& output,
                          ProgressSink* progress, RemoveOnInterrupt* guard) {
  const WorkerLimits& limits = command.limits;
  Pipe reply;
  // Taken before the spawn, so the worker's start-up counts towards the limit. With no limit set,
  // the value is never compared.
  const auto deadline =
      Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(limits.timeoutSeconds));
  const pid_t pid = Spawn({::getpid(), input, output, command.arguments}, reply.write.Get());
  if (guard) guard->EndFirst(pid);
  // Must come before Listen: while this process holds a write end, the pipe never reports its end,
  // and without a time limit the wait would not finish.
  reply.write.Reset();
  Outcome outcome;
  Listen(pid, reply.read.Get(), limits, deadline, outcome, progress);
  outcome.status = Reap(pid, limits, deadline, outcome);
  // Once the worker is collected, the system may give its process number to another process.
  if (guard) guard->EndFirst(0);
  // A worker can announce "done" and still crash on its way out, so the exit status must agree.
  if (outcome.done && !outcome.timedOut && WIFEXITED(outcome.status) && WEXITSTATUS(outcome.status) == 0)
    return outcome.converted;
  RemoveSaved(output, outcome);
  throw Cause(input, limits, outcome);
}

// The worker gets the command's arguments to read again, while a conversion in this process uses
// the parsed options and the module. An input of no known format also goes to ConvertFile.
Converted ConvertInput(Module& module, const ConvertCommand& command, const std::string& input,
                       const std::string& output, ProgressSink* progress, RemoveOnInterrupt* guard) {
  const InputFormat* format = FormatOf(input);
  if (format && format->inWorker) return ConvertInWorker(command, input, output, progress, guard);
  return ConvertFile(module, input, output, command.options, progress);
}

}  // namespace ovra::tool
