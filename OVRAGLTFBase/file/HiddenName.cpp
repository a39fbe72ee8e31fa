/*
 * Makes the random suffix of a hidden file name, from the clock when the random device throws.
 */
#include "HiddenName.h"

#include <chrono>
#include <cstdio>
#include <exception>
#include <random>

namespace ovra::file {

uint64_t RandomNumber() {
  try {
    std::random_device device;
    return (uint64_t(device()) << 32) ^ device();
  } catch (const std::exception&) {
    return uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
  }
}

std::string RandomSuffix(const char* ending) {
  char digits[24];
  // Zero-padded to a fixed length: 17 characters and the terminator fit 24.
  std::snprintf(digits, sizeof digits, ".%016llx", static_cast<unsigned long long>(RandomNumber()));
  return digits + std::string(ending);
}

}  // namespace ovra::file
