// The run sequence around a linked program's main body.
#include "engine/ScriptRunner.h"

#include "engine/GeneratedCodeCall.h"
#include "engine/ScriptRuntimeEntries.h"

void RunLinkedEntry(const void* entry, ScriptRunCallbacks& callbacks) {
  ResetRunState();
  SetRunningContext(&callbacks);
  CallGeneratedCode(entry, nullptr, 0);
  RuntimeExit();
}
