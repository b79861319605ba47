// Compile-error reporting: every error found in a script's source leaves
// the compiler as a number with a source range (and, for some numbers,
// argument texts) handed to the compilation's listener. Nothing is thrown.
#pragma once

#include <cstdint>

#include "engine/QUORstring.h"
#include "engine/SimpleVector.h"
#include "frontend/CompileErrors.h"
#include "frontend/SourceRange.h"

// One reported error; the listener receives it for the length of one call
// and copies what it keeps.
struct CompileErrorRecord {
  CompileErrorRecord(uint8_t errorCode, const SourceRange& errorRange, const SimpleVector<QUORstring>& args)
      : code(errorCode), range(errorRange), arguments(args) {}

  uint8_t code;
  SourceRange range;
  SimpleVector<QUORstring> arguments;  // in the system text encoding
};

// Where a compilation reports. The base answers false and does nothing.
class CompileErrorListener {
 public:
  virtual ~CompileErrorListener() = default;
  // Asked by the parser after statements; true stops the parse.
  virtual bool ShouldStop(int32_t currentLine, int32_t lineCount);
  // The answer is not used by any reporter.
  virtual bool Report(const CompileErrorRecord& record);
};

// At the scanner's current line, without columns.
void ReportError(uint8_t number);
void ReportErrorAt(uint8_t number, const SourceRange& range);
// The caller's arguments are converted to the system text encoding in place.
void ReportErrorWithArgs(uint8_t number, const SourceRange& range, SimpleVector<QUORstring>& arguments);
