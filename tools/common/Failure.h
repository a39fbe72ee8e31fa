// The one error line the tool prints: the file concerned, where in it, and why.
#pragma once
#include <stdexcept>
#include <string>

namespace ovra::tool {

class Failure : public std::runtime_error {
public:
  Failure(std::string file, std::string reason, std::string place = "")
      : std::runtime_error(reason), file(std::move(file)), place(std::move(place)) {}
  // "ovra-gltf: FILE: PLACE: REASON"; without a file, the reason names it itself.
  std::string Line() const {
    return "ovra-gltf: " + (file.empty() ? "" : file + ": ") + (place.empty() ? "" : place + ": ") + what();
  }

  std::string file;
  std::string place;
};

// Memory ran out, whether in the tool, the module or a library: no fault of the file.
inline std::string OutOfMemoryReason(const std::string& file) { return "not enough memory to convert " + file; }
inline Failure OutOfMemory(const std::string& file) { return Failure("", OutOfMemoryReason(file)); }

}  // namespace ovra::tool
