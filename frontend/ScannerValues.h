// The values of the scanner's literal tokens: constant operands made in the
// current operand pool (the compile context, or a pool of the scanner's own
// while no compilation is under way).
#pragma once

#include <cstdint>

#include "engine/QUORstring.h"
#include "engine/SmartRef.h"
#include "frontend/ParseStart.h"
#include "frontend/Scanner.h"
#include "frontend/SrcContext.h"
#include "semantics/SemBase.h"

// The pool of the compile under way, else the scanner's own (see
// FallbackOperandPool). Inline: every literal asks, nearly always in a
// compile.
OperandPool& FallbackOperandPool();
inline OperandPool& CurrentOperandPool() { return gContext != nullptr ? *gContext : FallbackOperandPool(); }

// Digits accumulated modulo 2^64: Int32 when the signed value fits, else Int64.
TacAddr* DecimalLiteral(uint64_t value);
// A literal of one or two digits. Inline: most literals are, and in a
// compile the pool's index answers without a call.
inline TacAddr* SmallDecimalLiteral(uint32_t value) {
  return CurrentOperandPool().Int32Constant(static_cast<int32_t>(value));
}
// &H, &O and &B literals: UInt32 when the high word is 0, else UInt64.
TacAddr* RadixLiteral(uint64_t value);
TacAddr* RealLiteral(const char* text);
TacAddr* ColorLiteral(uint32_t value);
TacAddr* BooleanLiteral(bool value);
TacAddr* StringLiteral(const char* bytes, uint32_t length);
// A literal written with a backslash before its opening quote: its escapes
// are replaced by the bytes they stand for.
TacAddr* EscapedStringLiteral(const char* bytes, uint32_t length);

// A scan starts with a placeholder of its own: the value that the grammar
// gives a word closing a construct, where a missing closer has none.
void RenewPlaceholderValue();
// The placeholder of the current scan; written by RenewPlaceholderValue only.
extern SemRef gPlaceholderValue;

// The parser's semantic value of the token read last: a new identifier or
// literal value with the token's range; a token without a value of its own
// (a keyword, punctuation, the end of a line) carries none, so that the
// parser copies and releases nothing for most tokens.
// It is stored straight into the value the caller keeps (the parser's
// lookahead value). Inline: the parser reads every token through it.
inline void LoadTokenSemanticValue(SemRef& into) {
  const TokenValue& value = CurrentTokenValue();
  if (value.isIdentifier) {
    into = NewSemIdentifierAt(*value.sharedName, value.range, value.nameFacts);
    return;
  }
  if (value.operand != nullptr) {
    into = NewSemValue(value.operand, &value.range);
    return;
  }
  // Held only after error recovery: the test keeps the release out of the loop.
  if (into.GetRep() != nullptr) into.Clear();
}
