// Comparisons and conversions, generated and run: signed and unsigned
// words, 64-bit sequences, NaN on the x87, and every row of the conversion
// table with the run-time entries' results for values out of range.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "CodeFixture.h"
#include "TestLinker.h"
#include "engine/GeneratedCodeCall.h"
#include "support/AssertionCapture.h"

namespace {

using Texts = std::vector<std::string>;

// One row of the comparison table. The label only serves the failure message; expected is as wide
// as the 64-bit results of the conversion table, though a comparison yields only 0 or 1.
struct Case {
  const char* label;
  uint8_t op;
  TypedValue a;
  TypedValue b;
  uint64_t expected;
};

TEST(CGIA32Compare, ComparisonsGiveOneOrZero) {
  const double kNaN = std::numeric_limits<double>::quiet_NaN();
  // Rows that differ in one detail separate the rules. For "64 low words unsigned" both high words
  // are 0, so the low words 0x7FFFFFFF and 0x80000000 decide; a signed compare of them would see a
  // negative right side and give 0. In "UInt32 with Int32 compares signed" the bits 0xFFFFFFFF
  // count as -1, which is below 0. A NaN on either side, or on both, makes each comparison false
  // except CmpNE.
  const Case cases[] = {
      {"eq", CmpEQ, I32(3), I32(3), 1},
      {"ne", CmpNE, I32(3), I32(3), 0},
      {"lt signed", CmpLT, I32(-1), I32(1), 1},
      {"lt unsigned", CmpLT, U32(0xFFFFFFFFu), U32(1), 0},
      {"UInt32 with Int32 compares signed", CmpLT, U32(0xFFFFFFFFu), I32(0), 1},
      {"le equal", CmpLE, I32(5), I32(5), 1},
      {"le unsigned", CmpLE, U32(6), U32(5), 0},
      {"Int8 operands", CmpLT, Of(kSInt8Type, 0xFF), Of(kSInt8Type, 0), 1},
      {"64 eq", CmpEQ, I64(0x100000001ll), I64(0x100000001ll), 1},
      {"64 eq low differs", CmpEQ, I64(0x100000001ll), I64(0x100000002ll), 0},
      {"64 eq high differs", CmpEQ, I64(0x100000001ll), I64(0x200000001ll), 0},
      {"64 ne high differs", CmpNE, I64(0x100000001ll), I64(0x200000001ll), 1},
      {"64 ne equal", CmpNE, I64(7), I64(7), 0},
      {"64 -1 < 0", CmpLT, I64(-1), I64(0), 1},
      {"64 high words decide", CmpLT, I64(1), I64(0x100000000ll), 1},
      {"64 low words unsigned", CmpLT, I64(0x7FFFFFFF), I64(0x80000000ll), 1},
      {"UInt64 2^63 < 1", CmpLT, U64(0x8000000000000000ull), U64(1), 0},
      {"UInt64 le", CmpLE, U64(1), U64(0x8000000000000000ull), 1},
      {"64 le equal", CmpLE, I64(-5), I64(-5), 1},
      {"currency is signed", CmpLT, Cur(-10000), Cur(10000), 1},
      {"float eq", CmpEQ, F64(0.5), F64(0.5), 1},
      {"float lt", CmpLT, F64(-1), F64(0.5), 1},
      {"float lt false", CmpLT, F64(0.5), F64(0.5), 0},
      {"float le", CmpLE, F64(0.5), F64(0.5), 1},
      {"float le false", CmpLE, F64(1), F64(0.5), 0},
      {"NaN eq", CmpEQ, F64(kNaN), F64(kNaN), 0},
      {"NaN ne", CmpNE, F64(kNaN), F64(1), 1},
      {"NaN lt", CmpLT, F64(kNaN), F64(1), 0},
      {"NaN le", CmpLE, F64(1), F64(kNaN), 0},
      {"le NaN", CmpLE, F64(kNaN), F64(1), 0},
      {"NaN le NaN", CmpLE, F64(kNaN), F64(kNaN), 0},
      {"float le below", CmpLE, F64(-1), F64(0.5), 1},
      {"single", CmpLT, F32(0.25f), F32(0.5f), 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RunOneLine(c.op, c.a, c.b, kBooleanType), c.expected) << c.label;
  }
}

// F(x) compares x with a constant on either side, jumps on the Boolean at
// once (on the comparison's flags) and again after a label (on the stored
// Boolean): 1 for the first jump taken plus 2 for a stored True.
struct ConstantComparison {
  // One of the four comparisons; Holds must have a matching case for a value added here.
  uint8_t op;
  MainType type;
  // True puts the constant on the left, so CmpLT with 6 means 6 < x and not x < 6.
  bool constantFirst;
  // IfNEI jumps when the Boolean is True, IfEQI when it is False, since both compare it with a
  // constant 0.
  uint8_t jump;
  // Kept signed for both types; for kUInt32Type its bits are read as unsigned.
  int32_t constant;
};

// Every field goes into the name, because the test links all routines into one unit and finds each
// again by this name. Two cases that agree in all five fields would collide.
std::string RoutineName(const ConstantComparison& c) {
  return "F" + std::to_string(c.op) + "_" + std::to_string(c.type) + "_" + std::to_string(c.constantFirst) +
         "_" + std::to_string(c.jump) + "_" + std::to_string(c.constant);
}

void AddConstantComparison(CodeFixture& f, const ConstantComparison& c) {
  f.Begin(RoutineName(c).c_str());
  TacAddr* x = f.Local(c.type);
  TacAddr* t = f.Local(kBooleanType);
  TacAddr* r = f.Local(kSInt32Type);
  f.Params({x});
  TacAddr* k = f.Const(c.type, static_cast<uint32_t>(c.constant));
  TacAddr* no = f.Const(kBooleanType, 0);
  // The Boolean lands in t, a local, so it has a stored value that can be read after the flags are
  // gone.
  f.Line(c.op, c.constantFirst ? k : x, c.constantFirst ? x : k, t);
  // Nothing may come between this jump and the comparison, or the flags would no longer be the
  // ones under test.
  f.Line(c.jump, t, no, f.Int(1));
  f.Line(Move, f.Int(0), nullptr, r);
  // Skips the assignment of 1, so r stays 0 when the first jump falls through.
  f.Line(Jump, nullptr, nullptr, f.Int(2));
  f.Line(Label, f.Int(1));
  f.Line(Move, f.Int(1), nullptr, r);
  // Both paths meet here, so the next jump cannot count on the comparison's flags and has to read
  // t.
  f.Line(Label, f.Int(2));
  // Skips the addition when t is False. For x < 6 with IfNEI, x = 5 jumps, sets r to 1 and adds 2,
  // giving 3; x = 7 takes neither step and gives 0.
  f.Line(IfEQI, t, no, f.Int(3));
  f.Line(Add, r, f.Int(2), r);
  f.Line(Label, f.Int(3));
  f.End(r);
}

// The expected truth value, worked out by the host compiler. Signedness matters only for the
// ordering operators: -1 < 6 holds signed, but as unsigned 0xFFFFFFFF < 6 does not.
bool Holds(uint8_t op, bool isSigned, int32_t a, int32_t b) {
  uint32_t ua = static_cast<uint32_t>(a), ub = static_cast<uint32_t>(b);
  switch (op) {
    case CmpEQ:
      return a == b;
    case CmpNE:
      return a != b;
    case CmpLT:
      return isSigned ? a < b : ua < ub;
    // Stands for CmpLE; any other operator passed in would be judged as CmpLE too.
    default:
      return isSigned ? a <= b : ua <= ub;
  }
}

TEST(CGIA32Compare, ConstantsOnEitherSideAndJumpsOnTheComparisonsFlags) {
  std::vector<ConstantComparison> cases;
  // Four operators, two types, two sides and two jumps make 32 routines with the constant 6.
  for (uint8_t op : {CmpEQ, CmpNE, CmpLT, CmpLE})
    for (MainType type : {kSInt32Type, kUInt32Type})
      for (bool constantFirst : {false, true})
        for (uint8_t jump : {IfNEI, IfEQI}) cases.push_back({op, type, constantFirst, jump, 6});
  // Other constants: zero, and two that do not fit a signed byte, -200 and 100000. Unsigned 0 <= x
  // holds for every x, so with IfEQI that routine returns 2 throughout.
  cases.push_back({CmpLT, kSInt32Type, false, IfNEI, 0});
  cases.push_back({CmpLE, kUInt32Type, true, IfEQI, 0});
  cases.push_back({CmpLT, kSInt32Type, true, IfNEI, -200});
  cases.push_back({CmpLE, kUInt32Type, false, IfNEI, 100000});
  CodeFixture f;
  for (const ConstantComparison& c : cases) AddConstantComparison(f, c);
  SmartRef<CompiledUnit> unit = f.Generate(AlignedOptions());
  ASSERT_TRUE(unit);
  TestLinker linker;
  ASSERT_TRUE(linker.Link(*unit)) << linker.Failure();
  for (const ConstantComparison& c : cases) {
    const void* entry = linker.Entry(RoutineName(c).c_str());
    // The neighbours of the constant catch a strict comparison swapped for a non-strict one; -1
    // and INT32_MIN catch a signed one swapped for an unsigned one. Values may repeat, as -1 and 0
    // do for the constant 0, and the constants are small enough that adding or subtracting 1
    // cannot overflow.
    for (int32_t x : {c.constant - 1, c.constant, c.constant + 1, 0, -1, INT32_MIN, INT32_MAX, 100000, -200}) {
      bool isSigned = c.type == kSInt32Type;
      bool t = c.constantFirst ? Holds(c.op, isSigned, c.constant, x) : Holds(c.op, isSigned, x, c.constant);
      // IfNEI gives 3 or 0 and IfEQI gives 2 or 1, for a true or a false comparison. The parts are
      // separate bits, so a wrong result shows which of the two jumps went astray.
      uint32_t expected = (c.jump == IfNEI ? t : !t) + (t ? 2 : 0);
      EXPECT_EQ(GeneratedCallArguments().Word(static_cast<uint32_t>(x)).Call(entry), expected)
          << RoutineName(c) << " x=" << x << " k=" << c.constant;
    }
  }
}

TEST(CGIA32Compare, AJumpOnTheBooleanJustComputedUsesTheFlags) {
  CodeFixture f;
  f.Begin("F");
  TacAddr* x = f.Local(kSInt32Type);
  TacAddr* t = f.Local(kBooleanType);
  f.Line(CmpLT, f.Int(10), x, t);
  f.Line(IfEQI, t, f.Const(kBooleanType, 0), f.Int(1));
  f.Line(Label, f.Int(1));
  f.End();
  SmartRef<CompiledUnit> unit = f.Generate();
  ASSERT_TRUE(unit);
  // The order matters: xor changes the flags, so ECX is cleared before cmp, while setg and mov
  // leave them alone and jle can still use them after the store.
  Texts code = Disassembly(*FindRoutine(*unit, "F"));
  // 10 < x is x > 10; the jump when it is false needs no reload or test.
  EXPECT_EQ(Texts(code.begin() + 3, code.begin() + 9),
            (Texts{"mov eax,DWORD PTR [ebp-0x4]", "xor ecx,ecx", "cmp eax,0xa", "setg cl",
                   "mov BYTE PTR [ebp-0x5],cl", "jle 0x1d"}));
}

// A temporary Boolean that only the jump reads is not even computed.
TEST(CGIA32Compare, ABooleanOnlyAJumpReadsStaysInTheFlags) {
  CodeFixture f;
  f.Begin("F");
  TacAddr* x = f.Local(kSInt32Type);
  TacAddr* r = f.Local(kSInt32Type);
  // This temporary is made with Global and not Local, so storing it would need an address outside
  // the frame.
  TacAddr* t = f.Global(kBooleanType, "0000002A");
  f.Params({x});
  // Preset for the taken jump; only falling through overwrites it with 2.
  f.Line(Move, f.Int(1), nullptr, r);
  f.Line(CmpLE, x, f.Int(-3), t);
  f.Line(IfNEI, t, f.Const(kBooleanType, 0), f.Int(1));
  f.Line(Move, f.Int(2), nullptr, r);
  f.Line(Label, f.Int(1));
  f.End(r);
  SmartRef<CompiledUnit> unit = f.Generate(AlignedOptions());
  ASSERT_TRUE(unit);
  const UnitStorage* routine = FindRoutine(*unit, "F");
  // With nothing imported, the code cannot refer to the global t, so it is neither written nor
  // read back.
  EXPECT_EQ(routine->mImports.size(), 0u);
  Texts code = Disassembly(*routine);
  // 0xfffffffd is -3 in 32 bits. The jump has to be the very next instruction, with no setcc or
  // store between.
  auto compare = std::find(code.begin(), code.end(), "cmp ecx,0xfffffffd");
  ASSERT_NE(compare, code.end());
  EXPECT_EQ(*(compare + 1), "jle 0x2a");
  TestLinker linker;
  ASSERT_TRUE(linker.Link(*unit)) << linker.Failure();
  // The limit -3 itself must jump. INT32_MAX - (-3) overflows to a negative difference, so the
  // sign alone would mislead; jle also takes the overflow flag into account and correctly falls
  // through to 2.
  for (auto [value, expected] : {std::pair{-4, 1u}, {-3, 1u}, {-2, 2u}, {INT32_MAX, 2u}, {INT32_MIN, 1u}})
    EXPECT_EQ(GeneratedCallArguments().Word(static_cast<uint32_t>(value)).Call(linker.Entry("F")), expected) << value;
}

TEST(CGIA32Compare, SixtyFourBitEqualityJumpsOverTheHighWords) {
  CodeFixture f;
  f.Begin("F");
  TacAddr* a = f.Local(kSInt64Type);
  TacAddr* b = f.Local(kSInt64Type);
  f.Line(CmpEQ, a, b, f.Local(kBooleanType));
  f.End();
  SmartRef<CompiledUnit> unit = f.Generate();
  ASSERT_TRUE(unit);
  Texts code = Disassembly(*FindRoutine(*unit, "F"));
  // The prologue saves EBX and ESI, which the sequence hands out.
  Texts sequence(code.begin() + 5, code.begin() + 15);
  // EAX is cleared first because xor would destroy the flags that sete needs. If the low words
  // differ, as in 0x100000001 against 0x100000002, jne skips the second cmp with the zero flag
  // clear and sete writes 0. If they match, the high words alone set the flag.
  EXPECT_EQ(sequence, (Texts{"xor eax,eax", "mov ecx,DWORD PTR [ebp-0x8]", "mov edx,DWORD PTR [ebp-0x4]",
                             "mov ebx,DWORD PTR [ebp-0x10]", "mov esi,DWORD PTR [ebp-0xc]", "cmp ecx,ebx",
                             "jne 0x23", "cmp edx,esi", "sete al", "mov BYTE PTR [ebp-0x11],al"}));
}

// One row of the conversion table. The expected value is the raw bit pattern of the destination,
// so a floating result is written as F64(...).bits or F32(...).bits.
struct Conversion {
  const char* label;
  TypedValue source;
  MainType destination;
  uint64_t expected;
};

// Goes through uint32_t so that the upper half stays zero: Word(-128) is 0xFFFFFF80, where a
// direct cast to uint64_t would fill the upper 32 bits with ones.
uint64_t Word(int32_t v) { return static_cast<uint32_t>(v); }

TEST(CGIA32Convert, EveryRowOfTheTableConverts) {
  const double kNaN = std::numeric_limits<double>::quiet_NaN();
  // Only the top bit is set; this is what the row converting a NaN to Int64 expects, as 0x80000000
  // is for Int32.
  const int64_t kMin64 = std::numeric_limits<int64_t>::min();
  // Currency counts ten-thousandths, so 2 becomes 20000 and -25000 stands for -2.5. Conversions to
  // integers and to Currency drop the fraction toward zero: -2.5 gives -2, and -1.23456 scales to
  // -12345.6 and gives -12345. Conversions to Single or Double round to nearest instead, so the
  // largest UInt64 becomes 2^64 as a Double.
  const Conversion cases[] = {
      // Int32 row
      {"Int32 to UInt32", I32(-1), kUInt32Type, 0xFFFFFFFFu},
      {"Int32 to Int64", I32(-2), kSInt64Type, static_cast<uint64_t>(-2)},
      {"Int32 to UInt64", I32(-2), kUInt64Type, static_cast<uint64_t>(-2)},
      {"Int32 to Double", I32(-3), kReal64Type, F64(-3).bits},
      {"Int32 to Single", I32(16777217), kReal32Type, F32(16777216.0f).bits},
      {"Int32 to Currency", I32(2), kCurrencyType, 20000},
      {"Int16 to UInt8 keeps the low byte", Of(kSInt16Type, 0x1234), kUInt8Type, 0x34},
      {"Int8 to Int32 extends", Of(kSInt8Type, 0x80), kSInt32Type, Word(-128)},
      // UInt32 row
      {"UInt32 to Int32", U32(0xFFFFFFFFu), kSInt32Type, 0xFFFFFFFFu},
      {"UInt32 to Int64 zero-extends", U32(0xFFFFFFFFu), kSInt64Type, 0xFFFFFFFFull},
      {"UInt32 to Double", U32(0xFFFFFFFFu), kReal64Type, F64(4294967295.0).bits},
      {"UInt32 to Currency", U32(3), kCurrencyType, 30000},
      // Int64 row
      {"Int64 to Int32 takes the low word", I64(0x1FFFFFFFEll), kSInt32Type, 0xFFFFFFFEu},
      {"Int64 to UInt64", I64(-1), kUInt64Type, 0xFFFFFFFFFFFFFFFFull},
      {"Int64 to Double", I64(1ll << 40), kReal64Type, F64(1099511627776.0).bits},
      {"Int64 to Currency", I64(-7), kCurrencyType, static_cast<uint64_t>(-70000)},
      // UInt64 row
      {"UInt64 to UInt32", U64(0x123456789ull), kUInt32Type, 0x23456789u},
      {"UInt64 to Double", U64(0xFFFFFFFFFFFFFFFFull), kReal64Type, F64(18446744073709551616.0).bits},
      {"UInt64 to Currency", U64(5), kCurrencyType, 50000},
      // Single row
      {"Single to Int32 truncates", F32(-2.75f), kSInt32Type, Word(-2)},
      {"Single NaN to Int32", F32(std::nanf("")), kSInt32Type, 0x80000000u},
      {"Single to UInt32", F32(3e9f), kUInt32Type, 3000000000u},
      {"Single to Int64", F32(-5.5f), kSInt64Type, static_cast<uint64_t>(-5)},
      {"Single to UInt64", F32(1e19f), kUInt64Type, 9999999980506447872ull},
      {"Single to Double", F32(0.1f), kReal64Type, F64(static_cast<double>(0.1f)).bits},
      {"Single to Currency", F32(1.5f), kCurrencyType, 15000},
      // Double row
      {"Double to Int32", F64(1e10), kSInt32Type, 0x80000000u},
      {"Double to UInt32", F64(4294967295.0), kUInt32Type, 0xFFFFFFFFu},
      {"Double to Int64", F64(kNaN), kSInt64Type, static_cast<uint64_t>(kMin64)},
      {"Double to UInt64", F64(-1.0), kUInt64Type, 0xFFFFFFFFFFFFFFFFull},
      {"Double to Single rounds", F64(0.1), kReal32Type, F32(0.1f).bits},
      {"Double to Double", F64(-0.0), kReal64Type, F64(-0.0).bits},
      {"Double to Currency", F64(-1.23456), kCurrencyType, static_cast<uint64_t>(-12345)},
      // Currency row
      {"Currency to Int32", Cur(-25000), kSInt32Type, Word(-2)},
      {"Currency to UInt32", Cur(70000), kUInt32Type, 7},
      {"Currency to Int64", Cur(123456789), kSInt64Type, 12345},
      {"Currency to UInt64", Cur(90000), kUInt64Type, 9},
      {"Currency to Double", Cur(15000), kReal64Type, F64(1.5).bits},
  };
  for (const Conversion& c : cases) {
    EXPECT_EQ(RunOneLine(Convert, c.source, kNoOperand, c.destination), c.expected) << c.label;
  }
}

TEST(CGIA32Convert, IntegerToSingleIsLoadedByTheFPUAndRoundedByTheStore) {
  CodeFixture f;
  f.Begin("F");
  TacAddr* a = f.Local(kSInt32Type);
  f.Line(Convert, a, nullptr, f.Local(kReal32Type));
  f.End();
  SmartRef<CompiledUnit> unit = f.Generate();
  ASSERT_TRUE(unit);
  const UnitStorage* routine = FindRoutine(*unit, "F");
  // No import means that no run-time entry is called; the conversion is done in line.
  EXPECT_EQ(routine->mImports.size(), 0u);
  Texts code = Disassembly(*routine);
  // The load is exact, since an x87 register holds any Int32, so rounding to Single happens only
  // in fstp.
  EXPECT_EQ(Texts(code.begin() + 3, code.begin() + 5),
            (Texts{"fild DWORD PTR [ebp-0x4]", "fstp DWORD PTR [ebp-0x8]"}));
  // A temporary just computed in a register is stored for the conversion,
  // which reads its memory.
  CodeFixture g;
  g.Begin("G");
  TacAddr* x = g.Local(kSInt32Type);
  TacAddr* d = g.Local(kReal64Type);
  TacAddr* t = g.Global(kSInt32Type, "0000002A");
  g.Params({x});
  g.Line(Add, x, g.Int(-5), t);
  g.Line(Convert, t, nullptr, d);
  g.End(d);
  // From here unit and code belong to G, while routine still points to F of the earlier unit.
  unit = g.Generate(AlignedOptions());
  ASSERT_TRUE(unit);
  code = Disassembly(*FindRoutine(*unit, "G"));
  // The sum is in EAX, but fild takes only a memory operand, so the store must come directly
  // before it. The address reads 0 because the unit is not linked yet.
  auto store = std::find(code.begin(), code.end(), "mov DWORD PTR ds:0x0,eax");
  ASSERT_NE(store, code.end());
  EXPECT_EQ(*(store + 1), "fild DWORD PTR ds:0x0");
  TestLinker linker;
  ASSERT_TRUE(linker.Link(*unit)) << linker.Failure();
  // 3 + (-5) is -2, which proves that both instructions reach the same place once linked.
  EXPECT_EQ(GeneratedCallArguments().Word(3).CallDouble(linker.Entry("G")), -2.0);
  // 2^24 + 1 has no Single: the store rounds it to even.
  EXPECT_EQ(RunOneLine(Convert, I32((1 << 24) + 1), kNoOperand, kReal32Type), F32(16777216.0f).bits);
  // The lowest Int32 is a power of two, so the Double holds it exactly.
  EXPECT_EQ(RunOneLine(Convert, I32(INT32_MIN), kNoOperand, kReal64Type), F64(-2147483648.0).bits);
}

TEST(CGIA32Convert, CurrencyToCurrencyAndNonNumbersAreUnsupported) {
  for (MainType source : {kCurrencyType, kBooleanType}) {
    CodeFixture f;
    f.BeginWithoutScope("F");
    TacAddr* a = f.Global(source, "a");
    f.Line(Convert, a, nullptr, f.Global(kCurrencyType, "b"));
    f.End();
    // Must exist before Generate so that the failures are recorded; a fresh one for each source
    // keeps their messages apart.
    AssertionCapture capture;
    SmartRef<CompiledUnit> unit = f.Generate();
    ASSERT_TRUE(unit);
    std::vector<std::string> expected;
    // A Boolean fails the operand check first, and generation then goes on to the second message.
    // Currency is numeric and gets only that one. The order of the list counts.
    if (source == kBooleanType) expected.push_back("line.opA->mType.IsNumeric()");
    // The text holds a carriage return, written \r, followed by the word "unsupported".
    expected.push_back("failed assertion: \runsupported numeric conversion");
    EXPECT_EQ(capture.Messages(), expected);
    // Both operands are globals, and a load and a store at absolute addresses would not fit in
    // five bytes, so the rejected line leaves no conversion code behind.
    EXPECT_EQ(FindRoutine(*unit, "F")->Length(), 5u);
  }
}

}  // namespace
