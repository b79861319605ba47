// Text encodings: the join rule, code pages of encoding numbers, common
// encodings of two strings, and conversions checked against Python's codecs.
#include <gtest/gtest.h>

#include <string>

#include "engine/TextEncodingUtil.h"
#include "support/AssertionCapture.h"
#include "support/TestStrings.h"

namespace {

// Checks encoding numbers first and text second: which encoding two texts can share, which code
// page a number leads to, and then the conversions themselves. Since strings share records,
// comparing Record() values tells a shared or cached text from a new one. Failures show as
// kEncodingUnset, a false result, an empty string or a null record, depending on the function.
constexpr uint32_t kCP1251 = 0xFFFF04E3;
// The low sixteen bits hold the code page in hex: 0x04E4 is 1252, as 0x04E3 is 1251 and 0x03A4 is
// 932.
constexpr uint32_t kCP1252 = 0xFFFF04E4;
constexpr uint32_t kCP932 = 0xFFFF03A4;

}  // namespace

TEST(CombineEncodings, Table) {
  // Each row is two encodings and their join. Equal encodings keep theirs, and ASCII gives way to
  // an encoding that extends it, in either order; the other pairs here have no join. UTF-16 does
  // not extend ASCII, as its units are two bytes wide. 0x1FF and 0x200 sit on either side of the
  // edge from which ASCII joins a numbered encoding.
  const uint32_t cases[][3] = {
      {kEncodingASCII, kEncodingUTF8, kEncodingUTF8},
      {kEncodingUTF8, kEncodingASCII, kEncodingUTF8},
      {kEncodingASCII, kEncodingUTF16, kEncodingUnset},
      {kEncodingASCII, kCP1252, kCP1252},
      {kCP1252, kEncodingASCII, kCP1252},
      {kCP1252, kCP1252, kCP1252},
      {kCP1252, kCP1251, kEncodingUnset},
      {kEncodingUTF8, kEncodingUTF16, kEncodingUnset},
      {kEncodingASCII, 0x1FF, kEncodingUnset},
      {kEncodingASCII, 0x200, 0x200},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CombineEncodings(c[0], c[1]), c[2]) << std::hex << c[0] << " " << c[1];
  }
}

TEST(EncodingToCodePage, Table) {
  // A number in the 0xFFFF form carries its page in the low half, 0x0352 being 850, but 12345 in
  // that form is refused because the page must also be known. Several numbers may lead to one
  // page, as three do to 1200.
  struct {
    uint32_t encoding;
    bool found;
    uint32_t codePage;
  } cases[] = {
      {0xFFFF0352, true, 850},
      {kCP1252, true, 1252},
      {0x0C000100, true, 1200},
      {kEncodingUTF16, true, 1200},
      {kEncodingUTF8, true, 65001},
      {0x103, true, 1200},
      {kEncodingASCII, true, 20127},
      {0x500, true, 1252},
      {0x502, true, 1251},
      {0xA01, true, 932},
      {0x10420, true, 932},
      {0x201, true, 28591},
      {0x920, true, 900000},
      {0x820, true, 900001},
      {kEncodingUnset, true, 1252},
      {0x8, false, 0},
      {0x7777, false, 0},
      {0xFFFF0000 + 12345, false, 0},
  };
  for (const auto& c : cases) {
    uint32_t page = 0;
    EXPECT_EQ(EncodingToCodePage(&page, c.encoding), c.found) << std::hex << c.encoding;
    if (c.found) {
      EXPECT_EQ(page, c.codePage) << std::hex << c.encoding;
    }
  }
}

TEST(SystemTextEncoding, IsTheAnsiCodePage) {
  EXPECT_EQ(SystemTextEncoding(), kCP1252);
  EXPECT_EQ(EncodingFromName("System"), kCP1252);
}

TEST(MakeCommonEncoding, ConvertsOnlyWhatTheJoinNeeds) {
  // Bytes from Python's cp1252, cp1251 and utf-16-le codecs.
  struct {
    // A shared encoding is used where there is one. If not, UTF-16 on one side widens the other,
    // and two code pages meet in UTF-8, where 0xE9 of 1252 becomes C3 A9 and 0xEF of 1251 becomes
    // D0 BF. Text with an unset encoding blocks the join and leaves both as they were.
    QUORstring s1, s2;
    uint32_t expected;
    std::string bytes1, bytes2;
  } cases[] = {
      {Text("ab", kEncodingASCII), Text("\xE9", kCP1252), kCP1252, "ab", "\xE9"},
      {Text("\xE9", kCP1252), Text(std::string("x\0", 2), kEncodingUTF16), kEncodingUTF16,
       std::string("\xE9\0", 2), std::string("x\0", 2)},
      {Text("\xE9", kCP1252), Text("\xEF", kCP1251), kEncodingUTF8, "\xC3\xA9", "\xD0\xBF"},
      {Text("\xE9", kCP1252), Text("\xC3\xA9", kEncodingUTF8), kEncodingUTF8, "\xC3\xA9",
       "\xC3\xA9"},
      {QUORstring(), Text("\xE9", kCP1252), kCP1252, "", "\xE9"},
      {QUORstring(), QUORstring(), kEncodingASCII, "", ""},
      {Text("\xE9", kCP1252), Text("\xE9", kEncodingUnset), kEncodingUnset, "\xE9", "\xE9"},
  };
  for (auto& c : cases) {
    QUORstringRecord* before1 = c.s1.Record();
    EXPECT_EQ(MakeCommonEncoding(&c.s1, &c.s2), c.expected) << std::hex << c.expected;
    EXPECT_EQ(Bytes(c.s1), c.bytes1);
    EXPECT_EQ(Bytes(c.s2), c.bytes2);
    // A result that is neither of these Unicode forms needs no new bytes, so the first string must
    // still hold the same record, even the ASCII text that joined 1252.
    if (c.expected != kEncodingUTF8 && c.expected != kEncodingUTF16) {
      EXPECT_EQ(c.s1.Record(), before1);  // nothing converted
    }
  }
}

TEST(MakeCommonEncoding, FailedConversionLeavesBothUnchanged) {
  QUORstring s1 = Text("\xE9", kCP1252);
  // The first string alone could be converted to UTF-8, but since the second cannot, neither may
  // change; otherwise the caller would be left with a half-converted pair.
  QUORstring s2 = Text("\xE9", 0xFFFF0000 + 12345);  // no such code page
  QUORstringRecord* before = s1.Record();
  EXPECT_EQ(MakeCommonEncoding(&s1, &s2), kEncodingUnset);
  EXPECT_EQ(s1.Record(), before);
  EXPECT_EQ(s1.Encoding(), kCP1252);
}

TEST(MakeCommonEncoding, NeedsBothStrings) {
  AssertionCapture capture;
  QUORstring s("a");
  EXPECT_EQ(MakeCommonEncoding(&s, nullptr), kEncodingUnset);
  EXPECT_EQ(capture.Messages(), std::vector<std::string>{"s1 && s2"});
}

TEST(ConvertStringEncoding, Conversions) {
  // Expected bytes from Python's codecs (cp1252, cp1251, cp932, utf-8,
  // utf-16-le): "café €", "Привет", "日本語" and half-width katakana KA.
  struct {
    std::string source;
    // Several texts are run in both directions. Encoding 0x820 is not symmetrical: it is read here
    // with an ending of ESC (B and written with ESC (J. A character of four UTF-8 bytes becomes
    // two UTF-16 units, each low byte first.
    uint32_t from, to;
    std::string expected;
  } cases[] = {
      {"caf\xE9 \x80", kCP1252, kEncodingUTF8, "caf\xC3\xA9 \xE2\x82\xAC"},
      {"caf\xC3\xA9 \xE2\x82\xAC", kEncodingUTF8, kCP1252, "caf\xE9 \x80"},
      {"\xCF\xF0\xE8\xE2\xE5\xF2", kCP1251, kEncodingUTF8,
       "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"},
      {"\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82", kEncodingUTF8, kCP1251,
       "\xCF\xF0\xE8\xE2\xE5\xF2"},
      {"\x93\xFA\x96\x7B\x8C\xEA\xB6", kCP932, kEncodingUTF8,
       "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xEF\xBD\xB6"},
      {"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xEF\xBD\xB6", kEncodingUTF8, kCP932,
       "\x93\xFA\x96\x7B\x8C\xEA\xB6"},
      {"\xF0\x9F\x98\x80", kEncodingUTF8, kEncodingUTF16, std::string("\x3D\xD8\x00\xDE", 4)},
      {std::string("\x3D\xD8\x00\xDE", 4), kEncodingUTF16, kEncodingUTF8, "\xF0\x9F\x98\x80"},
      {std::string("\x1F\x04\x40\x04", 4), kEncodingUTF16, kCP1251, "\xCF\xF0"},
      {"\xE9", kCP1252, kEncodingUTF16, std::string("\xE9\0", 2)},
      // "日本ｶa" from Python's euc_jp codec; "日本a" in ISO-2022-JP, which
      // Python's iso2022_jp codec decodes (ending in ESC "(J", JIS Roman).
      {"\xC6\xFC\xCB\xDC\x8E\xB6"
       "a",
       0x920, kEncodingUTF8,
       "\xE6\x97\xA5\xE6\x9C\xAC\xEF\xBD\xB6"
       "a"},
      {"\xE6\x97\xA5\xE6\x9C\xAC\xEF\xBD\xB6"
       "a",
       kEncodingUTF8, 0x920,
       "\xC6\xFC\xCB\xDC\x8E\xB6"
       "a"},
      {"\x1B$BF|K\\\x1B(Ba", 0x820, kEncodingUTF8,
       "\xE6\x97\xA5\xE6\x9C\xAC"
       "a"},
      {"\xE6\x97\xA5\xE6\x9C\xAC"
       "a",
       kEncodingUTF8, 0x820, "\x1B$BF|K\\\x1B(Ja"},
      {"\xC6\xFC\xCB\xDC"
       "a",
       0x920, 0x820, "\x1B$BF|K\\\x1B(Ja"},
      // 7-bit text that is no ASCII text, or ASCII text to such an
      // encoding, is converted (bytes from Python's cp037 codec).
      {"A b", kEncodingASCII, 0xC01, "\xC1\x40\x82"},
      {"\x40\x4B", 0xC01, kEncodingUTF8, " ."},
  };
  for (const auto& c : cases) {
    QUORstring converted = ConvertStringEncoding(Text(c.source, c.from), c.to);
    EXPECT_EQ(Bytes(converted), c.expected) << std::hex << c.from << " to " << c.to;
    EXPECT_EQ(converted.Encoding(), c.to);
  }
}

TEST(ConvertStringEncoding, SharesWhatNeedsNoConversion) {
  QUORstring utf8 = Text("caf\xC3\xA9", kEncodingUTF8);
  EXPECT_EQ(ConvertStringEncoding(utf8, kEncodingUnset).Record(), utf8.Record());
  EXPECT_EQ(ConvertStringEncoding(utf8, kEncodingUTF8).Record(), utf8.Record());
  QUORstring unset = Text("\xE9", kEncodingUnset);
  EXPECT_EQ(ConvertStringEncoding(unset, kEncodingUTF8).Record(), unset.Record());
  EXPECT_EQ(ConvertStringEncoding(QUORstring(), kEncodingUTF8).Record(), nullptr);

  QUORstring plain = Text("plain", kEncodingUTF8);
  // Seven-bit bytes are the same in both encodings, yet the label differs, so a new record is made
  // instead of changing the one that plain still holds.
  QUORstring relabelled = ConvertStringEncoding(plain, kCP1252);
  EXPECT_NE(relabelled.Record(), plain.Record());
  EXPECT_EQ(Bytes(relabelled), "plain");
  EXPECT_EQ(relabelled.Encoding(), kCP1252);
  // The same source to the same target again comes from the cache.
  EXPECT_EQ(ConvertStringEncoding(plain, kCP1252).Record(), relabelled.Record());
}

TEST(ConvertStringEncoding, CacheNoticesARelabelledSource) {
  QUORstring s = Text("\xE9", kCP1252);
  EXPECT_EQ(Bytes(ConvertStringEncoding(s, kEncodingUTF8)), "\xC3\xA9");
  // Only the label changes, not the byte. A cache that looked at the text alone would give C3 A9
  // again, where 0xE9 in 1251 is D0 B9.
  s.SetEncoding(kCP1251);
  EXPECT_EQ(Bytes(ConvertStringEncoding(s, kEncodingUTF8)), "\xD0\xB9");  // cp1251 0xE9
}

TEST(ConvertStringEncoding, FailuresGiveTheEmptyString) {
  EXPECT_EQ(ConvertStringEncoding(Text("\xE9", 0xFFFF0000 + 12345), kEncodingUTF8).Length(), 0u);
  EXPECT_EQ(ConvertStringEncoding(Text("\xE9", kCP1252), 0x7777).Length(), 0u);
  // A single byte cannot be UTF-16 text.
  EXPECT_EQ(ConvertStringEncoding(Text("x", kEncodingUTF16), kEncodingUTF8).Length(), 0u);
}

TEST(ConvertStringEncoding, InvalidUTF8BecomesReplacementCharacters) {
  // A bad input byte does not fail the conversion: 0xFF becomes U+FFFD, stored low byte first as
  // FD FF.
  QUORstring wide = ConvertStringEncoding(Text("a\xFF", kEncodingUTF8), kEncodingUTF16);
  EXPECT_EQ(Bytes(wide), std::string("a\0\xFD\xFF", 4));
}

TEST(ConvertRecord, ReferencesAndFailures) {
  EXPECT_EQ(ConvertRecord(nullptr, kCP1252, kEncodingUTF8), nullptr);
  QUORstring s = Text("abc", kCP1252);
  // Equal encodings give the source record itself with one more reference, 2 in all, which the
  // caller has to release.
  QUORstringRecord* same = ConvertRecord(s.Record(), kCP1252, kCP1252);
  EXPECT_EQ(same, s.Record());
  EXPECT_EQ(same->refCount, 2u);
  QUORstringRecord::Release(same);
  EXPECT_EQ(ConvertRecord(s.Record(), kCP1252, 0x8), nullptr);
  // From UTF-16 to another Unicode-form number: a copy, the source unchanged.
  QUORstring wide = Text(std::string("x\0", 2), kEncodingUTF16);
  // Both numbers lead to code page 1200, so the bytes can stay, but wide still holds the source
  // record, which must not be relabelled in place.
  QUORstringRecord* relabelled = ConvertRecord(wide.Record(), kEncodingUTF16, 0x0C000100);
  ASSERT_NE(relabelled, nullptr);
  EXPECT_NE(relabelled, wide.Record());
  EXPECT_EQ(relabelled->encoding, 0x0C000100u);
  EXPECT_EQ(wide.Encoding(), kEncodingUTF16);
  QUORstringRecord::Release(relabelled);
}

TEST(ASCIIValidator, AcceptsOnlySevenBitBytes) {
  const ASCIIValidator& validator = ASCIIValidator::Instance();
  EXPECT_EQ(&validator, &ASCIIValidator::Instance());
  // 0x7F is the highest byte accepted and 0x80 the first refused.
  EXPECT_TRUE(validator.IsValid(reinterpret_cast<const uint8_t*>("abc\x7F"), 4));
  EXPECT_FALSE(validator.IsValid(reinterpret_cast<const uint8_t*>("ab\x80"), 3));
  EXPECT_TRUE(validator.IsValid(nullptr, 0));
}

TEST(NextByte, WalksTheTextThenEnds) {
  QUORstring s = Text("a\xFF", kCP1252);
  uint32_t position = 0;
  EXPECT_EQ(NextByte(s.Record(), &position), 'a');
  // The byte comes back as 255, so it cannot be mistaken for the -1 that marks the end.
  EXPECT_EQ(NextByte(s.Record(), &position), 0xFF);
  EXPECT_EQ(position, 2u);
  EXPECT_EQ(NextByte(s.Record(), &position), -1);
  position = 0;
  EXPECT_EQ(NextByte(nullptr, &position), -1);
}
