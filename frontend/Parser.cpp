// The parser's glue to the scanner and the compile context: the token
// reader, the message reporter and the stop check.
#include "frontend/Parser.h"

#include <cstring>

#include "engine/EngineAssert.h"
#include "frontend/CompileErrorReport.h"
#include "frontend/ParseStart.h"
#include "frontend/Scanner.h"
#include "frontend/SrcContext.h"

namespace {

// The generator's texts for a syntax error and a full stack.
constexpr const char* kStackOverflowMessage = "memory exhausted";

// The value of keywords, punctuation and ends of line: a set handle with
// no content, shared by every such token of the text being scanned.
SemRef& PlaceholderValue() {
  static SemRef placeholder;
  return placeholder;
}

SemRef TokenSemanticValue() {
  const TokenValue& token = CurrentTokenValue();
  if (token.isIdentifier) return NewSemIdentifierAt(token.name, token.range);
  if (token.operand != nullptr) return NewSemValue(token.operand, &token.range);
  return PlaceholderValue();
}

}  // namespace

void StartParse() { PlaceholderValue() = NewSemBase(); }

int yylex() {
  int token = NextToken();
  yylval = TokenSemanticValue();
  return token;
}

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
