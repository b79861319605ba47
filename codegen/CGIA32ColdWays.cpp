// CGIA32 cold ways: the code that runs only when a test fails, the slot
// call of an element access that the fast way could not serve, the call
// of the yield entry and the call of the nil-object entry. Each waits until the next unconditional jump and
// is placed behind it, so the usual way falls through its tests instead of
// jumping over that code; the cold way jumps back when done. No handler
// record lies between the test and the cold way (the ways still waiting are
// placed before a record, with a jump over them), so a raise from its call,
// whose handler is looked up after the return address, finds the handler
// it would have found at the test. The line index gives the test's line.
#include "codegen/CGIA32.h"

#include "engine/EngineAssert.h"

void CGIA32::DeferColdWay(ColdWay& way, uint32_t sourceLine) {
  way.join = CodeBufferLength();
  way.sourceLine = sourceLine;
  way.stackDepth = mStackDepth;
  way.objectBase = mObjectBase;
  way.objectBaseOffset = mObjectBaseOffset;
  mColdWays.push_back(std::move(way));
}

bool CGIA32::PlacesColdWaysBefore(const TacLine& line) {
  switch (line.op) {
    case TryHandler:
    case TryBegin:
    case TryEnd:
    case FunctionBody:
    case MainBody:
      return true;
    default:
      return false;
  }
}

void CGIA32::EmitColdWays() {
  uint32_t over = kNoLocalJump;
  if (!mEndedInJump) {
    JmpRel32(0);
    over = CodeBufferLength() - 4;
  }
  RegisterInfo registers[kRegisterCount];
  RegisterInfo xmmRegisters[kXMMRegisterCount];
  for (int32_t r = 0; r < kRegisterCount; ++r) registers[r] = mRegisters[r];
  for (int32_t r = 0; r < kXMMRegisterCount; ++r) xmmRegisters[r] = mXMMRegisters[r];
  const int32_t stackDepth = mStackDepth;
  const SimpleVector<const TacAddr*> arguments = mArguments;
  const TacAddr* objectBase = mObjectBase;
  const int32_t objectBaseOffset = mObjectBaseOffset;
  // The ways left with nothing on the x87 stack.
  const TacAddr* x87Top = mX87Top;
  mX87Top = nullptr;
  std::vector<ColdWay> ways;
  ways.swap(mColdWays);
  for (const ColdWay& way : ways) EmitColdWay(way);
  ENGINE_ASSERT(mColdWays.empty());
  // The frame saves every register the cold ways wrote.
  for (int32_t r = 0; r < kRegisterCount; ++r) {
    uint8_t used = mRegisters[r].mUsed;
    mRegisters[r] = registers[r];
    mRegisters[r].mUsed |= used;
  }
  for (int32_t r = 0; r < kXMMRegisterCount; ++r) {
    uint8_t used = mXMMRegisters[r].mUsed;
    mXMMRegisters[r] = xmmRegisters[r];
    mXMMRegisters[r].mUsed |= used;
  }
  mStackDepth = stackDepth;
  mArguments = arguments;
  mObjectBase = objectBase;
  mObjectBaseOffset = objectBaseOffset;
  mX87Top = x87Top;
  ways.clear();
  mColdWays.swap(ways);
  if (over != kNoLocalJump) mFunc->Write32(over, CodeBufferLength() - (over + 4));
}

void CGIA32::EmitColdWay(const ColdWay& way) {
  mFunc->Add(CodeBufferLength(), way.sourceLine);
  ForgetAll();
  mStackDepth = way.stackDepth;
  mObjectBase = way.objectBase;
  mObjectBaseOffset = way.objectBaseOffset;
  for (uint32_t field : way.entries) PatchLocalJump(field);
  if (way.array != nullptr) {
    mArguments = way.arguments;
    EmitElementSlotCall(way.array, way.slot, way.result);
    ForgetAll();
    if (way.index != nullptr) LoadTacAddr(way.index, 1u << way.indexRegister);
    ReloadValues(way.saved);
  } else if (way.yields) {
    EmitYieldCall(way);
  } else {
    CallNilEntryKeeping(way.keptRegisters);
  }
  JmpRel32(static_cast<int32_t>(way.join) - static_cast<int32_t>(CodeBufferLength() + kJmpLength));
}
