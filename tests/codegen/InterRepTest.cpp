// Code lists, their iterator, operand queries and constant formatting.
#include "codegen/InterRep.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/AssertionCapture.h"

namespace {

// Checks code lists line by line, then operand queries, constant formatting and operation names.
// The fixture's constants 0 to 3 mark the lines: Add puts one in as opA, and Values walks the list
// and reads them back, so a whole list compares as a vector of numbers. Where a call is meant to
// be refused, an AssertionCapture in scope collects the failed conditions, and the test checks
// both the report and the fallback result.
TacConstant MakeInt(int32_t value) { return TacConstant(DataType(kSInt32Type), ConstantValue(value)); }

// Every opA must be a constant, since asking a variable for its value reports an assertion. The
// iterator starts before the first line, hence Next before Current.
std::vector<int32_t> Values(const CodeList& code) {
  std::vector<int32_t> values;
  CodeIterator it(&code);
  while (it.Next()) values.push_back(it.Current()->opA->GetValue().uSInt32);
  return values;
}

class CodeListTest : public ::testing::Test {
 protected:
  void Add(CodeList& code, TacConstant& operand) { code.AddLine(Move, &operand, &mNil, &mNil, 7); }
  TacConstant mNil = MakeInt(0);
  TacConstant mOne = MakeInt(1);
  TacConstant mTwo = MakeInt(2);
  TacConstant mThree = MakeInt(3);
};

TEST_F(CodeListTest, AppendMovesTheOtherListsLines) {
  CodeList left, right, empty;
  Add(left, mOne);
  Add(right, mTwo);
  Add(right, mThree);
  left.Append(empty);
  EXPECT_EQ(Values(left), (std::vector<int32_t>{1}));
  left.Append(right);
  EXPECT_EQ(Values(left), (std::vector<int32_t>{1, 2, 3}));
  // Both ends must be cleared, or two lists would hold the same lines.
  EXPECT_EQ(right.Head(), nullptr);
  EXPECT_EQ(right.Tail(), nullptr);
  // Shows that the tail moved too: with a stale tail, the new line would be linked behind the
  // first 1 and cut off 2 and 3.
  Add(left, mOne);
  EXPECT_EQ(Values(left), (std::vector<int32_t>{1, 2, 3, 1}));
}

TEST_F(CodeListTest, AppendIntoAnEmptyListTakesTheLines) {
  CodeList target, other;
  Add(other, mTwo);
  Add(other, mThree);
  target.Append(other);
  EXPECT_EQ(Values(target), (std::vector<int32_t>{2, 3}));
  EXPECT_EQ(target.Tail()->opA, &mThree);
  EXPECT_EQ(other.Head(), nullptr);
}

TEST_F(CodeListTest, AddLineCopyDoesNotLinkTheLists) {
  CodeList source, copy;
  Add(source, mOne);
  Add(source, mTwo);
  // The source's head has a successor, so a copy that kept its next pointer would run on into the
  // source's second line.
  copy.AddLineCopy(*source.Head());
  EXPECT_EQ(copy.Head()->next, nullptr);
  EXPECT_EQ(copy.Head()->sourceLine, 7u);
  EXPECT_EQ(Values(source), (std::vector<int32_t>{1, 2}));
}

// A list's lines go back to the line pool whole, and the pool hands them
// out again.
TEST_F(CodeListTest, DroppedLinesAllGoBackToTheLinePool) {
  // The pool outlives this test's lists, so counts are compared with a starting value, not with
  // zero.
  uint32_t before = block_recycler::sLinePool.outstanding;
  std::vector<const TacLine*> lines;
  {
    // The inner scope destroys the list, which gives its lines back before the count is checked
    // again.
    CodeList code;
    for (int i = 0; i < 5; ++i) Add(code, mOne);
    for (CodeIterator it(&code); it.Next();) lines.push_back(it.Current());
    if (block_recycler::kKeepsBlocks) {
      EXPECT_EQ(block_recycler::sLinePool.outstanding, before + 5);
    }
  }
  EXPECT_EQ(block_recycler::sLinePool.outstanding, before);
  CodeList again;
  for (int i = 0; i < 5; ++i) Add(again, mTwo);
  if (block_recycler::kKeepsBlocks) {
    std::vector<const TacLine*> reused;
    for (CodeIterator it(&again); it.Next();) reused.push_back(it.Current());
    // Only addresses are compared, as the old lines are gone. The order must match too: the first
    // new line takes the block of the first old one.
    EXPECT_EQ(reused, lines);
  }
  EXPECT_EQ(Values(again), (std::vector<int32_t>{2, 2, 2, 2, 2}));
}

TEST_F(CodeListTest, IteratorStartsWithoutACurrentLine) {
  CodeList empty;
  CodeIterator it(&empty);
  EXPECT_EQ(it.Current(), nullptr);
  EXPECT_FALSE(it.Next());
  // A finished iterator stays finished when asked again.
  EXPECT_FALSE(it.Next());
}

TEST_F(CodeListTest, NullPlacesAreRefused) {
  CodeList code;
  AssertionCapture capture;
  code.AddLine(Move, nullptr, &mNil, &mNil, 0);
  code.AddLine(Move, &mOne, &mNil, nullptr, 0);
  CodeIterator orphan(nullptr);
  EXPECT_FALSE(orphan.Next());
  EXPECT_EQ(code.Head(), nullptr);
  // Messages are the text of the failed conditions in call order, so renaming a checked parameter
  // changes them.
  EXPECT_EQ(capture.Messages(), (std::vector<std::string>{"opA != nullptr", "result != nullptr", "target"}));
}

TEST(TacAddr, EachKindAnswersItsOwnQueriesAndReportsTheOthers) {
  TacVariable variable(DataType(kReal64Type), kStackDataStorage, QUORstring("v"), 12);
  EXPECT_FALSE(variable.IsConstant());
  EXPECT_EQ(variable.GetOffset(), 12);
  EXPECT_EQ(variable.GetStorageClass(), kStackDataStorage);
  EXPECT_STREQ(variable.GetName().CString(), "v");
  TacConstant constant = MakeInt(4);
  AssertionCapture capture;
  // From here each query goes to the wrong kind of operand. Each answers zero or empty and reports
  // once, which makes four; the valid queries above ran before the capture began.
  EXPECT_EQ(variable.GetValue().uSInt32, 0);
  EXPECT_EQ(constant.GetOffset(), 0);
  EXPECT_EQ(constant.GetStorageClass(), 0);
  EXPECT_EQ(constant.GetName().Length(), 0u);
  EXPECT_EQ(capture.Count(), 4u);
}

// Returns a std::string so that the cases compare characters, not pointers.
std::string Formatted(const ConstantValue& value, MainType type) {
  return value.FormatConstant(DataType(type)).CString();
}

TEST(FormatConstant, WritesEachTypeAsSourceText) {
  ConstantValue text;
  text.uString = QUORstring("abc");
  // Edge cases: only 1 is True, so 2 gives False; an 8-bit integer gives empty text; negative zero
  // loses its sign. The Real32 value sits in the first word as single-precision bits, 0x3FC00000
  // being 1.5.
  const struct {
    ConstantValue value;
    MainType type;
    const char* expected;
  } cases[] = {
      {ConstantValue(1), kBooleanType, "True"},
      {ConstantValue(0), kBooleanType, "False"},
      {ConstantValue(2), kBooleanType, "False"},
      {ConstantValue(-42), kSInt32Type, "-42"},
      {ConstantValue(5), kSInt8Type, ""},
      {ConstantValue(2.5), kReal64Type, "2.5"},
      {ConstantValue(-0.0), kReal64Type, "0"},
      {ConstantValue(0x3FC00000u, 0u), kReal32Type, "1.5"},
      {ConstantValue(255), kColorType, "&c000000FF"},
      {text, kStringType, "\"abc\""},
      {ConstantValue(0), kNilType, "Nil"},
      {ConstantValue(0), kObjectType, "Nil"},
  };
  for (const auto& c : cases) EXPECT_EQ(Formatted(c.value, c.type), c.expected) << c.expected;
}

TEST(FormatConstant, NilWithAValueIsAReportedInvariant) {
  AssertionCapture capture;
  // The text is still Nil; the nonzero value shows only in the report.
  EXPECT_EQ(Formatted(ConstantValue(3), kVariantType), "Nil");
  EXPECT_EQ(capture.Messages(), std::vector<std::string>{"0 == uSInt32"});
}

TEST(ConstantValue, WordsOfWideValues) {
  ConstantValue real(1.0);
  // The double 1.0 is 0x3FF0000000000000, so its low word is 0. The two-word constructor below
  // takes the low word first.
  EXPECT_EQ(static_cast<uint32_t>(real.uSInt32), 0u);
  EXPECT_EQ(real.uHighWord, 0x3FF00000u);
  EXPECT_EQ(ConstantValue(0xFFFFFFFFu, 0x7FFFFFFFu).AsInt64(), INT64_MAX);
  EXPECT_EQ(kEmptyConstantValue.uSInt32, 0);
  EXPECT_EQ(kEmptyConstantValue.uHighWord, 0u);
  EXPECT_EQ(kEmptyConstantValue.uString.Length(), 0u);
}

TEST(TacOps, NamesFollowTheNumbering) {
  EXPECT_STREQ(TacOpName(Nop), "Nop");
  EXPECT_STREQ(TacOpName(40), "CallIntrinsic");
  EXPECT_STREQ(TacOpName(SetRoutineOption), "SetRoutineOption");
  // Pins the number itself, since the name check above would still pass if name and constant moved
  // together.
  EXPECT_EQ(SetRoutineOption, 49);
}

}  // namespace
