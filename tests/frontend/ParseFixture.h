// Test helper: one parse of a source as the compile driver runs it (its
// declarations mined and resolved first, a new compile context with their
// module as the outermost block, a listener that
// records every report, the scanner started on the text), with the
// result and the reports kept for the test to read.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "declarations/ModuleDeclaration.h"
#include "frontend/CompileErrorReport.h"
#include "frontend/DeclarationResolution.h"
#include "frontend/Miner.h"
#include "frontend/ParseStart.h"
#include "frontend/Parser.h"
#include "frontend/Scanner.h"
#include "frontend/SrcContext.h"

struct ReportedError {
  int code;
  int line;  // from 1, as a host shows it
  bool operator==(const ReportedError& other) const { return code == other.code && line == other.line; }
};

inline std::ostream& operator<<(std::ostream& out, const ReportedError& e) {
  return out << "error " << e.code << " at line " << e.line;
}

class RecordingListener : public CompileErrorListener {
 public:
  bool Report(const CompileErrorRecord& record) override {
    errors.push_back({record.code, static_cast<int>(record.range.startLine) + 1});
    return true;
  }
  std::vector<ReportedError> errors;
};

class ParsedSource {
 public:
  // configure, when given, sets the new context up as a compile option
  // would before the parse starts.
  explicit ParsedSource(const std::string& source, bool withListener = true,
                        void (*configure)(SrcContext&) = nullptr)
      : mText(source), mModule(MinedModule(mText)) {
    mModule->Lock();
    BeginParse(mContext.get());
    if (withListener) mContext->mErrorListener = &mListener;
    if (configure != nullptr) configure(*mContext);
    mContext->blocks.Push(mModule);
    StartScanning(mText.c_str());
    result = yyparse();
  }
  // A parse that ended early may leave blocks open above the module; the
  // block stack owns none of them.
  ~ParsedSource() {
    mContext.reset();
    mModule->Unlock();
  }

  SrcContext& Context() { return *mContext; }
  ModuleDeclaration* Module() { return mModule; }
  // Every report but the not-yet-supported ones of unbuilt compilers.
  std::vector<ReportedError> Errors() const {
    std::vector<ReportedError> own;
    for (const ReportedError& e : mListener.errors) {
      if (e.code != kErrorNotYetSupported) own.push_back(e);
    }
    return own;
  }
  const std::vector<ReportedError>& AllReports() const { return mListener.errors; }

  int result = -1;

 private:
  static ModuleDeclaration* MinedModule(const std::string& text) {
    bool failed = false;
    ModuleDeclaration* module = MineDeclarations(text.c_str(), &failed);
    ResolveDeclarations(module);
    return module;
  }

  std::string mText;
  ModuleDeclaration* mModule;
  std::unique_ptr<SrcContext> mContext = std::make_unique<SrcContext>();
  RecordingListener mListener;
};
