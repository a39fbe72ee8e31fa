#include <climits>
#include <string>

#include "ReplacingFile.h"
#include "file/HiddenName.h"

namespace ovra::file {
namespace {

// A UTF-8 byte that continues a character.
bool ContinuesCharacter(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

}  // namespace

std::string HiddenName(const std::string& target, const char* ending) {
  return MakeHiddenName(target, RandomSuffix(ending), size_t(NAME_MAX), ContinuesCharacter);
}

}  // namespace ovra::file
