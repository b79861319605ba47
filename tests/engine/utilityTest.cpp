// C texts, case-blind comparison of byte runs, number formatting and memory
// copies.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/utility.h"
#include "support/AssertionCapture.h"

namespace {

// Checks the text helpers against tables of inputs and expected results, and the memory helpers on
// small local buffers. Each row of this type gives two byte runs with explicit lengths, because a
// run may be null or contain a NUL, and a reason that is printed when the row fails. The
// comparisons share one rule for null: it equals null and sorts before an empty text.
struct RunCase {
  const char* a;
  uint32_t lengthA;
  const char* b;
  uint32_t lengthB;
  int expected;
  const char* why;
};

}  // namespace

TEST(CompareTextNoCase, Table) {
  // The folding depends on the lengths. '_' is 0x5F, between 'Z' (0x5A) and 'a' (0x61). Equal
  // lengths fold to lower case, so '_' is below 'b' (0x62) and gives -1; different lengths fold to
  // upper case, so it is above 'B' (0x42) and gives 1.
  const RunCase cases[] = {
      {"abc", 3, "ABC", 3, 0, "case only"},
      {"ab", 2, "ABC", 3, -1, "prefix is smaller"},
      {"abd", 3, "ABC", 3, 1, "later letter, equal lengths"},
      {"ABD", 3, "abc", 3, 1, "later letter, other case"},
      {"abd", 3, "ABCD", 4, 1, "later letter, different lengths"},
      {"a_c", 3, "aBc", 3, -1, "lower-case folding puts _ before letters"},
      {"a_", 2, "aBc", 3, 1, "upper-case folding puts _ after letters"},
      {"ab\0x", 4, "AB\0y", 4, 0, "stops at a NUL in both"},
      {"\xE9", 1, "a", 1, -1, "bytes from 0x80 sort before ASCII (signed)"},
      {"\xE9x", 2, "a", 1, -1, "signed on the different-length path too"},
      {"\x8A", 1,
       "\x81"
       "a",
       2, -1, "8-bit Roman a-umlaut folds to 0x80"},
      {nullptr, 0, nullptr, 0, 0, "two nulls"},
      {nullptr, 0, "", 0, -1, "null before empty"},
      {"", 0, nullptr, 0, 1, "empty after null"},
      {nullptr, 3, "abcd", 4, -1, "null run of a different length"},
  };
  for (const RunCase& c : cases) {
    EXPECT_EQ(CompareTextNoCase(c.a, c.lengthA, c.b, c.lengthB), c.expected) << c.why;
  }
}

TEST(UpperCaseByte, FoldsASCIIAndRomanLowerCase) {
  // Expected capitals from Python's mac_roman codec with str.upper().
  const uint8_t cases[][2] = {{'a', 'A'},   {'z', 'Z'},   {'A', 'A'},   {'_', '_'},
                              {0x8A, 0x80}, {0x96, 0x84}, {0xBF, 0xAF}, {0xF5, 0x49},
                              {0xB5, 0xB5}, {0x80, 0x80}, {0xFF, 0xFF}};
  // The cast prints the byte as a number; a uint8_t would be written as a character.
  for (const auto& c : cases) EXPECT_EQ(UpperCaseByte(c[0]), c[1]) << int(c[0]);
}

TEST(CStringCompare, NullsAndBytes) {
  EXPECT_EQ(CStringCompare(nullptr, nullptr), 0);
  EXPECT_EQ(CStringCompare(nullptr, ""), -1);
  EXPECT_EQ(CStringCompare("", nullptr), 1);
  EXPECT_EQ(CStringCompare("abc", "abc"), 0);
  // Here and below just the sign is fixed, unlike the -1 and 1 of the null cases.
  EXPECT_LT(CStringCompare("ABC", "abc"), 0);
  EXPECT_GT(CStringCompare("\xE9", "a"), 0);  // unsigned, as the C library
}

TEST(CStringCompareNoCase, FoldsASCIILettersOnly) {
  struct {
    const char* a;
    const char* b;
    int expected;
  } cases[] = {
      {"ByRef", "BYREF", 0}, {"ubound", "UBound", 0}, {"abc", "abd", -1}, {"abd", "ABC", 1},
      {"ab", "abc", -1},     {nullptr, "", -1},       {"", nullptr, 1},   {nullptr, nullptr, 0},
      {"\xE9", "\xC9", 1},   {"_", "a", -1},
  };
  // The '_' row gives -1 because letters fold to lower case here, and 0xE9 against 0xC9 stays
  // unequal because bytes past ASCII are not folded.
  for (const auto& c : cases) {
    // Streaming a null char pointer is undefined, hence the substitute text.
    EXPECT_EQ(CStringCompareNoCase(c.a, c.b), c.expected)
        << (c.a ? c.a : "null") << " vs " << (c.b ? c.b : "null");
  }
}

TEST(CStringLength, CountsToNul) {
  EXPECT_EQ(CStringLength("abc"), 3u);
  EXPECT_EQ(CStringLength(""), 0u);
  EXPECT_EQ(CStringLength(nullptr), 0u);
}

TEST(NumberText, Table) {
  // INT32_MIN has no positive counterpart in 32 bits, so its digits cannot come from a plain
  // negation. The flag of DoubleToString selects exponent form with six decimals; without it up to
  // six significant digits appear, and negative zero loses its sign in both forms.
  struct {
    QUORstring text;
    const char* expected;
  } cases[] = {
      {IntegerToString(-5), "-5"},
      {IntegerToString(INT32_MIN), "-2147483648"},
      {IntegerToString(0), "0"},
      {HexString8(255), "000000FF"},
      {HexString8(0xDEADBEEF), "DEADBEEF"},
      {DoubleToString(-0.0, false), "0"},
      {DoubleToString(-0.0, true), "0.000000e+00"},
      {DoubleToString(2.5, false), "2.5"},
      {DoubleToString(1e20, false), "1e+20"},
      {DoubleToString(-1234.5, true), "-1.234500e+03"},
      {DoubleToString(1e300, true), "1.000000e+300"},
  };
  for (const auto& c : cases) {
    EXPECT_STREQ(c.text.CString(), c.expected);
    EXPECT_EQ(c.text.Encoding(), kEncodingASCII) << c.expected;
  }
}

TEST(DoubleToString, LongestValueStaysWithinLimit) {
  QUORstring text = DoubleToString(-1.7976931348623157e308, false);
  // Written out in full this value would need 309 digits; the short form takes 13 characters.
  EXPECT_LE(text.Length(), 63u);
  EXPECT_STREQ(text.CString(), "-1.79769e+308");
}

TEST(MemoryBytes, CopyOverlapsBothWaysAndFills) {
  char up[] = "abcdefgh";
  // The target overlaps the source from above. Copying upwards byte by byte would reread bytes
  // already written and give "abababah".
  CopyBytes(up + 2, up, 5);
  EXPECT_STREQ(up, "ababcdeh");
  char down[] = "abcdefgh";
  // The opposite overlap, where a copy running downwards would spoil the source.
  CopyBytes(down, down + 2, 5);
  EXPECT_STREQ(down, "cdefgfgh");
  char fill[] = "abcdef";
  FillBytes(fill + 1, 'x', 3);
  EXPECT_STREQ(fill, "axxxef");
  ZeroBytes(fill + 2, 2);
  // Compared as memory because a text comparison would stop at the first zero byte.
  EXPECT_EQ(std::memcmp(fill, "ax\0\0ef", 6), 0);
  // A null pointer is accepted when the count is 0.
  CopyBytes(nullptr, nullptr, 0);
  FillBytes(nullptr, 1, 0);
  ZeroBytes(nullptr, 0);
}
