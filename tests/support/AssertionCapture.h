// Assertion reports in tests. Every test binary that includes this header
// fails the running test on any report made outside an AssertionCapture;
// a test that expects reports collects them with one:
//   AssertionCapture capture;
//   vector[5];
//   EXPECT_EQ(capture.Messages(), std::vector<std::string>{"i < mQtyItems"});
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/EngineAssert.h"

struct CapturedAssertion {
  std::string message;
  std::string file;
  int32_t line;
  std::string text;  // as the message box shows it
};

class AssertionCapture {
 public:
  AssertionCapture() : mOuter(sActive), mPrevious(SetAssertionHook(&Capture)) { sActive = this; }
  ~AssertionCapture() {
    sActive = mOuter;
    SetAssertionHook(mPrevious);
  }
  AssertionCapture(const AssertionCapture&) = delete;
  AssertionCapture& operator=(const AssertionCapture&) = delete;

  const std::vector<CapturedAssertion>& Reports() const { return mReports; }
  std::vector<std::string> Messages() const {
    std::vector<std::string> messages;
    for (const CapturedAssertion& report : mReports) messages.push_back(report.message);
    return messages;
  }
  size_t Count() const { return mReports.size(); }
  void Clear() { mReports.clear(); }

 private:
  static void Capture(const AssertionReport& report) {
    sActive->mReports.push_back({report.message != nullptr ? report.message : "",
                                 report.file != nullptr ? report.file : "", report.line,
                                 report.text});
  }

  static inline AssertionCapture* sActive = nullptr;
  AssertionCapture* mOuter;
  AssertionHook mPrevious;
  std::vector<CapturedAssertion> mReports;
};

namespace assertion_guard {

inline void FailOnReport(const AssertionReport& report) {
  ADD_FAILURE_AT(report.file != nullptr ? report.file : "?", report.line)
      << "unexpected assertion report: " << (report.message != nullptr ? report.message : "");
}

class Environment : public ::testing::Environment {
 public:
  void SetUp() override { SetAssertionHook(&FailOnReport); }
  void TearDown() override { SetAssertionHook(nullptr); }
};

inline const bool kInstalled = (::testing::AddGlobalTestEnvironment(new Environment), true);

}  // namespace assertion_guard
