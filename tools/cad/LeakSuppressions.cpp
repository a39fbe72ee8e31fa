// Open CASCADE allocates registries and singletons that live until the process
// ends and are never freed; the leak checker of sanitized builds is told to
// pass over allocations made inside its libraries and checks everything else.
// Compiled into each program that links Open CASCADE.
extern "C" const char* __lsan_default_suppressions() { return "leak:libTK\n"; }
// Quietly: a tool's standard error holds its own messages only.
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
