// The scanner: token rules, the assignment-token bookkeeping, line
// continuation and the look-ahead and skip operations of the directives.
#include "frontend/Scanner.h"

#include <emmintrin.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "frontend/ScannerValues.h"
#include "frontend/ScannerWords.h"

namespace {

const char kEmptyText[] = "";

}  // namespace

// Until a text is given, the scanner reads an empty one.
ScannerState gScannerState{kEmptyText, kEmptyText, true, 0, 0, true, 0, 0};
TokenValue gTokenValue;
const QUORstring TokenValue::kNoTokenName;
int32_t gSourceLineCount = 0;

namespace {

ScannerState& sState = gScannerState;
TokenValue& sValue = gTokenValue;

// The text of the last word: the bytes it was read from in the source. It
// is copied out only when asked for; a word that does not fit the copy is
// only marked overlong. Two forms are written otherwise than read: a
// radix literal's letter in upper case ("&h1f" is "&H1f"), and a real
// that starts with its point after a "0" (".5" is "0.5").
struct TokenSpan {
  const char* bytes;
  uint32_t length;
};
TokenSpan sTokenSpan{kEmptyText, 0};
char sTokenText[kTokenTextSize];

void SetTokenSpan(const char* bytes, uint32_t length) { sTokenSpan = TokenSpan{bytes, length}; }

// Whether a token text of this many bytes is longer than the copy holds.
bool Overlong(uint32_t textLength) { return textLength > kTokenTextSize - 1; }

const char* TokenTextCopy() {
  const char* bytes = sTokenSpan.bytes;
  uint32_t kept = bytes[0] == '.' ? 1 : 0;
  sTokenText[0] = '0';
  uint32_t room = kTokenTextSize - 1 - kept;
  uint32_t fromSpan = sTokenSpan.length < room ? sTokenSpan.length : room;
  std::memcpy(sTokenText + kept, bytes, fromSpan);
  if (bytes[0] == '&') sTokenText[1] = static_cast<char>(FoldASCIILetter(static_cast<uint8_t>(bytes[1])));
  sTokenText[kept + fromSpan] = 0;
  return sTokenText;
}

// Reading stops at the NUL: it is returned again on every later read.
uint8_t ReadChar() {
  uint8_t c = static_cast<uint8_t>(*sState.mCursor);
  if (c != 0) ++sState.mCursor;
  return c;
}

void UnreadChar(uint8_t c) {
  if (c != 0) --sState.mCursor;
}

uint8_t PeekChar() { return static_cast<uint8_t>(*sState.mCursor); }

const char* Cursor() { return sState.mCursor; }
void MoveTo(const char* at) { sState.mCursor = at; }

int32_t Column() { return static_cast<int32_t>(sState.mCursor - sState.mLineStart); }

constexpr bool IsLetter(uint8_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
constexpr bool IsDigitChar(uint8_t c) { return c >= '0' && c <= '9'; }
constexpr bool IsHighByte(uint8_t c) { return c >= 0x80; }
constexpr bool IsIdentifierStartChar(uint8_t c) { return IsLetter(c) || c == '_' || c == '~' || IsHighByte(c); }
constexpr bool IsIdentifierPartChar(uint8_t c) { return IsLetter(c) || IsDigitChar(c) || c == '_' || IsHighByte(c); }
bool IsLineEnd(uint8_t c) { return c == '\r' || c == '\n' || c == 0; }

// The character classes above as one table, so the scanning loops test a
// byte with one load.
enum : uint8_t {
  kDigitClass = 1,
  kIdentifierStartClass = 2,
  kLineCarryClass = 4,
  kEndStartClass = 8,
  kBlankClass = 16,
  kNumberPartClass = 32,
  kCommaClass = 64,
};

// The bytes that end a line or may carry a token past it (the backslash of
// an escaped literal, when a quote follows it, the "_" of a continuation).
constexpr bool IsLineCarry(uint8_t c) { return c == 0 || c == '\r' || c == '\n' || c == '\\' || c == '_'; }
// The bytes that can continue a decimal number past its first digits.
constexpr bool IsNumberPart(uint8_t c) { return IsDigitChar(c) || c == '.' || c == 'e' || c == 'E'; }

constexpr std::array<uint8_t, 256> MakeCharClasses() {
  std::array<uint8_t, 256> classes{};
  for (uint32_t c = 0; c < 256; ++c) {
    uint8_t byte = static_cast<uint8_t>(c);
    classes[c] = static_cast<uint8_t>((IsDigitChar(byte) ? kDigitClass : 0) |
                                      (IsIdentifierStartChar(byte) ? kIdentifierStartClass : 0) |
                                      (IsLineCarry(byte) ? kLineCarryClass : 0) |
                                      (byte == 'e' || byte == 'E' ? kEndStartClass : 0) |
                                      (byte == ' ' || byte == '\t' ? kBlankClass : 0) |
                                      (IsNumberPart(byte) ? kNumberPartClass : 0) |
                                      (byte == ',' ? kCommaClass : 0));
  }
  return classes;
}

constexpr std::array<uint8_t, 256> kCharClasses = MakeCharClasses();

// Each byte that may follow a word's first byte, as the word's hash takes
// it (ASCII letters folded); 0 for a byte that ends the word.
constexpr std::array<uint8_t, 256> MakeWordBytes() {
  std::array<uint8_t, 256> bytes{};
  for (uint32_t c = 0; c < 256; ++c) {
    uint8_t byte = static_cast<uint8_t>(c);
    bytes[c] = IsIdentifierPartChar(byte) ? FoldASCIILetter(byte) : 0;
  }
  return bytes;
}

constexpr std::array<uint8_t, 256> kWordBytes = MakeWordBytes();

bool HasClass(uint8_t c, uint8_t charClass) { return (kCharClasses[c] & charClass) != 0; }
bool IsDigit(uint8_t c) { return HasClass(c, kDigitClass); }

const char* SkipDigits(const char* p) {
  while (IsDigit(static_cast<uint8_t>(*p))) ++p;
  return p;
}

int HexDigitValue(uint8_t c) {
  if (IsDigitChar(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The text being scanned, for the count of its lines, and its NUL.
const char* sText = kEmptyText;
const char* sTextEnd = kEmptyText;

// The current token's first byte.
const char* sTokenStart = kEmptyText;

int32_t TokenStartColumn() { return static_cast<int32_t>(sTokenStart - sState.mLineStart); }

// Set while only token codes are wanted: names are not kept and literals
// are not made. The word reader, which most tokens take, is compiled for
// either case instead (kCodesOnly); the rarer readers ask the flag.
bool sCodesOnly = false;

// The range of a token with a value, from its first byte (at startColumn
// of the token's line) to the cursor.
void SetRange(int32_t startColumn) {
  sValue.range = SourceRange{static_cast<uint32_t>(sState.mTokenLine), startColumn,
                             static_cast<uint32_t>(sState.mLine), Column()};
}

// Every token starts without a value (NextToken clears it), so only the
// fields a literal sets are written.
void SetValueFrom(int32_t startColumn, TacAddr* operand) {
  sValue.operand = operand;
  SetRange(startColumn);
}

void SetValue(TacAddr* operand) { SetValueFrom(TokenStartColumn(), operand); }

// Only an identifier's value holds a name; a token without a value leaves
// the range alone (see CurrentTokenRange). Inlined into both token loops,
// which run it for every token.
[[gnu::always_inline]] inline void ClearValue() {
  sValue.isIdentifier = false;
  sValue.operand = nullptr;
}

void ClearStatementStartOutsideParens() {
  if (sState.mParenDepth == 0) sState.mStatementStart = false;
}

int32_t EndOfLine() {
  ++sState.mLine;
  sState.mLineStart = sState.mCursor;
  return kEndOfLineToken;
}

// Passes a line end inside an escaped literal, counting it like any other.
void CountLineEnd(uint8_t c) {
  if (c == '\r' && PeekChar() == '\n') return;
  if (c == '\r' || c == '\n') {
    ++sState.mLine;
    sState.mLineStart = sState.mCursor;
  }
}

// Notes where the token begins.
void StartToken(const char* p) {
  sState.mTokenLine = sState.mLine;
  sTokenStart = p;
}

// c, read from p, is a line feed, a carriage return or the NUL (which is
// never passed).
[[gnu::always_inline]] inline int32_t LineEnd(const char* p, uint8_t c) {
  if (c == 0) {
    MoveTo(p);
    return kEndOfTextToken;
  }
  const char* next = p + (c == '\r' && p[1] == '\n' ? 2 : 1);
  MoveTo(next);
  SetTokenSpan(p, static_cast<uint32_t>(next - p));
  return EndOfLine();
}

// A comment runs to the end of its line, and that end is the token read.
int32_t Comment() {
  const char* p = Cursor();
  while (!IsLineEnd(static_cast<uint8_t>(*p))) ++p;
  StartToken(p);
  return LineEnd(p, static_cast<uint8_t>(*p));
}

void CountLeadingName() {
  if (sState.mParenDepth == 0) ++sState.mLeadingNames;
}

// What a keyword does besides giving its code; most do nothing more than
// end the statement's chance to be an assignment.
enum class KeywordRole : uint8_t { kPlain, kComment, kBoolean, kLeadingName, kStatementStart };

constexpr KeywordRole RoleOfKeyword(int32_t code) {
  switch (code) {
    case kRemKeyword:
      return KeywordRole::kComment;
    case kTrueKeyword:
    case kFalseKeyword:
      return KeywordRole::kBoolean;
    case kSelfKeyword:
    case kMeKeyword:
    case kSuperKeyword:
      return KeywordRole::kLeadingName;
    case kThenKeyword:
    case kElseKeyword:
      return KeywordRole::kStatementStart;
    default:
      return KeywordRole::kPlain;
  }
}

// Keyword codes are consecutive, from the first keyword's.
constexpr int32_t kFirstKeywordCode = kIfKeyword;
constexpr int32_t kKeywordCodeCount = kOverlongToken - kFirstKeywordCode;
#define KEYWORD(code, text, constant)   static_assert((code) >= kFirstKeywordCode && (code) < kFirstKeywordCode + kKeywordCodeCount, "keyword code range");
#include "frontend/Keywords.def"

constexpr std::array<KeywordRole, kKeywordCodeCount> MakeKeywordRoles() {
  std::array<KeywordRole, kKeywordCodeCount> roles{};
  for (int32_t i = 0; i < kKeywordCodeCount; ++i) roles[i] = RoleOfKeyword(kFirstKeywordCode + i);
  return roles;
}

constexpr std::array<KeywordRole, kKeywordCodeCount> kKeywordRoles = MakeKeywordRoles();

// A keyword other than a plain one; out of line, as they are few.
template <bool kCodesOnly>
[[gnu::noinline]] int32_t SpecialKeyword(int32_t code, KeywordRole role) {
  switch (role) {
    case KeywordRole::kComment:
      return Comment();
    case KeywordRole::kBoolean:
      if (!kCodesOnly) SetValue(BooleanLiteral(code == kTrueKeyword));
      ClearStatementStartOutsideParens();
      return code;
    case KeywordRole::kLeadingName:
      CountLeadingName();
      return code;
    case KeywordRole::kStatementStart:
      if (sState.mParenDepth == 0) {
        sState.mStatementStart = true;
        sState.mLeadingNames = 0;
      }
      return code;
    case KeywordRole::kPlain:
      break;
  }
  ClearStatementStartOutsideParens();
  return code;
}

// The word from start, whose first byte starts an identifier; its hash is
// taken in the loop that finds its end. Inlined: most tokens are words.
template <bool kCodesOnly>
[[gnu::always_inline]] inline int32_t IdentifierOrKeyword(const char* start) {
  const char* end = start + 1;
  uint32_t hash = WordHashStep(0, static_cast<uint8_t>(*start));
  for (uint8_t folded; (folded = kWordBytes[static_cast<uint8_t>(*end)]) != 0; ++end) {
    hash = WordHashStepFolded(hash, folded);
  }
  MoveTo(end);
  uint32_t length = static_cast<uint32_t>(end - start);
  SetTokenSpan(start, length);
  if (Overlong(length)) return kOverlongToken;

  int32_t code = KeywordCode(start, length, hash);
  if (code == 0) {
    if (length == 1 && start[0] == '_') return kLineContinuationToken;
    CountLeadingName();
    if (kCodesOnly) return kIdentifierToken;
    sValue.isIdentifier = true;
    sValue.sharedName = &SharedName(start, length, hash, &sValue.nameFacts);
    SetRange(static_cast<int32_t>(start - sState.mLineStart));
    return kIdentifierToken;
  }
  KeywordRole role = kKeywordRoles[code - kFirstKeywordCode];
  if (role != KeywordRole::kPlain) return SpecialKeyword<kCodesOnly>(code, role);
  ClearStatementStartOutsideParens();
  // A keyword's code is in the range asserted above: told to the compiler,
  // so that the reader's tests for an end of line or a "_" are left out here.
  if (code < kFirstKeywordCode || code >= kOverlongToken) __builtin_unreachable();
  return code;
}

// The value of a digit, or above 9 for any other byte.
uint32_t DigitValue(char c) { return static_cast<uint8_t>(c - '0'); }

// The value of the digits from p, modulo 2^64; p is left past them. Nine
// digits cannot overflow 32 bits, so they are taken without 64-bit
// arithmetic: most literals have one or two.
uint64_t DigitsValue(const char*& p) {
  const char* const narrowEnd = p + 9;
  uint32_t narrow = 0;
  for (uint32_t digit; p != narrowEnd && (digit = DigitValue(*p)) <= 9; ++p) narrow = narrow * 10 + digit;
  uint64_t value = narrow;
  for (uint32_t digit; (digit = DigitValue(*p)) <= 9; ++p) value = value * 10 + digit;
  return value;
}

// Digits from start, an optional fraction and an optional exponent, all
// as written; the value is taken modulo 2^64.
int32_t DecimalNumber(const char* start) {
  ClearStatementStartOutsideParens();
  const char* p = start;
  uint64_t value = DigitsValue(p);
  bool real = false;
  if (*p == '.') {
    real = true;
    p = SkipDigits(p + 1);
  }
  if (*p == 'e' || *p == 'E') {
    real = true;
    ++p;
    if (*p == '+' || *p == '-') ++p;
    p = SkipDigits(p);
  }
  MoveTo(p);
  uint32_t length = static_cast<uint32_t>(p - start);
  SetTokenSpan(start, length);
  if (Overlong(length)) return kOverlongToken;
  if (sCodesOnly) return real ? kRealToken : kIntegerToken;
  int32_t startColumn = static_cast<int32_t>(start - sState.mLineStart);
  if (!real) {
    SetValueFrom(startColumn, DecimalLiteral(value));
    return kIntegerToken;
  }
  SetValueFrom(startColumn, RealLiteral(TokenTextCopy()));
  return kRealToken;
}

// One or two digits that end the number, as most literals are, without
// the general reading; any other number is read by DecimalNumber.
template <bool kCodesOnly>
[[gnu::always_inline]] inline int32_t Number(const char* start) {
  uint32_t value = DigitValue(start[0]);
  const char* end = start + 1;
  if (uint32_t digit = DigitValue(*end); digit <= 9) {
    value = value * 10 + digit;
    ++end;
  }
  if (HasClass(static_cast<uint8_t>(*end), kNumberPartClass)) return DecimalNumber(start);
  ClearStatementStartOutsideParens();
  MoveTo(end);
  SetTokenSpan(start, static_cast<uint32_t>(end - start));
  if (kCodesOnly) return kIntegerToken;
  SetValueFrom(static_cast<int32_t>(start - sState.mLineStart), SmallDecimalLiteral(value));
  return kIntegerToken;
}

// ".5": the point and its digits, read as "0.5"; no exponent part.
int32_t PointReal() {
  const char* point = Cursor() - 1;
  const char* end = SkipDigits(point + 1);
  MoveTo(end);
  uint32_t length = static_cast<uint32_t>(end - point);
  SetTokenSpan(point, length);
  if (Overlong(length + 1)) return kOverlongToken;
  if (!sCodesOnly) SetValue(RealLiteral(TokenTextCopy()));
  return kRealToken;
}

// The text up to the closing quote, a doubled quote standing for one; the
// line's end closes an unterminated literal. Without doubled quotes the
// text is taken straight from the source.
int32_t PlainString() {
  ClearStatementStartOutsideParens();
  const char* start = Cursor();
  const char* p = start;
  while (*p != '"' && !IsLineEnd(static_cast<uint8_t>(*p))) ++p;
  if (*p != '"' || p[1] != '"') {
    bool closed = *p == '"';
    MoveTo(closed ? p + 1 : p);
    if (!sCodesOnly) SetValue(StringLiteral(start, static_cast<uint32_t>(p - start)));
    return closed ? kStringToken : kUnterminatedStringToken;
  }
  std::string text(start, p);
  MoveTo(p);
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
  int32_t startColumn = TokenStartColumn();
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
  if (!sCodesOnly) SetValueFrom(startColumn, EscapedStringLiteral(text.data(), static_cast<uint32_t>(text.size())));
  return kStringToken;
}

struct Directive {
  constexpr Directive(const char* word, int32_t token)
      : text(word), length(static_cast<uint32_t>(std::char_traits<char>::length(word))), code(token) {}
  const char* text;
  uint32_t length;
  int32_t code;
};

// The "#" has been read already; the word is taken with it.
int32_t DirectiveWord() {
  const char* start = Cursor() - 1;
  const char* end = start + 1;
  while (IsLetter(static_cast<uint8_t>(*end)) || IsDigitChar(static_cast<uint8_t>(*end)) || *end == '_') ++end;
  MoveTo(end);
  uint32_t length = static_cast<uint32_t>(end - start);
  SetTokenSpan(start, length);
  sState.mStatementStart = false;
  if (Overlong(length)) return '#';
  static constexpr Directive kDirectives[] = {{"#pragma", kPragmaDirective},
                                             {"#if", kIfDirective},
                                             {"#elseif", kElseIfDirective},
                                             {"#else", kElseDirective},
                                             {"#endif", kEndIfDirective}};
  for (const Directive& directive : kDirectives) {
    if (directive.length == length && SameWordFolded(start, directive.text, length)) return directive.code;
  }
  return '#';
}

// "&" and the radix letter have been read already.
int32_t RadixNumber(int bitsPerDigit, int digitLimit) {
  const char* start = Cursor();
  const char* p = start;
  uint64_t value = 0;
  int digit;
  while ((digit = HexDigitValue(static_cast<uint8_t>(*p))) >= 0 && digit < digitLimit) {
    value = (value << bitsPerDigit) | static_cast<uint64_t>(digit);
    ++p;
  }
  MoveTo(p);
  uint32_t length = static_cast<uint32_t>(p - (start - 2));
  SetTokenSpan(start - 2, length);
  if (Overlong(length)) return kOverlongToken;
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
      return RadixNumber(4, 16);
    case 'O':
    case 'o':
      return RadixNumber(3, 8);
    case 'B':
    case 'b':
      return RadixNumber(1, 2);
    case 'C':
    case 'c':
      return ColorNumber();
    default:
      UnreadChar(c);
      return '&';
  }
}

int32_t Equals() {
  SetTokenSpan(Cursor() - 1, 1);
  if (sState.mParenDepth == 0 && sState.mStatementStart) {
    sState.mStatementStart = false;
    if (sState.mLeadingNames == 1) return kAssignToken;
  }
  return '=';
}

// Inlined into the token reader and into the reader of what follows a "_"
// or a blank line.
template <bool kCodesOnly>
[[gnu::always_inline]] inline int32_t ScanRawToken() {
  const char* p = Cursor();
  // Most tokens follow one blank.
  if (*p == ' ') ++p;
  uint8_t c = static_cast<uint8_t>(*p);
  uint8_t charClass = kCharClasses[c];
  while ((charClass & kBlankClass) != 0) {
    c = static_cast<uint8_t>(*++p);
    charClass = kCharClasses[c];
  }
  StartToken(p);

  if ((charClass & kIdentifierStartClass) != 0) return IdentifierOrKeyword<kCodesOnly>(p);
  if ((charClass & kDigitClass) != 0) return Number<kCodesOnly>(p);
  if (IsLineEnd(c)) return LineEnd(p, c);
  MoveTo(p + 1);
  uint8_t next;
  switch (c) {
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
      SetTokenSpan(p, 1);
      ClearStatementStartOutsideParens();
      return ',';
    case '=':
      return Equals();
    case '(':
      SetTokenSpan(p, 1);
      ++sState.mParenDepth;
      return '(';
    case ')':
      SetTokenSpan(p, 1);
      --sState.mParenDepth;
      return ')';
    case '\'':
      return Comment();
    default:
      return c;
  }
}

// After a "_" or an end of line at the start of a line: a "_" followed by
// the end of the line joins the two lines, a "_" before anything else is a
// token of its own and what follows it is read again; the end of a line
// that is blank so far is passed. Out of line, as both are rare. A "_" on
// the last line has no line to join: the line feed after it is the one the
// engine appends to every source, so it stands alone, on its own line.
template <bool kCodesOnly>
[[gnu::noinline]] int32_t ReadPastJoinsAndBlankLines(int32_t token) {
  for (;;) {
    if (token == kLineContinuationToken) {
      ScannerState afterUnderscore = sState;
      if (ScanRawToken<kCodesOnly>() != kEndOfLineToken || *Cursor() == 0) {
        sState = afterUnderscore;
        return kLineContinuationToken;
      }
    } else if (!sState.mAtLineStart || token != kEndOfLineToken) {
      return token;
    }
    token = ScanRawToken<kCodesOnly>();
  }
}

// Of sixteen bytes from p: those that may carry a token past its line (a
// backslash, a "_", a carriage return) and, if stops holds kEndStartClass,
// those that start "end" in any letter case, and if it holds kCommaClass,
// the commas. p + 18 must be within the text.
[[gnu::always_inline]] inline __m128i StopBytes(__m128i bytes, const char* p, uint8_t stops) {
  __m128i found = _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r')),
                               _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\\')), _mm_cmpeq_epi8(bytes, _mm_set1_epi8('_'))));
  if ((stops & kCommaClass) != 0) found = _mm_or_si128(found, _mm_cmpeq_epi8(bytes, _mm_set1_epi8(',')));
  if ((stops & kEndStartClass) != 0) {
    // Setting bit 5 lowers exactly the letters E, N and D.
    const __m128i lowered = _mm_set1_epi8(0x20);
    __m128i e = _mm_cmpeq_epi8(_mm_or_si128(bytes, lowered), _mm_set1_epi8('e'));
    __m128i n = _mm_cmpeq_epi8(_mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1)), lowered),
                               _mm_set1_epi8('n'));
    __m128i d = _mm_cmpeq_epi8(_mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 2)), lowered),
                               _mm_set1_epi8('d'));
    found = _mm_or_si128(found, _mm_and_si128(e, _mm_and_si128(n, d)));
  }
  return found;
}

// The stops of a block from p (see StopBytes) from the first one that
// stops a pass: a backslash without a quote after it is an operator.
[[gnu::always_inline]] inline uint32_t FromFirstStop(const char* p, uint32_t stopMask) {
  for (const char* at; stopMask != 0; stopMask &= stopMask - 1) {
    at = p + __builtin_ctz(stopMask);
    if (*at != '\\' || at[1] == '"') break;
  }
  return stopMask;
}

// Where the rest of the line from p ends, when its tokens end with the line
// (no backslash before a quote and no "_") and, if stops holds kEndStartClass, cannot hold
// the word End (no "end" in any letter case), and if it holds kCommaClass,
// holds no ",". Null for any other line, and at the end of the text.
// Inlined, so that each caller tests its own constant classes.
[[gnu::always_inline]] inline const char* PlainLineEnd(const char* p, uint8_t stops) {
  // Sixteen bytes at a time while all three loads stay within the text
  // (which holds no NUL before its end), then byte by byte.
  for (; sTextEnd - p >= 18; p += 16) {
    __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    __m128i found = _mm_or_si128(StopBytes(bytes, p, stops), _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n')));
    uint32_t mask = FromFirstStop(p, static_cast<uint32_t>(_mm_movemask_epi8(found)));
    if (mask != 0) {
      p += __builtin_ctz(mask);
      return *p == '\r' || *p == '\n' ? p : nullptr;
    }
  }
  for (;; ++p) {
    uint8_t c = static_cast<uint8_t>(*p);
    if (!HasClass(c, stops)) continue;
    if (c == '\r' || c == '\n') return p;
    if (c == '\\' && p[1] != '"') continue;  // an operator
    if (c != 'e' && c != 'E') return nullptr;  // a carry or a comma
    if (FoldASCIILetter(static_cast<uint8_t>(p[1])) == 'N' && FoldASCIILetter(static_cast<uint8_t>(p[2])) == 'D') {
      return nullptr;
    }
  }
}

// Where the line from p ends, when its first word is not one of words
// and its tokens end with it; else null.
const char* UnwantedLineEnd(const char* p, const LineStartWords& words) {
  while (HasClass(static_cast<uint8_t>(*p), kBlankClass)) ++p;
  if (*p == 0 || words.Holds(static_cast<uint8_t>(p[0]), static_cast<uint8_t>(p[1]))) return nullptr;
  return PlainLineEnd(p, kLineCarryClass);
}

// After an end of line that NextToken hands out.
void StartStatement() {
  sState.mStatementStart = true;
  sState.mParenDepth = 0;
  sState.mLeadingNames = 0;
}

// Leaves the state that reading the line's tokens up to its end of line
// leaves, apart from what NextToken sets after an end of line.
void PassLine(const char* lineEnd) {
  const char* next = lineEnd + (lineEnd[0] == '\r' && lineEnd[1] == '\n' ? 2 : 1);
  StartToken(lineEnd);
  SetTokenSpan(lineEnd, static_cast<uint32_t>(next - lineEnd));
  MoveTo(next);
  EndOfLine();
}

// From the start of a line, passes at once the lines that end with a line
// feed before the first byte that stops a pass (see StopBytes), sixteen
// bytes at a time, leaving what passing them one by one leaves. The rest
// is left to the pass by lines: the text's last bytes, carriage returns.
void PassLinesAtOnce(uint8_t stops) {
  const __m128i zero = _mm_setzero_si128();
  const char* lastLineFeed = nullptr;
  // The line feeds of the blocks before the stop's, summed in two 64-bit
  // lanes, and those before the stop in its block.
  __m128i blockFeeds = zero;
  int32_t feedsBeforeStop = 0;
  for (const char* p = Cursor(); sTextEnd - p >= 18; p += 16) {
    __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    uint32_t stopMask = FromFirstStop(p, static_cast<uint32_t>(_mm_movemask_epi8(StopBytes(bytes, p, stops))));
    __m128i lineFeeds = _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n'));
    auto feeds = static_cast<uint32_t>(_mm_movemask_epi8(lineFeeds));
    if (stopMask != 0) {
      feeds &= (stopMask & (0 - stopMask)) - 1;
      if (feeds != 0) lastLineFeed = p + 31 - __builtin_clz(feeds);
      for (; feeds != 0; feeds &= feeds - 1) ++feedsBeforeStop;
      break;
    }
    if (feeds != 0) lastLineFeed = p + 31 - __builtin_clz(feeds);
    blockFeeds = _mm_add_epi64(blockFeeds, _mm_sad_epu8(_mm_sub_epi8(zero, lineFeeds), zero));
  }
  if (lastLineFeed == nullptr) return;
  int32_t lines =
      feedsBeforeStop + _mm_cvtsi128_si32(blockFeeds) + _mm_cvtsi128_si32(_mm_srli_si128(blockFeeds, 8));
  sState.mLine += lines - 1;
  PassLine(lastLineFeed);
}

// The next token, with its value unless kCodesOnly. Inlined into both
// token readers.
template <bool kCodesOnly>
[[gnu::always_inline]] inline int32_t ReadToken() {
  ClearValue();
  int32_t token = ScanRawToken<kCodesOnly>();
  if (token == kLineContinuationToken || (token == kEndOfLineToken && sState.mAtLineStart)) {
    token = ReadPastJoinsAndBlankLines<kCodesOnly>(token);
  }
  sState.mAtLineStart = token == kEndOfLineToken;
  if (token == kEndOfLineToken) StartStatement();
  return token;
}

// Passes the rest of the line up to and with its end of line, leaving what
// reading its tokens leaves, when none of them can carry past its end and,
// with kCommaClass in stops, it holds no ","; past the first token of a
// line only.
bool PassPlainRestOfLine(uint8_t stops) {
  const char* lineEnd;
  if (sState.mAtLineStart || (lineEnd = PlainLineEnd(Cursor(), stops)) == nullptr) return false;
  ClearValue();
  PassLine(lineEnd);
  sState.mAtLineStart = true;
  StartStatement();
  return true;
}

// Sixteen bytes at a time: the stop checks ask for the count of every text
// the parser reads, which can be megabytes.
int32_t CountLineFeeds(const char* text, size_t length) {
  const __m128i lineFeed = _mm_set1_epi8('\n');
  const __m128i zero = _mm_setzero_si128();
  size_t at = 0;
  int32_t count = 0;
  while (length - at >= 16) {
    // Each byte lane counts its line feeds down from 0; 255 blocks at most,
    // so that no lane wraps.
    size_t blocks = std::min<size_t>((length - at) / 16, 255);
    __m128i lanes = zero;
    for (size_t i = 0; i < blocks; ++i, at += 16) {
      __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at));
      lanes = _mm_sub_epi8(lanes, _mm_cmpeq_epi8(bytes, lineFeed));
    }
    __m128i sums = _mm_sad_epu8(lanes, zero);
    count += _mm_cvtsi128_si32(sums) + _mm_cvtsi128_si32(_mm_srli_si128(sums, 8));
  }
  for (; at < length; ++at) count += text[at] == '\n' ? 1 : 0;
  return count;
}

}  // namespace

void StartScanning(const char* text) {
  if (text == nullptr) text = kEmptyText;
  sText = text;
  sTextEnd = text + std::strlen(text);
  gSourceLineCount = -1;
  sState = ScannerState{text, text, true, 0, 0, true, 0, 0};
  sValue = TokenValue();
  SetTokenSpan(kEmptyText, 0);
  ForgetNamesIfMany();
  RenewPlaceholderValue();
}

int32_t CountSourceLines() {
  gSourceLineCount = CountLineFeeds(sText, static_cast<size_t>(sTextEnd - sText));
  return gSourceLineCount;
}

int32_t NextToken() { return ReadToken<false>(); }

int32_t NextTokenCode() {
  sCodesOnly = true;
  int32_t token = ReadToken<true>();
  sCodesOnly = false;
  return token;
}

int32_t NextLineEndCode() {
  if (PassPlainRestOfLine(kLineCarryClass)) return kEndOfLineToken;
  int32_t token;
  do {
    token = NextTokenCode();
  } while (token != kEndOfLineToken && token != kEndOfTextToken);
  return token;
}

bool PassRestOfLineWithoutComma() { return PassPlainRestOfLine(kLineCarryClass | kCommaClass); }

int32_t NextTokenCodeTowardEnd() {
  if (sState.mAtLineStart) {
    const uint8_t stops = kLineCarryClass | kEndStartClass;
    PassLinesAtOnce(stops);
    for (const char* lineEnd; (lineEnd = PlainLineEnd(Cursor(), stops)) != nullptr;) PassLine(lineEnd);
  }
  return NextTokenCode();
}

int32_t NextLineStartCode(const LineStartWords& words) {
  if (sState.mAtLineStart) {
    for (const char* lineEnd; (lineEnd = UnwantedLineEnd(Cursor(), words)) != nullptr;) PassLine(lineEnd);
  }
  return NextTokenCode();
}

const char* CurrentTokenText() { return TokenTextCopy(); }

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
  while (!IsLineEnd(PeekChar())) ++sState.mCursor;
}
