// Hostile input stays contained: a few hundred mutants of the CAD and STL
// fixtures, made from a fixed seed (truncations, deleted lines, swapped and
// self references, huge and non-finite numbers), each converted by the tool.
// Every run must end with exit 0 and a file that loads, or exit 1 with one
// line and no output. A sanitizer report from our own code fails the test;
// one from inside Open CASCADE's libraries, in the worker, is counted.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <sstream>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <thread>

#include "CadFixtures.h"
#include "ToolSupport.h"

namespace {

using ovratest::TempDir;

constexpr uint64_t kSeed = 21;
// A worker that loops in the reader fails its file past this, as any other.
constexpr int kTimeoutSeconds = 20;
// Past this the tool itself would have hung: killed and failed.
constexpr int kRunSeconds = 120;

// splitmix64: the same mutants on every machine, unlike the standard distributions.
class Random {
public:
  explicit Random(uint64_t seed) : m_state(seed) {}
  uint64_t Next() {
    uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  size_t Below(size_t n) { return n ? static_cast<size_t>(Next() % n) : 0; }

private:
  uint64_t m_state;
};

// --- mutations ----------------------------------------------------------------

// Spans (offset, length) of `text`. No std::regex: GCC 12 warns inside it
// under the sanitizers, and it is slow.
using Spans = std::vector<std::pair<size_t, size_t>>;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

size_t Digits(const std::string& text, size_t at) {
  while (at < text.size() && IsDigit(text[at])) ++at;
  return at;
}

// Real numbers as STEP, IGES and STL write them: 12., -0.5, 1.E+20, 3.2e-05.
Spans Reals(const std::string& text) {
  Spans found;
  for (size_t i = 0; i < text.size(); ++i) {
    if (!IsDigit(text[i]) || (i > 0 && (IsDigit(text[i - 1]) || std::isalpha(static_cast<unsigned char>(text[i - 1])) ||
                                        text[i - 1] == '#' || text[i - 1] == '.')))
      continue;
    const size_t begin = i > 0 && (text[i - 1] == '-' || text[i - 1] == '+') ? i - 1 : i;
    size_t end = Digits(text, i);
    if (end >= text.size() || text[end] != '.') {
      i = end;
      continue;
    }
    end = Digits(text, end + 1);
    if (end < text.size() && (text[end] == 'E' || text[end] == 'e')) {
      size_t exponent = end + 1;
      if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-')) ++exponent;
      if (Digits(text, exponent) > exponent) end = Digits(text, exponent);
    }
    found.emplace_back(begin, end - begin);
    i = end;
  }
  return found;
}

// Each "\n#12 =" or "\n#12=" that begins an entity of a STEP file.
Spans Entities(const std::string& text) {
  Spans found;
  for (size_t at = text.find("\n#"); at != std::string::npos; at = text.find("\n#", at + 1)) {
    size_t end = Digits(text, at + 2);
    if (end == at + 2) continue;
    if (end < text.size() && text[end] == ' ') ++end;
    if (end < text.size() && text[end] == '=') found.emplace_back(at, end + 1 - at);
  }
  return found;
}

// The references ("#12" after "(" or ",", maybe with a space) in an entity's text.
Spans References(const std::string& text) {
  Spans found;
  for (size_t at = text.find('#'); at != std::string::npos; at = text.find('#', at + 1)) {
    const size_t before = at > 0 && text[at - 1] == ' ' ? at - 1 : at;
    if (before == 0 || (text[before - 1] != '(' && text[before - 1] != ',')) continue;
    const size_t end = Digits(text, at + 1);
    if (end > at + 1) found.emplace_back(at, end - at);
  }
  return found;
}

std::string Truncate(std::string& text, Random& random) {
  text.resize(random.Below(text.size()));
  return "truncated at " + std::to_string(text.size());
}

std::string DeleteLine(std::string& text, Random& random) {
  std::vector<size_t> starts = {0};
  for (size_t at = text.find('\n'); at != std::string::npos && at + 1 < text.size(); at = text.find('\n', at + 1))
    starts.push_back(at + 1);
  const size_t at = starts[random.Below(starts.size())];
  const size_t end = text.find('\n', at);
  text.erase(at, end == std::string::npos ? std::string::npos : end + 1 - at);
  return "deleted the line at " + std::to_string(at);
}

// Numbers a writer never means: infinite once read, finite but beyond float,
// below double's normal range, past 32 bits.
const char* const kHostileNumbers[] = {"1.E+309", "-1.E+309", "1.E+60", "-1.E+300", "1.E-320", "2147483648.", "0."};

std::string Number(std::string& text, Random& random) {
  const char* number = kHostileNumbers[random.Below(std::size(kHostileNumbers))];
  const Spans reals = Reals(text);
  if (reals.empty()) return Truncate(text, random);
  const auto [at, length] = reals[random.Below(reals.size())];
  text.replace(at, length, number);
  return std::string("a number made ") + number;
}

// The id that the entity defined at `at` ("\n#12 =") has: "#12".
std::string IdAt(const std::string& text, size_t at) {
  return text.substr(at + 1, text.find_first_of(" =", at + 1) - at - 1);
}

// A STEP reference pointed at another entity, or at the entity that holds it.
std::string Reference(std::string& text, Random& random, bool self) {
  const Spans entities = Entities(text);
  if (entities.size() < 2) return Truncate(text, random);
  const auto [at, length] = entities[random.Below(entities.size())];
  const size_t body = at + length, end = text.find(';', body);
  if (end == std::string::npos) return Truncate(text, random);
  std::string entity = text.substr(body, end - body);
  const std::string target = IdAt(text, self ? at : entities[random.Below(entities.size())].first);
  const Spans references = References(entity);
  if (references.empty()) return DeleteLine(text, random);
  const auto [reference, referenceLength] = references[random.Below(references.size())];
  entity.replace(reference, referenceLength, target);
  text.replace(body, end - body, entity);
  return std::string(self ? "a reference of " : "a reference swapped in ") + IdAt(text, at) +
         (self ? " made to itself" : " to " + target);
}

// A float of a binary STL (normal or vertex) made NaN, infinite or huge, or the count changed.
std::string BinaryValue(std::string& bytes, Random& random) {
  if (bytes.size() < 84 + 50) return Truncate(bytes, random);
  if (random.Below(4) == 0) {
    const uint32_t count = static_cast<uint32_t>(random.Next());
    std::memcpy(&bytes[80], &count, 4);
    return "the triangle count made " + std::to_string(count);
  }
  const uint32_t patterns[] = {0x7FC00000u, 0x7F800000u, 0xFF800000u, 0x7F7FFFFFu, 0x00000001u};
  const size_t triangle = random.Below((bytes.size() - 84) / 50), value = random.Below(12);
  const uint32_t bits = patterns[random.Below(std::size(patterns))];
  std::memcpy(&bytes[84 + triangle * 50 + value * 4], &bits, 4);
  return "float " + std::to_string(value) + " of triangle " + std::to_string(triangle) + " made 0x" +
         [&] {
           char hex[16];
           std::snprintf(hex, sizeof hex, "%08X", bits);
           return std::string(hex);
         }();
}

enum class Kind { Step, Iges, AsciiStl, BinaryStl };

struct Mutant {
  std::string name;  // file name, with the fixture's extension
  std::string what;  // the mutations, for the failure message
  std::string bytes;
};

std::string Mutate(std::string& bytes, Kind kind, Random& random) {
  switch (kind == Kind::BinaryStl ? random.Below(2) + 5 : random.Below(kind == Kind::Step ? 5 : 3)) {
    case 0: return Truncate(bytes, random);
    case 1: return DeleteLine(bytes, random);
    case 2: return Number(bytes, random);
    case 3: return Reference(bytes, random, false);
    case 4: return Reference(bytes, random, true);
    case 5: return Truncate(bytes, random);
    default: return BinaryValue(bytes, random);
  }
}

struct Fixture {
  std::string name;
  Kind kind;
  std::string bytes;
  int mutants;
};

std::vector<Mutant> MakeMutants(const std::vector<Fixture>& fixtures) {
  Random random(kSeed);
  std::vector<Mutant> mutants;
  for (const Fixture& fixture : fixtures) {
    const std::string extension = std::filesystem::path(fixture.name).extension().string();
    for (int i = 0; i < fixture.mutants; ++i) {
      Mutant mutant{std::filesystem::path(fixture.name).stem().string() + "-" + std::to_string(i) + extension, "",
                    fixture.bytes};
      // One to three mutations each; a truncation ends the list, as later ones would mostly miss.
      for (size_t n = 1 + random.Below(3); n > 0; --n) {
        mutant.what += (mutant.what.empty() ? "" : "; ") + Mutate(mutant.bytes, fixture.kind, random);
        if (mutant.what.rfind("truncated", 0) == 0) break;
      }
      mutants.push_back(std::move(mutant));
    }
  }
  return mutants;
}

// --- sanitizer reports ----------------------------------------------------------

enum class Report { None, Ours, Library };

// A frame of the sanitizers' and the C and C++ runtimes, which says nothing of who called them.
bool IsRuntimeFrame(const std::string& frame) {
  for (const char* runtime : {"libasan", "libubsan", "liblsan", "__asan", "__interceptor", "__sanitizer", "libc.so",
                              "libstdc++", "libgcc_s", "libm.so", "ld-linux", " operator new", " malloc ",
                              " calloc ", " realloc "}) {
    if (frame.find(runtime) != std::string::npos) return true;
  }
  return false;
}

// Whose code a stack (the frames from `at` on) was in: the first frame that
// is not the runtime's, inside Open CASCADE's or TBB's libraries or not.
Report StackAt(const std::string& err, size_t at) {
  std::istringstream lines(err.substr(at));
  std::string line;
  std::getline(lines, line);  // the report's head
  bool inStack = false;
  while (std::getline(lines, line)) {
    // "    #3 0x7f12ab in Function (library+0x12)" or "... in Function file.cpp:12"
    const size_t hash = line.find_first_not_of(' ');
    const bool frame = hash != std::string::npos && line[hash] == '#' && line.find(" 0x", hash) != std::string::npos;
    if (!frame) {
      if (inStack) break;  // the stack has ended before a frame of anyone's
      continue;
    }
    inStack = true;
    const std::string where = line.substr(line.find(" 0x", hash) + 1);
    if (IsRuntimeFrame(where)) continue;
    return where.find("libTK") != std::string::npos || where.find("libtbb") != std::string::npos ? Report::Library
                                                                                                 : Report::Ours;
  }
  return Report::Ours;
}

Report Classify(const std::string& err) {
  // The undefined-behaviour sanitizer reports only from instrumented code:
  // ours, or Open CASCADE's inline functions compiled into it.
  if (err.find("runtime error:") != std::string::npos) return Report::Ours;
  Report report = Report::None;
  for (const char* head : {"ERROR: AddressSanitizer", "allocated from:"}) {
    for (size_t at = err.find(head); at != std::string::npos; at = err.find(head, at + 1)) {
      if (StackAt(err, at) == Report::Ours) return Report::Ours;
      report = Report::Library;
    }
  }
  if (report == Report::None && err.find("Sanitizer") != std::string::npos) return Report::Ours;
  return report;
}

// --- running ------------------------------------------------------------------------

struct Outcome {
  int exitCode = -1;
  std::string out, err;
  Report report = Report::None;
  std::string reports;  // the sanitizers', of the tool and its worker
};

// The sanitizers write to files of their own (the worker's standard error
// goes nowhere) and exit with codes of their own, so that no report passes
// for an exit 1.
std::string SanitizerOptions(const std::string& log) {
  return "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:exitcode=86:log_path=" + ovratest::Quoted(log) +
         " UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:exitcode=87:log_path=" + ovratest::Quoted(log) + " ";
}

// Every report file of one run: LOG.PID for each process.
std::string Reports(const std::string& log) {
  std::string text;
  const std::filesystem::path path(log);
  for (const auto& entry : std::filesystem::directory_iterator(path.parent_path())) {
    if (entry.path().filename().string().rfind(path.filename().string() + ".", 0) == 0)
      text += ovratest::ReadBytes(entry.path().string());
  }
  return text;
}

// STEP and IGES files go to a worker, which --timeout bounds; STL files take no timeout.
bool IsCad(const Mutant& mutant) {
  const std::string extension = std::filesystem::path(mutant.name).extension().string();
  return extension == ".step" || extension == ".igs";
}

std::string Timeout() { return "--timeout " + std::to_string(kTimeoutSeconds) + " "; }

Outcome Convert(const TempDir& dir, const Mutant& mutant) {
  const std::string in = dir / ("in/" + mutant.name), out = dir / ("out/" + mutant.name + ".glb");
  const std::string log = dir / ("log/" + mutant.name);
  ovratest::Write(in, mutant.bytes);
  const std::string command = SanitizerOptions(log + ".report") + "timeout -k 5 " + std::to_string(kRunSeconds) + " " +
                              ovratest::Quoted(OVRA_TOOL) + " convert " + (IsCad(mutant) ? Timeout() : "") +
                              ovratest::Quoted(in) + " " + ovratest::Quoted(out) + " >" +
                              ovratest::Quoted(log + ".out") + " 2>" + ovratest::Quoted(log + ".err");
  const int status = std::system(command.c_str());
  Outcome outcome;
  outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  outcome.out = ovratest::ReadBytes(log + ".out");
  outcome.err = ovratest::ReadBytes(log + ".err");
  outcome.reports = Reports(log + ".report");
  outcome.report = Classify(outcome.reports + outcome.err);
  return outcome;
}

// What is wrong with a run that no sanitizer reported on; empty when nothing.
std::string Fault(const TempDir& dir, const Mutant& mutant, const Outcome& run) {
  const std::string out = dir / ("out/" + mutant.name + ".glb");
  const bool written = std::filesystem::exists(out);
  if (run.exitCode == 0) {
    if (!written) return "exit 0 without output";
    tinygltf::TinyGLTF loader;
    tinygltf::Model model;
    std::string error, warning;
    if (!loader.LoadBinaryFromFile(&model, &error, &warning, out)) return "exit 0, but the output does not load: " + error;
    return "";
  }
  if (run.exitCode != 1) return "exit " + std::to_string(run.exitCode);
  if (written) return "exit 1, but the output was left";
  if (!run.out.empty()) return "exit 1 with standard output";
  if (std::count(run.err.begin(), run.err.end(), '\n') != 1 || run.err.back() != '\n') return "not one line";
  return "";
}

std::vector<Fixture> Fixtures(const TempDir& dir) {
  const auto read = [&](const char* name, void (*write)(const std::string&)) {
    write(dir / name);
    return ovratest::ReadBytes(dir / name);
  };
  const auto cube = ovratest::Cube(10), sphere = ovratest::Sphere(4, 6);
  return {
      {"bench.step", Kind::Step, read("bench.step", ovratest::WriteTestAssembly), 90},
      {"rack.step", Kind::Step, read("rack.step", ovratest::WriteNestedAssembly), 60},
      {"loose.step", Kind::Step, read("loose.step", ovratest::WriteLooseParts), 50},
      {"bench.igs", Kind::Iges, read("bench.igs", ovratest::WriteTestAssembly), 40},
      {"cube.stl", Kind::AsciiStl, ovratest::AsciiStl(cube, true, "cube") + ovratest::AsciiStl(sphere, false, "ball"), 30},
      {"ball.stl", Kind::BinaryStl, ovratest::BinaryStl(sphere, true), 30},
  };
}

// The reports as the sanitizers write them, so that the run above cannot
// pass by taking every report for Open CASCADE's.
TEST(SanitizerReports, AreToldApartByTheirFirstFramePastTheRuntimes) {
  const std::string head = "==1==ERROR: AddressSanitizer: stack-buffer-overflow on address 0x7ffd\n";
  const std::string runtime = "    #0 0x7f01 in __interceptor_vsprintf ../../../../src/libsanitizer/asan/asan_interceptors.cpp:1\n";
  const std::string inlined = "    #1 0x5601 in Quantity_Color::ColorToHex /usr/include/opencascade/Quantity_Color.hxx:200\n";
  const std::string ours = "    #1 0x5601 in ovra::cad::Name tools/cad/Materials.cpp:22\n";
  const std::string library = "    #1 0x7f02 in StepGeom_Direction::NbDirectionRatios() const "
                              "(/lib/x86_64-linux-gnu/libTKSTEPBase.so.7+0x1b3890)\n";
  const std::string leak = "==1==ERROR: LeakSanitizer: detected memory leaks\n\nDirect leak of 8 byte(s) in 1 object(s) "
                           "allocated from:\n    #0 0x7f01 in operator new(unsigned long) (/lib/libasan.so.8+0xdb)\n";
  EXPECT_EQ(Classify(head + runtime + inlined + ours), Report::Ours);
  EXPECT_EQ(Classify(head + ours), Report::Ours);
  EXPECT_EQ(Classify(head + runtime + library + ours), Report::Library);
  EXPECT_EQ(Classify(leak + library), Report::Library);
  EXPECT_EQ(Classify(leak + ours), Report::Ours);
  EXPECT_EQ(Classify("tools/cad/Materials.cpp:22:5: runtime error: signed integer overflow\n"), Report::Ours);
  EXPECT_EQ(Classify("ovra-gltf: in.step: not a readable STEP file\n"), Report::None);
}

TEST(Mutants, EndWithExitZeroOrOneLineAndNoReportFromOurCode) {
  TempDir dir;
  for (const char* folder : {"in", "out", "log"}) std::filesystem::create_directory(dir / folder);
  const std::vector<Mutant> mutants = MakeMutants(Fixtures(dir));
  std::vector<Outcome> outcomes(mutants.size());
  std::atomic<size_t> next{0};
  const auto work = [&] {
    for (size_t i; (i = next++) < mutants.size();) outcomes[i] = Convert(dir, mutants[i]);
  };
  std::vector<std::thread> pool(std::max(2u, std::thread::hardware_concurrency() / 2));
  for (std::thread& thread : pool) thread = std::thread(work);
  for (std::thread& thread : pool) thread.join();

  std::map<std::string, int> counts;
  for (size_t i = 0; i < mutants.size(); ++i) {
    const Mutant& mutant = mutants[i];
    const Outcome& run = outcomes[i];
    if (run.report == Report::Ours) {
      ADD_FAILURE() << mutant.name << " (" << mutant.what << "): a sanitizer report from our code\n" << run.reports
                    << run.err;
      continue;
    }
    const std::string fault = Fault(dir, mutant, run);
    EXPECT_EQ(fault, "") << mutant.name << " (" << mutant.what << ")\n" << run.err.substr(0, 2000);
    // A report from inside Open CASCADE is the worker's crash, which the tool contains as any other.
    if (run.report == Report::Library) ++counts["reported inside Open CASCADE's libraries, contained"];
    else if (run.exitCode == 0) ++counts["converted"];
    else if (run.err.find("timed out after") != std::string::npos) ++counts["timed out in one line"];
    else if (run.err.find("crashed on this file") != std::string::npos || run.err.find("out of stack") != std::string::npos)
      ++counts["crashed Open CASCADE in the worker, in one line"];
    else ++counts["refused in one line"];
  }
  std::cout << mutants.size() << " mutants (seed " << kSeed << "):";
  for (const auto& [what, count] : counts) std::cout << " " << count << " " << what << ";";
  std::cout << "\n";
}

}  // namespace
