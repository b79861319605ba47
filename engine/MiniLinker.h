// The linked, runnable program that a successful compile leaves with the
// engine. It can be run any number of times; each run starts from the
// linked state.
#pragma once

#include "engine/ScriptRunCallbacks.h"

class MiniLinker {
 public:
  virtual ~MiniLinker() = default;
  // Runs the program once on the caller's thread, with callbacks as the
  // current running context.
  virtual void RunLinkedCode(ScriptRunCallbacks& callbacks) = 0;
};
