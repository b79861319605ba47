// The host's built-in functions as a script sees them: every declaration of
// the built-in table bound to the address the host's resolver answers for
// its link name.
#pragma once

#include "engine/ScriptEngine.h"

// Declarations whose link name the host does not answer are left out; the
// script then finds no such function. Never while the script runs.
void BindHostBuiltins(ScriptEngine& engine);
