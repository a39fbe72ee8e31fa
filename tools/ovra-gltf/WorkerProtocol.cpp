/*
 * Packs a request into command-line words and a finished conversion into a "done" message, and
 * unpacks both. Each pair of functions agrees on positions alone, so a change to the order or
 * number of fields must be made on both sides.
 */
#include "WorkerProtocol.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>

namespace ovra::tool {
namespace {

// Exactly, so that the tool prints the worker's very figures.
std::string Exact(double value) {
  char text[40];
  // Hexadecimal notation holds every bit of a finite double, and strtod in TakeDone reads it back
  // unrounded.
  std::snprintf(text, sizeof text, "%a", value);
  return text;
}

}  // namespace

std::vector<std::string> WorkerArguments(const WorkerRequest& request) {
  std::vector<std::string> words = {kWorkerCommand, std::to_string(request.parent), request.input, request.output};
  words.insert(words.end(), request.arguments.begin(), request.arguments.end());
  return words;
}

bool ParseWorkerArguments(int argc, const char* const* argv, WorkerRequest& request) {
  // Five words are the least: program, command, process id, input and output; the tool's own
  // arguments may be none.
  if (argc < 5 || std::string(argv[1]) != kWorkerCommand) return false;
  const std::string pid = argv[2];
  const auto [end, ec] = std::from_chars(pid.data(), pid.data() + pid.size(), request.parent);
  // The number must fill its whole word: "12x" stops short of the end and is refused, as are zero
  // and negatives.
  if (ec != std::errc() || end != pid.data() + pid.size() || request.parent <= 0) return false;
  request.input = argv[3];
  request.output = argv[4];
  request.arguments.assign(argv + 5, argv + argc);
  return true;
}

Message DoneMessage(const Converted& c) {
  const Module::Written& w = c.written;
  return {"done", std::to_string(c.triangles), std::to_string(c.parts), std::to_string(c.leftOut), c.summary,
          std::to_string(w.bytes), Exact(w.fillSeconds), Exact(w.saveSeconds), Exact(w.headerSeconds)};
}

void TakeDone(const Message& m, Converted& c) {
  // The kind and eight values; a message of another length leaves `c` untouched.
  if (m.size() != 9) return;
  c.triangles = std::strtoull(m[1].c_str(), nullptr, 10);
  c.parts = std::strtoull(m[2].c_str(), nullptr, 10);
  c.leftOut = std::strtoull(m[3].c_str(), nullptr, 10);
  c.summary = m[4];
  c.written.bytes = std::strtoull(m[5].c_str(), nullptr, 10);
  c.written.fillSeconds = std::strtod(m[6].c_str(), nullptr);
  c.written.saveSeconds = std::strtod(m[7].c_str(), nullptr);
  c.written.headerSeconds = std::strtod(m[8].c_str(), nullptr);
}

}  // namespace ovra::tool
