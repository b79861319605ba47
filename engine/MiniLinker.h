// The linked, runnable program that a successful compile leaves with the
// engine, and the link that makes it: the sealed code block, the globals
// block with its linked contents, one reference to every literal string
// and the address of the main body. It can be run any number of times;
// each run starts from the linked state.
#pragma once

#include <cstdint>

#include "engine/CodeBlockStorage.h"
#include "engine/QUORstring.h"
#include "engine/RuntimeLinkTable.h"
#include "engine/ScriptRunCallbacks.h"
#include "engine/SimpleVector.h"
#include "engine/SmartRef.h"

class CompiledUnit;

class MiniLinker {
 public:
  MiniLinker(const SmartRef<CodeBlockStorage>& code, const SmartRef<CodeStorage>& globals,
             const SimpleVector<QUORstring>& strings, uint32_t entry);
  virtual ~MiniLinker();
  MiniLinker(const MiniLinker&) = delete;
  MiniLinker& operator=(const MiniLinker&) = delete;

  // Runs the program once on the caller's thread, with callbacks as the
  // current running context, and puts the globals back afterwards.
  virtual void RunLinkedCode(ScriptRunCallbacks& callbacks);

  const CodeStorage* Globals() const { return mGlobals.Get(); }
  uint32_t Entry() const { return mEntry; }

 protected:
  // A program without linked code, whose subclass runs something else.
  MiniLinker() = default;

 private:
  SmartRef<CodeStorage> mGlobals;
  SmartRef<CodeBlockStorage> mCode;
  SimpleVector<QUORstring> mLiteralStrings;
  uint32_t mEntry = 0;
};

// Links the unit (which must hold one) against the table, which is only
// read during the call. The program is made whatever the link reported:
// unresolved names are reported through the assertion report and bound to
// a stand-in that raises the function-not-found exception, or to a zeroed
// slot. Null only when no code block could be made.
MiniLinker* MakeMiniLinker(const SmartRef<CompiledUnit>& unit, const RuntimeLinkTable& table);
