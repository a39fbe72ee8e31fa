// Names and texts from CAD files as the glTF file needs them.
#pragma once
#include <string>

#include <TDF_Label.hxx>

namespace ovra::cad {

// A string of the file in UTF-8 (the tool's rule for names: Latin-1 where it
// is not valid UTF-8), without control characters: a line break inside a
// STEP string is where the writer wrapped its line, not part of the text.
std::string FileText(const std::string& text);

// A name an exporter made up where the instance has none: a label reference
// ("=>[0:1:1:2]", "[0:1:3]"), or only digits (the occurrence's id); empty too.
bool IsPlaceholderName(const std::string& name);

// The label's name in UTF-8, empty without one.
std::string LabelName(const TDF_Label& label);

// The label's entry ("0:1:1:3"), which tells labels apart within a document.
std::string LabelEntry(const TDF_Label& label);

}  // namespace ovra::cad
