// A run of lines onto one value with its kind checked once for the run:
// for the walks and operators that add many lines in a row, without a call
// per line.
#pragma once

#include <cstdint>

#include "semantics/SemBase.h"

class CodeLines {
 public:
  explicit CodeLines(SemBase& value)
      : mValue(value), mList(value.mClass == kSemCodeTag ? &static_cast<SemCode&>(value).mCode : nullptr) {}

  // Onto code, each line goes straight on its list as AddLine puts it, at
  // the start of the value's range as it is then; any other value is
  // reported as AddLine reports it.
  void Add(uint8_t op, TacAddr* opA, TacAddr* opB, TacAddr* result) {
    if (mList == nullptr) {
      mValue.ReportLineOutsideCode();
      return;
    }
    mList->AddLine(op, opA, opB, result, mValue.mRange.startLine);
  }

 private:
  SemBase& mValue;
  CodeList* mList;
};
