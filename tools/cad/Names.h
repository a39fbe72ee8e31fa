// Names and texts from CAD files as the glTF file needs them.
#pragma once
#include <string>

#include <TDF_Label.hxx>

namespace ovra::cad {

// The text unchanged when it is valid UTF-8; otherwise its bytes read as
// Latin-1, the encoding older STEP and IGES writers leave in their strings.
// Control characters are dropped: a line break inside a STEP string is
// where the writer wrapped its line, not part of the text.
std::string Utf8(const std::string& text);

// A name an exporter made up where the instance has none: a label reference
// ("=>[0:1:1:2]", "[0:1:3]"), or only digits (the occurrence's id); empty too.
bool IsPlaceholderName(const std::string& name);

// The label's name in UTF-8, empty without one.
std::string LabelName(const TDF_Label& label);

// The label's entry ("0:1:1:3"), which tells labels apart within a document.
std::string LabelEntry(const TDF_Label& label);

}  // namespace ovra::cad
