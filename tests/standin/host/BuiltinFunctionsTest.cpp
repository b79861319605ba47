// The stand-in's built-in functions, called as compiled scripts call them:
// by the address the resolver answers for their link names.
#include "HostServiceAccess.h"
#include "runtime/ArrayRecord.h"
#include "standin/host/NumberText.h"
#include "standin/host/ScriptText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Record = QUORstringRecord*;

// A result the caller owns, read and freed.
std::string Take(Record result) {
  // The bytes are copied out before the record is freed. An empty result arrives as a null record,
  // for which free does nothing.
  std::string bytes = standin::Host::StringBytes(result);
  std::free(result);
  return bytes;
}

// Owns one record for as long as a call needs it. Used as a temporary in an argument list, it
// lives until the end of the full expression, so the entry sees a valid record and the free
// follows once the call has returned. Copying is deleted because two owners would free the same
// record.
class ScriptString {
 public:
  explicit ScriptString(const std::string& utf8) : mRecord(standin::NewScriptString(utf8)) {}
  ~ScriptString() { std::free(mRecord); }
  ScriptString(const ScriptString&) = delete;
  ScriptString& operator=(const ScriptString&) = delete;
  // Lends the record without giving it up, so the pointer must not be used after the wrapper is
  // gone.
  operator Record() const { return mRecord; }

 private:
  Record mRecord;
};

class BuiltinFunctions : public ::testing::Test {
 protected:
  // The caller names the signature and nothing checks it against the entry, so a wrong type shows
  // up as a bad call and not as a compile error. The check is an EXPECT because gtest's ASSERT
  // macros cannot be used in a function that returns a value; the link name in the message tells
  // which lookup failed.
  template <typename Function>
  Function Entry(const char* linkName) {
    auto entry = HostService<Function>(linkName);
    EXPECT_NE(entry, nullptr) << linkName;
    return entry;
  }

  // Serves the entries that take a text and one number. For the Mid2 entries that number is the
  // one-based start, not a length: "abc" with 2 gives "bc".
  std::string Cut(const char* linkName, const std::string& text, int32_t count) {
    return Take(Entry<Record (*)(Record, int32_t)>(linkName)(ScriptString(text), count));
  }
  std::string Mid(const char* linkName, const std::string& text, int32_t start, int32_t count) {
    return Take(Entry<Record (*)(Record, int32_t, int32_t)>(linkName)(ScriptString(text), start, count));
  }
  // The start goes first, as these entries expect it. StringExtendsInStr takes the text first and
  // the start second, so its test calls it directly.
  int32_t InStr(const char* linkName, int32_t start, const std::string& haystack, const std::string& needle) {
    return Entry<int32_t (*)(int32_t, Record, Record)>(linkName)(start, ScriptString(haystack), ScriptString(needle));
  }
  std::string Replace(const char* linkName, const std::string& source, const std::string& old,
                      const std::string& replacement) {
    return Take(Entry<Record (*)(Record, Record, Record)>(linkName)(ScriptString(source), ScriptString(old),
                                                                   ScriptString(replacement)));
  }
  std::string OfText(const char* linkName, const std::string& text) {
    return Take(Entry<Record (*)(Record)>(linkName)(ScriptString(text)));
  }
  // Fits whatever entry turns a text into an integer, so the result may be a character code (the
  // Asc entries) as well as a length.
  int32_t Count(const char* linkName, const std::string& text) {
    return Entry<int32_t (*)(Record)>(linkName)(ScriptString(text));
  }
  std::string OfInteger(const char* linkName, int32_t value) {
    return Take(Entry<Record (*)(int32_t)>(linkName)(value));
  }

  // gtest builds a new fixture for each test, so a service removed or a plugin loaded in one test
  // belongs to that test's host.
  standin::Host host;
};

// The DBCS names count characters and the others bytes. Two characters of hello are "h\xC3\xA9",
// while two bytes stop in the middle of the sequence and leave a lone \xC3.
TEST_F(BuiltinFunctions, CutsCountCharactersOrBytesAndClip) {
  const std::string hello = "h\xC3\xA9llo";  // five characters, six bytes
  EXPECT_EQ(Cut("StringDBCSLeft", hello, 2), "h\xC3\xA9");
  EXPECT_EQ(Cut("StringLeft", hello, 2), "h\xC3");
  // A negative count gives the empty string, and one past the end gives the whole text; neither is
  // an error.
  EXPECT_EQ(Cut("StringDBCSLeft", "abc", -1), "");
  EXPECT_EQ(Cut("StringDBCSLeft", "abc", 10), "abc");
  EXPECT_EQ(Cut("StringDBCSRight", hello, 4), "\xC3\xA9llo");
  EXPECT_EQ(Cut("StringRight", "abc", 5), "abc");
  EXPECT_EQ(Cut("StringDBCSMid2", "abc", 2), "bc");
  // The two-byte character fills bytes 2 and 3, so byte 4 is the first "l".
  EXPECT_EQ(Cut("StringMid2", hello, 4), "llo");
  EXPECT_EQ(Mid("StringDBCSMid3", hello, 2, 3), "\xC3\xA9ll");
  // A start of 0 is read as 1 and the count is kept whole: the result is "ab", not "a". A start
  // past the end, as in 5 for "abc", gives the empty string.
  EXPECT_EQ(Mid("StringDBCSMid3", "abc", 0, 2), "ab");
  EXPECT_EQ(Mid("StringDBCSMid3", "abc", 3, 10), "c");
  EXPECT_EQ(Mid("StringDBCSMid3", "abc", 5, 1), "");
  EXPECT_EQ(Mid("StringMid3", hello, 2, 2), "\xC3\xA9");
  EXPECT_EQ(Count("StringDBCSLen", hello), 5);
  EXPECT_EQ(Count("StringLen", hello), 6);
  EXPECT_EQ(Count("StringDBCSLen", ""), 0);
}

// Len reads UTF-8 text in place and converts other encodings first.
TEST_F(BuiltinFunctions, LenCountsCharactersOfEveryEncoding) {
  // One text with both expected lengths: characters is checked against StringDBCSLen, bytesCounted
  // against StringLen.
  struct Case {
    std::string bytes;
    uint32_t encoding;
    int32_t characters;
    int32_t bytesCounted;
  };
  // The sums can be followed by hand: "abcdefg", one three-byte sequence, "xyz" and a stray byte
  // make 7 + 1 + 3 + 1 = 12 characters and 7 + 3 + 3 + 1 = 14 bytes. Texts holding zero bytes are
  // built with an explicit length, since a plain literal would end at the first zero.
  const Case cases[] = {
      {"h\xC3\xA9llo", kEncodingUTF8, 5, 6},
      {"a\xC3", kEncodingUTF8, 2, 2},  // a cut-off sequence is one stray byte
      // ASCII runs longer than a word around sequences that cross words
      {"abc\xC3\xA9" "defgh", kEncodingUTF8, 9, 10},
      {"abcdefg\xE2\x82\xAC" "xyz\xC3", kEncodingUTF8, 12, 14},
      {std::string("a\0b", 3), kEncodingASCII, 3, 3},
      {std::string("h\0\xE9\0l\0", 6), kEncodingUTF16, 3, 6},
      {"h\xE9llo", kEncodingCodePageBase + 1252, 5, 5},
  };
  for (const Case& c : cases) {
    // ScriptString has no way to pass an encoding, so the record is made and freed by hand. The
    // checks in between are EXPECTs, which do not leave the loop body before the free.
    Record text = standin::NewScriptString(c.bytes, c.encoding);
    EXPECT_EQ(Entry<int32_t (*)(Record)>("StringDBCSLen")(text), c.characters) << c.bytes;
    EXPECT_EQ(Entry<int32_t (*)(Record)>("StringLen")(text), c.bytesCounted) << c.bytes;
    std::free(text);
  }
}

// Positions are one-based and 0 means not found. A start of 0 searches from the beginning, and a
// start past the end finds nothing.
TEST_F(BuiltinFunctions, InStrFindsFromOneBasedStartsCaseBlindCharacterWise) {
  EXPECT_EQ(InStr("StringInStr", 0, "Hello", "L"), 3);
  // The search includes the start position itself: "Hello" has an "l" at 3 and at 4, and starting
  // from 4 finds the second.
  EXPECT_EQ(InStr("StringInStr", 4, "Hello", "l"), 4);
  EXPECT_EQ(InStr("StringInStr", 1, "abc", "x"), 0);
  EXPECT_EQ(InStr("StringInStr", 9, "abc", "a"), 0);
  // The accented letter counts as one character here but as two bytes in StringInStrB, hence 3
  // against 4. The byte variant also tells upper from lower case, so "L" is not found in "Hello".
  EXPECT_EQ(InStr("StringInStr", 1, "h\xC3\xA9llo", "l"), 3);
  EXPECT_EQ(InStr("StringInStrB", 1, "h\xC3\xA9llo", "l"), 4);
  EXPECT_EQ(InStr("StringInStrB", 1, "Hello", "L"), 0);
  auto extends = Entry<int32_t (*)(Record, int32_t, Record)>("StringExtendsInStr");
  // Starting at 2 skips the "a" at 1; the next one, matched without regard to case, is at 4.
  EXPECT_EQ(extends(ScriptString("abcabc"), 2, ScriptString("A")), 4);
}

TEST_F(BuiltinFunctions, ReplaceAndFields) {
  // StringReplace changes the first match only and ignores case, so the "X" goes and the "x"
  // stays. StringReplaceB compares exactly, passes over the "X" and changes the "x".
  EXPECT_EQ(Replace("StringReplace", "aXbxc", "x", "-"), "a-bxc");
  EXPECT_EQ(Replace("StringReplaceAll", "aXbxc", "x", "--"), "a--b--c");
  EXPECT_EQ(Replace("StringReplaceB", "aXbxc", "x", "-"), "aXb-c");
  // An empty search text matches nowhere and leaves the source as it was.
  EXPECT_EQ(Replace("StringReplaceAllB", "aXbxc", "", "-"), "aXbxc");
  auto countFields = Entry<int32_t (*)(Record, Record)>("StringCountFields");
  // Neighbouring delimiters enclose an empty field, so "a,b,,c" has four. An empty source has no
  // fields at all, not one empty field.
  EXPECT_EQ(countFields(ScriptString("a,b,,c"), ScriptString(",")), 4);
  EXPECT_EQ(countFields(ScriptString(""), ScriptString(",")), 0);
  auto nthField = Entry<Record (*)(Record, Record, int32_t)>("StringNthField");
  // The delimiter may be longer than one character and is matched without regard to case: the
  // fields are "a", "b", "" and "c".
  EXPECT_EQ(Take(nthField(ScriptString("aXXbXXXXc"), ScriptString("xx"), 2)), "b");
  EXPECT_EQ(Take(nthField(ScriptString("a,b,,c"), ScriptString(","), 3)), "");
  EXPECT_EQ(Take(nthField(ScriptString("a,b,,c"), ScriptString(","), 4)), "c");
  // Fields are numbered from 1. A number outside the range gives the same empty text as an empty
  // field, so a caller needs the count to tell them apart.
  EXPECT_EQ(Take(nthField(ScriptString("a,b"), ScriptString(","), 0)), "");
  EXPECT_EQ(Take(nthField(ScriptString("a,b"), ScriptString(","), 3)), "");
}

TEST_F(BuiltinFunctions, TrimsAndLetterCase) {
  EXPECT_EQ(OfText("runTrim", " \ta b \t"), "a b");
  EXPECT_EQ(OfText("runLTrim", "  a "), "a ");
  EXPECT_EQ(OfText("runRTrim", "  a "), "  a");
  // The literals are split because a hex escape takes in all hex digits that follow it: "\x80BC"
  // would be read as one oversized escape. The same goes for the "e" after \x9F in the next check,
  // where the sharp s has no single capital and stays.
  EXPECT_EQ(OfText("StringLCase", "\xC3\x80" "BC"), "\xC3\xA0" "bc");
  EXPECT_EQ(OfText("StringUCase", "stra\xC3\x9F" "e \xC3\xA9"), "STRA\xC3\x9F" "E \xC3\x89");
  EXPECT_EQ(OfText("StringTitleCase", "hello wORLD"), "Hello World");
}

TEST_F(BuiltinFunctions, CharacterCodesAndRadixTexts) {
  // The two bytes decode to code point 0xE9, which is 233, while StringAsc reads just the first
  // byte, 0xC3.
  EXPECT_EQ(Count("StringDBCSAsc", "\xC3\xA9"), 233);
  EXPECT_EQ(Count("StringAsc", "\xC3\xA9"), 0xC3);
  EXPECT_EQ(Count("StringDBCSAsc", ""), 0);
  EXPECT_EQ(OfInteger("StringDBCSChr", 233), "\xC3\xA9");
  EXPECT_EQ(OfInteger("StringDBCSChr", 0x1F600), "\xF0\x9F\x98\x80");
  EXPECT_EQ(OfInteger("StringChr", 65), "A");
  EXPECT_EQ(OfInteger("RuntimeHex", 255), "FF");
  // The digits show the 32-bit pattern without a sign, so -1 becomes eight Fs.
  EXPECT_EQ(OfInteger("RuntimeHex", -1), "FFFFFFFF");
  EXPECT_EQ(OfInteger("RuntimeHex", 0), "0");
  EXPECT_EQ(OfInteger("RuntimeBin", 5), "101");
  EXPECT_EQ(OfInteger("RuntimeOct", 8), "10");
  // The last argument picks the comparison: 0 tells cases apart and puts "abc" after "ABC", as "a"
  // (97) is above "A" (65); 1 ignores case and finds them equal.
  auto strComp = Entry<int32_t (*)(Record, Record, int32_t)>("StringStrCompare");
  EXPECT_EQ(strComp(ScriptString("abc"), ScriptString("ABC"), 0), 1);
  EXPECT_EQ(strComp(ScriptString("abc"), ScriptString("ABC"), 1), 0);
  EXPECT_EQ(strComp(ScriptString("abc"), ScriptString("abd"), 1), -1);
}

// Read in both directions: the Str test goes from value to text, the Val test from text to value.
struct StrCase {
  double value;
  const char* text;
};

// The cases sit around the switches of notation: 1e15 is written out, 1e16 gets an exponent, and
// exponents have at least two digits. Negative zero loses its sign, and 2147483648 is one past the
// largest 32-bit integer.
TEST_F(BuiltinFunctions, StrGivesTheShortestTextThatReadsBack) {
  auto str = Entry<Record (*)(double)>("StringStrDouble");
  const StrCase cases[] = {{3, "3"},        {-0.5, "-0.5"}, {0.1, "0.1"},
                           {1e20, "1e+20"}, {-0.0, "0"},    {1.0 / 3, "0.3333333333333333"},
                           {123456789012.0, "123456789012"}, {NAN, "NaN"},
                           {-32000, "-32000"}, {3e5, "300000"}, {1.8e10, "18000000000"},
                           {2147483647, "2147483647"}, {-2147483648.0, "-2147483648"},
                           {2147483648.0, "2147483648"}, {1e15, "1000000000000000"},
                           {1e16, "1e+16"}, {2500.5, "2500.5"},
                           {3628800, "3628800"}, {0.001, "0.001"}, {1.5e-7, "1.5e-07"}};
  for (const StrCase& c : cases) EXPECT_EQ(Take(str(c.value)), c.text) << c.value;
  EXPECT_EQ(Take(Entry<Record (*)(double)>("runCStr")(2.5)), "2.5");
}

// Leading blanks are skipped and reading stops at the first character that does not fit, so
// "-3e2x" is -300 and the unfinished exponent in "1e" is dropped. "inf" and "0x10" give 0,
// although C's strtod would accept both.
TEST_F(BuiltinFunctions, ValReadsTheLeadingNumber) {
  auto val = Entry<double (*)(Record)>("StringVal");
  const StrCase cases[] = {{12.5, "  12.5abc"}, {-300, "-3e2x"}, {255, "&hFF"}, {5, "&b101"},
                           {0, "abc"},          {1, "1e"},       {0.5, ".5"},   {0, "inf"},
                           {0, "0x10"},         {0, ""},         {0, "-"}};
  for (const StrCase& c : cases) EXPECT_EQ(val(ScriptString(c.text)), c.value) << c.text;
  EXPECT_EQ(Entry<double (*)(Record)>("runCDbl")(ScriptString("7.25")), 7.25);
}

// Semicolons part the pattern into sections for positive, negative and zero values. A negative
// section replaces the minus sign, so -5 with "0;(0)" is "(5)", while -2 with the single section
// "0.0" keeps it. "0" forces a digit and "#" does not: 5 with "000" is "005", and 3.1 with "#.##"
// stays "3.1". A percent sign multiplies by 100.
TEST_F(BuiltinFunctions, FormatFollowsTheCommonPatterns) {
  auto format = Entry<Record (*)(double, Record)>("StringFormat");
  struct FormatCase {
    double value;
    const char* pattern;
    const char* text;
  };
  const FormatCase cases[] = {
      {1234.5, "#,##0.00", "1,234.50"}, {0.5, "0%", "50%"},        {-2, "0.0", "-2.0"},
      {3.14159, "#.##", "3.14"},        {3.1, "#.##", "3.1"},      {-5, "0;(0)", "(5)"},
      {0, "0;(0);zero", "zero"},        {7, "$0", "$7"},           {2.5, "", "2.5"},
      {1234567, "#,###", "1,234,567"},  {5, "000", "005"},         {0.25, "0.0%", "25.0%"},
  };
  for (const FormatCase& c : cases)
    EXPECT_EQ(Take(format(c.value, ScriptString(c.pattern))), c.text) << c.pattern;
}

// A one-dimensional array record of the given elements, as the engine's
// run time lays it out.
template <typename Element>
struct TestArray {
  // The record points into this object's own vector, so it is good only while the object lives and
  // the vector is not resized. The bound is the last index, not the size: three elements give 2,
  // none gives -1.
  explicit TestArray(std::vector<Element> items) : elements(std::move(items)) {
    record.refCount = 1;
    record.buffer = elements.empty() ? nullptr : elements.data();
    record.dimensions = 1;
    record.upperBounds[0] = static_cast<int32_t>(elements.size()) - 1;
  }
  std::vector<Element> elements;
  ArrayRecord record{};
};

TEST_F(BuiltinFunctions, JoinMaxAndMinReadTheScriptsArrays) {
  // Named variables, not temporaries: the array holds bare pointers, so both records must still
  // exist when the join reads them. The null element between them is joined as an empty text.
  ScriptString a("a"), b("b\xC3\xA9");
  TestArray<Record> fields({a, nullptr, b});
  auto join = Entry<Record (*)(ArrayRecord*, Record)>("StringJoin");
  EXPECT_EQ(Take(join(&fields.record, ScriptString(", "))), "a, , b\xC3\xA9");
  EXPECT_EQ(join(nullptr, ScriptString(",")), nullptr);
  TestArray<double> others({4.5, -7});
  auto max = Entry<double (*)(double, double, ArrayRecord*)>("RuntimeMax");
  auto min = Entry<double (*)(double, double, ArrayRecord*)>("RuntimeMin");
  // The array adds further values to the two plain ones, so the largest of 1, 2, 4.5 and -7 is
  // wanted. A null array adds none.
  EXPECT_EQ(max(1, 2, &others.record), 4.5);
  EXPECT_EQ(min(1, 2, &others.record), -7);
  EXPECT_EQ(max(3, 2, nullptr), 3);
  EXPECT_TRUE(std::isnan(min(1, NAN, nullptr)));
}

TEST_F(BuiltinFunctions, SplitMakesAStringArrayOfTheEngines) {
  auto split = Entry<ArrayRecord* (*)(Record, Record)>("StringSplit");
  EXPECT_EQ(split(ScriptString("a,b"), ScriptString(",")), nullptr);  // no engine loaded
  ASSERT_TRUE(host.LoadPlugin(std::string(QUOR_PLUGIN_DIR) + "/QVScript600.so")) << host.LastError();
  auto unlock = HostService<void (*)(ArrayRecord*)>("RuntimeUnlockArray");
  ASSERT_NE(unlock, nullptr);
  // The upper bound is inclusive, and the bytes are copied before the unlock because the array
  // must not be read after it. A null array is reported as no fields, so the check with an empty
  // source holds for a null array as well as an empty one.
  auto fieldsOf = [&](const std::string& text, const std::string& delimiter) {
    ArrayRecord* array = split(ScriptString(text), ScriptString(delimiter));
    std::vector<std::string> fields;
    if (array == nullptr) return fields;
    for (int32_t i = 0; i <= array->upperBounds[0]; ++i)
      fields.push_back(standin::Host::StringBytes(static_cast<Record*>(array->buffer)[i]));
    unlock(array);
    return fields;
  };
  EXPECT_EQ(fieldsOf("a,,B", ","), (std::vector<std::string>{"a", "", "B"}));
  EXPECT_EQ(fieldsOf("aXbxc", "x"), (std::vector<std::string>{"a", "b", "c"}));
  // An empty delimiter splits into characters, not bytes, so the two-byte letter stays together.
  EXPECT_EQ(fieldsOf("h\xC3\xA9", ""), (std::vector<std::string>{"h", "\xC3\xA9"}));
  EXPECT_EQ(fieldsOf("", ","), std::vector<std::string>{});
}

// Two readings in a row must differ, so the clock has to be fine enough to advance between calls.
// The tick count need only be non-negative.
TEST_F(BuiltinFunctions, TicksAndMicrosecondsMoveForward) {
  auto micro = Entry<double (*)()>("RuntimeMicroseconds");
  double first = micro();
  EXPECT_GT(micro(), first);
  EXPECT_GE(Entry<int32_t (*)()>("RuntimeTicks")(), 0);
}

// Compares the raw pointer, since Take would turn a null record and an empty one into the same
// text.
TEST_F(BuiltinFunctions, EmptyResultsAreTheNullString) {
  EXPECT_EQ(Entry<Record (*)(Record, int32_t)>("StringDBCSLeft")(ScriptString("abc"), 0), nullptr);
}

// Asks through HostService because Entry would report the expected null as a failure.
TEST_F(BuiltinFunctions, ARemovedEntryIsNotAnswered) {
  host.RemoveService("StringLeft");
  EXPECT_EQ(HostService<void*>("StringLeft"), nullptr);
}

TEST_F(BuiltinFunctions, RuntimeStringCompareIgnoresCase) {
  auto compare = Entry<int32_t (*)(Record, Record)>("RuntimeStringCompare");
  EXPECT_EQ(compare(ScriptString("Hello"), ScriptString("hELLO")), 0);
  // This order needs case to be ignored: by byte value "B" (66) would come before "a" (97). The
  // null record then compares as the empty string, below "a" and equal to itself.
  EXPECT_EQ(compare(ScriptString("a"), ScriptString("B")), -1);
  EXPECT_EQ(compare(nullptr, ScriptString("a")), -1);
  EXPECT_EQ(compare(nullptr, nullptr), 0);
}

}  // namespace
