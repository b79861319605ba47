// Code-page conversions of the Windows stand-in. Expected texts were produced
// with Python 3.11's codecs (decode with errors="replace", encode likewise).
#include "standin/win32/Win32.h"
#include "standin/win32/Win32Control.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Converts the way the callers do: ask for the size, then convert.
std::u16string Decode(UINT codePage, const std::string& bytes) {
    // A null output of size 0 only asks for the number of UTF-16 units needed.
    const int size = MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::u16string wide(size, u'\0');
    const int written = MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()),
                                            wide.data(), size);
    // Both passes must agree, or a caller that allocates by the first answer gets a text of the
    // wrong length.
    EXPECT_EQ(written, size);
    return wide;
}

// The converted bytes together with the flag that tells whether a character had to be replaced.
struct Encoded {
    std::string bytes;
    BOOL usedDefault;
};

// Serves the code pages other than UTF-8: it passes a flag pointer, and with 65001 that alone
// makes the conversion fail with 0.
Encoded Encode(UINT codePage, const std::u16string& wide, const char* defaultChar = nullptr) {
    // -1 is neither TRUE nor FALSE, so a conversion that forgets to write the flag fails the
    // comparisons with either.
    Encoded result{{}, -1};
    const int length = static_cast<int>(wide.size());
    // The size is asked for without the default character. It fits the second call as long as that
    // character takes as many bytes as the page's own replacement, as "*" does in place of "?".
    const int size = WideCharToMultiByte(codePage, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
    result.bytes.assign(size, '\0');
    const int written = WideCharToMultiByte(codePage, 0, wide.data(), length, result.bytes.data(), size,
                                            defaultChar, &result.usedDefault);
    EXPECT_EQ(written, size);
    return result;
}

// The bytes come from string literals, which end at the first NUL when turned into std::string, so
// a case cannot contain a zero byte.
struct DecodeCase {
    UINT codePage;
    std::string bytes;
    std::u16string expected;
};

TEST(MultiByteToWideChar, DecodesLikePythonCodecs) {
    // In the malformed UTF-8 case, C0 and 80 give one U+FFFD each, while the truncated E2 82 gives
    // a single one and leaves 41 to be read as 'A'. ED A0 80 then gives three, F4 90 80 80 four
    // and FF one, which makes the eight before 'Z'.
    const DecodeCase cases[] = {
        {65001, "\x41\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", u"A\u00E9\u20AC\xD83D\xDE00"},
        // Overlong, truncated, surrogate, beyond U+10FFFF and stray bytes.
        {65001, "\xC0\x80\xE2\x82\x41\xED\xA0\x80\xF4\x90\x80\x80\xFF\x5A",
         u"\uFFFD\uFFFD\uFFFDA\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFDZ"},
        {1252, "\x80\xE9\x9F\x81\x41", u"\u20AC\u00E9\u0178\uFFFDA"},
        {437, "\x80\xB0\xE1\x9B", u"\u00C7\u2591\u00DF\u00A2"},
        {37, "\xC1\x81\x40\x5B\x4A\x25", u"Aa $\u00A2\n"},
        {864, "\x25\xA3\xA4", u"\u066A\u00A3\u00A4"},
        {20866, "\xC1\xE1\xFF", u"\u0430\u0410\u042A"},
        {10000, "\x80\xA5\xF0", u"\u00C4\u2022\uF8FF"},
        {20127, "\x41\x80\xFF", u"A\uFFFD\uFFFD"},
        {28605, "\xA4\xBC", u"\u20AC\u0152"},
        {1255, "\xE0\xCA\xD9", u"\u05D0\uFFFD\uFFFD"},
        {932, "\x82\xA0\x88\x9F\xB1\x5C\x87\x40\xED\x40\xF0\x40\x80\xA0\xFD",
         u"\u3042\u4E9C\uFF71\\\u2460\u7E8A\uE000\u0080\uF8F0\uF8F1"},
        // A lead byte without a valid pair: U+FFFD, and the next byte is read afresh.
        {932, "\x81\x20\x85\x40\x41\x81", u"\uFFFD \uFFFD@A\uFFFD"},
        {936, "\xC4\xE3\xBA\xC3\x81\x40\x80", u"\u4F60\u597D\u4E02\uFFFD"},
        {949, "\xC7\xD1\xB1\xDB\x81\x41\xC9\xA1", u"\uD55C\uAE00\uAC02\uFFFD\uFFFD"},
        {950, "\xA4\xA4\xA4\xE5\xA4\x80\xF9\xFE", u"\u4E2D\u6587\uFFFD\uFFFD\u2593"},
        {1361, "\x88\x61\xD9\x31\x84\x44", u"\uAC00\u3000\u3133"},
    };
    for (const DecodeCase& c : cases) {
        EXPECT_EQ(Decode(c.codePage, c.bytes), c.expected) << "code page " << c.codePage;
    }
}

// The flag is expected to be TRUE as soon as one character of the text has no code in the page.
struct EncodeCase {
    UINT codePage;
    std::u16string text;
    std::string expected;
    BOOL usedDefault;
};

TEST(WideCharToMultiByte, EncodesLikePythonCodecs) {
    const EncodeCase cases[] = {
        {1252, u"\u20AC\u00E9\u0100x", "\x80\xE9?x", TRUE},
        {437, u"\u00C7\u2591\u20AC", "\x80\xB0?", TRUE},
        {37, u"A$\u20AC", "\xC1\x5B\x6F", TRUE},  // EBCDIC's own '?'
        {10000, u"\u2122\u00A5", "\xAA\xB4", FALSE},
        // U+2252 has two codes (the lower wins), U+00A2 encodes without decoding
        // back, and a surrogate pair is one missing character.
        {932, u"\u3042\u4E9C\uFF71\\\u2460\u2252\u00A2\u00A5\xD83D\xDE00",
         "\x82\xA0\x88\x9F\xB1\x5C\x87\x40\x81\xE0\x81\x91??", TRUE},
        {936, u"\u4F60\u597D\u20AC", "\xC4\xE3\xBA\xC3?", TRUE},
        {949, u"\uD55C\uAE00", "\xC7\xD1\xB1\xDB", FALSE},
        {950, u"\u4E2D\u6587\u5341\u00A5", "\xA4\xA4\xA4\xE5\xA4\x51\xA2\x44", FALSE},
        {1361, u"\uAC00\u3000\u3131", "\x88\x61\xD9\x31\x88\x41", FALSE},
        {20127, u"A\u00E9", "A?", TRUE},
    };
    for (const EncodeCase& c : cases) {
        const Encoded result = Encode(c.codePage, c.text);
        EXPECT_EQ(result.bytes, c.expected) << "code page " << c.codePage;
        EXPECT_EQ(result.usedDefault, c.usedDefault) << "code page " << c.codePage;
    }
}

TEST(WideCharToMultiByte, Utf8ReplacesLoneSurrogates) {
    // The literals are split before 'b' because it is a hex digit and would otherwise be read as
    // part of the escape in front of it.
    const std::u16string text = u"a\xD83D\xDE00" u"b\xDC00\xD800";
    // Calls the function directly, with both default arguments null, as UTF-8 requires. The size
    // comes to 12: 1 for 'a', 4 for the pair, 1 for 'b' and 3 for the U+FFFD of each lone
    // surrogate.
    const int size = WideCharToMultiByte(65001, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                         nullptr, nullptr);
    std::string bytes(size, '\0');
    WideCharToMultiByte(65001, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size, nullptr,
                        nullptr);
    EXPECT_EQ(bytes, "a\xF0\x9F\x98\x80" "b\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(WideCharToMultiByte, UsesTheGivenDefaultCharacter) {
    // Page 1251 has codes for the first two characters, C6 and 88, but none for U+00E9, so only
    // the last one turns into the given '*'.
    const Encoded result = Encode(1251, u"\u0416\u20AC\u00E9", "*");
    EXPECT_EQ(result.bytes, "\xC6\x88*");
    EXPECT_TRUE(result.usedDefault);
}

// Every page the stand-in claims: each byte and pair it defines decodes to
// one character that encodes back to a code decoding to the same character.
TEST(CodePages, EveryDefinedCodeRoundTrips) {
    // 65001 and 1200 are left out: the first is no table of single bytes and pairs, and the second
    // is valid but not converted.
    const UINT pages[] = {37,    437,   737,   775,   850,   852,   855,   857,   860,   861,   862,
                          863,   864,   865,   866,   869,   874,   932,   936,   949,   950,   1250,
                          1251,  1252,  1253,  1254,  1255,  1256,  1257,  1258,  1361,  10000, 10004,
                          10006, 10007, 10010, 10029, 10079, 10081, 10082, 20127, 20866, 28591, 28592,
                          28593, 28594, 28595, 28596, 28597, 28598, 28599, 28605};
    for (UINT page : pages) {
        ASSERT_TRUE(IsValidCodePage(page)) << page;
        std::vector<std::string> codes;
        for (int first = 0; first < 256; ++first) {
            codes.emplace_back(1, static_cast<char>(first));
            // Pairs are tried on single-byte pages too. There they decode to two characters and
            // are dropped below, so the loop needs no list of the double-byte pages.
            for (int second = 0x30; first >= 0x80 && second < 256; ++second) {
                codes.push_back({static_cast<char>(first), static_cast<char>(second)});
            }
        }
        int defined = 0;
        for (const std::string& code : codes) {
            const std::u16string character = Decode(page, code);
            // Skips lone lead bytes, undefined codes and pairs that are really two single-byte
            // characters.
            if (character.size() != 1 || character[0] == u'\uFFFD') continue;
            ++defined;
            const Encoded back = Encode(page, character);
            EXPECT_FALSE(back.usedDefault) << page << " U+" << std::hex << int(character[0]);
            // Compares characters and not bytes, because two codes may decode to the same
            // character and the encoder can return only one of them, as with U+2252 in page 932.
            EXPECT_EQ(Decode(page, back.bytes), character) << page << " U+" << std::hex << int(character[0]);
        }
        // Without a lower bound, a page that decodes nothing would pass the loop untested. 20127
        // just meets it with its 128 seven-bit codes, since its bytes from 0x80 up are U+FFFD.
        EXPECT_GT(defined, 127) << page;
    }
}

TEST(IsValidCodePage, KnowsExactlyThePagesItConverts) {
    // 1200 counts as valid although both conversions refuse it, so a TRUE here is no promise that
    // MultiByteToWideChar will succeed.
    for (UINT page : {65001u, 1200u, 20127u, 1252u, 932u}) EXPECT_TRUE(IsValidCodePage(page)) << page;
    for (UINT page : {0u, 1u, 708u, 851u, 1201u, 10001u, 900000u, 900001u, 65000u}) {
        EXPECT_FALSE(IsValidCodePage(page)) << page;
    }
}

TEST(MultiByteToWideChar, MinusOneLengthConvertsAndCountsTheNul) {
    // Six bytes and the NUL go in. The two bytes C3 A9 make one character, so 5 characters and the
    // NUL come out.
    EXPECT_EQ(MultiByteToWideChar(65001, 0, "h\xC3\xA9llo", -1, nullptr, 0), 6);
    char16_t wide[6];
    ASSERT_EQ(MultiByteToWideChar(65001, 0, "h\xC3\xA9llo", -1, wide, 6), 6);
    // The length is given on both sides, so the comparison includes the NUL instead of stopping at
    // it.
    EXPECT_EQ(std::u16string(wide, 6), std::u16string(u"h\u00E9llo\0", 6));
    // An empty text still yields its NUL, so 1 is success and stays distinct from the 0 of a
    // failure.
    EXPECT_EQ(MultiByteToWideChar(1252, 0, "", -1, wide, 6), 1);
    EXPECT_EQ(wide[0], u'\0');
}

TEST(WideCharToMultiByte, MinusOneLengthConvertsAndCountsTheNul) {
    // U+00E9 is one byte in 1252, so three characters and the NUL need 4 bytes.
    EXPECT_EQ(WideCharToMultiByte(1252, 0, u"\u00E9t\u00E9", -1, nullptr, 0, nullptr, nullptr), 4);
    char bytes[4];
    ASSERT_EQ(WideCharToMultiByte(1252, 0, u"\u00E9t\u00E9", -1, bytes, 4, nullptr, nullptr), 4);
    EXPECT_EQ(std::string(bytes, 4), std::string("\xE9t\xE9\0", 4));
}

TEST(TextConversion, FailsWithZero) {
    char16_t wide[8];
    char bytes[8];
    BOOL used = FALSE;
    // Output too small, by one unit.
    EXPECT_EQ(MultiByteToWideChar(65001, 0, "abc", 3, wide, 2), 0);
    // The two characters take two bytes each in page 932, so 3 bytes would cut the second one in
    // half.
    EXPECT_EQ(WideCharToMultiByte(932, 0, u"\u3042\u3044", 2, bytes, 3, nullptr, nullptr), 0);
    // Unknown code pages, among them UTF-16 itself, which callers convert alone.
    EXPECT_EQ(MultiByteToWideChar(708, 0, "abc", 3, wide, 8), 0);
    EXPECT_EQ(MultiByteToWideChar(1200, 0, "abc", 3, wide, 8), 0);
    EXPECT_EQ(WideCharToMultiByte(900000, 0, u"abc", 3, bytes, 8, nullptr, nullptr), 0);
    // Bad arguments.
    EXPECT_EQ(MultiByteToWideChar(65001, 0, "abc", 0, wide, 8), 0);
    // -1 is the one negative length with a meaning; -2 is refused and not taken as "up to the
    // NUL".
    EXPECT_EQ(MultiByteToWideChar(65001, 0, "abc", -2, wide, 8), 0);
    EXPECT_EQ(MultiByteToWideChar(65001, 0, nullptr, 3, wide, 8), 0);
    // A null output is accepted only together with size 0, where it asks for the needed size.
    EXPECT_EQ(MultiByteToWideChar(65001, 0, "abc", 3, nullptr, 8), 0);
    EXPECT_EQ(MultiByteToWideChar(65001, 0, "abc", 3, wide, -1), 0);
    EXPECT_EQ(MultiByteToWideChar(65001, 8, "abc", 3, wide, 8), 0);  // flags are not supported
    EXPECT_EQ(WideCharToMultiByte(1252, 0x400, u"abc", 3, bytes, 8, nullptr, nullptr), 0);
    // UTF-8 takes no default character.
    EXPECT_EQ(WideCharToMultiByte(65001, 0, u"abc", 3, bytes, 8, nullptr, &used), 0);
    // Either of the two default arguments is enough to fail, even though "abc" would need no
    // replacement.
    EXPECT_EQ(WideCharToMultiByte(65001, 0, u"abc", 3, bytes, 8, "?", nullptr), 0);
}

TEST(GetACP, IsASettingThatStartsAt1252) {
    EXPECT_EQ(GetACP(), 1252u);
    win32standin::SetAnsiCodePage(932);
    EXPECT_EQ(GetACP(), 932u);
    // The setting outlives the test. EXPECT_EQ does not leave the function, so this line is
    // reached even when a check above fails.
    win32standin::SetAnsiCodePage(1252);
}

}  // namespace
