// One run of a linked program's main body on the caller's thread.
#pragma once

#include "engine/ScriptRunCallbacks.h"

// A fresh run state with callbacks as the current running context, the call
// of the entry through the thunk into generated code, and RuntimeExit once
// more afterwards, which frees what the run left on the class list. An
// exception no handler takes ends the run here after the engine heard of
// it. The running context stays set after the run, unless the run was
// started inside another, whose run state it then gives back.
void RunLinkedEntry(const void* entry, ScriptRunCallbacks& callbacks);
