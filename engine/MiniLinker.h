// The linked, runnable program that a successful compile leaves with the
// engine, and the link that makes it. It can be run any number of times;
// each run starts from the linked state.
#pragma once

#include "engine/RuntimeLinkTable.h"
#include "engine/ScriptRunCallbacks.h"
#include "engine/SmartRef.h"

class CompiledUnit;

class MiniLinker {
 public:
  virtual ~MiniLinker() = default;
  // Runs the program once on the caller's thread, with callbacks as the
  // current running context.
  virtual void RunLinkedCode(ScriptRunCallbacks& callbacks) = 0;
};

// Links the unit (which must hold one) against the table, which is only
// read during the call. The program is made whatever the link reported:
// unresolved names are reported through the assertion report and bound to
// a stand-in that raises the function-not-found exception, or to a zeroed
// slot. Null only when no code block could be made.
MiniLinker* MakeMiniLinker(const SmartRef<CompiledUnit>& unit, const RuntimeLinkTable& table);
