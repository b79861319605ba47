// The Shift-JIS, EUC-JP and ISO-2022-JP byte converters. The sample texts'
// bytes were produced with Python 3.11's shift_jis, euc_jp and iso2022_jp(_ext)
// codecs (ISO-2022-JP with ESC ( J for the single-byte mode, which Python
// decodes to the same texts).
#include "engine/JapaneseEncodings.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

struct Sample {
  std::string shiftJis, eucJp, iso2022Jp;
};

const Sample kSamples[] = {
    {"\x93\xFA\x96\x7B\x8C\xEA\x82\xCC\x83\x65\x83\x4C\x83\x58\x83\x67",
     "\xC6\xFC\xCB\xDC\xB8\xEC\xA4\xCE\xA5\xC6\xA5\xAD\xA5\xB9\xA5\xC8",
     "\x1B\x24\x42\x46\x7C\x4B\x5C\x38\x6C\x24\x4E\x25\x46\x25\x2D\x25\x39\x25\x48\x1B\x28\x4A"},
    // Mixed ASCII, kanji, hiragana, katakana and punctuation.
    {"ASCII 123 \x82\xC6\x8A\xBF\x8E\x9A\x82\xA9\x82\xC8\x81\x41\x83\x4A\x83\x5E\x83\x4A\x83\x69\x81\x42",
     "ASCII 123 \xA4\xC8\xB4\xC1\xBB\xFA\xA4\xAB\xA4\xCA\xA1\xA2\xA5\xAB\xA5\xBF\xA5\xAB\xA5\xCA\xA1\xA3",
     "ASCII 123 \x1B\x24\x42\x24\x48\x34\x41\x3B\x7A\x24\x2B\x24\x4A\x21\x22\x25\x2B\x25\x3F\x25\x2B\x25\x4A"
     "\x21\x23\x1B\x28\x4A"},
    // Line ends inside double-byte text.
    {"\x89\xFC\x8D\x73\r\n\x82\xA0\x82\xE8\n\x82\xC5\x82\xB7",
     "\xB2\xFE\xB9\xD4\r\n\xA4\xA2\xA4\xEA\n\xA4\xC7\xA4\xB9",
     "\x1B\x24\x42\x32\x7E\x39\x54\x1B\x28\x4A\r\n\x1B\x24\x42\x24\x22\x24\x6A\x1B\x28\x4A\n\x1B\x24\x42\x24"
     "\x47\x24\x39\x1B\x28\x4A"},
    // Half-width katakana.
    {"\xB6\xC0\xB6\xC5 \xCA\xDD\xB6\xB8 abc",
     "\x8E\xB6\x8E\xC0\x8E\xB6\x8E\xC5 \x8E\xCA\x8E\xDD\x8E\xB6\x8E\xB8 abc",
     "\x1B\x28\x49\x36\x40\x36\x45\x1B\x28\x4A \x1B\x28\x49\x4A\x5D\x36\x38\x1B\x28\x4A abc"},
    // Second-level kanji, lead bytes above 0x9F.
    {"\x98\x9F\xEA\xA4", "\xD0\xA1\xF4\xA6", "\x1B\x24\x42\x50\x21\x74\x26\x1B\x28\x4A"},
    {"plain", "plain", "plain"},
};

TEST(JapaneseEncodings, ConvertSampleTextsBothWays) {
  for (const Sample& s : kSamples) {
    EXPECT_EQ(EucJpToShiftJis(s.eucJp), s.shiftJis);
    EXPECT_EQ(ShiftJisToEucJp(s.shiftJis), s.eucJp);
    EXPECT_EQ(Iso2022JpToShiftJis(s.iso2022Jp), s.shiftJis);
    EXPECT_EQ(ShiftJisToIso2022Jp(s.shiftJis), s.iso2022Jp);
  }
}

TEST(JapaneseEncodings, JisPairArithmeticIsABijectionOntoShiftJisPairs) {
  std::set<int> seen;
  for (int j1 = 0x21; j1 <= 0x7E; ++j1) {
    for (int j2 = 0x21; j2 <= 0x7E; ++j2) {
      const BytePair jis{static_cast<uint8_t>(j1), static_cast<uint8_t>(j2)};
      const BytePair sjis = JisToShiftJis(jis);
      const bool leadOk = (sjis.first >= 0x81 && sjis.first <= 0x9F) || (sjis.first >= 0xE0 && sjis.first <= 0xEF);
      ASSERT_TRUE(leadOk && sjis.second >= 0x40 && sjis.second <= 0xFC && sjis.second != 0x7F) << j1 << "," << j2;
      EXPECT_TRUE(seen.insert(sjis.first << 8 | sjis.second).second);
      const BytePair back = ShiftJisToJis(sjis);
      ASSERT_EQ(back.first, jis.first);
      ASSERT_EQ(back.second, jis.second);
    }
  }
}

TEST(JapaneseEncodings, Iso2022JpEscapesSelectModes) {
  // ESC $ @ and ESC K select double bytes, ESC ( H and an unknown ESC ( X
  // single bytes, and a line end resets the mode.
  EXPECT_EQ(Iso2022JpToShiftJis("\x1B$@\x24\x22\x1B(H\x24\x22\x1BK\x24\x22\n\x24\x22\x1B$B\x24\x22\x1B(X\x24"),
            "\x82\xA0$\"\x82\xA0\n$\"\x82\xA0$");
  // Katakana mode only shifts the katakana bytes.
  EXPECT_EQ(Iso2022JpToShiftJis("\x1B(I\x36 \x1B"), "\xB6 ");
  // ESC and any other byte, a NUL too, is a sequence; one cut short by the
  // end of the text is dropped.
  EXPECT_EQ(Iso2022JpToShiftJis(std::string("\x1B$B\x1B\0\x24\x22\x1B(", 9)), "$\"");
  // A double-byte mode byte without a partner is copied.
  EXPECT_EQ(Iso2022JpToShiftJis("\x1B$B\x24\x22\x24"), "\x82\xA0$");
}

TEST(JapaneseEncodings, CharactersTheTargetLacksBecomeQuestionMarks) {
  // JIS X 0212 in EUC-JP, and vendor rows of Shift-JIS (Python: errors="replace").
  EXPECT_EQ(EucJpToShiftJis("a\x8F\xB0\xA1" "b"), "a?b");
  EXPECT_EQ(ShiftJisToEucJp("\xFA\x40x"), "?x");
  EXPECT_EQ(ShiftJisToIso2022Jp("\x82\xA0\xFA\x40x"), "\x1B$B\x24\x22\x1B(J?x");
}

TEST(JapaneseEncodings, BytesFormingNoCharacterAreCopied) {
  EXPECT_EQ(EucJpToShiftJis("\xA4" "A\x8E" "A\xA4"), "\xA4" "A\x8E" "A\xA4");
  EXPECT_EQ(ShiftJisToEucJp("\x82\x7F\x82"), "\x82\x7F\x82");
  EXPECT_EQ(ShiftJisToIso2022Jp("\x80\x82"), "\x80\x82");
}

}  // namespace
