// The generator base: the walk and its stops, link-item limits, operand
// classes and the register records.
#include "codegen/CodeGenerator.h"

#include <gtest/gtest.h>

#include "CodeFixture.h"
#include "frontend/ParseStart.h"
#include "support/AssertionCapture.h"

namespace {

TEST(CodeGenerator, AnEmptyListGivesAUnitWithoutRoutines) {
  CodeFixture f;
  SmartRef<CompiledUnit> unit = f.Generate();
  ASSERT_TRUE(unit);
  EXPECT_EQ(unit->mStorages.size(), 0u);
  EXPECT_EQ(unit->mProcessorFamily, CompiledUnit::kIA32Family);
  EXPECT_STREQ(unit->mName.CString(), "Unit1");
}

TEST(CodeGenerator, AnUnknownOperationReachesNoEmitterButStillGetsItsLineRecord) {
  CodeFixture f;
  f.BeginWithoutScope("F");
  f.SetSourceLine(4);
  f.Line(Nop);
  f.SetSourceLine(5);
  f.Line(Nop);
  // Overwritten after the append, so the fixture builds an ordinary Nop line and the generator is
  // what meets the value 50.
  f.code.Tail()->op = 50;
  f.SetSourceLine(6);
  AssertionCapture capture;
  f.End();
  SmartRef<CompiledUnit> unit = f.Generate();
  EXPECT_EQ(capture.Messages(), std::vector<std::string>{"0"});
  ASSERT_TRUE(unit);
  const UnitStorage* routine = FindRoutine(*unit, "F");
  ASSERT_EQ(routine->Count(), 3u);
  EXPECT_EQ(routine->Entry(1).line, 5u);
}

// Notes the line count at every query and answers true just for mIndex, so the length of counts
// tells how often the walk asked.
class StopAfter : public ErrorRecorder {
 public:
  explicit StopAfter(int32_t index) : mIndex(index) {}
  bool ShouldStop(int32_t currentLine, int32_t lineCount) override {
    counts.push_back(lineCount);
    return currentLine == mIndex;
  }
  std::vector<int32_t> counts;

 private:
  int32_t mIndex;
};

TEST(CodeGenerator, ADelegateThatAsksToStopDropsTheUnit) {
  CodeFixture f;
  f.BeginWithoutScope("F");
  f.Line(Nop);
  f.Line(Nop);
  f.End();
  StopAfter stop(1);
  CGIA32 generator;
  generator.SetOptions(IA32Options(), SimpleVector<QUORstring>());
  generator.mDelegate = &stop;
  SmartRef<ScopeList> scopes(new ScopeList);
  EXPECT_FALSE(generator.Generate(QUORstring("U"), &f.code, scopes));
  // Begin, two Nops and End make four lines. Two entries mean the walk asked twice and did not ask
  // again once the answer was true.
  EXPECT_EQ(stop.counts, (std::vector<int32_t>{4, 4}));
}

TEST(CodeGenerator, MoreThan32768LinkItemsInARoutineIsError121) {
  CodeFixture f;
  f.BeginWithoutScope("F");
  TacAddr* callee = f.LinkName("G");
  // One more than the limit; the lines share a single callee, so it is the uses that count and not
  // the distinct names.
  for (int i = 0; i < 32769; ++i) f.Line(CallByName, callee);
  f.End();
  EXPECT_FALSE(f.Generate());
  EXPECT_EQ(f.errors.codes, std::vector<int>{121});
}

// The using declaration makes the inherited member public here, so the test can call it without a
// generator object.
class ClassProbe : public CGIA32 {
 public:
  using CodeGenerator::CheckTypesMatch;
};

TEST(CodeGenerator, OperandClassesOfLinePairs) {
  MakeSharedOperands();
  struct Case {
    MainType a;
    MainType b;
    ArithmeticClass expected;
    bool reported;
  };
  // In mixed pairs of one width the signed class wins in either order, and small integers widen to
  // the 32-bit class. A reported mismatch still yields a class, here that of the first operand.
  const Case cases[] = {
      {kSInt32Type, kUInt32Type, kSigned32Class, false},  {kUInt32Type, kSInt32Type, kSigned32Class, false},
      {kSInt64Type, kUInt64Type, kSigned64Class, false},  {kUInt64Type, kSInt64Type, kSigned64Class, false},
      {kUInt64Type, kUInt64Type, kUnsigned64Class, false}, {kReal64Type, kReal32Type, kFloatClass, false},
      {kCurrencyType, kCurrencyType, kCurrencyClass, false}, {kBooleanType, kStringType, kUnsigned32Class, false},
      {kSInt16Type, kSInt8Type, kSigned32Class, false},   {kSInt32Type, kReal64Type, kSigned32Class, true},
      {kSInt64Type, kNoType, kSigned64Class, false},
  };
  for (const Case& c : cases) {
    TacConstant a(DataType(c.a), ConstantValue(0));
    TacConstant b(DataType(c.b), ConstantValue(0));
    // kNoType as second type stands for a line whose second operand is nil.
    TacLine line{Add, &a, c.b == kNoType ? nilTacAddr : &b, nilTacAddr, 0, nullptr};
    AssertionCapture capture;
    EXPECT_EQ(ClassProbe::CheckTypesMatch(line), c.expected) << int(c.a) << " " << int(c.b);
    EXPECT_EQ(capture.Count(), c.reported ? 1u : 0u);
    if (c.reported) {
      EXPECT_EQ(capture.Messages()[0], "failed assertion: \rInt32 doesn't match Double");
    }
  }
}

TEST(RegisterInfo, CountsAtMostSixtyThreeOperands) {
  MakeSharedOperands();
  // The records hold plain pointers, so each operand lives in its own allocation and stays put
  // while the vector grows.
  std::vector<std::unique_ptr<TacConstant>> operands;
  RegisterInfo info;
  for (int i = 0; i < 64; ++i) {
    operands.emplace_back(new TacConstant(DataType(kSInt32Type), ConstantValue(i)));
    info.RecordTacAddr(operands.back().get());
  }
  EXPECT_EQ(info.mRecordedTacAddrs, 63);
  EXPECT_FALSE(info.HasTacAddr(operands[63].get()));
  EXPECT_TRUE(info.HasTacAddr(operands[62].get()));
  EXPECT_EQ(info.mUsed, 1);

  RegisterInfo three;
  for (int i = 0; i < 3; ++i) three.RecordTacAddr(operands[i].get());
  three.ForgetTacAddr(operands[0].get());
  EXPECT_EQ(three.mRecordedTacAddrs, 2);
  // The last operand fills the gap: after operand 0 goes, slots 0, 1, 2 become 2, 1. Order is not
  // kept.
  EXPECT_EQ(three.GetTacAddr(0), operands[2].get());
  three.ForgetTacAddr(operands[9].get());
  EXPECT_EQ(three.mRecordedTacAddrs, 2);
}

}  // namespace
