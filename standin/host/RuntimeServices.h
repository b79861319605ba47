// The run-time entries that only the host provides to compiled scripts:
// string comparison, the nil-object report, routines of shared libraries
// for Declare, and the debugger and wait-cursor entries, which do nothing
// here.
#pragma once

#include <string>

namespace standin {

// The entry of that link name; null when the stand-in has none.
void* FindRuntimeService(const char* linkName);

// The shared object a Declare's library name stands for: a name with a "/"
// or containing ".so" as it stands; otherwise, without a final ".dll", "x"
// gives first the file name of the highest-numbered "libx.so.N" of the
// 32-bit system library folders (by name, so a library the process has
// already is shared, not loaded twice from another folder), then "libx.so"
// (which may be a linker script that cannot be opened).
std::string SharedObjectCandidate(const std::string& libraryName, bool numbered);

}  // namespace standin
