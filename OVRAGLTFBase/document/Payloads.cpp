#include "Payloads.h"

#include <streambuf>
#include <string>

#include "Base64.h"

namespace ovra::document {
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
  const std::string outer(pretty ? size_t(m_indent) : 0, ' ');
  stream << (pretty ? "[\n" : "[");
  for (size_t index = 0; index < m_count && stream; ++index) {
    if (index > 0) stream << (pretty ? ",\n" : ",");
    stream << outer << outer;
    WriteRecord(stream, index);
  }
  if (pretty) stream << '\n' << outer;
  stream << ']';
  return bool(stream);
}

// The JSON library indents a nested value by its depth after each line break
// of its own; texts hold no line break of theirs, which it escapes.
void RecordListPayload::WriteRecord(std::ostream& stream, size_t index) const {
  library::Json record = m_serialize(index);
  if (record.is_null()) record = library::Json::object();  // see WriteEmptyRecordsAsObjects
  const std::string text = record.dump(m_indent);
  if (m_indent < 0) {
    stream << text;
    return;
  }
  const std::string depth(2 * size_t(m_indent), ' ');
  size_t from = 0;
  for (size_t lineEnd = text.find('\n'); lineEnd != std::string::npos; lineEnd = text.find('\n', from)) {
    stream.write(text.data() + from, std::streamsize(lineEnd + 1 - from)) << depth;
    from = lineEnd + 1;
  }
  stream.write(text.data() + from, std::streamsize(text.size() - from));
}

}  // namespace ovra::document
