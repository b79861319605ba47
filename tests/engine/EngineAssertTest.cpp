// The assertion report's text and the always-on assertion macro.
#include <gtest/gtest.h>

#include <string>

#include "engine/EngineAssert.h"
#include "standin/win32/Win32Control.h"
#include "support/AssertionCapture.h"

TEST(ReportAssertion, ShowsMessageFileAndLine) {
  AssertionCapture capture;
  // The message brings its own carriage return; the report adds another before the file name and
  // line number.
  ReportAssertion("failed assertion: \rAppend called on invalid SemBase type", "sem.cpp", 42);
  ASSERT_EQ(capture.Count(), 1u);
  EXPECT_EQ(capture.Reports()[0].text,
            "failed assertion: \rAppend called on invalid SemBase type\rsem.cpp line 42");
  EXPECT_EQ(capture.Reports()[0].line, 42);
}

TEST(ReportAssertion, ShowsOneMessageBoxAndReturns) {
  AssertionCapture capture;
  std::vector<std::string> boxes;
  // Starts at a value other than the expected 0, so the last check also proves that the hook ran.
  UINT style = 99;
  win32standin::SetMessageBoxHook([&](const char* text, const char* caption, UINT type) {
    boxes.push_back(std::string(caption) + "|" + text);
    style = type;
  });
  ReportAssertion("broken", "a.cpp", 3);
  // The hook refers to local variables of this test and must be removed before they go out of
  // scope.
  win32standin::SetMessageBoxHook(nullptr);
  EXPECT_EQ(boxes, std::vector<std::string>{"Assertion failed|broken\ra.cpp line 3"});
  EXPECT_EQ(style, 0u);
}

// The text holds at most 1022 characters. The part "\rf.cpp line " takes 12, so a message of 1010
// fills the text exactly and the number is dropped, while a message of 1200 is itself cut and
// loses the file name too.
TEST(ReportAssertion, CutsTextToLimitAndDropsLineWithoutRoom) {
  struct Case {
    size_t messageLength;
    std::string expectedTail;
  } cases[] = {
      {1200, std::string(4, 'm')},  // the message alone fills the text
      {1010, "\rf.cpp line "},      // 1022 used: no room for the number
      {1000, "\rf.cpp line 7"},     // 1016 used: the number fits
  };
  for (const Case& c : cases) {
    AssertionCapture capture;
    std::string message(c.messageLength, 'm');
    ReportAssertion(message.c_str(), "f.cpp", 7);
    ASSERT_EQ(capture.Count(), 1u);
    const std::string& text = capture.Reports()[0].text;
    EXPECT_LE(text.size(), 1022u) << c.messageLength;
    EXPECT_EQ(text.substr(text.size() - c.expectedTail.size()), c.expectedTail) << c.messageLength;
  }
}

TEST(EngineAssert, ReportsConditionOnlyWhenFalseAndGivesItsTruth) {
  AssertionCapture capture;
  int count = 3;
  EXPECT_TRUE(ENGINE_ASSERT(count == 3));
  EXPECT_TRUE(capture.Reports().empty());
  // The macro is an expression with the condition's truth as its value, so callers can branch on
  // it; the report carries the condition as written in the source.
  EXPECT_FALSE(ENGINE_ASSERT(count > 5));
  ASSERT_EQ(capture.Count(), 1u);
  EXPECT_EQ(capture.Reports()[0].message, "count > 5");
  EXPECT_NE(capture.Reports()[0].file.find("EngineAssertTest.cpp"), std::string::npos);
}

TEST(EngineAssert, NestedCapturesRestoreTheOuterOne) {
  AssertionCapture outer;
  {
    AssertionCapture inner;
    ENGINE_ASSERT(false);
    EXPECT_EQ(inner.Count(), 1u);
  }
  // With the inner capture gone this report reaches the outer one, which must not have seen the
  // inner "false".
  ENGINE_ASSERT(1 == 2);
  EXPECT_EQ(outer.Messages(), std::vector<std::string>{"1 == 2"});
}
