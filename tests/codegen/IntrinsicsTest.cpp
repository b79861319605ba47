// The intrinsic numbering, its link names and the shared operands.
#include "codegen/Intrinsics.h"

#include <gtest/gtest.h>

#include "codegen/InterRep.h"
#include "support/AssertionCapture.h"

namespace {

// Holds the intrinsic numbering in place through the name table, the operands handed out by number
// and the array-creation test. Names and operands are shared, so addresses are compared as well as
// contents.
TEST(Intrinsics, LinkNamesStandAtTheirNumbers) {
  const SimpleVector<QUORstring>& names = InitIntrinsicNames();
  // The 140 entries include the unnamed 0, so names run from 1 to 139. ASSERT stops the test
  // before a shorter table is indexed.
  ASSERT_EQ(names.size(), 140u);
  EXPECT_EQ(names[0].Length(), 0u);
  const struct {
    int32_t number;
    const char* name;
  } rows[] = {{1, "RuntimeInit"},      {3, "RuntimePow"},          {14, "RuntimeCvtSInt32ToReal64"},
              {37, "RuntimeStringCompare"}, {53, "RuntimeNewObject"}, {60, "LoadFunctionPointerFromLibrary"},
              {101, "CreateArray"},    {109, "readColorRed"},      {118, "QUORYieldToQV"},
              {119, "DebuggerHook"},   {128, "RuntimeUnlockString"}, {138, "SwapCFStringLocks"},
              {139, "RuntimeAppendString"}};
  // Samples spread over the table catch a shift: one name inserted or dropped moves all later
  // ones.
  for (const auto& row : rows) EXPECT_STREQ(names[row.number].CString(), row.name) << row.number;
  for (uint32_t number = 1; number < names.size(); ++number) {
    EXPECT_NE(names[number].Length(), 0u) << number;
    EXPECT_EQ(names[number].Encoding(), kEncodingASCII) << number;
  }
  EXPECT_EQ(&InitIntrinsicNames(), &names);
}

TEST(Intrinsics, OneSharedInt32OperandPerNumber) {
  TacAddr* operand = GetIntrinsic(kIntrinsicRuntimeNewObject);
  ASSERT_NE(operand, nullptr);
  EXPECT_EQ(GetIntrinsic(53), operand);
  EXPECT_EQ(operand->GetValue().uSInt32, 53);
  EXPECT_EQ(operand->mType.GetMainType(), kSInt32Type);
  // Number 0 has an operand although its name is empty.
  EXPECT_EQ(GetIntrinsic(0)->GetValue().uSInt32, 0);
  EXPECT_NE(GetIntrinsic(54), operand);
}

TEST(Intrinsics, NumbersOutsideTheTableAreReported) {
  AssertionCapture capture;
  // The count is itself one past the last valid number.
  EXPECT_EQ(GetIntrinsic(kQtyIntrinsics), nullptr);
  EXPECT_EQ(GetIntrinsic(-1), nullptr);
  EXPECT_EQ(capture.Count(), 2u);
}

TEST(Intrinsics, OnlyTheVariableArgumentEntriesCreateArrays) {
  EXPECT_TRUE(IsArrayCreationIntrinsic(101));
  // 102 lies between two accepted numbers, so a plain range check would not do.
  EXPECT_TRUE(IsArrayCreationIntrinsic(103));
  EXPECT_FALSE(IsArrayCreationIntrinsic(102));
  EXPECT_FALSE(IsArrayCreationIntrinsic(0));
}

}  // namespace
