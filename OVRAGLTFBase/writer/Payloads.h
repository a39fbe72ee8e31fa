// The splices of a save: bytes as base64 text and record lists as JSON text,
// each written from where the model holds it.
#pragma once
#include <cstddef>
#include <functional>
#include <string>

#include "GltfLibrary.h"
#include "SplicedText.h"

namespace ovra::writer {

// The base64 text of bytes that outlive the splice.
class Base64Payload : public Splice {
public:
  Base64Payload(const unsigned char* bytes, size_t size) : m_bytes(bytes), m_size(size) {}
  uint64_t Length() const override;
  bool CountsCheaply() const override { return true; }
  bool Write(std::ostream& stream) const override;

private:
  const unsigned char* m_bytes;
  size_t m_size;
};

// A JSON array of `count` records, each serialised only when it is written, as
// the JSON library's dump writes the array as a member of the top-level
// object: indented by `indent` per level, or compact for -1. Never empty.
class RecordListPayload : public Splice {
public:
  using Serialize = std::function<library::Json(size_t)>;
  RecordListPayload(size_t count, Serialize serialize, int indent)
      : m_count(count), m_serialize(std::move(serialize)), m_indent(indent) {}
  // Serialises every record once more to count the bytes.
  uint64_t Length() const override;
  bool CountsCheaply() const override { return false; }
  bool Write(std::ostream& stream) const override;

private:
  void AppendRecord(std::string& text, size_t index, const std::string& lineBreak) const;

  size_t m_count;
  Serialize m_serialize;
  int m_indent;
};

}  // namespace ovra::writer
