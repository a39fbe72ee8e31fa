// The STL entry of the input formats: millimetres and Z up unless told otherwise.
#pragma once
#include <memory>

#include "Formats.h"

namespace ovra::tool {

int ReadStl(std::shared_ptr<importData>& data, Conversion& conversion);

}  // namespace ovra::tool
