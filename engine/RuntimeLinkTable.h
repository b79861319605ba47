// What the linker binds the run-time link names of compiled code to: the
// engine's own entries and data words, the built-in exception classes'
// record lookups, and for every other intrinsic name whatever the host's
// resolver answers. A value of 0 stands for no routine.
#pragma once

#include <cstdint>

#include "engine/stringmap.h"

// Keys compare without regard to ASCII letter case.
using RuntimeLinkTable = stringmap<uint32_t>;

// A new table, the caller's; built afresh for every link, asking the host
// once for each intrinsic name not bound to the engine's own code.
RuntimeLinkTable* BuildRuntimeLinkTable();
