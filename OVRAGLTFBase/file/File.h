// The file room: the crash-safe ReplacingFile that a save writes its bytes
// into, made by the platform's own file calls (posix/, windows/). It knows
// nothing of what the bytes are.
#pragma once
#if defined(_WIN32)
#include "windows/ReplacingFile.h"
#else
#include "posix/ReplacingFile.h"
#endif
