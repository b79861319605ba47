// The scanner: token rules, the assignment-token bookkeeping, line
// continuation and the look-ahead and skip operations of the directives.
#include "frontend/Scanner.h"

#include <cstring>
#include <string>

#include "engine/utility.h"
#include "frontend/ScannerValues.h"
#include "frontend/ScannerWords.h"

namespace {

ScannerState sState;
TokenValue sValue;

// The text of the last word, NUL-terminated. A word that does not fit is
// still read whole, but only marked as overlong.
char sTokenText[kTokenTextSize];
uint32_t sTokenLength;
bool sTokenOverlong;

const char kEmptyText[] = "";

void ClearTokenText() {
  sTokenLength = 0;
  sTokenOverlong = false;
  sTokenText[0] = 0;
}

void AddTokenChar(char c) {
  if (sTokenLength + 1 >= kTokenTextSize) {
    sTokenOverlong = true;
    return;
  }
  sTokenText[sTokenLength++] = c;
  sTokenText[sTokenLength] = 0;
}

void SetTokenBytes(const char* bytes, uint32_t length) {
  uint32_t kept = length < kTokenTextSize - 1 ? length : kTokenTextSize - 1;
  std::memcpy(sTokenText, bytes, kept);
  sTokenText[kept] = 0;
  sTokenLength = kept;
  sTokenOverlong = kept != length;
}

void SetTokenText(const char* text) { SetTokenBytes(text, static_cast<uint32_t>(std::strlen(text))); }

// Reading stops at the NUL: it is returned again on every later read.
uint8_t ReadChar() {
  uint8_t c = static_cast<uint8_t>(sState.mText[sState.mPosition]);
  if (c != 0) ++sState.mPosition;
  return c;
}

void UnreadChar(uint8_t c) {
  if (c != 0) --sState.mPosition;
}

uint8_t PeekChar() { return static_cast<uint8_t>(sState.mText[sState.mPosition]); }

int32_t Column() { return sState.mPosition - sState.mLineStart; }

bool IsLetter(uint8_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(uint8_t c) { return c >= '0' && c <= '9'; }
bool IsHighByte(uint8_t c) { return c >= 0x80; }
bool IsIdentifierStart(uint8_t c) { return IsLetter(c) || c == '_' || c == '~' || IsHighByte(c); }
bool IsIdentifierPart(uint8_t c) { return IsLetter(c) || IsDigit(c) || c == '_' || IsHighByte(c); }
bool IsLineEnd(uint8_t c) { return c == '\r' || c == '\n' || c == 0; }

int HexDigitValue(uint8_t c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// While the current token is scanned: where it began.
int32_t sTokenStartColumn;

// Set while only token codes are wanted: names are not kept and literals
// are not made.
bool sCodesOnly = false;

void SetValue(TacAddr* operand) {
  sValue = TokenValue();
  sValue.operand = operand;
  sValue.range = SourceRange{static_cast<uint32_t>(sState.mTokenLine), sTokenStartColumn,
                             static_cast<uint32_t>(sState.mLine), Column()};
}

void ClearStatementStartOutsideParens() {
  if (sState.mParenDepth == 0) sState.mStatementStart = 0;
}

int32_t EndOfLine() {
  ++sState.mLine;
  sState.mLineStart = sState.mPosition;
  return kEndOfLineToken;
}

// Passes a line end inside an escaped literal, counting it like any other.
void CountLineEnd(uint8_t c) {
  if (c == '\r' && PeekChar() == '\n') return;
  if (c == '\r' || c == '\n') {
    ++sState.mLine;
    sState.mLineStart = sState.mPosition;
  }
}

int32_t ScanRawToken();

int32_t Comment() {
  SkipToEndOfLine();
  return ScanRawToken();
}

void CountLeadingName() {
  if (sState.mParenDepth == 0) ++sState.mLeadingNames;
}

void KeywordBookkeeping(int32_t code) {
  if (sState.mParenDepth != 0) return;
  if (code == kSelfKeyword || code == kMeKeyword || code == kSuperKeyword) {
    ++sState.mLeadingNames;
    return;
  }
  sState.mStatementStart = 0;
  if (code == kThenKeyword || code == kElseKeyword) {
    sState.mStatementStart = 1;
    sState.mLeadingNames = 0;
  }
}

// The first character has been read already.
int32_t IdentifierOrKeyword() {
  const char* start = sState.mText + sState.mPosition - 1;
  const char* end = start + 1;
  uint32_t hash = WordHashStep(0, static_cast<uint8_t>(*start));
  while (IsIdentifierPart(static_cast<uint8_t>(*end))) hash = WordHashStep(hash, static_cast<uint8_t>(*end++));
  sState.mPosition += static_cast<int32_t>(end - start - 1);
  SetTokenBytes(start, static_cast<uint32_t>(end - start));
  if (sTokenOverlong) return kOverlongToken;

  int32_t code = KeywordCode(sTokenText, sTokenLength, hash);
  if (code == 0) {
    if (sTokenText[0] == '_' && sTokenText[1] == 0) return kLineContinuationToken;
    if (sCodesOnly) {
      CountLeadingName();
      return kIdentifierToken;
    }
    SetValue(nullptr);
    sValue.isIdentifier = true;
    sValue.name = SharedName(sTokenText, sTokenLength, hash);
    CountLeadingName();
    return kIdentifierToken;
  }
  if (code == kRemKeyword) return Comment();
  if ((code == kTrueKeyword || code == kFalseKeyword) && !sCodesOnly) SetValue(BooleanLiteral(code == kTrueKeyword));
  KeywordBookkeeping(code);
  return code;
}

void CollectDigits(uint8_t& c) {
  while (IsDigit(c)) {
    AddTokenChar(static_cast<char>(c));
    c = ReadChar();
  }
}

int32_t DecimalNumber(uint8_t first) {
  ClearStatementStartOutsideParens();
  ClearTokenText();
  uint8_t c = first;
  uint64_t value = 0;
  while (IsDigit(c)) {
    value = value * 10 + (c - '0');
    AddTokenChar(static_cast<char>(c));
    c = ReadChar();
  }
  bool real = false;
  if (c == '.') {
    real = true;
    AddTokenChar('.');
    c = ReadChar();
    CollectDigits(c);
  }
  if (c == 'e' || c == 'E') {
    real = true;
    AddTokenChar(static_cast<char>(c));
    c = ReadChar();
    if (c == '+' || c == '-') {
      AddTokenChar(static_cast<char>(c));
      c = ReadChar();
    }
    CollectDigits(c);
  }
  UnreadChar(c);
  if (sTokenOverlong) return kOverlongToken;
  if (sCodesOnly) return real ? kRealToken : kIntegerToken;
  if (!real) {
    SetValue(DecimalLiteral(value));
    return kIntegerToken;
  }
  SetValue(RealLiteral(sTokenText));
  return kRealToken;
}

// ".5": the point and its digits, read as "0.5"; no exponent part.
int32_t PointReal() {
  SetTokenText("0.");
  uint8_t c = ReadChar();
  CollectDigits(c);
  UnreadChar(c);
  if (sTokenOverlong) return kOverlongToken;
  if (!sCodesOnly) SetValue(RealLiteral(sTokenText));
  return kRealToken;
}

int32_t PlainString() {
  ClearStatementStartOutsideParens();
  std::string text;
  for (;;) {
    uint8_t c = ReadChar();
    if (IsLineEnd(c)) {
      UnreadChar(c);
      if (!sCodesOnly) SetValue(StringLiteral(text.data(), static_cast<uint32_t>(text.size())));
      return kUnterminatedStringToken;
    }
    if (c == '"') {
      if (PeekChar() != '"') break;
      ReadChar();
    }
    if (!sCodesOnly) text += static_cast<char>(c);
  }
  if (!sCodesOnly) SetValue(StringLiteral(text.data(), static_cast<uint32_t>(text.size())));
  return kStringToken;
}

// Collected as written up to the unescaped closing quote or the end of the
// text; line ends inside are counted so later lines keep their numbers.
int32_t EscapedString() {
  std::string text;
  for (;;) {
    uint8_t c = ReadChar();
    if (c == 0 || c == '"') break;
    CountLineEnd(c);
    text += static_cast<char>(c);
    if (c == '\\') {
      uint8_t escaped = ReadChar();
      if (escaped == 0) break;
      CountLineEnd(escaped);
      text += static_cast<char>(escaped);
    }
  }
  if (!sCodesOnly) SetValue(EscapedStringLiteral(text.data(), static_cast<uint32_t>(text.size())));
  return kStringToken;
}

int32_t DirectiveWord() {
  ClearTokenText();
  AddTokenChar('#');
  uint8_t c = ReadChar();
  while (IsLetter(c) || IsDigit(c) || c == '_') {
    AddTokenChar(static_cast<char>(c));
    c = ReadChar();
  }
  UnreadChar(c);
  sState.mStatementStart = 0;
  if (sTokenOverlong) return '#';
  static const struct {
    const char* text;
    int32_t code;
  } kDirectives[] = {{"#pragma", kPragmaDirective},
                     {"#if", kIfDirective},
                     {"#elseif", kElseIfDirective},
                     {"#else", kElseDirective},
                     {"#endif", kEndIfDirective}};
  for (const auto& directive : kDirectives) {
    if (CStringCompareNoCase(sTokenText, directive.text) == 0) return directive.code;
  }
  return '#';
}

int32_t RadixNumber(char letter, int bitsPerDigit, int digitLimit) {
  ClearTokenText();
  AddTokenChar('&');
  AddTokenChar(letter);
  uint64_t value = 0;
  uint8_t c = ReadChar();
  int digit;
  while ((digit = HexDigitValue(c)) >= 0 && digit < digitLimit) {
    value = (value << bitsPerDigit) | static_cast<uint64_t>(digit);
    AddTokenChar(static_cast<char>(c));
    c = ReadChar();
  }
  UnreadChar(c);
  if (sTokenOverlong) return kOverlongToken;
  if (!sCodesOnly) SetValue(RadixLiteral(value));
  return kIntegerToken;
}

// Up to six digits, filling the value from the red end.
int32_t ColorNumber() {
  uint32_t value = 0;
  for (int i = 0; i < 6; ++i) {
    uint8_t c = ReadChar();
    int digit = HexDigitValue(c);
    if (digit < 0) {
      UnreadChar(c);
      break;
    }
    value |= static_cast<uint32_t>(digit) << (20 - 4 * i);
  }
  if (!sCodesOnly) SetValue(ColorLiteral(value));
  return kColorToken;
}

int32_t Ampersand() {
  uint8_t c = ReadChar();
  ClearStatementStartOutsideParens();
  switch (c) {
    case 'H':
    case 'h':
      return RadixNumber('H', 4, 16);
    case 'O':
    case 'o':
      return RadixNumber('O', 3, 8);
    case 'B':
    case 'b':
      return RadixNumber('B', 1, 2);
    case 'C':
    case 'c':
      return ColorNumber();
    default:
      UnreadChar(c);
      return '&';
  }
}

int32_t Equals() {
  SetTokenText("=");
  if (sState.mParenDepth == 0 && sState.mStatementStart) {
    sState.mStatementStart = 0;
    if (sState.mLeadingNames == 1) return kAssignToken;
  }
  return '=';
}

int32_t ScanRawToken() {
  uint8_t c = ReadChar();
  while (c == ' ' || c == '\t') c = ReadChar();
  sState.mTokenLine = sState.mLine;
  sTokenStartColumn = Column() - (c != 0 ? 1 : 0);

  if (IsIdentifierStart(c)) return IdentifierOrKeyword();
  if (IsDigit(c)) return DecimalNumber(c);
  uint8_t next;
  switch (c) {
    case 0:
      return kEndOfTextToken;
    case '/':
      next = ReadChar();
      if (next == '/') return Comment();
      UnreadChar(next);
      return '/';
    case '"':
      return PlainString();
    case '\\':
      if (PeekChar() == '"') {
        ReadChar();
        return EscapedString();
      }
      return '\\';
    case '>':
      if (PeekChar() == '=') {
        ReadChar();
        return kGreaterEqualToken;
      }
      return '>';
    case '<':
      next = PeekChar();
      if (next == '=' || next == '>') {
        ReadChar();
        return next == '=' ? kLessEqualToken : kNotEqualToken;
      }
      return '<';
    case '.':
      if (IsDigit(PeekChar())) return PointReal();
      if (sState.mParenDepth == 0) --sState.mLeadingNames;
      return '.';
    case '#':
      return DirectiveWord();
    case '&':
      return Ampersand();
    case ',':
      SetTokenText(",");
      ClearStatementStartOutsideParens();
      return ',';
    case '=':
      return Equals();
    case '(':
      SetTokenText("(");
      ++sState.mParenDepth;
      return '(';
    case ')':
      SetTokenText(")");
      --sState.mParenDepth;
      return ')';
    case '\'':
      return Comment();
    case '\n':
      SetTokenText("\n");
      return EndOfLine();
    case '\r':
      if (PeekChar() == '\n') {
        ReadChar();
        SetTokenText("\r\n");
      } else {
        SetTokenText("\r");
      }
      return EndOfLine();
    default:
      return c;
  }
}

// A "_" followed by the end of the line joins the two lines.
int32_t ReadTokenWithContinuation() {
  for (;;) {
    int32_t token = ScanRawToken();
    if (token != kLineContinuationToken) return token;
    ScannerState saved = sState;
    if (ScanRawToken() == kEndOfLineToken) continue;
    sState = saved;
    return kLineContinuationToken;
  }
}

}  // namespace

void StartScanning(const char* text) {
  if (text == nullptr) text = kEmptyText;
  int32_t lineFeeds = 0;
  const char* end = text + std::strlen(text);
  for (const char* p = text; (p = static_cast<const char*>(std::memchr(p, '\n', end - p))) != nullptr; ++p) {
    ++lineFeeds;
  }
  sState = ScannerState{text, 0, 1, 0, 0, 0, 1, 0, 0, lineFeeds};
  sValue = TokenValue();
  ClearTokenText();
  ForgetNames();
  RenewPlaceholderValue();
}

int32_t NextToken() {
  sValue = TokenValue();
  if (sState.mText == nullptr) StartScanning(kEmptyText);
  int32_t token = ReadTokenWithContinuation();
  while (sState.mAtLineStart && token == kEndOfLineToken) token = ReadTokenWithContinuation();
  sState.mAtLineStart = token == kEndOfLineToken;
  if (token == kEndOfLineToken) {
    sState.mStatementStart = 1;
    sState.mParenDepth = 0;
    sState.mLeadingNames = 0;
  }
  return token;
}

int32_t NextTokenCode() {
  sCodesOnly = true;
  int32_t token = NextToken();
  sCodesOnly = false;
  return token;
}

const TokenValue& CurrentTokenValue() { return sValue; }
const char* CurrentTokenText() { return sTokenText; }
int32_t CurrentLine() { return sState.mTokenLine; }
int32_t SourceLineCount() { return sState.mLineCount; }

bool PeekEndOfLine() {
  ScannerState saved = sState;
  int32_t token = NextToken();
  sState = saved;
  return token == kEndOfLineToken;
}

void SkipRestOfLine() {
  for (;;) {
    ScannerState saved = sState;
    int32_t token = NextToken();
    if (token == kEndOfLineToken || token == kEndOfTextToken) {
      sState = saved;
      return;
    }
  }
}

void SkipConditionalText(bool onlyToEndIf) {
  int32_t depth = 0;
  bool afterEnd = false;
  for (;;) {
    ScannerState saved = sState;
    int32_t token = NextToken();
    bool wasAfterEnd = afterEnd;
    afterEnd = false;
    switch (token) {
      case kEndOfTextToken:
        return;
      case kSubKeyword:
      case kFunctionKeyword:
        if (wasAfterEnd) return;
        break;
      case kEndKeyword:
        afterEnd = true;
        break;
      case kIfDirective:
        ++depth;
        break;
      case kElseDirective:
        if (depth == 0 && !onlyToEndIf) {
          NextToken();
          return;
        }
        break;
      case kEndIfDirective:
        if (depth > 0) {
          --depth;
          break;
        }
        sState = saved;
        return;
      case kElseIfDirective:
        if (depth == 0 && !onlyToEndIf) {
          sState = saved;
          return;
        }
        break;
      default:
        break;
    }
  }
}

void SkipToEndOfLine() {
  if (sState.mText == nullptr) return;
  while (!IsLineEnd(PeekChar())) ++sState.mPosition;
}
