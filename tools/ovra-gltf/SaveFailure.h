// Why a save failed, in words. The module answers every failed save with one
// code, so the tool looks at the target itself to name the cause.
#pragma once
#include <cstdint>
#include <string>

namespace ovra::tool {

// The first cause found for `path` not being written: a name too long, a
// missing folder, a file in the folder's place, a folder in the file's place,
// no permission, a read-only or full file system (for a file of about
// `bytes`). A general sentence when none of them holds.
std::string WhyNotSaved(const std::string& path, uint64_t bytes);

}  // namespace ovra::tool
