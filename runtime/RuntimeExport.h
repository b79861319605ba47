// The one marker for run-time entry points that generated code calls by
// link name: C linkage, visible outside the plug-in. Entries are also
// declared noexcept, since no C++ exception may cross generated frames.
#pragma once

#define RUNTIME_EXPORT extern "C" __attribute__((visibility("default")))
