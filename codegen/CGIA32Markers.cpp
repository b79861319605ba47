// CGIA32 handler and try-region markers, and routine options. A marker is a
// TryMarker record in the code, jumped over by normal flow; a handler's code
// follows its record and starts by reloading ESP from EBP. Every
// marker's offset is also recorded in the routine's storage, from which the
// linker builds the handler table that the raise walk reads.
#include "codegen/CGIA32.h"

#include "codegen/TryMarker.h"
#include "engine/EngineAssert.h"

namespace {

constexpr int32_t kTryRegionJump = 4;  // over the kind word
constexpr int32_t kHandlerJump = 16;   // over the rest of the record, the ESP reload and the EMMS
// The record's catch displacement is 16 bits wide.
constexpr int32_t kFarthestCatchDisplacement = -32768;
// The word under EBP that a far catch variable's exception comes through.
constexpr int32_t kCatchSlot = -4;
// mov eax,[ebp-4]; mov [ebp+disp32],eax
constexpr int32_t kCatchCopyBytes = 9;

}  // namespace

void CGIA32::RecordMarker(uint32_t markerStart) { mFunc->mTryMarkers.Append(markerStart); }

bool CGIA32::IsBareExitHandler(const TacLine& line) {
  if (line.op != TryHandler || line.result == nilTacAddr || !line.result->IsConstant()) return false;
  const TacLine* argument = line.next;
  const TacLine* call = argument != nullptr ? argument->next : nullptr;
  const TacLine* unlock = call != nullptr ? call->next : nullptr;
  const TacLine* label = unlock != nullptr ? unlock->next : nullptr;
  if (label == nullptr || argument->op != Argument || argument->opA != line.opA || call->op != CallIntrinsic ||
      unlock->op != Unlock || unlock->opA != line.opA || label->op != Label ||
      ValueOf(label->opA).uSInt32 != ValueOf(line.result).uSInt32) {
    return false;
  }
  const TacLine* end = label->next;
  while (end != nullptr && end->op == Label) end = end->next;
  return end != nullptr && end->op == FunctionBody;
}

// The routine's handlers are among the control lines its liveness indexed.
bool CGIA32::HasFarCatchVariable(const TacLine& entry) const {
  ENGINE_ASSERT(mLiveness.Covers(entry));
  for (const TacLine* l : mLiveness.ControlLines()) {
    if (l->op == TryHandler && l->opA != nilTacAddr && LocalDisplacement(l->opA) < kFarthestCatchDisplacement)
      return true;
  }
  return false;
}

void CGIA32::GenerateTryHandler(const TacLine& line) {
  if (!ENGINE_ASSERT(mFunc)) return;
  if (IsBareExitHandler(line)) {
    // Its calls take one word each from the outgoing area.
    mArguments.Append(line.opA);
    uint32_t handlerBlock = ArgumentBlockBytes(false);
    mArguments = SimpleVector<const TacAddr*>();
    if (handlerBlock > mOutgoingBytes) mOutgoingBytes = handlerBlock;
    EmitRoutineTail(mFunctionResult);
    mTailEmitted = true;
  }
  int32_t catchOffset = 0;
  if (line.opA != nilTacAddr) {
    ENGINE_ASSERT(!line.opA->IsConstant());
    ENGINE_ASSERT(kStackDataStorage == line.opA->GetStorageClass());
    catchOffset = LocalDisplacement(line.opA);
  }
  bool farCatch = catchOffset < kFarthestCatchDisplacement;
  ENGINE_ASSERT(!farCatch || mCatchSlotBytes != 0);
  uint32_t markerStart = CodeBufferLength();
  if (line.result == nilTacAddr) {
    // Normal flow goes on behind the handler's own copy too.
    JmpRel32(kHandlerJump + (farCatch ? kCatchCopyBytes : 0));
  } else {
    JmpRel32(JumpDisplacement(ValueOf(line.result).uSInt32, 1));
  }
  uint32_t expectedCodeLength = CodeBufferLength() + kHandlerJump;
  Emit32(static_cast<int32_t>(kTryHandlerMarker));
  Emit16(0);
  Emit16(farCatch ? kCatchSlot : catchOffset);
  ReloadStackPointer();
  // A raise out of a routine that returns a float leaves that result on
  // the x87 stack, which nothing pops: the handler starts with it empty.
  Emms();
  ENGINE_ASSERT(CodeBufferLength() == expectedCodeLength);
  if (farCatch) {
    MovLoad32Disp(kModDisp8, kEAX, kEBP, kCatchSlot);
    MovStore32Disp(kModDisp32, kEAX, kEBP, catchOffset);
    ENGINE_ASSERT(CodeBufferLength() == expectedCodeLength + kCatchCopyBytes);
  }
  RecordMarker(markerStart);
  // The handler is entered from the run time only, with no register holding
  // any operand (also when normal flow continues at a label elsewhere).
  ForgetAll();
  // The handler's way has reloaded ESP; normal flow that jumps over the
  // record alone goes on here too, with its own.
  if (line.result != nilTacAddr) {
    mStackDepth = 0;
  } else if (mStackDepth != 0) {
    mStackDepth = kStackDepthUnknown;
  }
}

void CGIA32::EmitTryRegionMarker(uint32_t kind) {
  if (!ENGINE_ASSERT(mFunc)) return;
  RecordMarker(CodeBufferLength());
  JmpRel32(kTryRegionJump);
  Emit32(static_cast<int32_t>(kind));
}

void CGIA32::GenerateTryBegin(const TacLine&) { EmitTryRegionMarker(kTryBeginMarker); }

void CGIA32::GenerateTryEnd(const TacLine&) { EmitTryRegionMarker(kTryEndMarker); }

void CGIA32::GenerateSetRoutineOption(const TacLine& line) {
  if (ValueOf(line.opA).uSInt32 == 0) mCallingConvention = ValueOf(line.opB).uSInt32;
}
