// CAD files converted in worker processes: a file that runs the reader out of
// stack, hangs or nests deeply fails or converts alone, and a batch goes on.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "CadFixtures.h"
#include "ToolSupport.h"

namespace ovratest {
namespace {

namespace fs = std::filesystem;

size_t Lines(const std::string& text) { return static_cast<size_t>(std::count(text.begin(), text.end(), '\n')); }

// The test assembly with the point of its first vertex deleted: Open
// CASCADE 7.6's reader dereferences the missing point and crashes, 7.8's
// reads the file.
std::string VertexWithoutPoint(const std::string& step) {
  const size_t vertex = step.find("VERTEX_POINT('',#");
  if (vertex == std::string::npos) return "";
  const size_t id = vertex + 16, close = step.find(')', id);
  const size_t line = step.find("\n" + step.substr(id, close - id) + " = ");
  if (line == std::string::npos) return "";
  return step.substr(0, line) + step.substr(step.find('\n', line + 1));
}

// The nested assembly with one placement turned round: where a part sits in a
// sub-assembly, the whole assembly is placed instead, a cycle that Open
// CASCADE's STEP reader (7.6 and 7.8 alike) follows until its stack runs out.
std::string PlacementCycle(const std::string& step) {
  static const std::string kPlacement = "REPRESENTATION_RELATIONSHIP('','',";  // then the part's and the holder's
  struct Placement {
    size_t childAt;
    std::string child, parent;
  };
  std::vector<Placement> placements;
  for (size_t at = step.find(kPlacement); at != std::string::npos; at = step.find(kPlacement, at + 1)) {
    const size_t child = at + kPlacement.size(), comma = step.find(',', child), close = step.find(')', comma);
    if (close == std::string::npos) break;
    placements.push_back({child, step.substr(child, comma - child), step.substr(comma + 1, close - comma - 1)});
  }
  for (const Placement& outer : placements) {
    for (const Placement& inner : placements) {
      if (inner.parent != outer.child) continue;
      return step.substr(0, inner.childAt) + outer.parent + step.substr(inner.childAt + inner.child.size());
    }
  }
  return "";
}

// A FIFO that no one writes: reading it waits for ever, as a file on a hung
// network share would.
void MakeHangingFile(const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }

class Workers : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    s_dir = std::make_unique<TempDir>();
    WriteTestAssembly(*s_dir / "bench.step");
    WriteNestedAssembly(*s_dir / "rack.step");
    const std::string cycle = PlacementCycle(ReadBytes(*s_dir / "rack.step"));
    ASSERT_FALSE(cycle.empty());
    Write(*s_dir / "cycle.step", cycle);
  }
  static void TearDownTestSuite() { s_dir.reset(); }
  static std::unique_ptr<TempDir> s_dir;
};

std::unique_ptr<TempDir> Workers::s_dir;

TEST_F(Workers, AFileThatOverflowsTheStackFailsAloneInOneLine) {
  TempDir dir;
  const std::string in = *s_dir / "cycle.step", out = dir / "cycle.glb";
  const ToolRun run = Tool(dir, "convert " + Quoted(in) + " " + Quoted(out));
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "ovra-gltf: " + in + ": the STEP reader ran out of stack on this file (signal 11)\n");
  EXPECT_EQ(ListDir(dir.path()), std::vector<std::string>{});
}

TEST_F(Workers, ABatchGoesOnPastAStackOverflowAndATimeout) {
  TempDir dir;
  MakeHangingFile(dir / "hang.step");
  const std::string out = dir / "out";
  // Long enough for the good files, and for the cycle to exhaust the worker's
  // 256 MiB stack (2 s alone, over 10 s on a loaded machine), under a sanitizer.
  const ToolRun run = Tool(dir, "convert -j 2 --timeout 30 -o " + Quoted(out) + " " + Quoted(*s_dir / "cycle.step") +
                                    " " + Quoted(dir / "hang.step") + " " + Quoted(*s_dir / "bench.step") + " " +
                                    Quoted(*s_dir / "rack.step"));
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(ListDir(out), (std::vector<std::string>{"bench.glb", "rack.glb"}));
  EXPECT_NE(run.err.find("cycle.step: the STEP reader ran out of stack on this file (signal 11)\n"), std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("ovra-gltf: " + (dir / "hang.step") + ": timed out after 30 s\n"), std::string::npos) << run.err;
  EXPECT_EQ(Lines(run.err), 2u) << run.err;
  EXPECT_NE(run.out.find("4 files: 2 converted, 2 failed"), std::string::npos) << run.out;
  EXPECT_EQ(Load(out + "/rack.glb").nodes.size(), 7u);
}

// The worker converts on a stack of its own, whatever the tool was given:
// under a 1 MiB stack the reader's recursion over 1000 levels would overflow it.
TEST_F(Workers, DeepNestingConvertsOnTheWorkersOwnStack) {
  TempDir dir;
  WriteDeepAssembly(dir / "deep.step", 1000);
  const ToolRun run =
      Tool(dir, "convert " + Quoted(dir / "deep.step") + " " + Quoted(dir / "deep.glb"), "ulimit -s 1024; exec ");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const tinygltf::Model model = Load(dir / "deep.glb");
  EXPECT_EQ(model.nodes.size(), 1001u);
  EXPECT_EQ(model.meshes.size(), 1u);
}

// --- mutants: whatever a file holds, the tool ends with a result --------------------

// The data section's lines of a STEP file: "#12 = ...;".
std::vector<size_t> EntityLines(const std::string& step) {
  std::vector<size_t> starts;
  for (size_t at = step.find("\n#"); at != std::string::npos; at = step.find("\n#", at + 1)) starts.push_back(at + 1);
  return starts;
}

std::string LineAt(const std::string& step, size_t start) { return step.substr(start, step.find('\n', start) - start); }

std::string Truncated(const std::string& step, int permille) { return step.substr(0, step.size() * permille / 1000); }

std::string WithoutLine(const std::string& step, int share) {
  const std::vector<size_t> lines = EntityLines(step);
  const size_t start = lines.at(lines.size() * share / 100);
  return step.substr(0, start) + step.substr(step.find('\n', start) + 1);
}

// The first reference of one entity turned to the entity three lines on,
// most often of another type.
std::string WithSwappedReference(const std::string& step, int share) {
  const std::vector<size_t> lines = EntityLines(step);
  const size_t index = std::min(lines.size() * share / 100, lines.size() - 4);
  const std::string line = LineAt(step, lines[index]), other = LineAt(step, lines[index + 3]);
  const size_t reference = line.find('#', 1);
  if (reference == std::string::npos) return step;
  const size_t end = line.find_first_not_of("0123456789", reference + 1);
  const std::string swapped = line.substr(0, reference) + other.substr(0, other.find(' ')) + line.substr(end);
  return step.substr(0, lines[index]) + swapped + step.substr(lines[index] + line.size());
}

// Every occurrence of entity `from`'s id, its definition too, as `to`.
std::string Renumbered(const std::string& step, const std::string& from, const std::string& to) {
  std::string text = step;
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    const char next = at + from.size() < text.size() ? text[at + from.size()] : ' ';
    if (next >= '0' && next <= '9') continue;
    text.replace(at, from.size(), to);
  }
  return text;
}

std::string SelfReferencingEdge(const std::string& step) {
  const size_t edge = step.find("EDGE_CURVE('',#");
  const size_t line = step.rfind('\n', edge) + 1;
  const std::string id = step.substr(line, step.find(' ', line) - line);
  const size_t start = edge + 14;
  return step.substr(0, start) + id + step.substr(step.find(',', start));
}

// The first component of the rack's shelf made the shelf itself.
std::string AssemblyContainingItself(const std::string& rack) {
  const size_t usage = rack.find("NEXT_ASSEMBLY_USAGE_OCCURRENCE", rack.find("bracket-1") - 60);
  const size_t parent = rack.find(",#", rack.find("''", usage)) + 1;
  const size_t child = rack.find(",#", parent) + 1;
  const std::string shelf = rack.substr(parent, child - 1 - parent);
  return rack.substr(0, child) + shelf + rack.substr(rack.find(',', child));
}

struct Mutant {
  std::string name;
  std::function<std::string(const std::string& bench, const std::string& rack)> make;
};

void PrintTo(const Mutant& mutant, std::ostream* os) { *os << mutant.name; }

std::vector<Mutant> Mutants() {
  std::vector<Mutant> mutants;
  for (int permille : {0, 20, 100, 300, 500, 700, 900, 970, 995, 999})
    mutants.push_back({"cut_at_" + std::to_string(permille), [permille](const std::string& b, const std::string&) {
                         return Truncated(b, permille);
                       }});
  for (int share : {0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 99})
    mutants.push_back({"without_line_" + std::to_string(share), [share](const std::string& b, const std::string&) {
                         return WithoutLine(b, share);
                       }});
  for (int share : {0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 99})
    mutants.push_back({"swapped_reference_" + std::to_string(share), [share](const std::string& b, const std::string&) {
                         return WithSwappedReference(b, share);
                       }});
  mutants.push_back({"vertex_without_point", [](const std::string& b, const std::string&) { return VertexWithoutPoint(b); }});
  mutants.push_back({"edge_referring_to_itself", [](const std::string& b, const std::string&) { return SelfReferencingEdge(b); }});
  mutants.push_back({"id_past_2_to_the_31", [](const std::string& b, const std::string&) { return Renumbered(b, "#10", "#3000000000"); }});
  mutants.push_back({"reference_to_nothing", [](const std::string& b, const std::string&) { return Renumbered(b, "#12", "#999999"); }});
  mutants.push_back({"assembly_containing_itself", [](const std::string&, const std::string& r) { return AssemblyContainingItself(r); }});
  return mutants;
}

class MutantStep : public Workers, public ::testing::WithParamInterface<Mutant> {};

TEST_P(MutantStep, EndsWithAResultAndOneLineNeverASignal) {
  TempDir dir;
  const std::string in = dir / "mutant.step", out = dir / "mutant.glb";
  const std::string mutated = GetParam().make(ReadBytes(*s_dir / "bench.step"), ReadBytes(*s_dir / "rack.step"));
  Write(in, mutated);
  const ToolRun run = Tool(dir, "convert " + Quoted(in) + " " + Quoted(out));
  ASSERT_TRUE(run.exitCode == 0 || run.exitCode == 1) << "exit " << run.exitCode << ": " << run.err;
  if (run.exitCode == 1) {
    EXPECT_EQ(Lines(run.err), 1u) << run.err;
    EXPECT_EQ(run.err.rfind("ovra-gltf: " + in + ": ", 0), 0u) << run.err;
    EXPECT_FALSE(fs::exists(out));
    return;
  }
  EXPECT_GT(Load(out).nodes.size(), 0u);
  for (size_t at = 0; at < run.err.size(); at = run.err.find('\n', at) + 1)
    EXPECT_EQ(run.err.compare(at, 20, "ovra-gltf: warning: "), 0) << run.err;
}

INSTANTIATE_TEST_SUITE_P(Table, MutantStep, ::testing::ValuesIn(Mutants()),
                         [](const auto& info) { return info.param.name; });

// --- signals: the tool's end ends its workers -------------------------------------

bool Alive(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string skip, state;
  return stat >> skip >> skip >> state && state != "Z";
}

// The tool's worker processes, from the kernel's list of each thread's children.
std::vector<pid_t> Children(pid_t parent) {
  std::vector<pid_t> children;
  std::error_code ec;
  for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(parent) + "/task", ec)) {
    std::ifstream list(task.path() / "children");
    for (pid_t child; list >> child;) children.push_back(child);
  }
  return children;
}

template <class Condition>
bool Within(std::chrono::seconds limit, Condition condition) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// The tool a test started, ended and reaped whatever the test found: a run
// left on a hanging file would wait for ever.
class Started {
public:
  explicit Started(pid_t pid) : m_pid(pid) {}
  ~Started() {
    if (m_pid > 0 && ::kill(m_pid, SIGKILL) == 0) ::waitpid(m_pid, nullptr, 0);
  }
  Started(const Started&) = delete;
  Started& operator=(const Started&) = delete;
  pid_t Get() const { return m_pid; }
  // The exit status once it has ended by itself or by a signal.
  int Wait() {
    int status = 0;
    if (::waitpid(m_pid, &status, 0) == m_pid) m_pid = 0;
    return status;
  }

private:
  pid_t m_pid;
};

// The tool run on `args`, its standard error into `errors` (or nowhere).
pid_t Start(const std::vector<std::string>& args, const std::string& errors = "/dev/null") {
  const pid_t pid = ::fork();
  if (pid == 0) {
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, STDOUT_FILENO);
    ::dup2(::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), STDERR_FILENO);
    ::execv(OVRA_TOOL, argv.data());
    ::_exit(127);
  }
  return pid;
}

struct SignalCase {
  const char* name;
  int signal;
  bool batch;
};

void PrintTo(const SignalCase& c, std::ostream* os) { *os << c.name; }

class EndingTheTool : public Workers, public ::testing::WithParamInterface<SignalCase> {};

TEST_P(EndingTheTool, EndsEveryWorkerAndLeavesNoPartialFile) {
  const SignalCase& c = GetParam();
  TempDir dir;
  MakeHangingFile(dir / "hang.step");
  const std::string out = dir / "out";
  Started tool(c.batch ? Start({"ovra-gltf", "convert", "-j", "2", "-o", out, *s_dir / "rack.step", dir / "hang.step"})
                       : Start({"ovra-gltf", "convert", dir / "hang.step", dir / "hang.glb"}));
  ASSERT_GT(tool.Get(), 0);
  std::vector<pid_t> workers;
  ASSERT_TRUE(Within(std::chrono::seconds(120), [&] {
    workers = Children(tool.Get());
    return workers.size() == 1 && (!c.batch || fs::exists(out + "/rack.glb"));
  }));
  ASSERT_EQ(::kill(tool.Get(), c.signal), 0);
  const int status = tool.Wait();
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal);
  EXPECT_TRUE(Within(std::chrono::seconds(10), [&] { return !Alive(workers.front()); }));
  EXPECT_EQ(ListDir(dir.path()), (c.batch ? std::vector<std::string>{"hang.step", "out"}
                                          : std::vector<std::string>{"hang.step"}));
  if (c.batch) {
    EXPECT_EQ(ListDir(out), std::vector<std::string>{"rack.glb"});
  }
}

// A worker killed by someone else (the kernel when memory runs out, a user)
// fails its file alone; the batch goes on.
TEST_F(Workers, AWorkerKilledFromOutsideFailsItsFileInOneLine) {
  TempDir dir;
  MakeHangingFile(dir / "hang.step");
  const std::string out = dir / "out", errors = dir / "errors.txt";
  Started tool(Start({"ovra-gltf", "convert", "-j", "2", "-o", out, *s_dir / "rack.step", dir / "hang.step"}, errors));
  std::vector<pid_t> workers;
  ASSERT_TRUE(Within(std::chrono::seconds(120), [&] {
    workers = Children(tool.Get());
    return workers.size() == 1 && fs::exists(out + "/rack.glb");
  }));
  ASSERT_EQ(::kill(workers.front(), SIGKILL), 0);
  const int status = tool.Wait();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(ReadBytes(errors), "ovra-gltf: " + (dir / "hang.step") + ": the conversion was killed (signal 9)\n");
  EXPECT_EQ(ListDir(out), std::vector<std::string>{"rack.glb"});
}

// A worker that fails before it saves leaves the output's path alone: a file
// that another process wrote there meanwhile stays.
TEST_F(Workers, AFailedWorkerLeavesAnotherProcesssFileAtItsOutput) {
  TempDir dir;
  MakeHangingFile(dir / "hang.step");
  const std::string out = dir / "hang.glb";
  Started tool(Start({"ovra-gltf", "convert", dir / "hang.step", out}));
  std::vector<pid_t> workers;
  ASSERT_TRUE(Within(std::chrono::seconds(120), [&] { return (workers = Children(tool.Get())).size() == 1; }));
  Write(out, "another process's file");
  ASSERT_EQ(::kill(workers.front(), SIGKILL), 0);
  const int status = tool.Wait();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(ReadBytes(out), "another process's file");
}

INSTANTIATE_TEST_SUITE_P(Signals, EndingTheTool,
                         ::testing::Values(SignalCase{"InterruptOne", SIGINT, false},
                                           SignalCase{"TerminateOne", SIGTERM, false},
                                           SignalCase{"InterruptBatch", SIGINT, true},
                                           SignalCase{"TerminateBatch", SIGTERM, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ovratest
