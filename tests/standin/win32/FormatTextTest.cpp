// wsprintfA of the Windows stand-in, against snprintf where the two agree.
#include "standin/win32/Win32.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>

namespace {

#pragma GCC diagnostic ignored "-Wformat-nonliteral"

// Gives the same arguments to both functions and compares the returned length as well as the text,
// so a right string with a wrong count still fails.
template <typename... Args>
void ExpectLikeSnprintf(const char* format, Args... args) {
    char expected[1100];
    char actual[1100];
    const int expectedLength = std::snprintf(expected, sizeof expected, format, args...);
    EXPECT_EQ(wsprintfA(actual, format, args...), expectedLength) << format;
    EXPECT_STREQ(actual, expected) << format;
}

TEST(wsprintfA, IntegerFormsMatchSnprintf) {
    for (int value : {0, 7, -42, 123456, INT_MIN, INT_MAX}) {
        for (const char* format : {"%d", "%ld", "%i", "%5d", "%-5d|", "%05d", "%.3d", "%u", "%x", "%X", "%08X",
                                   "%#x", "%lu", "%lx", "<%d,%d>"}) {
            // The value goes in twice because "<%d,%d>" reads two. The formats with one conversion
            // leave the second unread, which printf-style functions allow.
            ExpectLikeSnprintf(format, value, value);
        }
    }
}

TEST(wsprintfA, TextFormsMatchSnprintf) {
    ExpectLikeSnprintf("%s and %s", "one", "two");
    ExpectLikeSnprintf("[%8s][%-8s][%.2s]", "abc", "abc", "abc");
    ExpectLikeSnprintf("%c%c%3c", 'a', 'b', 'c');
    ExpectLikeSnprintf("100%% of %d", 3);
}

TEST(wsprintfA, PrintsAnUnknownConversionAsItsCharacter) {
    char out[64];
    // The width in %5y is dropped, the unknown letters take no argument, so 12 is still there for
    // %d, and the lone % at the end prints nothing: "q y 12 " has 7 characters.
    EXPECT_EQ(wsprintfA(out, "%q %5y %d %", 12), 7);
    EXPECT_STREQ(out, "q y 12 ");
    EXPECT_EQ(wsprintfA(out, "%e|%*d", 5), 4);
    EXPECT_STREQ(out, "e|*d");
    EXPECT_EQ(wsprintfA(out, "%ls%lc", u"wide", u'w'), 2);
    EXPECT_STREQ(out, "sc");
}

TEST(wsprintfA, WritesAtMost1024Bytes) {
    const std::string longText(2000, 'z');
    char out[2100];
    // 1023 characters and the closing NUL make up the 1024 bytes.
    EXPECT_EQ(wsprintfA(out, "%s", longText.c_str()), 1023);
    EXPECT_EQ(std::string(out), longText.substr(0, 1023));
}

}  // namespace
