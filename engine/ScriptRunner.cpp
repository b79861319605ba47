// The run sequence around a linked program's main body. A run may start
// inside another (from a host yield or an event of the outer run); it then
// gives the outer run back its context, class list, raise stack context and
// exception classes when it ends.
#include "engine/ScriptRunner.h"

#include "engine/GeneratedCodeCall.h"
#include "engine/ScriptRuntimeEntries.h"
#include "runtime/RaiseStackContext.h"
#include "runtime/RuntimeExceptions.h"
#include "runtime/RuntimeObjects.h"

namespace {

uint32_t sRunsUnderWay = 0;

struct OuterRun {
  ScriptRunCallbacks* context;
  ClassRecord* classes;
  RaiseStackContext* stackContext;
  RaiseSettings raise;
};

}  // namespace

void RunLinkedEntry(const void* entry, ScriptRunCallbacks& callbacks) {
  const bool nested = sRunsUnderWay > 0;
  // The run's stack context is the one the call thunk records.
  OuterRun outer{RunningContext(), GetClassListHead(), SetRaiseStackContext(nullptr),
                 CurrentRaiseSettings()};
  ++sRunsUnderWay;
  ResetRunState();
  SetRunningContext(&callbacks);
  CallGeneratedCode(entry, nullptr, 0);
  RuntimeExit();
  --sRunsUnderWay;
  SetRaiseStackContext(outer.stackContext);
  RestoreRaiseSettings(outer.raise);
  if (nested) {
    SetRunningContext(outer.context);
    SetClassListHead(outer.classes);
  }
}
