/*
 * Turns texts and labels of the CAD document into clean names and lookup keys. FileText converts
 * to UTF-8 before stripping controls, because the stripping recognises UTF-8 byte pairs; LabelName
 * passes a label's name attribute through the same path. IsPlaceholderName judges by form alone,
 * and LabelEntry yields the key under which geometry and products are stored.
 */
#include "Names.h"

#include <TCollection_AsciiString.hxx>
#include <TDF_Tool.hxx>
#include <TDataStd_Name.hxx>

#include "NodeNames.h"

namespace ovra::cad {

namespace {

// C0 controls and DEL as bytes, C1 controls (U+0080 to U+009F) as their UTF-8 pairs.
std::string WithoutControls(const std::string& utf8) {
  std::string text;
  for (size_t i = 0; i < utf8.size(); ++i) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    // Lead byte 0xC2 covers U+0080 to U+00BF, so the second byte decides: C2 85 is dropped whole,
    // C2 A9 keeps both bytes.
    const bool c1 = c == 0xC2 && i + 1 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) < 0xA0;
    if (c1) ++i;
    else if (c >= 0x20 && c != 0x7F) text += utf8[i];
  }
  return text;
}

bool IsDigits(const std::string& text, size_t from, size_t to) {
  if (from >= to) return false;
  for (size_t i = from; i < to; ++i)
    if (text[i] < '0' || text[i] > '9') return false;
  return true;
}

// "[0:1:1:2]": digits separated by colons, in brackets.
bool IsLabelEntry(const std::string& text, size_t from) {
  if (text.size() < from + 3 || text[from] != '[' || text.back() != ']') return false;
  size_t start = from + 1;
  // Without a further colon, find returns npos, which ends the loop and leaves the last number to
  // the return. "[0::1]" fails on its empty middle range.
  for (size_t colon; (colon = text.find(':', start)) < text.size() - 1; start = colon + 1)
    if (!IsDigits(text, start, colon)) return false;
  return IsDigits(text, start, text.size() - 1);
}

}  // namespace

std::string FileText(const std::string& text) { return WithoutControls(tool::Utf8(text)); }

bool IsPlaceholderName(const std::string& name) {
  return name.empty() || IsDigits(name, 0, name.size()) || IsLabelEntry(name, name.rfind("=>", 0) == 0 ? 2 : 0);
}

std::string LabelName(const TDF_Label& label) {
  Handle(TDataStd_Name) name;
  if (!label.FindAttribute(TDataStd_Name::GetID(), name)) return {};
  return FileText(TCollection_AsciiString(name->Get()).ToCString());  // UTF-8 unless the name holds lone surrogates
}

std::string LabelEntry(const TDF_Label& label) {
  TCollection_AsciiString entry;
  TDF_Tool::Entry(label, entry);
  return entry.ToCString();
}

}  // namespace ovra::cad
