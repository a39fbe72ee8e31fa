// Windows' error codes in the terms the save reports its failures in.
#pragma once

namespace ovra::file {

// The errno value that stands for the Windows error `error` (a GetLastError
// code): ENOENT for a missing file or folder, EACCES, EBUSY for a file in
// use, ENOSPC, ENAMETOOLONG and so on; EIO for what has none.
int ErrnoOf(unsigned long error);

}  // namespace ovra::file
