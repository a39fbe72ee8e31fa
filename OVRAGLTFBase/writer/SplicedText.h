// A JSON text with placeholders for the parts of a file that are written
// straight from the model: a payload's base64 text, a long record list.
#pragma once
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace ovra::writer {

// A part of the file that is written where its placeholder stands.
class Splice {
public:
  virtual ~Splice() = default;
  // The number of bytes that Write writes, and whether counting them costs
  // less than writing them.
  virtual uint64_t Length() const = 0;
  virtual bool CountsCheaply() const = 0;
  // False when the stream refused a write.
  virtual bool Write(std::ostream& stream) const = 0;
};

class SplicedText {
public:
  // Placeholders are told apart from the document's own texts by `salt`.
  explicit SplicedText(uint64_t salt) : m_salt(salt) {}

  // A placeholder to put inside a JSON string, which the splice continues.
  std::string InString(std::unique_ptr<Splice> splice) { return Add(std::move(splice), false); }
  // A JSON string value that the splice replaces, quotes and all.
  std::string AsValue(std::unique_ptr<Splice> splice) { return Add(std::move(splice), true); }

  // Takes the document's text; false when its placeholders are not each in it
  // exactly once, because one of its own texts looks like one of them: then
  // UnusedSalt gives a salt that none of its texts can hold.
  bool Take(std::string text);
  uint64_t UnusedSalt() const;

  // The length of the text with every placeholder replaced, and that text.
  uint64_t Length() const;
  bool CountsCheaply() const;
  bool Write(std::ostream& stream) const;

private:
  struct Placed {
    size_t begin, end;  // the placeholder's span in the text, with quotes for a value
    size_t splice;
  };
  std::string Add(std::unique_ptr<Splice> splice, bool value);
  std::string Marker() const;

  uint64_t m_salt;
  std::vector<std::unique_ptr<Splice>> m_splices;
  std::vector<bool> m_values;
  std::string m_text;
  std::vector<Placed> m_placed;  // in text order
};

}  // namespace ovra::writer
