// Compile-error reports: mark the compilation failed, then tell the listener.
#include "frontend/CompileErrorReport.h"

#include "engine/EngineAssert.h"
#include "engine/TextEncodingUtil.h"
#include "frontend/ParseStart.h"
#include "frontend/Scanner.h"
#include "frontend/SrcContext.h"

bool CompileErrorListener::ShouldStop(int32_t, int32_t) { return false; }

bool CompileErrorListener::Report(const CompileErrorRecord&) { return false; }

namespace {

// The flag is set before the listener runs, so a listener that calls back
// into the compiler finds the compilation already failed.
void Deliver(uint8_t number, const SourceRange& range, const SimpleVector<QUORstring>& arguments) {
  gContext->mHadError = 1;
  if (gContext->mErrorListener != nullptr) {
    gContext->mErrorListener->Report(CompileErrorRecord(number, range, arguments));
  }
}

}  // namespace

void ReportError(uint8_t number) { ReportErrorAt(number, LineRange(static_cast<uint32_t>(CurrentLine()))); }

void ReportErrorAt(uint8_t number, const SourceRange& range) {
  if (!ENGINE_ASSERT(gContext)) return;
  Deliver(number, range, SimpleVector<QUORstring>());
}

void ReportErrorWithArgs(uint8_t number, const SourceRange& range, SimpleVector<QUORstring>& arguments) {
  if (!ENGINE_ASSERT(gContext)) return;
  uint32_t encoding = SystemTextEncoding();
  for (uint32_t i = 0; i < arguments.size(); ++i) arguments[i] = ConvertStringEncoding(arguments[i], encoding);
  Deliver(number, range, arguments);
}
