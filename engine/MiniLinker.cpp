// Making a linked program with the IA-32 script linker, and running it with
// its globals restored afterwards.
#include "engine/MiniLinker.h"

#include <cstring>
#include <new>

#include "engine/EngineAssert.h"
#include "engine/ScriptLinkerIA32.h"
#include "engine/ScriptRunner.h"

namespace {

// The linker's view of the run-time link table.
class LinkTableDelegate final : public ScriptLinkerDelegate {
 public:
  explicit LinkTableDelegate(const RuntimeLinkTable& functions) : mFunctions(functions) {}
  uint32_t FindFunction(const QUORstring& name) override {
    // Starting from 0 gives the linker a defined answer when the lookup writes no address.
    uint32_t address = 0;
    mFunctions.GetEntry(name, &address);
    return address;
  }

 private:
  // Held by reference, so the table must outlive the delegate.
  const RuntimeLinkTable& mFunctions;
};

}  // namespace

MiniLinker::MiniLinker(const SmartRef<CodeBlockStorage>& code, const SmartRef<CodeStorage>& globals,
                       const SimpleVector<QUORstring>& strings, uint32_t entry)
    : mGlobals(globals), mCode(code), mLiteralStrings(strings), mEntry(entry) {}

MiniLinker::~MiniLinker() = default;

void MiniLinker::RunLinkedCode(ScriptRunCallbacks& callbacks) {
  if (!ENGINE_ASSERT(mCode) || !ENGINE_ASSERT(mGlobals) || !ENGINE_ASSERT(mCode->IsSealed())) return;
  const uint32_t length = mGlobals->Length();
  uint8_t* backupGlobals = nullptr;
  // An empty globals block needs no copy; the pointer then stays null, and the restore below is
  // skipped.
  if (length != 0) {
    backupGlobals = new (std::nothrow) uint8_t[length];
    // Without memory for the copy the program is not run at all, since its changes to the globals
    // could not be undone.
    if (!ENGINE_ASSERT(backupGlobals)) return;
    std::memcpy(backupGlobals, mGlobals->Bytes(), length);
  }
  // The 32-bit entry address is widened to pointer size before it becomes a pointer.
  RunLinkedEntry(reinterpret_cast<const void*>(static_cast<uintptr_t>(mEntry)), callbacks);
  if (backupGlobals != nullptr) {
    // The old bytes go back into the same block from offset 0, so the next run finds the linked
    // contents again.
    mGlobals->WriteBytes(0, backupGlobals, length);
    delete[] backupGlobals;
  }
}

MiniLinker* MakeMiniLinker(const SmartRef<CompiledUnit>& unit, const RuntimeLinkTable& table) {
  if (!ENGINE_ASSERT(unit)) return nullptr;
  ScriptLinkerIA32 linker;
  LinkTableDelegate delegate(table);
  linker.SetDelegate(&delegate);
  linker.Link(unit);
  if (linker.LinkFailed()) return nullptr;
  // The program takes its own references to the code and the globals, so they outlive the local
  // linker. The caller owns the returned object.
  return new MiniLinker(linker.GetCode(), linker.GetGlobals(), linker.LiteralStrings(), linker.GetEntryPoint());
}
