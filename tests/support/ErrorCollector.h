// A compile-error listener that keeps every report: its number and
// arguments, and its range beside them.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "frontend/CompileErrorReport.h"

// Turns each reported record into a number with argument strings of its own, so that tests can
// compare and print errors by value.
struct ReportedError {
  int number;
  std::vector<std::string> arguments;
  bool operator==(const ReportedError& other) const {
    return number == other.number && arguments == other.arguments;
  }
};

inline std::ostream& operator<<(std::ostream& out, const ReportedError& e) {
  out << e.number;
  for (const std::string& a : e.arguments) out << " '" << a << "'";
  return out;
}

class ErrorCollector : public CompileErrorListener {
 public:
  bool Report(const CompileErrorRecord& record) override {
    ReportedError e{record.code, {}};
    for (uint32_t i = 0; i < record.arguments.size(); ++i) e.arguments.push_back(record.arguments[i].CString());
    mErrors.push_back(e);
    // Pushed in step with mErrors, so one index serves both; equality of ReportedError leaves the
    // range out.
    mRanges.push_back(record.range);
    return false;
  }
  std::vector<ReportedError> mErrors;
  std::vector<SourceRange> mRanges;
};
