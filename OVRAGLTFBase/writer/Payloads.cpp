#include "Payloads.h"

#include <streambuf>
#include <string>

#include "Base64.h"

namespace ovra::writer {
namespace {

// A stream buffer that only counts what is written to it.
class CountingBuffer : public std::streambuf {
public:
  uint64_t count = 0;

protected:
  int_type overflow(int_type c) override {
    ++count;
    return traits_type::not_eof(c);
  }
  std::streamsize xsputn(const char*, std::streamsize n) override {
    count += uint64_t(n);
    return n;
  }
};

// Records are written in batches of about this many bytes of text.
constexpr size_t kWriteBytes = size_t(64) << 10;

}  // namespace

uint64_t Base64Payload::Length() const { return Base64Length(m_size); }

bool Base64Payload::Write(std::ostream& stream) const { return WriteBase64(stream, m_bytes, m_size); }

uint64_t RecordListPayload::Length() const {
  CountingBuffer counter;
  std::ostream stream(&counter);
  Write(stream);
  return counter.count;
}

bool RecordListPayload::Write(std::ostream& stream) const {
  const bool pretty = m_indent >= 0;
  // The array is a member of the top-level object: one level in, its records two.
  const size_t level = pretty ? size_t(m_indent) : 0;
  const std::string lineBreak = "\n" + std::string(2 * level, ' ');
  std::string text = pretty ? "[\n" : "[";
  for (size_t index = 0; index < m_count; ++index) {
    if (index > 0) text += pretty ? ",\n" : ",";
    text.append(2 * level, ' ');
    AppendRecord(text, index, lineBreak);
    if (text.size() >= kWriteBytes) {
      if (!stream.write(text.data(), std::streamsize(text.size()))) return false;
      text.clear();
    }
  }
  if (pretty) text += "\n" + std::string(level, ' ');
  text += ']';
  return bool(stream.write(text.data(), std::streamsize(text.size())));
}

// The JSON library indents a nested value by its depth after each line break
// of its own; texts hold no line break of theirs, which it escapes.
void RecordListPayload::AppendRecord(std::string& text, size_t index, const std::string& lineBreak) const {
  const std::string dumped = m_serialize(index).dump(m_indent);
  size_t from = 0;
  if (m_indent >= 0) {
    for (size_t end = dumped.find('\n'); end != std::string::npos; end = dumped.find('\n', from)) {
      text.append(dumped, from, end - from) += lineBreak;
      from = end + 1;
    }
  }
  text.append(dumped, from, std::string::npos);
}

}  // namespace ovra::writer
