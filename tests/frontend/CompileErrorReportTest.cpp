// Compile-error reports reach the listener with their number, range and
// arguments, and always mark the compilation failed.
#include "frontend/CompileErrorReport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/TextEncodingUtil.h"
#include "frontend/ParseStart.h"
#include "frontend/Scanner.h"
#include "frontend/SrcContext.h"
#include "support/AssertionCapture.h"

namespace {

// Holds copies of what a record carried, so a test can check it after the reporting call has
// returned.
struct Received {
  uint8_t code;
  SourceRange range;
  std::vector<std::string> arguments;
  std::vector<uint32_t> encodings;
  // Read from gContext while the listener runs, which shows that the failure is marked before the
  // listener hears of it.
  bool hadErrorDuringReport;
};

class RecordingListener : public CompileErrorListener {
 public:
  // Each argument adds one entry to both lists, so arguments[i] and encodings[i] describe the same
  // string.
  bool Report(const CompileErrorRecord& record) override {
    Received received{record.code, record.range, {}, {}, gContext->mHadError != 0};
    for (uint32_t i = 0; i < record.arguments.size(); ++i) {
      received.arguments.push_back(record.arguments[i].CString());
      received.encodings.push_back(record.arguments[i].Encoding());
    }
    mReports.push_back(received);
    return true;
  }
  std::vector<Received> mReports;
};

class CompileErrorReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    BeginParse(&mContext);
    mContext.mErrorListener = &mListener;
  }
  // gContext is global while mContext dies with the fixture. Left set, it would dangle and break
  // the later test that requires it to be null.
  void TearDown() override { gContext = nullptr; }
  SrcContext mContext;
  RecordingListener mListener;
};

TEST_F(CompileErrorReportTest, ReportErrorStampsTheScannersLineWithoutColumns) {
  StartScanning("a\nb c");
  NextToken();
  NextToken();
  NextToken();
  ReportError(kErrorNoLoopOpen);
  ASSERT_EQ(mListener.mReports.size(), 1u);
  const Received& r = mListener.mReports[0];
  EXPECT_EQ(r.code, kErrorNoLoopOpen);
  EXPECT_EQ(r.range.startLine, 1u);
  EXPECT_EQ(r.range.endLine, 1u);
  // A column of -1 means that the report knows the line only.
  EXPECT_EQ(r.range.startColumn, -1);
  EXPECT_EQ(r.range.endColumn, -1);
  EXPECT_TRUE(r.arguments.empty());
  EXPECT_TRUE(r.hadErrorDuringReport);
}

TEST_F(CompileErrorReportTest, ReportErrorAtPassesTheRangeUnchangedInOrder) {
  // The same number comes twice on purpose: repeated errors must each arrive, not be merged into
  // one, which gives three reports.
  for (uint8_t number : {kErrorNotAssignable, kErrorNotAssignable, kErrorNotYetSupported}) {
    ReportErrorAt(number, SourceRange{3, 4, 5, 6});
  }
  ASSERT_EQ(mListener.mReports.size(), 3u);
  EXPECT_EQ(mListener.mReports[2].code, kErrorNotYetSupported);
  const SourceRange& range = mListener.mReports[0].range;
  EXPECT_EQ(range.startLine, 3u);
  EXPECT_EQ(range.startColumn, 4);
  EXPECT_EQ(range.endLine, 5u);
  EXPECT_EQ(range.endColumn, 6);
  EXPECT_EQ(mContext.mHadError, 1);
}

TEST_F(CompileErrorReportTest, ArgumentsArriveInTheSystemEncodingAndAreConvertedInPlace) {
  SimpleVector<QUORstring> arguments;
  QUORstring name;
  // The bytes C3 A9 are one character in UTF-8, so three bytes here hold two characters. In code
  // page 1252 that character is the single byte E9, and the text shrinks to two bytes.
  name.SetBytes("j\xC3\xA9", 3);
  name.SetEncoding(kEncodingUTF8);
  arguments.Append(name);
  arguments.Append(QUORstring("i"));
  ReportErrorWithArgs(kErrorNextNameMismatch, SourceRange{0, 5, 0, 8}, arguments);
  ASSERT_EQ(mListener.mReports.size(), 1u);
  const Received& r = mListener.mReports[0];
  EXPECT_EQ(r.code, kErrorNextNameMismatch);
  ASSERT_EQ(r.arguments.size(), 2u);
  EXPECT_EQ(r.arguments[0], "j\xE9");  // the stand-in's system code page is 1252
  EXPECT_EQ(r.encodings[0], SystemTextEncoding());
  EXPECT_EQ(r.arguments[1], "i");
  // The caller's own list is checked after the call: the conversion rewrites its strings, so a
  // caller cannot count on them keeping their first encoding.
  EXPECT_EQ(arguments[0].Encoding(), SystemTextEncoding());
  EXPECT_STREQ(arguments[0].CString(), "j\xE9");

  SimpleVector<QUORstring> none;
  ReportErrorWithArgs(kErrorLoopNotOpen, SourceRange{}, none);
  EXPECT_TRUE(mListener.mReports[1].arguments.empty());
}

// No listener is attached here, so the flag is the only trace of the error.
TEST(CompileErrorReportWithoutListener, OnlySetsTheFlag) {
  SrcContext context;
  BeginParse(&context);
  ReportError(kErrorSyntax);
  EXPECT_EQ(context.mHadError, 1);
  gContext = nullptr;
}

TEST(CompileErrorReportWithoutContext, IsAReportedInvariantAndDoesNothingElse) {
  // A precondition on the tests that ran before: each one that set the global must have cleared
  // it.
  ASSERT_EQ(gContext, nullptr);
  AssertionCapture capture;
  ReportError(kErrorSyntax);
  SimpleVector<QUORstring> arguments;
  ReportErrorWithArgs(kErrorSyntax, SourceRange{}, arguments);
  // Each call reports once, and the message is the text of the condition that failed, so two calls
  // give two equal entries.
  EXPECT_EQ(capture.Messages(), (std::vector<std::string>{"gContext", "gContext"}));
}

TEST(CompileErrorListenerBase, AnswersFalse) {
  CompileErrorListener listener;
  EXPECT_FALSE(listener.ShouldStop(1, 2));
  EXPECT_FALSE(listener.Report(CompileErrorRecord(1, SourceRange{}, SimpleVector<QUORstring>())));
}

}  // namespace
