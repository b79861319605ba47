// CGPPC reference counting: each Lock, Unlock and SwapLocks line is one call
// of the run-time entry for the value's main type; the operand that lost
// its reference is cleared afterwards.
#include "codegen/CGPPC.h"
#include "codegen/Intrinsics.h"
#include "codegen/RefCountIntrinsics.h"
#include "frontend/ParseStart.h"

void CGPPC::ClearReference(const TacAddr* variable) { StoreTacAddr(RegisterFor(gIntZero), variable); }

void CGPPC::GenerateLock(const TacLine& line) {
  const int32_t entry = RefCountIntrinsicFor(line, RefCountOperation::kLock, &ReportInternal);
  if (entry == kNoIntrinsic) return;
  mArguments.push_back(line.opA);
  CallIntrinsic(entry, line.result);
}

void CGPPC::GenerateUnlock(const TacLine& line) {
  const int32_t entry = RefCountIntrinsicFor(line, RefCountOperation::kUnlock, &ReportInternal);
  if (entry == kNoIntrinsic) return;
  mArguments.push_back(line.opA);
  CallIntrinsic(entry, line.result);
  ClearReference(line.opA);
}

void CGPPC::GenerateSwapLocks(const TacLine& line) {
  const int32_t entry = RefCountIntrinsicFor(line, RefCountOperation::kSwapLocks, &ReportInternal);
  if (entry == kNoIntrinsic) return;
  mArguments.push_back(line.opA);
  mArguments.push_back(line.opB);
  CallIntrinsic(entry, line.result);
  ClearReference(line.opB);
}
