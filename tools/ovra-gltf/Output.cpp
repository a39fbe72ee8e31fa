/*
 * Turns the figures of a conversion into text; nothing here prints, the strings go back to the
 * caller without line breaks. DetailLines fixes the order of the longer account: summary, size,
 * header pairs, then times. Its lines start with two spaces, which sets them off below the one
 * from ConvertedLine.
 */
#include "Output.h"

#include <cstdio>

namespace ovra::tool {
namespace {

// Three decimals, so 0.0004 comes out as "0.000 s"; snprintf cuts at 31 characters instead of
// overrunning the buffer.
std::string Seconds(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f s", seconds);
  return text;
}

}  // namespace

// Only 1 is singular: 0 gives "0 parts". The noun must form its plural with a plain s.
std::string Count(uint64_t n, const std::string& noun) { return std::to_string(n) + " " + noun + (n == 1 ? "" : "s"); }

std::string ConvertedLine(const std::string& input, const std::string& output, const Converted& converted) {
  return "converted " + input + " -> " + output + " (" + Count(converted.triangles, "triangle") + ", " +
         Count(converted.parts, "part") + (converted.leftOut ? ", " + std::to_string(converted.leftOut) + " left out" : "") +
         ")";
}

std::vector<std::string> HeaderLines(const Module::Written& written) {
  std::vector<std::string> lines;
  for (const auto& [key, text] : written.header) lines.push_back("  " + key + ": " + text);
  return lines;
}

std::string TimesLine(const Module::Written& written) {
  return "  times: reading and building " + Seconds(written.fillSeconds) + ", saving " +
         Seconds(written.saveSeconds) + ", reading the header back " + Seconds(written.headerSeconds);
}

std::vector<std::string> DetailLines(const Converted& converted) {
  std::vector<std::string> lines{"  " + converted.summary, "  " + Count(converted.written.bytes, "byte") + " written"};
  for (const std::string& line : HeaderLines(converted.written)) lines.push_back(line);
  lines.push_back(TimesLine(converted.written));
  return lines;
}

std::string WarningLine(const std::string& text) { return "ovra-gltf: warning: " + text; }

}  // namespace ovra::tool
