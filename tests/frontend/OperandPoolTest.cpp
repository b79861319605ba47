// Sharing and ownership of pooled operands.
#include "frontend/OperandPool.h"

#include <gtest/gtest.h>
#include <vector>

#include "frontend/ParseStart.h"
#include "support/AssertionCapture.h"

namespace {

// Gives a literal the UTF-8 encoding tag, so a test can compare two strings that differ only in
// their encoding.
QUORstring Utf8(const char* text) {
  QUORstring s(text);
  s.SetEncoding(kEncodingUTF8);
  return s;
}

// Sharing is checked by pointer identity. A signed and an unsigned 7 get one operand each, while
// the 64-bit 7 gets a new one on every call. The first two arguments are the low and high words,
// so (1, 2) stands for 2 * 2^32 + 1.
TEST(OperandPool, Int32AndUInt32ConstantsAreSharedPerValueAndKind) {
  OperandPool pool;
  TacConstant* a = pool.IntegerConstant(7, 0, kSInt32Type);
  EXPECT_EQ(a, pool.IntegerConstant(7, 0, kSInt32Type));
  TacConstant* u = pool.IntegerConstant(7, 0, kUInt32Type);
  EXPECT_NE(u, a);
  EXPECT_EQ(u, pool.IntegerConstant(7, 0, kUInt32Type));
  EXPECT_EQ(u->mType.GetMainType(), kUInt32Type);
  TacConstant* wide = pool.IntegerConstant(7, 0, kSInt64Type);
  EXPECT_NE(wide, pool.IntegerConstant(7, 0, kSInt64Type));
  TacConstant* big = pool.IntegerConstant(1, 2, kUInt64Type);
  EXPECT_EQ(big->GetValue().uHighWord, 2u);
}

// Values count up into an index while large ones go to a map; a value made
// in the map before the index reached it keeps its operand afterwards.
TEST(OperandPool, Int32ConstantsKeepOneOperandPerValueAsTheIndexGrows) {
  OperandPool pool;
  // 70000 and 5000 are made here out of order and are met again by the count below; 2000000000 and
  // the negative values stay outside its range.
  const int32_t early[] = {70000, 2000000000, -1, -65536, 5000};
  std::vector<TacConstant*> made;
  for (int32_t value : early) made.push_back(pool.Int32Constant(value));
  std::vector<TacConstant*> counted;
  // Starts at 0 without gaps, so each value is also its own subscript in counted, and ends just
  // past 70000 to cross the largest early value it can reach.
  for (int32_t value = 0; value <= 70001; ++value) counted.push_back(pool.Int32Constant(value));
  EXPECT_EQ(counted[70000], made[0]);
  EXPECT_EQ(counted[5000], made[4]);
  for (size_t i = 0; i < made.size(); ++i) {
    SCOPED_TRACE(early[i]);
    EXPECT_EQ(made[i], pool.Int32Constant(early[i]));
    EXPECT_EQ(made[i]->GetValue().uSInt32, early[i]);
    EXPECT_EQ(made[i]->mType.GetMainType(), kSInt32Type);
  }
  for (int32_t value : {0, 1, 4095, 4096, 65536, 70001}) {
    SCOPED_TRACE(value);
    EXPECT_EQ(counted[value], pool.Int32Constant(value));
    EXPECT_EQ(counted[value]->GetValue().uSInt32, value);
  }
  EXPECT_NE(counted[1], counted[0]);
  // The same number in another integer kind must not find the signed operand.
  EXPECT_NE(pool.IntegerConstant(12, 0, kUInt32Type), pool.Int32Constant(12));
}

TEST(OperandPool, UnknownIntegerTypeIsReportedAndGivesNoOperand) {
  OperandPool pool;
  // Must exist before the call, so that the failed assertion is recorded as a message that can be
  // compared.
  AssertionCapture capture;
  EXPECT_EQ(pool.IntegerConstant(1, 0, kReal64Type), nullptr);
  EXPECT_EQ(capture.Messages(), std::vector<std::string>{"failed assertion: \runknown integer type"});
}

// Letter case separates two constants, but the encoding tag does not: "abc" marked as UTF-8 finds
// the operand made from the untagged text.
TEST(OperandPool, StringConstantsAreSharedPerExactText) {
  OperandPool pool;
  TacConstant* abc = pool.StringConstant(QUORstring("abc"));
  EXPECT_NE(abc, pool.StringConstant(QUORstring("ABC")));
  EXPECT_EQ(abc, pool.StringConstant(Utf8("abc")));
  EXPECT_EQ(abc->mType.GetMainType(), kStringType);
}

TEST(OperandPool, ConstantSharesInt32StringAndBooleanOnly) {
  // Runs before gTrue and gFalse are compared, since Boolean constants come back as those shared
  // operands and not as ones made by this pool.
  MakeSharedOperands();
  OperandPool pool;
  EXPECT_EQ(pool.Constant(ConstantValue(5), DataType(kBooleanType)), gTrue);
  EXPECT_EQ(pool.Constant(ConstantValue(0), DataType(kBooleanType)), gFalse);
  // Both routes must meet in one operand: -3 is passed as the low word 0xFFFFFFFD with a high word
  // of all ones, its sign extension.
  EXPECT_EQ(pool.Constant(ConstantValue(-3), DataType(kSInt32Type)),
            pool.IntegerConstant(static_cast<uint32_t>(-3), ~0u, kSInt32Type));
  ConstantValue text;
  text.uString = QUORstring("t");
  EXPECT_EQ(pool.Constant(text, DataType(kStringType)), pool.StringConstant(QUORstring("t")));
  // Unlike IntegerConstant, which shares unsigned 32-bit values, this route makes a new operand
  // each time.
  EXPECT_NE(pool.Constant(ConstantValue(9), DataType(kUInt32Type)),
            pool.Constant(ConstantValue(9), DataType(kUInt32Type)));
  EXPECT_NE(pool.Constant(ConstantValue(1.5), DataType(kReal64Type)),
            pool.Constant(ConstantValue(1.5), DataType(kReal64Type)));
}

}  // namespace
