// The parser driver: the LALR(1) parser generated from the grammar, run
// once per compilation after the compile context and the scanner are set
// up. It keeps no tree; the start rule hands the program to the main
// program assembly. The stacks hold 400 entries and never grow.
#pragma once

#include "engine/EngineAssert.h"
#include "frontend/CompileErrorReport.h"
#include "frontend/ParseStart.h"
#include "frontend/Scanner.h"
#include "frontend/ScannerValues.h"
#include "frontend/SrcContext.h"
#include "semantics/SemBase.h"

// 0 accepted, 1 abandoned (unrecoverable syntax error, end of input during
// recovery, or a stop check that answered true), 2 stack overflow.
int yyparse();
// Reports a parser message: error 5 for an exhausted stack, else 1.
void yyerror(const char* message);
// The parser's reader: the scanner's next token, its value in *value (the
// parser's own lookahead value: the parser is pure, its lookahead a local).
// Inline: the parser's loop calls it for every token.
inline int yylex(SemRef* value) {
  int token = NextToken();
  LoadTokenSemanticValue(*value);
  return token;
}
// Asked after certain reductions; true ends the parse with result 1: the
// listener's answer, or without a listener whether an error was reported.
// Inline: a parse asks after most expressions.
[[gnu::always_inline]] inline bool ParseShouldStop() {
  if (!ENGINE_ASSERT(gContext)) return true;
  if (gContext->mErrorListener != nullptr) {
    return gContext->mErrorListener->ShouldStop(CurrentLine(), SourceLineCount());
  }
  return gContext->mHadError != 0;
}
