// The STEP and IGES entries of the input formats: CAD assemblies read and
// tessellated by Open CASCADE; a file's own unit, Z up unless told otherwise.
#pragma once
#include <memory>

#include "Formats.h"

namespace ovra::tool {

int ReadStep(std::shared_ptr<importData>& data, Conversion& conversion);
int ReadIges(std::shared_ptr<importData>& data, Conversion& conversion);

}  // namespace ovra::tool
