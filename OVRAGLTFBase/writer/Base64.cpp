#include "Base64.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace ovra::writer {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The two characters of every 12 bits: two lookups for each 3 bytes.
using PairTable = std::array<std::array<char, 2>, 4096>;
constexpr PairTable MakePairTable() {
  PairTable table{};
  for (size_t bits = 0; bits < table.size(); ++bits) table[bits] = {kAlphabet[bits >> 6], kAlphabet[bits & 63]};
  return table;
}
constexpr PairTable kPairs = MakePairTable();

// Bytes per piece: a multiple of 3, so that only the last piece is padded; its
// 1 MiB of text stays in the cache between encoding and writing.
constexpr size_t kPieceBytes = 3 << 18;

// Encodes `size` bytes into `text`; returns the number of characters.
size_t Encode(const unsigned char* bytes, size_t size, char* text) {
  char* out = text;
  size_t at = 0;
  for (; at + 3 <= size; at += 3, out += 4) {
    const uint32_t group = uint32_t(bytes[at]) << 16 | uint32_t(bytes[at + 1]) << 8 | bytes[at + 2];
    std::memcpy(out, kPairs[group >> 12].data(), 2);
    std::memcpy(out + 2, kPairs[group & 0xfff].data(), 2);
  }
  if (at < size) {
    const bool two = at + 1 < size;
    const uint32_t group = uint32_t(bytes[at]) << 16 | (two ? uint32_t(bytes[at + 1]) << 8 : 0);
    *out++ = kAlphabet[group >> 18];
    *out++ = kAlphabet[group >> 12 & 63];
    *out++ = two ? kAlphabet[group >> 6 & 63] : '=';
    *out++ = '=';
  }
  return size_t(out - text);
}

}  // namespace

bool WriteBase64(std::ostream& stream, const unsigned char* bytes, size_t size) {
  std::vector<char> text(Base64Length(std::min(size, kPieceBytes)));
  for (size_t done = 0; done < size && stream; done += std::min(kPieceBytes, size - done)) {
    const size_t piece = std::min(kPieceBytes, size - done);
    stream.write(text.data(), std::streamsize(Encode(bytes + done, piece, text.data())));
  }
  return bool(stream);
}

}  // namespace ovra::writer
