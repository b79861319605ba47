// The scanner: turns a script's source text into the token codes that the
// declaration miner and the parser read one at a time, each with its value.
// Its state is process-wide; one text is scanned at a time.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/QUORstring.h"
#include "frontend/SourceRange.h"

class TacAddr;
struct NameFacts;

enum TokenCode : int32_t {
  kEndOfTextToken = -1,
#define KEYWORD(code, text, constant) constant = code,
#include "frontend/Keywords.def"
  // An identifier, number or directive word longer than the token buffer;
  // no grammar rule accepts it, so it is reported as a syntax error.
  kOverlongToken = 348,
  kIdentifierToken = 350,
  kIntegerToken = 351,  // decimal, hexadecimal, octal and base-2 literals
  kStringToken = 352,
  kAssignToken = 353,  // "=" at the start of a statement, after one name
  kGreaterEqualToken = 354,
  kLessEqualToken = 355,
  kNotEqualToken = 356,
  kRealToken = 359,
  kEndOfLineToken = 360,
  kUnterminatedStringToken = 361,
  kColorToken = 362,
  kLineContinuationToken = 363,  // a lone "_" not followed by the end of the line
};

// The value delivered with the token read last: an identifier's name, or a
// literal's constant operand, with the token's source range. Other tokens
// carry the placeholder (neither name nor operand), and their range is
// left as it was: CurrentTokenRange answers for every token.
struct TokenValue {
  bool isIdentifier = false;
  // An identifier's name, held by the scanner's name table (see SharedName).
  const QUORstring* sharedName = nullptr;
  NameFacts* nameFacts = nullptr;  // see SharedName
  TacAddr* operand = nullptr;
  SourceRange range;

  // The identifier's name; empty for every other token.
  const QUORstring& Name() const { return isIdentifier ? *sharedName : kNoTokenName; }
  static const QUORstring kNoTokenName;
};

// The process-wide scanner state; look-ahead saves and restores exactly this.
struct ScannerState {
  const char* mCursor;      // the next character of the NUL-terminated text, not owned
  const char* mLineStart;   // the current line's first character
  bool mAtLineStart;        // set at the start and after each end of line
  int32_t mLine;            // lines ended so far
  int32_t mTokenLine;       // mLine when the current token began
  bool mStatementStart;     // the statement can still be an assignment
  int32_t mParenDepth;      // "(" minus ")" since the end of the last line
  int32_t mLeadingNames;    // names at the start of the statement
};

constexpr uint32_t kTokenTextSize = 2048;

// Points the scanner at a text, which must stay valid while it is scanned.
void StartScanning(const char* text);
int32_t NextToken();
// The next token without its value (no name kept, no literal made), for
// passes that only look for where a block ends.
int32_t NextTokenCode();
// NextTokenCode up to the end of the line or of the text, answering that
// token; past the first token of a line, a rest of line whose tokens cannot
// carry past its end is passed whole, leaving what reading them leaves.
int32_t NextLineEndCode();
// After the first token of a line: when the rest of the line holds no ","
// and none of its tokens can carry past its end, passes it up to and with
// its end of line as NextLineEndCode does and answers true; else reads
// nothing and answers false.
bool PassRestOfLineWithoutComma();
// NextTokenCode for passes that look only for the word End and the end of
// the text: at the start of a line it first passes whole the lines whose
// tokens cannot hold End, leaving what reading their tokens would leave.
int32_t NextTokenCodeTowardEnd();
// A few keywords by their first two bytes, letter case ignored, for a pass
// that looks only at the first word of each line. Other bytes may fall in
// with letters, so the set takes in more lines than its words start, never
// fewer.
class LineStartWords {
 public:
  template <size_t N>
  constexpr explicit LineStartWords(const int32_t (&codes)[N]) {
    for (int32_t code : codes) Add(KeywordText(code));
  }
  constexpr bool Holds(uint8_t first, uint8_t second) const {
    uint32_t pair = PairOf(first, second);
    return (mPairs[pair / 32] >> (pair % 32) & 1) != 0;
  }

 private:
  static constexpr uint32_t PairOf(uint8_t first, uint8_t second) { return (first & 31u) << 5 | (second & 31u); }
  static constexpr const char* KeywordText(int32_t code) {
#define KEYWORD(keywordCode, text, constant) \
  if (code == (keywordCode)) return text;
#include "frontend/Keywords.def"
    return "";
  }
  constexpr void Add(const char* text) {
    uint32_t pair = PairOf(static_cast<uint8_t>(text[0]), static_cast<uint8_t>(text[1]));
    mPairs[pair / 32] |= 1u << (pair % 32);
  }
  uint32_t mPairs[32] = {};
};
static_assert([] {
  bool twoBytes = true;
#define KEYWORD(code, text, constant) twoBytes = twoBytes && (text)[0] != 0 && (text)[1] != 0;
#include "frontend/Keywords.def"
  return twoBytes;
}(), "a line's first word is told by its first two bytes");
// NextTokenCode for passes that look only at the first word of a line: at
// the start of a line it first passes whole the lines whose first word is
// not in words and whose tokens cannot carry past its end, leaving what
// reading their tokens would leave.
int32_t NextLineStartCode(const LineStartWords& words);
// The text of the last identifier, number or directive word (and of the
// last ",", "=", "(", ")" or end of line), while the scanned text lives.
const char* CurrentTokenText();

// Written by the scanner only; read inline by the parser's token reader
// and by the checks it makes at every statement.
extern ScannerState gScannerState;
extern TokenValue gTokenValue;

inline const TokenValue& CurrentTokenValue() { return gTokenValue; }
// The range of the token read last when it has a value, else no range.
inline SourceRange CurrentTokenRange() {
  return gTokenValue.isIdentifier || gTokenValue.operand != nullptr ? gTokenValue.range : SourceRange();
}
inline int32_t CurrentLine() { return gScannerState.mTokenLine; }
// The line feeds of the whole text, counted when first asked for: only the
// parser's stop checks ask, the miner's scan never does. Negative until then.
extern int32_t gSourceLineCount;
int32_t CountSourceLines();
inline int32_t SourceLineCount() { return gSourceLineCount >= 0 ? gSourceLineCount : CountSourceLines(); }

bool PeekEndOfLine();
void SkipRestOfLine();
// Skips a branch that is not compiled; with onlyToEndIf set, up to the
// matching "#endif" only.
void SkipConditionalText(bool onlyToEndIf);
void SkipToEndOfLine();
