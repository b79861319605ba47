// MessageBoxA of the Windows stand-in: standard error, the hook, no waiting.
#include "standin/win32/Win32.h"
#include "standin/win32/Win32Control.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Owns copies of the strings, since the hook is handed bare pointers.
struct Shown {
    std::string text, caption;
    UINT type;
};

class MessageBoxTest : public ::testing::Test {
protected:
    // The installed lambda holds the fixture's this pointer, so it has to go before the fixture
    // does. Otherwise a later MessageBoxA would write into a destroyed vector.
    void TearDown() override { win32standin::SetMessageBoxHook(nullptr); }

    void Capture(bool alsoToStandardError) {
        win32standin::SetMessageBoxHook(
            [this](const char* text, const char* caption, UINT type) { shown.push_back({text, caption, type}); },
            alsoToStandardError);
    }

    std::vector<Shown> shown;
};

TEST_F(MessageBoxTest, WithoutHookWritesToStandardError) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(MessageBoxA(nullptr, "x > 0", "Assertion failed", 0), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Assertion failed: x > 0\n");
}

TEST_F(MessageBoxTest, HookReceivesTextCaptionAndType) {
    Capture(false);
    testing::internal::CaptureStderr();
    EXPECT_EQ(MessageBoxA(nullptr, "text", "caption", 0x30), 1);
    // A null text arrives as "" and a null caption as "Error". The hook builds std::string from
    // both pointers, which is undefined for null, so the replacement has to happen before the hook
    // runs.
    EXPECT_EQ(MessageBoxA(nullptr, nullptr, nullptr, 0), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, "text");
    EXPECT_EQ(shown[0].caption, "caption");
    EXPECT_EQ(shown[0].type, 0x30u);
    EXPECT_EQ(shown[1].text, "");
    EXPECT_EQ(shown[1].caption, "Error");
}

TEST_F(MessageBoxTest, HookCanEchoToStandardError) {
    Capture(true);
    testing::internal::CaptureStderr();
    MessageBoxA(nullptr, "both", "caption", 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "caption: both\n");
    EXPECT_EQ(shown.size(), 1u);
}

TEST_F(MessageBoxTest, HookMayShowAMessageItself) {
    int depth = 0;
    // The outer call raises depth to 1 and shows a second message from inside the hook; that one
    // raises it to 2 and stops. A plain mutex held while the hook runs would deadlock here.
    win32standin::SetMessageBoxHook([&](const char*, const char*, UINT) {
        if (++depth == 1) MessageBoxA(nullptr, "inner", "caption", 0);
    });
    MessageBoxA(nullptr, "outer", "caption", 0);
    EXPECT_EQ(depth, 2);
}

}  // namespace
