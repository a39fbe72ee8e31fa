// Base64 text (RFC 4648, padded with "=") written straight into a stream.
#pragma once
#include <cstddef>
#include <cstdint>
#include <ostream>

namespace ovra::writer {

constexpr uint64_t Base64Length(uint64_t size) { return (size + 2) / 3 * 4; }

// Writes the base64 text of `size` bytes in pieces of a fixed size, so that
// the text is never held whole; false as soon as the stream refuses a piece.
bool WriteBase64(std::ostream& stream, const unsigned char* bytes, size_t size);

}  // namespace ovra::writer
