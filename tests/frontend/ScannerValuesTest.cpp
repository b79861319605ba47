// Values of the scanner's tokens: literal types and values, operand
// sharing, identifier names and source ranges.
#include "frontend/ScannerValues.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "codegen/InterRep.h"
#include "declarations/ModuleDeclaration.h"
#include "declarations/PropertyDeclaration.h"
#include "frontend/Miner.h"
#include "frontend/ParseStart.h"
#include "frontend/Scanner.h"
#include "frontend/ScannerWords.h"
#include "frontend/SrcContext.h"
#include "semantics/SemBase.h"
#include "support/AssertionCapture.h"

namespace {

// A compile context for the length of one test, so literal operands come
// from a pool that dies with the test.
class ScannerValues : public ::testing::Test {
 protected:
  void SetUp() override { BeginParse(&mContext); }
  // BeginParse in SetUp left gContext pointing at mContext, a member that is destroyed after this
  // runs. Clearing the pointer here keeps it from outliving its object, and ScannerFallbackPool
  // below asserts that it starts with no context.
  void TearDown() override { gContext = nullptr; }

  // The operand of the first token of the text.
  const TacAddr* FirstOperand(const char* text, int32_t expectedToken) {
    // The operand returned belongs to the current pool, so callers may use it only while the
    // test's context lives. A wrong token is reported but does not stop the test, and tokens that
    // carry no literal yield null.
    StartScanning(text);
    EXPECT_EQ(NextToken(), expectedToken) << text;
    return CurrentTokenValue().operand;
  }

  SrcContext mContext;
};

// One literal with the token and type it must get and its value as two 32-bit halves. 5000000000
// is 1 * 2^32 + 705032704, so it is listed as low 0x2A05F200 and high 1.
struct IntegerCase {
  const char* source;
  int32_t token;
  uint8_t mainType;
  uint32_t low;
  uint32_t high;
};

TEST_F(ScannerValues, IntegerLiteralsAreTypedByTheirValue) {
  // Decimal literals are signed and take 64 bits only when the value, after wrapping, does not fit
  // 32: 2147483648 is one too many, while 2^64 - 1 wraps to -1 and fits. Prefixed ones are
  // unsigned and widen past 0xFFFFFFFF. A color takes at most six digits, and a shorter one fills
  // the high places first, so FF becomes 0xFF0000. A prefix without digits counts as zero.
  const IntegerCase cases[] = {
      {"1", kIntegerToken, kSInt32Type, 1, 0},
      {"2147483647", kIntegerToken, kSInt32Type, 0x7FFFFFFF, 0},
      {"2147483648", kIntegerToken, kSInt64Type, 0x80000000, 0},
      {"5000000000", kIntegerToken, kSInt64Type, 0x2A05F200, 1},
      {"18446744073709551615", kIntegerToken, kSInt32Type, 0xFFFFFFFF, 0},  // wraps to -1
      {"99999999999999999999", kIntegerToken, kSInt64Type, 0x630FFFFF, 0x6BC75E2D},  // mod 2^64
      {"&H10", kIntegerToken, kUInt32Type, 16, 0},
      {"&o777", kIntegerToken, kUInt32Type, 511, 0},
      {"&B101", kIntegerToken, kUInt32Type, 5, 0},
      {"&H", kIntegerToken, kUInt32Type, 0, 0},
      {"&HFFFFFFFF", kIntegerToken, kUInt32Type, 0xFFFFFFFF, 0},
      {"&H100000000", kIntegerToken, kUInt64Type, 0, 1},
      {"&c00FF00", kColorToken, kColorType, 0x00FF00, 0},
      {"&cFF", kColorToken, kColorType, 0xFF0000, 0},
      {"&c", kColorToken, kColorType, 0, 0},
      {"&c12345678", kColorToken, kColorType, 0x123456, 0},
  };
  for (const IntegerCase& c : cases) {
    const TacAddr* operand = FirstOperand(c.source, c.token);
    // The checks below dereference the operand, so a missing one has to end the test here.
    ASSERT_NE(operand, nullptr) << c.source;
    EXPECT_EQ(operand->mType.GetMainType(), c.mainType) << c.source;
    EXPECT_EQ(static_cast<uint32_t>(operand->GetValue().uSInt32), c.low) << c.source;
    // The upper half is compared for 64-bit types only. The table's 0 for narrower types is a
    // filler: the row that wraps to -1 also lists 0 there.
    if (c.mainType == kSInt64Type || c.mainType == kUInt64Type) {
      EXPECT_EQ(operand->GetValue().uHighWord, c.high) << c.source;
    }
  }
}

TEST_F(ScannerValues, OverlongHexLiteralKeepsItsLowBits) {
  // Nineteen hex digits make 76 bits. The leading 123 is shifted out and the last sixteen digits,
  // 456789ABCDEF0123, remain.
  const TacAddr* operand = FirstOperand("&H123456789ABCDEF0123", kIntegerToken);
  EXPECT_EQ(operand->GetValue().AsInt64(), static_cast<int64_t>(0x456789ABCDEF0123ull));
}

TEST_F(ScannerValues, ColorLiteralLeavesTheSeventhDigitToTheNextToken) {
  // The color ends after 123456 and the scan goes on at the 7. What is left has no prefix, so it
  // is read as decimal 78 and not as hex 78, which would be 120.
  StartScanning("&c12345678");
  EXPECT_EQ(NextToken(), kColorToken);
  EXPECT_EQ(NextToken(), kIntegerToken);
  EXPECT_EQ(CurrentTokenValue().operand->GetValue().uSInt32, 78);
}

TEST_F(ScannerValues, RealLiteralsReadAsTheirDoubles) {
  // The values are compared exactly, so an error in the last place fails. 2.2250738585072011e-308
  // lies just below the smallest normal double and 1e23 has no exact double, which makes both
  // sensitive to rounding. An exponent without digits counts for nothing, and 1e999 overflows to
  // infinity.
  const struct {
    const char* source;
    double value;
  } cases[] = {
      {"1.5e3", 1500.0}, {"1e", 1.0}, {"1.", 1.0}, {"1e+", 1.0}, {".5", 0.5}, {"0.1", 0.1},
      {"2.2250738585072011e-308", 2.2250738585072011e-308}, {"1e23", 1e23}, {"1e999", HUGE_VAL},
  };
  for (const auto& c : cases) {
    const TacAddr* operand = FirstOperand(c.source, kRealToken);
    EXPECT_EQ(operand->mType.GetMainType(), kReal64Type) << c.source;
    EXPECT_EQ(operand->GetValue().AsReal64(), c.value) << c.source;
  }
}

TEST_F(ScannerValues, RealLiteralIgnoresTheProcessLocale) {
  const char* previous = setlocale(LC_NUMERIC, nullptr);
  // setlocale may return storage that its next call overwrites, so the name is copied before the
  // locale is switched.
  std::string saved = previous != nullptr ? previous : "C";
  // German writes a decimal comma, so a conversion that follows the locale would stop at the point
  // and read 1.25 as 1. Where that locale is not installed the call returns null and changes
  // nothing, and the check then runs in the locale already set.
  bool switched = setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
  const TacAddr* operand = FirstOperand("1.25", kRealToken);
  EXPECT_EQ(operand->GetValue().AsReal64(), 1.25) << (switched ? "in de_DE" : "in C");
  // The locale belongs to the whole process, so it is put back for the tests that follow. The
  // check above is an EXPECT, which lets a failure still reach this line.
  setlocale(LC_NUMERIC, saved.c_str());
}

std::string Text(const TacAddr* operand) {
  const QUORstring& text = operand->GetValue().uString;
  return std::string(text.CString(), text.Length());
}

TEST_F(ScannerValues, StringLiteralTexts) {
  // In the plain form a doubled quote stands for one, so of six quotes the outer two delimit and
  // the inner four give two. The form opened by a backslash and a quote reads escapes: \x needs
  // two hex digits, and an escape it does not know loses only its backslash, so \x4 gives x4. That
  // form may span lines and counts as complete at the end of the text, where the plain form is
  // unterminated.
  const struct {
    const char* source;
    int32_t token;
    std::string text;
  } cases[] = {
      {"\"a\"\"b\"", kStringToken, "a\"b"},
      {"\"\"", kStringToken, ""},
      {"\"cut", kUnterminatedStringToken, "cut"},
      {"\"a\"\"b", kUnterminatedStringToken, "a\"b"},
      {"\"\"\"\"\"\"", kStringToken, "\"\""},
      {"\"x\" & \"y\"", kStringToken, "x"},
      {"\\\"\\x41\\n\"", kStringToken, "A\n"},
      {"\\\"\\\"q\\\" \\' \\? \\\\ \\a\\b\\f\\r\\t\\v\"", kStringToken, "\"q\" ' ? \\ \a\b\f\r\t\v"},
      {"\\\"\\x4\"", kStringToken, "x4"},
      {"\\\"\\xZZ\"", kStringToken, "xZZ"},
      {"\\\"\\q\"", kStringToken, "q"},
      {"\\\"end\\", kStringToken, "end\\"},
      {"\\\"two\nlines\"", kStringToken, "two\nlines"},
  };
  for (const auto& c : cases) {
    const TacAddr* operand = FirstOperand(c.source, c.token);
    EXPECT_EQ(operand->mType.GetMainType(), kStringType) << c.source;
    EXPECT_EQ(Text(operand), c.text) << c.source;
  }
  EXPECT_EQ(FirstOperand("\"\xC3\xA9\"", kStringToken)->GetValue().uString.Encoding(), kEncodingUTF8);
}

TEST_F(ScannerValues, Int32AndStringLiteralsAreSharedOthersAreNot) {
  // Equal literals stand side by side so that their operands can be compared by address. The "S"
  // shows that strings are shared by exact text, letter case included, and &H1 that an unsigned
  // 32-bit value is not shared as a signed one is.
  StartScanning("1 1 \"s\" \"s\" \"S\" &H1 &H1 2147483648 2147483648 1.5 1.5");
  const TacAddr* operands[11];
  for (const TacAddr*& operand : operands) {
    NextToken();
    operand = CurrentTokenValue().operand;
  }
  EXPECT_EQ(operands[0], operands[1]);
  EXPECT_EQ(operands[2], operands[3]);
  EXPECT_NE(operands[3], operands[4]);
  EXPECT_NE(operands[5], operands[6]);
  EXPECT_NE(operands[7], operands[8]);
  EXPECT_NE(operands[9], operands[10]);
}

// What a token stream yields: codes, literal values, range lengths and
// token texts, with the first token's leading bytes not counted (the zeros
// put before a number to read it the general way).
std::string ValuedStream(int32_t (*next)(), uint32_t leading) {
  std::string stream;
  std::string firstText;
  for (int i = 0;; ++i) {
    int32_t token = next();
    std::string text = CurrentTokenText();
    if (i == 0) firstText = text;
    // Some tokens, the end of the text among them, leave the previous text standing. After "0042"
    // the end still shows "0042", so the zeros must come off there too, not just from the first
    // token.
    if (text == firstText) text.erase(0, leading);
    stream += std::to_string(token) + "[" + text + "]";
    const TokenValue& value = CurrentTokenValue();
    if (value.operand != nullptr) {
      const ConstantValue& constant = value.operand->GetValue();
      stream += " t" + std::to_string(value.operand->mType.GetMainType()) + " " + std::to_string(constant.uSInt32) +
                ":" + std::to_string(constant.uHighWord);
    }
    SourceRange range = CurrentTokenRange();
    // The zeros widen the first token's range only where columns are compared with a value at
    // hand. The codes-only reader makes no operand, so nothing is taken off its range.
    int32_t length = range.endColumn - range.startColumn - (i == 0 && value.operand != nullptr ? leading : 0);
    // The start column is left out because the two added zeros shift it for later tokens on the
    // first line. The line and the length do not depend on them.
    stream += " @" + std::to_string(range.startLine) + "." + std::to_string(length) + "\n";
    if (token == kEndOfTextToken) return stream;
  }
}

// Numbers of one or two digits take a short way; with two zeros before
// them they are read the general way, and must come out the same whatever
// byte follows them.
TEST_F(ScannerValues, ShortIntegersReadAsLongerOnesWhateverFollows) {
  for (const char* digits : {"0", "7", "42", "99"}) {
    for (int follower = 0; follower < 256; ++follower) {
      // A zero byte would end the text, so follower 0 stands for a number at the very end. The 5
      // after the other bytes lets them extend the number: 42 with "." becomes 42.5, with "e"
      // 42e5, and with a digit a longer integer.
      std::string rest = follower == 0 ? std::string() : std::string(1, static_cast<char>(follower)) + "5 x";
      std::string shortText = digits + rest;
      std::string longText = "00" + shortText;
      StartScanning(longText.c_str());
      std::string expected = ValuedStream(NextToken, 2);
      StartScanning(longText.c_str());
      std::string expectedCodes = ValuedStream(NextTokenCode, 2);
      StartScanning(shortText.c_str());
      EXPECT_EQ(ValuedStream(NextToken, 0), expected) << digits << " then byte " << follower;
      StartScanning(shortText.c_str());
      EXPECT_EQ(ValuedStream(NextTokenCode, 0), expectedCodes) << digits << " then byte " << follower;
    }
  }
}

TEST_F(ScannerValues, BooleanLiteralsAreTheSharedOperands) {
  EXPECT_EQ(FirstOperand("True", kTrueKeyword), gTrue);
  EXPECT_EQ(FirstOperand("false", kFalseKeyword), gFalse);
}

TEST_F(ScannerValues, IdentifierNameAndRange) {
  StartScanning("x = 1\n  Total_2 = \"ab\"");
  // Four tokens come before the name: x, the assignment, 1 and the end of the line. Lines and
  // columns count from 0 and the end column is exclusive, so Total_2 after two spaces runs from 2
  // to 9.
  for (int i = 0; i < 4; ++i) NextToken();
  EXPECT_EQ(NextToken(), kIdentifierToken);
  const TokenValue& name = CurrentTokenValue();
  EXPECT_TRUE(name.isIdentifier);
  EXPECT_STREQ(name.Name().CString(), "Total_2");
  EXPECT_EQ(name.Name().Encoding(), kEncodingUTF8);
  EXPECT_EQ(name.range.startLine, 1u);
  EXPECT_EQ(name.range.startColumn, 2);
  EXPECT_EQ(name.range.endLine, 1u);
  EXPECT_EQ(name.range.endColumn, 9);
  NextToken();
  NextToken();
  const SourceRange& range = CurrentTokenValue().range;
  EXPECT_EQ(range.startColumn, 12);
  EXPECT_EQ(range.endColumn, 16);  // past the closing quote
}

// A compile mines its text and then parses it: both scans hand out one
// record per name, the mined declaration's own. The compile's end forgets
// the names, so the next compile's scans make their own.
TEST(ScannerNames, TheScansOfOneCompileShareEachNamesRecord) {
  const char* text = "Dim total As Integer\ntotal = 1\n";
  QUORstring mined;
  {
    // The block ends the first compile before the second scan, while mined, declared outside it,
    // stays available for comparing the two records.
    SrcContext context;
    BeginParse(&context);
    bool failed = false;
    std::unique_ptr<ModuleDeclaration> module(MineDeclarations(text, &failed));
    PropertyDeclaration* property = module->FindProperty(QUORstring("total"));
    ASSERT_NE(property, nullptr);
    mined = property->GetName();
    StartScanning(text);
    NextToken();
    ASSERT_EQ(NextToken(), kIdentifierToken);
    EXPECT_EQ(CurrentTokenValue().Name().Record(), mined.Record());
    while (NextToken() != kEndOfLineToken) {
    }
    ASSERT_EQ(NextToken(), kIdentifierToken);
    EXPECT_EQ(CurrentTokenValue().Name().Record(), mined.Record());
  }
  // Nothing in this test clears gContext, so the end of the context itself must have done it.
  EXPECT_EQ(gContext, nullptr);
  StartScanning(text);
  NextToken();
  ASSERT_EQ(NextToken(), kIdentifierToken);
  EXPECT_STREQ(CurrentTokenValue().Name().CString(), "total");
  EXPECT_NE(CurrentTokenValue().Name().Record(), mined.Record());
}

// Far more names than the table's first bins: every later use of a name,
// after the table has grown, finds the record and facts of its first.
TEST(ScannerNames, EachNameKeepsItsRecordAsTheTableGrows) {
  ForgetNames();
  constexpr int kNames = 20000;
  std::string text;
  for (int pass = 0; pass < 2; ++pass) {
    // The first pass writes "n5 n5" and the second "N5 n5". In the second, each lookup of a known
    // name follows a new one that differs only in letter case, and these new names make the table
    // grow further while the old ones are being checked.
    for (int i = 0; i < kNames; ++i) text += (pass == 0 ? "n" : "N") + std::to_string(i) + " n" + std::to_string(i) + " ";
  }
  StartScanning(text.c_str());
  std::vector<QUORstring> first(kNames);
  std::vector<NameFacts*> facts(kNames);
  for (int pass = 0; pass < 2; ++pass) {
    for (int i = 0; i < kNames; ++i) {
      ASSERT_EQ(NextToken(), kIdentifierToken);
      EXPECT_EQ(CurrentTokenValue().Name().CString()[0], pass == 0 ? 'n' : 'N');
      ASSERT_EQ(NextToken(), kIdentifierToken);
      const QUORstring& name = CurrentTokenValue().Name();
      ASSERT_EQ(name.CString(), "n" + std::to_string(i));
      // The first pass stores each name's record and facts, and the second compares against them.
      if (pass == 0 && first[i].Record() == nullptr) {
        first[i] = name;
        facts[i] = CurrentTokenValue().nameFacts;
        continue;
      }
      EXPECT_EQ(name.Record(), first[i].Record()) << i;
      EXPECT_EQ(CurrentTokenValue().nameFacts, facts[i]) << i;
    }
  }
  EXPECT_EQ(NextToken(), kEndOfTextToken);
  ForgetNames();
}

// Names of one length and word hash (a byte one bit apart, and a high
// byte after it with the bit the hash rotates it onto) are told apart by
// their bytes, wherever the bytes differ: in the first four, or past them.
TEST(ScannerNames, NamesAlikeInHashAndLengthKeepTheirOwnRecords) {
  // B and C differ in bit 0, and 0x80 and 0xA0 in bit 5. Rotated five places, the first difference
  // falls on the second and cancels it. The prefixes of 0, 2, 3, 4 and 8 bytes move the differing
  // pair within, across and past the first four bytes.
  const char* const pairs[][2] = {
      {"B\x80", "C\xa0"}, {"abB\x80", "abC\xa0"}, {"abcB\x80", "abcC\xa0"}, {"abcdB\x80q", "abcdC\xa0q"},
      {"abcdefghB\x80", "abcdefghC\xa0"}};
  for (const auto& pair : pairs) {
    ForgetNames();
    std::string text = std::string(pair[0]) + " " + pair[1] + " " + pair[0] + " " + pair[1];
    StartScanning(text.c_str());
    const QUORstringRecord* records[4];
    for (const QUORstringRecord*& record : records) {
      ASSERT_EQ(NextToken(), kIdentifierToken) << pair[0];
      record = CurrentTokenValue().Name().Record();
    }
    EXPECT_NE(records[0], records[1]) << pair[0];
    EXPECT_EQ(records[2], records[0]) << pair[0];
    EXPECT_EQ(records[3], records[1]) << pair[0];
  }
  ForgetNames();
}

// A string literal's operand is the pool's own for its text, whichever
// texts came before it (more than share a remembered slot) and whichever
// other compile made an operand for it before.
TEST(ScannerStringLiterals, EachTextGetsTheOperandOfItsOwnPool) {
  constexpr int kTexts = 600;
  std::string text;
  for (int pass = 0; pass < 2; ++pass) {
    for (int i = 0; i < kTexts; ++i) text += "\"s" + std::to_string(i) + "\" \\\"e" + std::to_string(i) + "\\n\" ";
  }
  text += "\"\" \"\u00e9\"";
  SrcContext contexts[2];
  // Returning to the first context after the second has made operands for the same texts shows
  // that an operand remembered from another pool is not handed out.
  for (SrcContext* context : {&contexts[0], &contexts[1], &contexts[0]}) {
    BeginParse(context);
    StartScanning(text.c_str());
    for (int pass = 0; pass < 2; ++pass) {
      for (int i = 0; i < kTexts; ++i) {
        ASSERT_EQ(NextToken(), kStringToken);
        EXPECT_EQ(CurrentTokenValue().operand, context->StringConstant(QUORstring(("s" + std::to_string(i)).c_str())))
            << i;
        ASSERT_EQ(NextToken(), kStringToken);
        EXPECT_EQ(CurrentTokenValue().operand,
                  context->StringConstant(QUORstring(("e" + std::to_string(i) + "\n").c_str())))
            << i;
      }
    }
    ASSERT_EQ(NextToken(), kStringToken);
    EXPECT_EQ(CurrentTokenValue().operand, context->StringConstant(QUORstring()));
    ASSERT_EQ(NextToken(), kStringToken);
    const TacAddr* accented = CurrentTokenValue().operand;
    EXPECT_STREQ(accented->GetValue().uString.CString(), "\u00e9");
    EXPECT_EQ(accented->GetValue().uString.Encoding(), kEncodingUTF8);
  }
  // The pointer still refers to one of the local contexts, so it is dropped before they are
  // destroyed.
  gContext = nullptr;
}

TEST_F(ScannerValues, OtherTokensCarryThePlaceholder) {
  // The name comes first so that a value left over from it would show in the keyword or the
  // parenthesis.
  StartScanning("x If (");
  NextToken();
  for (int i = 0; i < 2; ++i) {
    NextToken();
    EXPECT_FALSE(CurrentTokenValue().isIdentifier);
    EXPECT_EQ(CurrentTokenValue().operand, nullptr);
  }
}

namespace {

// The parser's lookahead value after loading the token read last.
SemRef LoadedTokenValue() {
  SemRef value;
  LoadTokenSemanticValue(value);
  return value;
}

}  // namespace

TEST_F(ScannerValues, SemanticValuesOfTokens) {
  StartScanning("name 42 ( )");
  NextToken();
  SemRef name = LoadedTokenValue();
  EXPECT_TRUE(name->IsIdentifier());
  EXPECT_STREQ(name->toString().CString(), "name");
  EXPECT_EQ(name->Range().endColumn, 4);
  NextToken();
  SemRef literal = LoadedTokenValue();
  EXPECT_EQ(literal->GetAddr(), CurrentTokenValue().operand);
  EXPECT_EQ(literal->Range().startColumn, 5);
  // Punctuation carries no value, and the lookahead's earlier one is let go.
  NextToken();
  // The lookahead starts out holding the literal, so an empty result proves that loading the
  // parenthesis cleared it and did not merely leave it alone.
  SemRef lookahead = literal;
  LoadTokenSemanticValue(lookahead);
  EXPECT_FALSE(lookahead);
  NextToken();
  EXPECT_FALSE(LoadedTokenValue());
  // This reference to the present placeholder is kept so that it can be told from the one
  // StartScanning puts in its place.
  SemRef placeholder = gPlaceholderValue;
  ASSERT_TRUE(placeholder);
  StartScanning("(");
  EXPECT_NE(gPlaceholderValue.Get(), placeholder.Get());
}

TEST(ScannerFallbackPool, LiteralsScannedOutsideACompilationHaveOperands) {
  ASSERT_EQ(gContext, nullptr);
  StartScanning("True 7 \"t\"");
  NextToken();
  EXPECT_NE(CurrentTokenValue().operand, nullptr);
  EXPECT_EQ(CurrentTokenValue().operand, gTrue);
  NextToken();
  const TacAddr* seven = CurrentTokenValue().operand;
  EXPECT_EQ(&CurrentOperandPool(), &CurrentOperandPool());
  // A new scan outside a compile draws on the same fallback pool, so the shared operand for 7 is
  // found again.
  StartScanning("7");
  NextToken();
  EXPECT_EQ(CurrentTokenValue().operand, seven);
}

}  // namespace
