// The listener of a compile whose declarations the miner could not read:
// only syntax errors pass, since the other errors follow from the broken
// declarations. A compile that failed without any syntax error still tells
// its listener why, with the first error held back.
#pragma once

#include <memory>

#include "frontend/CompileErrorReport.h"

class ParseErrorFilter : public CompileErrorListener {
 public:
  explicit ParseErrorFilter(CompileErrorListener* target) : mTarget(target) {}

  bool ShouldStop(int32_t currentLine, int32_t lineCount) override;
  bool Report(const CompileErrorRecord& record) override;

  // Passes on the first error held back when none passed.
  void ReportHeldBackError();

 private:
  CompileErrorListener* mTarget;  // not owned; may be null
  bool mPassedAny = false;
  std::unique_ptr<CompileErrorRecord> mFirstHeldBack;
};
