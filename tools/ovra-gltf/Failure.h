// The one error line the tool prints: the file concerned, where in it, and why.
#pragma once
#include <stdexcept>
#include <string>

namespace ovra::tool {

class Failure : public std::runtime_error {
public:
  Failure(std::string file, std::string reason, std::string place = "")
      : std::runtime_error(reason), file(std::move(file)), place(std::move(place)) {}
  // "ovra-gltf: FILE: PLACE: REASON", or "ovra-gltf: REASON" where the reason names the file itself.
  std::string Line() const {
    if (sentence) return std::string("ovra-gltf: ") + what();
    return "ovra-gltf: " + file + ": " + (place.empty() ? "" : place + ": ") + what();
  }

  std::string file;
  std::string place;
  bool sentence = false;
};

// Memory ran out, whether in the tool, the module or a library: no fault of the file.
inline Failure OutOfMemory(const std::string& file) {
  Failure failure(file, "not enough memory to convert " + file);
  failure.sentence = true;
  return failure;
}

}  // namespace ovra::tool
