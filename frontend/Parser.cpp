// The parser's message reporter.
#include "frontend/Parser.h"

#include <cstring>

#include "engine/EngineAssert.h"
#include "frontend/CompileErrorReport.h"
#include "frontend/ParseStart.h"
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
