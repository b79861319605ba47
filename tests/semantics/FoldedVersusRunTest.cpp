// Every fold against the run: each operator on two constants is folded,
// and the same operator on two variables is generated, linked and run with
// the same values; both must give the same bits (NaN as NaN). The table of
// values holds the unsigned upper halves, the limits that overflow and NaN.
#include <cmath>
#include <cstring>
#include <map>

#include "CodeFixture.h"
#include "SemanticsFixture.h"
#include "TestLinker.h"
#include "engine/GeneratedCodeCall.h"

namespace {

// A typed value as raw bits, so that results can be compared exactly. Types of up to four bytes
// use the low word and leave the high word zero: -7 as Int32 is 0xFFFFFFF9. The type kNoType marks
// an absent second operand.
struct Value {
  MainType type;
  uint64_t bits;
};

Value D(double v) {
  uint64_t bits;
  std::memcpy(&bits, &v, 8);
  return {kReal64Type, bits};
}

Value S(float v) {
  // The pattern of the Single lands in the low word; the return widens it with zeros.
  uint32_t bits;
  std::memcpy(&bits, &v, 4);
  return {kReal32Type, bits};
}

// Decides in one place whether a value takes two words in a constant, as an argument and as a
// result. Constant, Run and FoldedBits must agree on this.
bool IsEightByte(MainType type) {
  return type == kSInt64Type || type == kUInt64Type || type == kCurrencyType || type == kReal64Type;
}

// Compare folds an operation on two constants and, if no code remains, builds the same operation
// on variables. Run turns those lines into a linked routine and calls it with the same bits.
// FoldedBits and Run return their results in one common form, so a plain comparison is enough
// except for NaN.
class FoldedVersusRunTest : public SemanticsTest {
 protected:
  SemRef Constant(const Value& v) {
    if (IsEightByte(v.type)) return Const(ConstantValue(uint32_t(v.bits), uint32_t(v.bits >> 32)), DataType(v.type));
    return Const(ConstantValue(int32_t(uint32_t(v.bits))), DataType(v.type));
  }

  // The value's code built into a routine F(a, b) of its own, run with the
  // two values; the bits of the result as its type holds them.
  uint64_t Run(const SemRef& code, TacAddr* a, TacAddr* b, const Value& va, const Value& vb) {
    CodeFixture f;
    f.Begin("F");
    // Maps each operand of the source lines to a local of the new routine. One operand gets the
    // same local each time it appears, which keeps the data flow between the lines.
    std::map<TacAddr*, TacAddr*> locals;
    auto local = [&](TacAddr* operand) -> TacAddr* {
      // Absent operands and constants belong to no routine and pass through unchanged.
      if (operand == nilTacAddr || operand->IsConstant()) return operand;
      // A reference into the map: a new operand starts as null, and the assignment below stores
      // its local for later lines.
      TacAddr*& mapped = locals[operand];
      if (mapped == nullptr) mapped = f.Local(operand->mType);
      return mapped;
    };
    // Parameters are mapped before the lines are copied, so the lines that read a and b find the
    // locals that receive the arguments.
    if (b == nilTacAddr) {
      f.Params({local(a)});
    } else {
      f.Params({local(a), local(b)});
    }
    // Copies the lines in order, changing only their operands.
    for (TacLine* line = code->Code()->Head(); line != nullptr; line = line->next) {
      f.Line(line->op, local(line->opA), local(line->opB), local(line->result));
    }
    TacAddr* result = local(code->GetAddr());
    f.End(result);
    SmartRef<CompiledUnit> unit = f.Generate(AlignedOptions());
    TestLinker linker(TestLinker::RuntimeEntries());
    if (!unit || !linker.Link(*unit)) {
      // A fatal gtest check cannot be used in a function that returns a value, so the failure is
      // recorded and 0 is returned.
      ADD_FAILURE() << "not linked: " << linker.Failure();
      return 0;
    }
    GeneratedCallArguments arguments;
    for (const Value& v : {va, vb}) {
      // Skips the absent second value of a conversion, so the arguments match the single
      // parameter.
      if (v.type == kNoType) continue;
      // The width of each argument must match its parameter, or the routine would read the
      // following one from the wrong place.
      if (IsEightByte(v.type)) {
        arguments.Int64(v.bits);
      } else {
        arguments.Word(uint32_t(v.bits));
      }
    }
    const void* entry = linker.Entry("F");
    MainType type = result->mType.GetMainType();
    if (type == kReal64Type) return D(arguments.CallDouble(entry)).bits;
    // A Single result is fetched as a Double and narrowed again, so that its own four-byte pattern
    // is compared.
    if (type == kReal32Type) return S(float(arguments.CallDouble(entry))).bits;
    if (IsEightByte(type)) return arguments.Call64(entry);
    uint32_t word = arguments.Call(entry);
    // Only the low byte of a Boolean result is read, and any nonzero value becomes 1 to match the
    // folded constant.
    return type == kBooleanType ? (word & 0xFF) != 0 : word;
  }

  static uint64_t FoldedBits(const SemRef& folded) {
    const ConstantValue& value = folded->GetAddr()->GetValue();
    MainType type = folded->GetType().GetMainType();
    // Joins the two words. Both go through unsigned types, since a negative low word would
    // otherwise spread its sign over the high half.
    if (IsEightByte(type)) return uint32_t(value.uSInt32) | uint64_t(value.uHighWord) << 32;
    // The same zero extension as in Run: -7 gives 0xFFFFFFF9 on both sides.
    return uint32_t(value.uSInt32);
  }

  // NaN has many bit patterns, so the fold and the run may differ in bits and still agree. Other
  // types have no NaN and give false.
  static bool IsNaN(MainType type, uint64_t bits) {
    if (type == kReal64Type) {
      double d;
      std::memcpy(&d, &bits, 8);
      return std::isnan(d);
    }
    if (type == kReal32Type) {
      float f;
      uint32_t word = uint32_t(bits);
      std::memcpy(&f, &word, 4);
      return std::isnan(f);
    }
    return false;
  }

  // Folds a op b; when it folds, runs the same operation on variables.
  void Compare(uint32_t op, const Value& a, const Value& b) {
    SemRef folded;
    ExprBinaryOperator(folded, Constant(a), op, Constant(b));
    if (folded->Code() != nullptr) return;  // left to the run time
    // Counted only after the fold has succeeded, so operations left to the run time do not add to
    // the total.
    ++mCompared;
    // Variables of the same types lead to the same choice of common type, but cannot be folded.
    SemRef va = Var("a", DataType(a.type)), vb = Var("b", DataType(b.type));
    SemRef code;
    ExprBinaryOperator(code, va, op, vb);
    uint64_t ran = Run(code, va->GetAddr(), vb->GetAddr(), a, b);
    uint64_t bits = FoldedBits(folded);
    MainType type = folded->GetType().GetMainType();
    // Both sides must be NaN; if only one is, the comparison below fails.
    if (IsNaN(type, bits) && IsNaN(type, ran)) return;
    EXPECT_EQ(bits, ran) << TypeToName(DataType(a.type)).CString() << " " << std::hex << a.bits << " op " << op
                         << " " << TypeToName(DataType(b.type)).CString() << " " << b.bits << " gives "
                         << OperandText(folded);
  }

  // Lets a test demand a minimum of real comparisons, since it would otherwise pass even if
  // nothing were folded.
  int mCompared = 0;
};

const uint32_t kAllOperators[] = {kOperatorAdd,    kOperatorSubtract,     kOperatorMultiply, kOperatorDivide,
                                  kOperatorIntegerDivide, kOperatorModulo, kOperatorPower,   kOperatorEqual,
                                  kOperatorNotEqual, kOperatorLess,       kOperatorLessEqual, kOperatorGreater,
                                  kOperatorGreaterEqual};

TEST_F(FoldedVersusRunTest, FoldsGiveWhatTheGeneratedCodeComputes) {
  // Each row holds one type and is crossed with itself in both orders, 265 pairs in all. A row
  // ends up testing each limit as left and as right operand.
  const std::vector<std::vector<Value>> rows = {
      {{kSInt32Type, 0}, {kSInt32Type, 7}, {kSInt32Type, uint32_t(-7)}, {kSInt32Type, 2},
       {kSInt32Type, 0x7FFFFFFF}, {kSInt32Type, 0x80000000u}, {kSInt32Type, 0xFFFFFFFFu}},
      {{kUInt32Type, 0}, {kUInt32Type, 7}, {kUInt32Type, 2}, {kUInt32Type, 0x7FFFFFFF}, {kUInt32Type, 0x80000000u},
       {kUInt32Type, 0xFFFFFFFFu}},
      {{kSInt64Type, 0}, {kSInt64Type, 7}, {kSInt64Type, uint64_t(-7)}, {kSInt64Type, uint64_t(-1)},
       {kSInt64Type, 0x8000000000000000ull}, {kSInt64Type, 0x7FFFFFFFFFFFFFFFull}, {kSInt64Type, 0x100000000ull}},
      {{kUInt64Type, 0}, {kUInt64Type, 7}, {kUInt64Type, 0xFFFFFFFFull}, {kUInt64Type, 0x8000000000000000ull},
       {kUInt64Type, ~0ull}},
      {D(0), D(-0.0), D(1.5), D(-7.9), D(2), D(3e9), D(1e300), D(INFINITY), D(NAN)},
      {S(0), S(1.5f), S(-7.9f), S(3.4e38f), S(NAN)},
  };
  for (const auto& row : rows) {
    for (const Value& a : row) {
      for (const Value& b : row) {
        for (uint32_t op : kAllOperators) Compare(op, a, b);
      }
    }
  }
  // Mixed pairs: each operand converted as its own type reads.
  const std::vector<std::pair<Value, Value>> mixed = {
      {{kUInt32Type, 0xFFFFFFFFu}, {kSInt32Type, 2}}, {{kUInt32Type, 0xFFFFFFFFu}, D(0.5)},
      {{kSInt64Type, uint64_t(-3)}, {kUInt32Type, 0xFFFFFFFFu}}, {{kUInt64Type, 0x8000000000000000ull}, D(1)},
      {S(1.5f), {kSInt32Type, 1}}, {{kSInt32Type, 0x80000000u}, {kUInt64Type, 3}},
  };
  for (const auto& pair : mixed) {
    for (uint32_t op : kAllOperators) Compare(op, pair.first, pair.second);
  }
  // With the mixed pairs, 271 pairs times 13 operators make 3523 attempts, and well over a quarter
  // of them must fold.
  EXPECT_GT(mCompared, 1000);
}

// The constant conversions the compiler folds (integers to floating
// types, floating values to integers of up to four bytes) against the
// generated Convert line, compared in the target's width.
TEST_F(FoldedVersusRunTest, FoldedConversionsGiveWhatTheGeneratedCodeConverts) {
  const Value sources[] = {{kSInt32Type, uint32_t(-7)}, {kUInt32Type, 0xFFFFFFFFu}, {kSInt64Type, uint64_t(-3)},
                           {kUInt64Type, ~0ull}, {kUInt64Type, 0x8000000000000000ull}, {kSInt16Type, 0xFFFF},
                           {kUInt8Type, 0xFF}, D(2.9), D(-2.9), D(3e9), D(-3e9), D(1e19), D(NAN), D(70000.5),
                           S(2.75f), S(-1e10f)};
  const MainType targets[] = {kSInt8Type, kUInt8Type,  kSInt16Type, kUInt16Type,
                              kSInt32Type, kUInt32Type, kReal32Type, kReal64Type};
  int compared = 0;
  for (const Value& source : sources) {
    for (MainType target : targets) {
      DataType targetType(target);
      // Receives any lines the conversion needs. If it stays empty and the result is a constant,
      // the conversion was folded.
      SemRef code = NewSemCode(DataType(kNoType));
      SemRef folded = ConvertOperandToType(Constant(source), targetType, code);
      if (code->Code()->Head() != nullptr || !folded->IsConstant()) continue;
      ++compared;
      SemRef variable = Var("a", DataType(source.type));
      SemRef run = NewSemCode(DataType(kNoType));
      SemRef converted = ConvertOperandToType(variable, targetType, run);
      // The result operand is fixed first and the conversion lines are appended after it. Run
      // takes the lines and the result from this one object.
      SemRef routine = NewSemCodeWithResult(converted);
      routine->Append(run);
      // The nil operand and the kNoType value belong together: one drops the second parameter, the
      // other drops its argument.
      uint64_t ran = Run(routine, variable->GetAddr(), nilTacAddr, source, Value{kNoType, 0});
      uint64_t bits = FoldedBits(folded);
      if (IsNaN(target, bits) && IsNaN(target, ran)) continue;
      uint32_t size = targetType.StorageSize();
      // Only the bytes of the target count, since the rest of the word may differ between the two
      // sides. Two bytes give 0xFFFF. Eight bytes are handled apart because shifting a 64-bit
      // value by 64 is undefined.
      uint64_t mask = size >= 8 ? ~0ull : (1ull << (8 * size)) - 1;
      EXPECT_EQ(bits & mask, ran & mask) << TypeToName(DataType(source.type)).CString() << " " << std::hex
                                         << source.bits << " to " << TypeToName(targetType).CString();
    }
  }
  // 16 sources and 8 targets make 128 pairs; the bound keeps the test from passing when most of
  // them were skipped.
  EXPECT_GT(compared, 40);
}

}  // namespace
