#include "Names.h"

#include <TCollection_AsciiString.hxx>
#include <TDF_Tool.hxx>
#include <TDataStd_Name.hxx>

#include "OVRAString.h"

namespace ovra::cad {

std::string Utf8(const std::string& text) {
  std::string utf8;
  if (OVRAString(text.c_str(), "UTF8").toUTF8(utf8)) return utf8;
  OVRAString(text.c_str(), nullptr).toUTF8(utf8);
  return utf8;
}

std::string LabelName(const TDF_Label& label) {
  Handle(TDataStd_Name) name;
  if (!label.FindAttribute(TDataStd_Name::GetID(), name)) return {};
  return Utf8(TCollection_AsciiString(name->Get()).ToCString());  // UTF-8 unless the name holds lone surrogates
}

std::string LabelEntry(const TDF_Label& label) {
  TCollection_AsciiString entry;
  TDF_Tool::Entry(label, entry);
  return entry.ToCString();
}

}  // namespace ovra::cad
