// The tool's error type: a refused file reads like any other the tool refuses.
#pragma once
#include "Failure.h"

namespace ovra::cad {
using Failure = ovra::tool::Failure;
using ovra::tool::OutOfMemory;
}  // namespace ovra::cad
