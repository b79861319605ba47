// The parser's glue to the compile context: the message reporter and the
// stop check.
#include "frontend/Parser.h"

#include <cstring>

#include "engine/EngineAssert.h"
#include "frontend/CompileErrorReport.h"
#include "frontend/ParseStart.h"
#include "frontend/Scanner.h"
#include "frontend/SrcContext.h"

namespace {

// The generator's text for a full stack; every other message is a syntax error.
constexpr const char* kStackOverflowMessage = "memory exhausted";

}  // namespace

void yyerror(const char* message) {
  if (!ENGINE_ASSERT(gContext)) return;
  bool overflow = std::strcmp(message, kStackOverflowMessage) == 0;
  ReportError(overflow ? kErrorParserStackOverflow : kErrorSyntax);
}

bool ParseShouldStop() {
  if (!ENGINE_ASSERT(gContext)) return true;
  if (gContext->mErrorListener != nullptr) {
    return gContext->mErrorListener->ShouldStop(CurrentLine(), SourceLineCount());
  }
  return gContext->mHadError != 0;
}
