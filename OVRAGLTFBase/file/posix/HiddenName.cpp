#include <climits>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>

#include "ReplacingFile.h"

namespace ovra::file {
namespace {

uint64_t RandomNumber() {
  try {
    std::random_device device;
    return (uint64_t(device()) << 32) ^ device();
  } catch (const std::exception&) {
    // Uniqueness comes from O_EXCL and linkat; randomness only saves retries.
    return uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
  }
}

}  // namespace

std::string HiddenName(const std::string& target, const char* ending) {
  char suffix[48];
  std::snprintf(suffix, sizeof suffix, ".%016llx%s", static_cast<unsigned long long>(RandomNumber()), ending);
  size_t keep = std::min(target.size(), size_t(NAME_MAX) - 1 - std::strlen(suffix));
  while (keep > 0 && keep < target.size() && (static_cast<unsigned char>(target[keep]) & 0xC0) == 0x80) --keep;
  return "." + target.substr(0, keep) + suffix;
}

}  // namespace ovra::file
