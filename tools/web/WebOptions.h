// How `convert` makes its files smaller for browsers and viewers: Draco
// compression or plain quantization of the meshes, both optional.
#pragma once

namespace ovra::web {

enum class Compression { None, Draco };

struct WebOptions {
  Compression compression = Compression::None;
  // Positions as normalised 16-bit integers, normals as normalised bytes.
  bool quantize = false;
  // Draco's quantization of positions and normals, in bits.
  int positionBits = 14;
  int normalBits = 10;

  bool Any() const { return compression != Compression::None || quantize; }
};

}  // namespace ovra::web
