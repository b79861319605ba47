// Main program assembly: the start rule's action, which lays out the code
// of the whole program in the compile context: the framed main body of the
// top-level statements, then every method body.
#pragma once

#include "semantics/SemBase.h"

// items: null, one item, or a list of the top-level items in source order.
SemRef CompileProgram(const SemRef& items);
