// IA-32 call-list routines and patches.
#include "engine/ScriptLinkerIA32.h"

#include "codegen/IA32OpWriter.h"
#include "engine/EngineAssert.h"

namespace {

constexpr int32_t kRegisterESP = 4;
constexpr int32_t kRegisterDirect = 3;
// Keeps the stack as aligned after the return address as before it.
constexpr int32_t kCallListFrame = 12;
constexpr uint32_t kCallOpcodeSize = 1;

}  // namespace

void ScriptLinkerIA32::MakeCallListRoutine(const QUORstring& name, const stringmap<QUORstring>& list) {
  if (!ENGINE_ASSERT(mSrc)) return;
  UnitStorage* routine = mSrc->NewStorage();
  routine->mName = name;
  IA32OpWriter writer(&routine);
  writer.SubImm32(kRegisterDirect, kRegisterESP, kCallListFrame);
  for (NameMapIterator<QUORstring> entry(list); entry.Next();) {
    // The import is added before the call is written, while Length() is still the call's start.
    // The opening SUB takes 6 bytes, so the first displacement lies at 7 and the next at 12.
    routine->AddLocalImport(kLinkCallByName, entry.Value(), routine->Length() + kCallOpcodeSize);
    writer.CallRel32(0);
  }
  writer.AddImm32(kRegisterDirect, kRegisterESP, kCallListFrame);
  writer.Ret();
  mSrc->mStorages.Append(routine);
}

void ScriptLinkerIA32::PatchCallToOffset(uint32_t at, uint32_t target) {
  if (!ENGINE_ASSERT(mCode)) return;
  // A displacement counts from the end of its own four bytes: at 7, a target of 0x40 gives 0x35,
  // and a target of 0 wraps to -11.
  mCode->Write32(at, target - at - 4);
}

void ScriptLinkerIA32::PatchCallToAddress(const LinkItem& item, uint32_t address) {
  if (!ENGINE_ASSERT(mCode)) return;
  // An address below the code block wraps to a huge offset, but the 32-bit sum still lands on it.
  PatchCallToOffset(item.offset, address - CodeStart());
}

void ScriptLinkerIA32::AddToWord(const LinkItem& item, uint32_t value) {
  if (!ENGINE_ASSERT(mCode)) return;
  switch (item.kind) {
    case kLinkCallByName:
    case kLinkDataAddress:
    case kLinkCodeAddress:
    case kLinkStringLiteral:
    case kLinkRuntimeDataAddress:
      // Adding keeps what the word already holds, so each item must be applied only once.
      mCode->Write32(item.offset, mCode->Read32(item.offset) + value);
      return;
    default:
      ENGINE_ASSERT(0);
  }
}
