// What can be found to fail before any conversion starts, each in the words
// the system gives for it: a missing or unreadable input, a folder where a
// file is expected, a missing or unwritable output folder, a name too long.
#pragma once
#include <string>

namespace ovra::tool {

// The reason for an errno, as the system words it: "No such file or directory".
std::string SystemReason(int error);

// Each throws Failure naming the path: "cannot read: Permission denied".
void CheckInput(const std::string& path);
// The file's folder exists and may be written, the name fits, and no folder
// or file that the process may not write stands at it.
void CheckOutputFile(const std::string& path);
// Makes the folder when it is missing; it must then be a folder that may be written.
void CheckOutputFolder(const std::string& folder);

}  // namespace ovra::tool
