/*
 * Makes text fit for node names: OVRAString tests it as UTF-8, and bytes are replaced only when
 * that fails.
 */
#include "Names.h"

#include <filesystem>

#include "OVRAString.h"

namespace ovra::tool {

std::string ValidName(std::string text, const std::string& fallback) {
  std::string checked;
  // Only success counts; the converted copy is dropped.
  if (!OVRAString(text.c_str(), "UTF8").toUTF8(checked)) {
    for (char& c : text) c = (static_cast<unsigned char>(c) < 0x80) ? c : '_';
  }
  return text.empty() ? fallback : text;
}

std::string FileNodeName(const std::string& path) {
  return ValidName(std::filesystem::path(path).stem().string(), "model");
}

}  // namespace ovra::tool
