// The filter of compile errors in front of a compile's listener.
#include "engine/ParseErrorFilter.h"

bool ParseErrorFilter::ShouldStop(int32_t currentLine, int32_t lineCount) {
  return mTarget != nullptr && mTarget->ShouldStop(currentLine, lineCount);
}

bool ParseErrorFilter::Report(const CompileErrorRecord& record) {
  if (record.code != kErrorSyntax) {
    // Only the first such error is kept, and as a copy, because it may be reported after the
    // caller's record is gone.
    if (!mFirstHeldBack) mFirstHeldBack = std::make_unique<CompileErrorRecord>(record);
    return false;
  }
  mPassedAny = true;
  CompileErrorRecord copy(record);
  return mTarget != nullptr && mTarget->Report(copy);
}

void ParseErrorFilter::ReportHeldBackError() {
  if (mPassedAny || !mFirstHeldBack || mTarget == nullptr) return;
  // Marks the error as delivered, so a second call reports nothing.
  mPassedAny = true;
  mTarget->Report(*mFirstHeldBack);
}
