// CGPPC reference counting: each Lock, Unlock and SwapLocks line is one call
// of the run-time entry for the value's main type; the operand that lost
// its reference is cleared afterwards.
#include "codegen/CGPPC.h"
#include "codegen/RefCountIntrinsics.h"
#include "engine/EngineAssert.h"
#include "frontend/ParseStart.h"

void CGPPC::ClearReference(const TacAddr* variable) { StoreTacAddr(RegisterFor(gIntZero), variable); }

void CGPPC::GenerateLock(const TacLine& line) {
  ENGINE_ASSERT(line.opA->mType.RefCounted());
  RefCountIntrinsics entries;
  if (!RefCountIntrinsicsFor(line.opA->mType.GetMainType(), entries)) {
    ReportInternal("Locking invalid data type");
    return;
  }
  mArguments.push_back(line.opA);
  CallIntrinsic(entries.lock, line.result);
}

void CGPPC::GenerateUnlock(const TacLine& line) {
  ENGINE_ASSERT(line.opA->mType.RefCounted());
  RefCountIntrinsics entries;
  if (!RefCountIntrinsicsFor(line.opA->mType.GetMainType(), entries)) {
    ReportInternal("Unlocking invalid data type");
    return;
  }
  mArguments.push_back(line.opA);
  CallIntrinsic(entries.unlock, line.result);
  ClearReference(line.opA);
}

void CGPPC::GenerateSwapLocks(const TacLine& line) {
  ENGINE_ASSERT(line.opA->mType.RefCounted());
  ENGINE_ASSERT(line.opA->mType.GetMainType() == line.opB->mType.GetMainType());
  RefCountIntrinsics entries;
  if (!RefCountIntrinsicsFor(line.opA->mType.GetMainType(), entries)) {
    ReportInternal("Swapping locks on invalid data type");
    return;
  }
  mArguments.push_back(line.opA);
  mArguments.push_back(line.opB);
  CallIntrinsic(entries.swap, line.result);
  ClearReference(line.opB);
}
