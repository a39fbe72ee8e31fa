// Names of the files a save makes beside its target: hidden, and made from
// the target's name, so that a file left behind says whose it is.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

namespace ovra::file {

// A random number: the system's where it has a source of them, else the clock's.
uint64_t RandomNumber();

// "." + 16 hexadecimal digits of a random number + `ending`. Uniqueness comes
// from creating the file exclusively; the randomness only saves retries.
std::string RandomSuffix(const char* ending);

// "." + the target's name + `suffix`, the name cut to fit a file name of
// `maxName` units, never inside a character: `continues` tells a unit that
// continues one.
template <class Char, class Continues>
std::basic_string<Char> MakeHiddenName(const std::basic_string<Char>& target, const std::basic_string<Char>& suffix,
                                       size_t maxName, Continues continues) {
  size_t keep = std::min(target.size(), maxName - 1 - suffix.size());
  while (keep > 0 && keep < target.size() && continues(target[keep])) --keep;
  return Char('.') + target.substr(0, keep) + suffix;
}

}  // namespace ovra::file
