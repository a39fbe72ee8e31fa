// The one error line the tool prints: the file concerned, where in it, and why.
#pragma once
#include <stdexcept>
#include <string>

namespace ovra::tool {

class Failure : public std::runtime_error {
public:
  Failure(std::string file, std::string reason, std::string place = "")
      : std::runtime_error(reason), file(std::move(file)), place(std::move(place)) {}
  // "ovra-gltf: FILE: PLACE: REASON"
  std::string Line() const { return "ovra-gltf: " + file + ": " + (place.empty() ? "" : place + ": ") + what(); }

  std::string file;
  std::string place;
};

}  // namespace ovra::tool
