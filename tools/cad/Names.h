// Names and texts from CAD files as the glTF file needs them.
#pragma once
#include <string>

#include <TDF_Label.hxx>

namespace ovra::cad {

// The text unchanged when it is valid UTF-8; otherwise its bytes read as
// Latin-1, the encoding older STEP and IGES writers leave in their strings.
std::string Utf8(const std::string& text);

// The label's name in UTF-8, empty without one.
std::string LabelName(const TDF_Label& label);

// The label's entry ("0:1:1:3"), which tells labels apart within a document.
std::string LabelEntry(const TDF_Label& label);

}  // namespace ovra::cad
