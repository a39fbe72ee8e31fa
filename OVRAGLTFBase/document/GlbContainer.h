// The binary container: header, JSON chunk, BIN chunk.
#pragma once
#include <ostream>
#include <vector>

#include "SplicedText.h"

namespace ovra::document {

// Writes `json` and `bin` (no BIN chunk when empty) as a GLB, each chunk
// padded to 4 bytes. The lengths are counted before the first byte, and a GLB
// that its 32-bit lengths cannot describe is refused then: false, nothing
// written. False too when the stream refused a write.
bool WriteGlb(std::ostream& stream, const SplicedText& json, const std::vector<unsigned char>& bin);

}  // namespace ovra::document
