// The binary container: header, JSON chunk, BIN chunk.
#pragma once
#include <cstdint>
#include <ostream>
#include <vector>

#include "SplicedText.h"

namespace ovra::writer {

// A GLB's header and chunk lengths are 32-bit: it holds less than 2^32 bytes.
constexpr uint64_t kGlbLengthLimit = uint64_t(1) << 32;
inline bool FitsGlbLength(uint64_t size) { return size < kGlbLengthLimit; }

// The bytes of a GLB whose JSON text has `jsonLength` bytes and whose BIN
// chunk holds `binLength` bytes (none when 0), each chunk padded to 4 bytes.
uint64_t GlbLength(uint64_t jsonLength, uint64_t binLength);

// Writes `json` and `bin` (no BIN chunk when empty) as a GLB, each chunk
// padded to 4 bytes. The lengths are counted before the first byte, and a GLB
// that its 32-bit lengths cannot describe is refused then, with nothing
// written; except where counting the JSON text would mean serialising it
// twice and the stream can seek: then they are counted while the text is
// written and put into the header at the end. False when the GLB is refused or
// the stream refused a write.
bool WriteGlb(std::ostream& stream, const SplicedText& json, const std::vector<unsigned char>& bin);

}  // namespace ovra::writer
