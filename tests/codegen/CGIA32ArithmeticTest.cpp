// Arithmetic and bit operations, generated and run: every operand class,
// the division guards, carries between words, and the instruction shapes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "CodeFixture.h"
#include "TestLinker.h"
#include "engine/GeneratedCodeCall.h"
#include "support/AssertionCapture.h"

namespace {

using Texts = std::vector<std::string>;

// One row of a table test: a op b with a result type, and the bits the generated code must give.
// Unary operations pass kNoOperand as b. A result narrower than 32 bits is compared as its widened
// word, so Int8 0x7F + 1 is expected as 0xFFFFFF80.
struct Case {
  const char* label;
  uint8_t op;
  TypedValue a;
  TypedValue b;
  MainType result;
  uint64_t expected;
};

// A failing row is reported under its label and the rest still run, since the comparison is an
// EXPECT and not an ASSERT.
void RunCases(const std::vector<Case>& cases, const IA32Options& options = AlignedOptions()) {
  for (const Case& c : cases) {
    EXPECT_EQ(RunOneLine(c.op, c.a, c.b, c.result, options), c.expected) << c.label;
  }
}

// The step through uint32_t keeps the upper word zero. Converted straight to uint64_t, -38 would
// become 0xFFFFFFFFFFFFFFDA, while a 32-bit result is compared as 0x00000000FFFFFFDA.
uint64_t Bits32(int32_t v) { return static_cast<uint32_t>(v); }

// Copies the representation instead of converting the value, so failure messages can tell apart
// NaNs with different payloads and zeros of different sign.
uint64_t DoubleBits(double d) {
  uint64_t bits;
  std::memcpy(&bits, &d, sizeof bits);
  return bits;
}

// a op b as generated code computes it: on the x87 at its default (extended)
// precision, rounded again by the store. This C++ computes with SSE2.
double X87Double(uint8_t op, double a, double b) {
  // Both operands and the result live in memory, so each case loads one value, combines it with
  // the second and pops it again, leaving the x87 stack as it was. The pop into a Double is the
  // second rounding; the first happens at the 64-bit significand.
  double r;
  switch (op) {
    case Add:
      asm("fldl %1\n\tfaddl %2\n\tfstpl %0" : "=m"(r) : "m"(a), "m"(b));
      break;
    case Sub:
      asm("fldl %1\n\tfsubl %2\n\tfstpl %0" : "=m"(r) : "m"(a), "m"(b));
      break;
    case Mul:
      asm("fldl %1\n\tfmull %2\n\tfstpl %0" : "=m"(r) : "m"(a), "m"(b));
      break;
    // Every operation other than Add, Sub and Mul is taken as a division, so callers must pass one
    // of the four.
    default:
      asm("fldl %1\n\tfdivl %2\n\tfstpl %0" : "=m"(r) : "m"(a), "m"(b));
      break;
  }
  return r;
}

TEST(CGIA32Arithmetic, ThirtyTwoBitOperationsRun) {
  const int32_t kMin = std::numeric_limits<int32_t>::min();
  // The rows around zero and -1 fix results the processor does not supply: idiv faults on a zero
  // divisor and on the most negative value by -1, whose quotient 2^31 has no Int32. Here x / 0 is
  // 0, x mod 0 is x, and the overflowing quotient wraps back to the most negative value. Mixed
  // UInt32 and Int32 operands divide as signed: 0xFFFFFFFE by 2 is -2 / 2 = -1, where an unsigned
  // division would give 0x7FFFFFFF.
  RunCases({
      {"add", Add, I32(40), I32(2), kSInt32Type, 42},
      {"add wraps", Add, I32(0x7FFFFFFF), I32(1), kSInt32Type, Bits32(kMin)},
      {"sub", Sub, I32(2), I32(40), kSInt32Type, Bits32(-38)},
      {"signed mul", Mul, I32(-6), I32(7), kSInt32Type, Bits32(-42)},
      {"unsigned mul keeps the low word", Mul, U32(0x80000001u), U32(4), kUInt32Type, 4},
      {"signed div truncates", Div, I32(-7), I32(2), kSInt32Type, Bits32(-3)},
      {"signed mod", Modulo, I32(-7), I32(2), kSInt32Type, Bits32(-1)},
      {"unsigned div", Div, U32(0xFFFFFFF9u), U32(2), kUInt32Type, 0x7FFFFFFCu},
      {"unsigned mod", Modulo, U32(0xFFFFFFF9u), U32(2), kUInt32Type, 1},
      {"div by zero", Div, I32(7), I32(0), kSInt32Type, 0},
      {"mod by zero", Modulo, I32(7), I32(0), kSInt32Type, 7},
      {"unsigned div by zero", Div, U32(7), U32(0), kUInt32Type, 0},
      {"unsigned mod by zero", Modulo, U32(7), U32(0), kUInt32Type, 7},
      {"most negative div -1", Div, I32(kMin), I32(-1), kSInt32Type, Bits32(kMin)},
      {"most negative mod -1", Modulo, I32(kMin), I32(-1), kSInt32Type, 0},
      {"div -1", Div, I32(9), I32(-1), kSInt32Type, Bits32(-9)},
      {"unsigned by all ones", Div, U32(0xFFFFFFFFu), U32(0xFFFFFFFFu), kUInt32Type, 1},
      {"UInt32 with Int32 divides signed", Div, U32(0xFFFFFFFEu), I32(2), kSInt32Type, Bits32(-1)},
      {"neg", Neg, I32(5), kNoOperand, kSInt32Type, Bits32(-5)},
      {"and", BitAnd, I32(0x0FF0), I32(0x00FF), kSInt32Type, 0x00F0},
      {"or", BitOr, I32(0x0F00), I32(0x00F0), kSInt32Type, 0x0FF0},
      {"xor", BitXor, I32(0x0FF0), I32(0x00FF), kSInt32Type, 0x0F0F},
      {"not", BitNot, I32(5), kNoOperand, kSInt32Type, Bits32(-6)},
      {"shl", ShiftLeft, I32(3), I32(4), kSInt32Type, 48},
      {"shl counts modulo 32", ShiftLeft, I32(3), I32(33), kSInt32Type, 6},
      {"sar is arithmetic for UInt32", ShiftRight, U32(0x80000000u), I32(1), kUInt32Type, 0xC0000000u},
      {"Int8 result is sign-extended", Add, Of(kSInt8Type, 0x7F), Of(kSInt8Type, 1), kSInt8Type,
       Bits32(-128)},
      {"UInt8 result wraps", Add, Of(kUInt8Type, 0xFF), Of(kUInt8Type, 2), kUInt8Type, 1},
      {"Int16 result", Sub, Of(kSInt16Type, 0), Of(kSInt16Type, 1), kSInt16Type, Bits32(-1)},
  });
}

// A constant second operand goes into the instruction as an immediate; the
// first operand's register copy must not survive the operation.
TEST(CGIA32Arithmetic, ConstantOperandsAreImmediates) {
  CodeFixture f;
  f.Begin("F");
  TacAddr* x = f.Local(kSInt32Type);
  TacAddr* t = f.Local(kSInt32Type);
  TacAddr* r = f.Local(kSInt32Type);
  f.Params({x});
  // The first three lines chain through t, so each finds its first operand as the result just
  // computed and needs only an immediate for the second. For x = 5, t runs 105, 112, -336.
  f.Line(Add, x, f.Int(100), t);
  f.Line(Sub, t, f.Int(-7), t);
  f.Line(Mul, t, f.Int(-3), t);
  f.Line(Sub, x, f.Int(INT32_MIN), r);  // x itself is read again after t's lines
  f.Line(Add, r, t, r);
  f.End(r);
  SmartRef<CompiledUnit> unit = f.Generate(AlignedOptions());
  ASSERT_TRUE(unit);
  Texts code = Disassembly(*FindRoutine(*unit, "F"));
  // Immediates are printed as unsigned words, so -7 appears as 0xfffffff9 and -3 as 0xfffffffd.
  // Subtracting -7 is expected to stay a sub and not turn into add 7.
  for (const char* immediate : {"add eax,0x64", "sub eax,0xfffffff9", "imul eax,eax,0xfffffffd"})
    EXPECT_NE(std::find(code.begin(), code.end(), immediate), code.end()) << immediate;
  TestLinker linker;
  ASSERT_TRUE(linker.Link(*unit)) << linker.Failure();
  for (int32_t value : {0, 5, -1000, INT32_MAX, INT32_MIN}) {
    uint32_t v = static_cast<uint32_t>(value);
    // Computed in uint32_t because the inputs at the ends of the range overflow, which is
    // undefined for int32_t but wraps for unsigned values just as the generated code does. For 5
    // this is -336 + (5 - 2^31), the word 0x7FFFFEB5.
    uint32_t expected = (v + 100u + 7u) * static_cast<uint32_t>(-3) + (v - 0x80000000u);
    EXPECT_EQ(GeneratedCallArguments().Word(v).Call(linker.Entry("F")), expected) << value;
  }
}

// x = x + k and x = x - k on a word variable that no register holds
// update it where it lies, also when the sum goes through a temporary that
// only the next Move reads (that Move emits nothing); a second operand no
// register holds is read where it lies. A variable a register holds is
// updated there, so no stale copy stays behind.
TEST(CGIA32Arithmetic, WordVariablesNoRegisterHoldsAreUpdatedWhereTheyLie) {
  CodeFixture f;
  f.Begin("F");
  TacAddr* a = f.Local(kSInt32Type);
  TacAddr* s = f.Local(kSInt32Type);
  TacAddr* r = f.Local(kSInt32Type);
  TacAddr* small = f.Local(kSInt16Type);
  TacAddr* sum = f.Global(kSInt32Type, "Sum");
  TacAddr* count = f.Global(kSInt32Type, "Count");
  TacAddr* t = f.Global(kSInt32Type, "0000002A");  // named as a temporary is
  f.Params({a});
  f.Line(Add, sum, f.Int(3), sum);
  // The difference goes to t and the next Move carries it to count, so this pair must come out as
  // one subtraction on count's own memory.
  f.Line(Sub, count, f.Int(1000), t);
  f.Line(Move, t, nullptr, count);
  // The destination is the second operand here. Addition commutes, so a can be held in a register
  // and added into sum's memory.
  f.Line(Add, a, sum, sum);
  f.Line(Move, a, nullptr, s);
  f.Line(Add, s, f.Int(1), s);
  f.Line(Sub, s, count, r);
  f.Line(Add, r, s, r);
  // 0x7FFF + 2 overflows Int16 to 0x8001. When r reads small in the line after, that must count as
  // -32767 and not 32769, so an update in place still has to keep the 16-bit sign.
  f.Line(Move, f.Const(kSInt16Type, 0x7FFF), nullptr, small);
  f.Line(Add, small, f.Const(kSInt16Type, 2), small);
  f.Line(Add, r, small, r);
  f.End(r);
  SmartRef<CompiledUnit> unit = f.Generate(AlignedOptions());
  ASSERT_TRUE(unit);
  const UnitStorage* routine = FindRoutine(*unit, "F");
  Texts code = Disassembly(*routine);
  // Every global shows as ds:0x0 because the code is disassembled before linking. The two updates
  // are searched for as neighbours, so a load or store between them fails the test.
  const Texts updates{"add DWORD PTR ds:0x0,0x3", "sub DWORD PTR ds:0x0,0x3e8"};
  EXPECT_NE(std::search(code.begin(), code.end(), updates.begin(), updates.end()), code.end())
      << ::testing::PrintToString(code);
  EXPECT_NE(std::find(code.begin(), code.end(), "add DWORD PTR ds:0x0,eax"), code.end()) << ::testing::PrintToString(code);
  // The register that takes the subtraction is left open; only the memory operand is fixed.
  EXPECT_NE(std::find_if(code.begin(), code.end(),
                         [](const std::string& c) { return c.rfind("sub ", 0) == 0 && c.find(",DWORD PTR ds:0x0") != std::string::npos; }),
            code.end())
      << ::testing::PrintToString(code);
  // The link items tell which variable each ds:0x0 stands for, one entry for each reference in
  // code order. The name 0000002A is absent, which proves the temporary was never stored or
  // loaded.
  EXPECT_EQ(LinkItemNames(*routine), (std::vector<std::string>{"Sum", "Count", "Sum", "Count"}));
  TestLinker linker;
  ASSERT_TRUE(linker.Link(*unit)) << linker.Failure();
  auto* sumWord = static_cast<int32_t*>(linker.Global("Sum"));
  auto* countWord = static_cast<int32_t*>(linker.Global("Count"));
  // The routine changes both globals, so they are set to 10 and 1 again before every call; the
  // expected values below start from these.
  for (int32_t value : {0, 7, -5000, INT32_MAX}) {
    *sumWord = 10;
    *countWord = 1;
    uint32_t v = static_cast<uint32_t>(value);
    uint32_t s1 = v + 1u;
    // s is v + 1 and count has become 1 - 1000 = -999, so r is (s + 999) + s - 32767. For v = 7
    // that is 8 + 999 + 8 - 32767 = -31752.
    uint32_t expected = (s1 - static_cast<uint32_t>(1 - 1000)) + s1 + static_cast<uint32_t>(-32767);
    EXPECT_EQ(GeneratedCallArguments().Word(v).Call(linker.Entry("F")), expected) << value;
    EXPECT_EQ(*sumWord, static_cast<int32_t>(v + 13u)) << value;
    EXPECT_EQ(*countWord, -999) << value;
  }
}

// Int64 variables updated by a sum that the next Move takes back: add and
// adc (sub and sbb) into their words, an Int32 widened for the sum alone
// sign-extended in registers instead of stored.
TEST(CGIA32Arithmetic, SixtyFourBitVariablesAreUpdatedWhereTheyLie) {
  CodeFixture f;
  f.Begin("F");
  TacAddr* a = f.Local(kSInt32Type);
  TacAddr* acc = f.Local(kSInt64Type);
  TacAddr* total = f.Global(kSInt64Type, "Total");
  TacAddr* kept = f.Global(kSInt64Type, "Kept");
  TacAddr* widened = f.Global(kSInt64Type, "0000002A");  // named as temporaries are
  TacAddr* sum = f.Global(kSInt64Type, "0000002B");
  TacAddr* narrowed = f.Global(kSInt64Type, "0000002C");
  TacAddr* difference = f.Global(kSInt64Type, "0000002D");
  f.Params({a});
  // The widened value is read by the next Add alone and that sum by the next Move alone. This lets
  // the three lines become an add and an adc straight into total.
  f.Line(Convert, a, nullptr, widened);
  f.Line(Add, total, widened, sum);
  f.Line(Move, sum, nullptr, total);
  // The constant is given as low word 5 and high word 1, that is 0x100000005.
  f.Line(Move, f.Const(kSInt64Type, 5, 1), nullptr, acc);
  f.Line(Convert, a, nullptr, narrowed);
  f.Line(Sub, acc, narrowed, difference);
  f.Line(Move, difference, nullptr, acc);
  f.Line(Add, acc, total, acc);
  // The routine returns a, so acc can be seen from outside only through this copy into a global.
  f.Line(Move, acc, nullptr, kept);
  f.End(a);
  SmartRef<CompiledUnit> unit = f.Generate(AlignedOptions());
  ASSERT_TRUE(unit);
  Texts code = Disassembly(*FindRoutine(*unit, "F"));
  auto has = [&](const char* prefix) {
    return std::any_of(code.begin(), code.end(), [&](const std::string& c) { return c.rfind(prefix, 0) == 0; });
  };
  // Total is a global, its high word four bytes above the low one, while acc lies in the frame.
  // The strings are prefixes because the registers holding the widened value are not fixed.
  for (const char* update :
       {"add DWORD PTR ds:0x0,", "adc DWORD PTR ds:0x4,", "sub DWORD PTR [ebp", "sbb DWORD PTR [ebp"})
    EXPECT_TRUE(has(update)) << update << ::testing::PrintToString(code);
  TestLinker linker;
  ASSERT_TRUE(linker.Link(*unit)) << linker.Failure();
  auto* totalWords = static_cast<int64_t*>(linker.Global("Total"));
  auto* keptWords = static_cast<int64_t*>(linker.Global("Kept"));
  // Total starts with a full low word so that the carry matters: adding 7 gives 0x100000006.
  // Adding -1 carries out of the low word too, and the high word gets 0 + (-1) + 1 = 0, which
  // fails if the Int32 was not sign-extended.
  for (int32_t value : {0, 7, -1, INT32_MIN, INT32_MAX}) {
    *totalWords = 0xFFFFFFFFLL;
    GeneratedCallArguments().Word(static_cast<uint32_t>(value)).Call(linker.Entry("F"));
    int64_t expectedTotal = 0xFFFFFFFFLL + value;
    EXPECT_EQ(*totalWords, expectedTotal) << value;
    // The value is subtracted from acc and comes back with total, so Kept is 0x200000004 for every
    // input; the sign extension of a shows in Total.
    EXPECT_EQ(*keptWords, 0x100000005LL - value + expectedTotal) << value;
  }
}

// A product by a constant goes to a free register, so the variable it reads
// stays in its own for the next line instead of being loaded again.
TEST(CGIA32Arithmetic, AProductByAConstantLeavesItsVariableWhereLaterReadsFindIt) {
  CodeFixture f;
  f.Begin("F");
  TacAddr* x = f.Local(kSInt32Type);
  TacAddr* t = f.Local(kSInt32Type);
  TacAddr* r = f.Local(kSInt32Type);
  f.Params({x});
  f.Line(Mul, x, f.Int(3), t);
  f.Line(Add, t, x, r);
  f.End(r);
  SmartRef<CompiledUnit> unit = f.Generate(AlignedOptions());
  ASSERT_TRUE(unit);
  Texts code = Disassembly(*FindRoutine(*unit, "F"));
  // [ebp+0x8] is the parameter's own stack slot. Exactly one mention means x was loaded once and
  // the Add found it still in its register after the product was formed elsewhere.
  EXPECT_EQ(std::count_if(code.begin(), code.end(), [](const std::string& text) { return text.find("[ebp+0x8]") != std::string::npos; }), 1);
  TestLinker linker;
  ASSERT_TRUE(linker.Link(*unit)) << linker.Failure();
  for (int32_t value : {7, -5, INT32_MAX}) {
    uint32_t v = static_cast<uint32_t>(value);
    // 3x + x is 4x in wrapping arithmetic: INT32_MAX gives 0xFFFFFFFC.
    EXPECT_EQ(GeneratedCallArguments().Word(v).Call(linker.Entry("F")), v * 4u) << value;
  }
}

// The x87 takes a variable second operand from its memory and a constant
// from its datum, as a Single where one holds it exactly; operand order
// holds, and equal constants share one datum.
TEST(CGIA32Arithmetic, FloatingSecondOperandsAreUsedWhereTheyLie) {
  CodeFixture f;
  f.Begin("F");
  TacAddr* x = f.Local(kReal64Type);
  TacAddr* s = f.Local(kReal32Type);
  TacAddr* t = f.Local(kReal64Type);
  f.Params({x, s});
  // Subtraction and division do not commute, so a swapped operand in any of these lines changes
  // the result. For x = 7 and s = 0.25, t runs 4, 8, 1, 4, 0.4, 1.4, 2.8.
  f.Line(Sub, x, f.Dbl(3.0), t);   // x - 3
  f.Line(Div, t, f.Dbl(0.5), t);   // / 0.5
  f.Line(Sub, t, x, t);            // - x
  f.Line(Div, t, s, t);            // / s, a Single
  f.Line(Mul, t, f.Dbl(0.1), t);   // no Single holds 0.1
  f.Line(Add, t, f.Dbl(1.0), t);
  f.Line(Div, t, f.Dbl(0.5), t);   // the datum of the first 0.5
  f.End(t);
  SmartRef<CompiledUnit> unit = f.Generate(AlignedOptions());
  ASSERT_TRUE(unit);
  const UnitStorage* routine = FindRoutine(*unit, "F");
  Texts code = Disassembly(*routine);
  // The DWORD forms read a Single and the QWORD forms a Double. 3.0, 0.5 and 1.0 are exact as
  // Singles, while 0.1 needs its Double datum. In the frame, x is at [ebp-0x8] and the Single s
  // just below it at [ebp-0xc].
  for (const char* form : {"fsub DWORD PTR ds:0x0", "fdiv DWORD PTR ds:0x0", "fsub QWORD PTR [ebp-0x8]",
                           "fdiv DWORD PTR [ebp-0xc]", "fmul QWORD PTR ds:0x0", "fadd DWORD PTR ds:0x0"})
    EXPECT_NE(std::find(code.begin(), code.end(), form), code.end()) << form;
  // No constant may be built by pushing its words on the stack; each one is read from its datum.
  EXPECT_TRUE(std::none_of(code.begin(), code.end(), [](const std::string& c) { return c.rfind("push 0x", 0) == 0; }));
  // The checked SSE2 halves of the sums read the Double datums.
  EXPECT_EQ(LinkItemNames(*routine),
            (std::vector<std::string>{"%Real64 4008000000000000", "%Real32 40400000", "%Real32 3F000000",
                                      "%Real64 3FB999999999999A", "%Real64 3FF0000000000000", "%Real32 3F800000",
                                      "%Real32 3F000000"}));
  // Seven references are listed above but only six data blocks exist, because both divisions by
  // 0.5 use the same one.
  EXPECT_EQ(unit->mDataBlocks.size(), 6u);
  TestLinker linker;
  ASSERT_TRUE(linker.Link(*unit)) << linker.Failure();
  for (double value : {7.0, -2.5, 1e300}) {
    // 0.25 is exact as a Single, so widening it for the expected value adds no rounding of its
    // own.
    float single = 0.25f;
    double expected = (((value - 3.0) / 0.5 - value) / static_cast<double>(single) * 0.1 + 1.0) / 0.5;
    EXPECT_EQ(GeneratedCallArguments().Double(value).Single(single).CallDouble(linker.Entry("F")), expected)
        << value;
  }
}

// sum = sum + x: the temporary of the sum goes straight into sum, which the
// one store rounds; a temporary read twice keeps its own store.
TEST(CGIA32Arithmetic, AFloatingResultOnlyAMoveReadsIsStoredAtItsDestination) {
  CodeFixture f;
  f.Begin("F");
  TacAddr* x = f.Local(kReal64Type);
  TacAddr* sum = f.Local(kReal64Type);
  TacAddr* once = f.Global(kReal64Type, "0000002A");
  TacAddr* twice = f.Global(kReal64Type, "0000002B");
  f.Params({x});
  f.Line(Move, x, nullptr, sum);
  // once is read by the following Move and nowhere else, so its value can be stored directly in
  // sum.
  f.Line(Add, sum, x, once);
  f.Line(Move, once, nullptr, sum);
  // twice is read by the Move and again by the last Add, so it must exist in memory beyond the
  // next line.
  f.Line(Mul, sum, f.Dbl(0.1), twice);
  f.Line(Move, twice, nullptr, sum);
  f.Line(Add, sum, twice, sum);
  f.End(sum);
  SmartRef<CompiledUnit> unit = f.Generate(AlignedOptions());
  ASSERT_TRUE(unit);
  const UnitStorage* routine = FindRoutine(*unit, "F");
  // Only 0000002B is referenced; 0000002A never gets a load or a store, so its sum went straight
  // to the destination.
  EXPECT_EQ(LinkItemNames(*routine),
            (std::vector<std::string>{"%Real64 3FB999999999999A", "0000002B", "0000002B", "0000002B", "0000002B"}));
  Texts code = Disassembly(*routine);
  // sum lies at [ebp-0x10] and x at [ebp-0x8]. The three instructions must be adjacent: load, add
  // and the single store that rounds.
  const Texts intoSum{"fld QWORD PTR [ebp-0x10]", "fadd QWORD PTR [ebp-0x8]", "fstp QWORD PTR [ebp-0x10]"};
  EXPECT_NE(std::search(code.begin(), code.end(), intoSum.begin(), intoSum.end()), code.end());
  TestLinker linker;
  ASSERT_TRUE(linker.Link(*unit)) << linker.Failure();
  for (double value : {1.5, -3.25, 1e308}) {
    // volatile makes each step a stored Double, as the routine's own stores do. This matters for
    // 1e308: doubled it becomes infinity at the store and stays so, while an extended register
    // would hold 2e308 and give a finite result in the end.
    volatile double doubled = value + value;
    volatile double tenth = doubled * 0.1;
    EXPECT_EQ(GeneratedCallArguments().Double(value).CallDouble(linker.Entry("F")), tenth + tenth) << value;
  }
}

// An Int32 converted to Double for the next line alone stays on the x87
// stack: the conversion is exact, so no store is needed to round it.
TEST(CGIA32Arithmetic, AnIntegerConvertedForTheNextLineStaysOnTheStack) {
  CodeFixture f;
  f.Begin("F");
  TacAddr* i = f.Local(kSInt32Type);
  TacAddr* d = f.Local(kReal64Type);
  TacAddr* r = f.Local(kReal64Type);
  TacAddr* kept = f.Global(kReal64Type, "0000002A");
  TacAddr* stored = f.Global(kReal64Type, "0000002B");
  f.Params({i, d});
  f.Line(Convert, i, nullptr, kept);
  // This product is overwritten two lines later. The line is here to read the converted value as
  // the first operand, the position in which it can stay on the stack.
  f.Line(Mul, kept, d, r);
  f.Line(Convert, i, nullptr, stored);
  f.Line(Div, d, stored, r);  // pushes d first: the conversion is stored
  f.Line(Add, r, stored, r);
  f.End(r);
  SmartRef<CompiledUnit> unit = f.Generate(AlignedOptions());
  ASSERT_TRUE(unit);
  const UnitStorage* routine = FindRoutine(*unit, "F");
  // Every reference is to 0000002B, the conversion that had to be stored. 0000002A has none, so
  // that one never left the x87 stack.
  EXPECT_EQ(LinkItemNames(*routine), (std::vector<std::string>{"0000002B", "0000002B", "0000002B", "0000002B"}));
  Texts code = Disassembly(*routine);
  // The search stops at the first fild of i, which belongs to the conversion for the product; the
  // one for the division comes later.
  auto fild = std::find(code.begin(), code.end(), "fild DWORD PTR [ebp-0x4]");
  ASSERT_NE(fild, code.end());
  // Multiplying directly after the load proves that no store and reload sits between them.
  EXPECT_EQ(*(fild + 1), "fmul QWORD PTR [ebp-0x10]");
  TestLinker linker;
  ASSERT_TRUE(linker.Link(*unit)) << linker.Failure();
  for (int32_t value : {3, -7, INT32_MIN}) {
    // The first product has no part in the result: r ends as d / i + i with d = 2.5. Every Int32,
    // INT32_MIN included, is exact as a Double.
    double expected = 2.5 / static_cast<double>(value) + static_cast<double>(value);
    EXPECT_EQ(GeneratedCallArguments().Word(static_cast<uint32_t>(value)).Double(2.5).CallDouble(linker.Entry("F")),
              expected)
        << value;
  }
}

// An Int32 times a constant that keeps every Int32 exact (at most 22
// significant bits; or a division by a power of two) stays on the stack for
// the next line, which reads it first or, multiplying, second; a sum or
// difference, checked through SSE2, wants it in memory. Any other product
// is rounded by its store: keeping it would change the results below
// (3 * 0.1 times -0.3, 54 significant bits for 8388607, a product past the
// largest Double brought back by 2^-100).
TEST(CGIA32Arithmetic, AnExactIntegerProductForTheNextLineStaysOnTheStack) {
  // One routine computes p = i op constant and then either d next p (readSecond) or p next d. kept
  // says whether p is expected to stay on the x87 stack between the two lines.
  struct Shape {
    uint8_t op;
    double constant;
    uint8_t next;
    bool readSecond;
    bool kept;
  };
  // An Int32 has a magnitude of at most 2^31, so a 22-bit constant such as 4194303 keeps the
  // product below 2^53, where every integer is an exact Double. Dividing by 4 or 0.125 only moves
  // the exponent. The Div that reads the product second is not kept, because its other operand has
  // to be pushed first.
  const Shape shapes[] = {
      {Mul, 0.5, Mul, true, true},        {Mul, 4194303.0, Mul, true, true},
      {Mul, -0.75, Div, false, true},     {Div, 4.0, Div, false, true},
      {Div, 0.125, Mul, true, true},      {Mul, 0.0, Mul, false, true},
      {Mul, 0.1, Mul, true, false},       {Mul, 8388607.0, Mul, true, false},
      {Div, 3.0, Mul, true, false},       {Mul, 0.5, Div, true, false},
      {Mul, 0x1p1000, Mul, true, false},  // overflows at the store only
      // A checked SSE2 sum reads its operands from memory.
      {Mul, 0.5, Add, true, false},       {Mul, 0.5, Sub, false, false},
  };
  CodeFixture f;
  auto name = [](size_t n) { return "F" + std::to_string(n); };
  for (size_t n = 0; n < std::size(shapes); ++n) {
    const Shape& s = shapes[n];
    f.Begin(name(n).c_str());
    TacAddr* i = f.Local(kSInt32Type);
    TacAddr* d = f.Local(kReal64Type);
    TacAddr* k = f.Global(kReal64Type, "0000002A");
    TacAddr* p = f.Global(kReal64Type, "0000002B");
    TacAddr* r = f.Local(kReal64Type);
    f.Params({i, d});
    f.Line(Convert, i, nullptr, k);
    f.Line(s.op, k, f.Dbl(s.constant), p);
    // The side on which p stands decides whether it can be used from the top of the stack, so both
    // orders are generated.
    if (s.readSecond) {
      f.Line(s.next, d, p, r);
    } else {
      f.Line(s.next, p, d, r);
    }
    f.End(r);
  }
  SmartRef<CompiledUnit> unit = f.Generate(AlignedOptions());
  ASSERT_TRUE(unit);
  TestLinker linker;
  ASSERT_TRUE(linker.Link(*unit)) << linker.Failure();
  auto apply = X87Double;
  // (2^31 - 1) * (2^23 - 1) is 2^54 - 2^31 - 2^23 + 1, an odd number of 54 bits that no Double
  // holds. It rounds to the value here, taken with a minus sign.
  const double kSums = -18014396353609728.0;  // 2^54 - 2^31 - 2^23, negated
  for (size_t n = 0; n < std::size(shapes); ++n) {
    const Shape& s = shapes[n];
    Texts code = Disassembly(*FindRoutine(*unit, name(n).c_str()));
    auto fild = std::find(code.begin(), code.end(), "fild DWORD PTR [ebp-0x4]");
    ASSERT_NE(fild, code.end()) << n;
    // From the fild, the next instruction applies the constant and the one after it shows the
    // choice: an fstp means the product was stored, anything else that it stayed.
    EXPECT_EQ((fild + 2)->rfind("fstp", 0) != 0, s.kept) << n << ": " << *(fild + 2);
    for (int32_t value : {3, -7, 0, INT32_MIN, INT32_MAX}) {
      for (double other : {-0.3, kSums, 2.5, 0x1p-100}) {
        // The product is rounded to a Double for every shape, kept or not. A kept product must
        // give the same bits because it was exact already. With 2^1000, INT32_MIN gives -2^1031,
        // which is infinite once stored, so times 2^-100 the answer is infinite and not -2^931.
        volatile double product = apply(s.op, static_cast<double>(value), s.constant);
        double expected = s.readSecond ? apply(s.next, other, product) : apply(s.next, product, other);
        double got = GeneratedCallArguments().Word(static_cast<uint32_t>(value)).Double(other).CallDouble(
            linker.Entry(name(n).c_str()));
        // The bytes are compared because == takes 0.0 and -0.0 as equal, and -7 * 0.0 is -0.0.
        EXPECT_EQ(std::memcmp(&got, &expected, sizeof got), 0)
            << n << ": " << value << " with " << other << " gives " << got << ", not " << expected;
      }
    }
  }
}

// Sums and differences of Doubles run on SSE2 as well, checked against the
// x87, whose result stands wherever the two differ: 1 + (2^-53 + 2^-64)
// rounds to a tie at 64 bits and then to 1, where SSE2 gives the next
// Double up; of two NaNs the x87 keeps the larger significand, SSE2 the
// first. A line reading the sum before it takes it from the register.
TEST(CGIA32Arithmetic, DoubleSumsComeFromSSE2CheckedAgainstTheX87) {
  struct Shape {
    uint8_t op;
    bool constantA;  // opA 1.0
    bool constantB;  // opB 0.1
    bool chained;    // then r - a
    bool twice;      // a op a
  };
  // In order, the routines compute a + b, a - b, a + 0.1, 1.0 - b, (a + b) - a and a + a.
  const Shape shapes[] = {
      {Add, false, false, false, false}, {Sub, false, false, false, false}, {Add, false, true, false, false},
      {Sub, true, false, false, false},  {Add, false, false, true, false},  {Add, false, false, false, true},
  };
  CodeFixture f;
  auto name = [](size_t n) { return "F" + std::to_string(n); };
  for (size_t n = 0; n < std::size(shapes); ++n) {
    const Shape& s = shapes[n];
    f.Begin(name(n).c_str());
    TacAddr* a = f.Local(kReal64Type);
    TacAddr* b = f.Local(kReal64Type);
    TacAddr* r = f.Local(kReal64Type);
    f.Params({a, b});
    TacAddr* left = s.constantA ? f.Dbl(1.0) : a;
    f.Line(s.op, left, s.twice ? a : s.constantB ? f.Dbl(0.1) : b, r);
    // r is the result just computed and its own destination, so this line shows whether the sum is
    // taken from the register.
    if (s.chained) f.Line(Sub, r, a, r);
    f.End(r);
  }
  SmartRef<CompiledUnit> unit = f.Generate(AlignedOptions());
  ASSERT_TRUE(unit);
  TestLinker linker;
  ASSERT_TRUE(linker.Link(*unit)) << linker.Failure();
  // Just above 1, values with 64-bit significands are 2^-63 apart and Doubles 2^-52 apart. The
  // 2^-64 is therefore half a step in the first rounding and is lost, which leaves 2^-53 as half a
  // step in the second.
  const double kTie = 0x1p-53 + 0x1p-64;
  const double kInf = std::numeric_limits<double>::infinity();
  // Makes a NaN with a chosen payload. Both patterns used below have the top significand bit set,
  // so they are quiet and loading them on the x87 does not change them.
  auto nan = [](uint64_t bits) {
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
  };
  // Besides the ties these cover two NaNs of which the second has the larger significand,
  // infinities that cancel to a NaN, overflow to infinity, zeros of both signs, and results in the
  // denormal range down to 2^-1074.
  const std::pair<double, double> values[] = {
      {1.0, kTie},          {-1.0, -kTie},          {1.0, -kTie},
      {nan(0x7FF8000000000001ull), nan(0x7FFC000000000000ull)},
      {kInf, -kInf},        {1e308, 1e308},         {-0.0, -0.0},
      {0.0, -0.0},          {-0.0, 0.0},            {0x1p-1074, 0x1p-1074},
      {0.1, 0.2},           {3.0, 4.5},             {-0x1p-1022, 0x1p-1074},
  };
  for (size_t n = 0; n < std::size(shapes); ++n) {
    const Shape& s = shapes[n];
    Texts code = Disassembly(*FindRoutine(*unit, name(n).c_str()));
    // There is one comparison for each sum or difference, so the chained routine has two.
    EXPECT_EQ(std::count_if(code.begin(), code.end(),
                            [](const std::string& c) { return c.rfind("ucomisd", 0) == 0; }),
              s.chained ? 2 : 1)
        << n;
    if (s.chained) {
      // The chained routine adds first and subtracts second, so its only subsd is the one that
      // reads the sum.
      auto second = std::find_if(code.begin(), code.end(), [](const std::string& c) { return c.rfind("subsd", 0) == 0; });
      ASSERT_NE(second, code.end());
      EXPECT_EQ(second->rfind("subsd xmm0,QWORD PTR [ebp-", 0), 0u) << *second;
      // The store of the sum stands directly before the subtraction, so xmm0 was not loaded again
      // in between.
      EXPECT_EQ((second - 1)->rfind("movsd QWORD PTR [ebp-", 0), 0u) << *(second - 1);
    }
    for (const auto& [x, y] : values) {
      double left = s.constantA ? 1.0 : x;
      double right = s.twice ? x : s.constantB ? 0.1 : y;
      double expected = X87Double(s.op, left, right);
      // The sum is already rounded to a Double here, as it is when the routine stores r before the
      // second line.
      if (s.chained) expected = X87Double(Sub, expected, x);
      double got = GeneratedCallArguments().Double(x).Double(y).CallDouble(linker.Entry(name(n).c_str()));
      // A comparison of values would fail on every NaN, even the right one, and would accept a
      // zero of the wrong sign.
      EXPECT_EQ(std::memcmp(&got, &expected, sizeof got), 0)
          << n << ": " << x << ", " << y << " gives " << std::hex << DoubleBits(got) << ", not " << DoubleBits(expected)
          << std::dec;
    }
  }
}

// Constant divisors: a plain division for most, the tested sequence for 0
// and (signed) -1, whose answers stay the defined ones.
TEST(CGIA32Arithmetic, DivisionByAConstantKeepsTheDefinedResults) {
  struct Divisor {
    uint8_t op;
    MainType type;
    int32_t divisor;
  };
  std::vector<Divisor> divisors;
  // Two operations, two types and six divisors make 24 routines, all in one unit and told apart by
  // index. For UInt32 the negative divisors stand for their bit patterns, so -7 is 4294967289.
  for (uint8_t op : {Div, Modulo})
    for (MainType type : {kSInt32Type, kUInt32Type})
      for (int32_t divisor : {7, -7, 1, 0, -1, INT32_MIN}) divisors.push_back({op, type, divisor});
  CodeFixture f;
  auto name = [](size_t i) { return "F" + std::to_string(i); };
  for (size_t i = 0; i < divisors.size(); ++i) {
    f.Begin(name(i).c_str());
    TacAddr* x = f.Local(divisors[i].type);
    TacAddr* r = f.Local(divisors[i].type);
    f.Params({x});
    f.Line(divisors[i].op, x, f.Const(divisors[i].type, static_cast<uint32_t>(divisors[i].divisor)), r);
    f.End(r);
  }
  SmartRef<CompiledUnit> unit = f.Generate(AlignedOptions());
  ASSERT_TRUE(unit);
  TestLinker linker;
  ASSERT_TRUE(linker.Link(*unit)) << linker.Failure();
  for (size_t i = 0; i < divisors.size(); ++i) {
    const Divisor& d = divisors[i];
    for (int32_t value : {100, -100, 0, INT32_MIN, INT32_MAX, -1}) {
      uint32_t expected;
      bool remainder = d.op == Modulo;
      // Zero is taken out before any C++ division, which would be undefined for it. The defined
      // answers are quotient 0 and the dividend itself as remainder, for both types.
      if (d.divisor == 0) {
        expected = remainder ? static_cast<uint32_t>(value) : 0;
      } else if (d.type == kUInt32Type) {
        // Unsigned -1 is 0xFFFFFFFF, an ordinary divisor that needs no special answer: it goes
        // once into the value -1 and not at all into the other values used.
        uint32_t a = static_cast<uint32_t>(value), b = static_cast<uint32_t>(d.divisor);
        expected = remainder ? a % b : a / b;
      } else if (d.divisor == -1) {
        // INT32_MIN / -1 overflows in C++ as well, so the quotient is formed as a wrapping
        // negation, which gives 0x80000000 back for INT32_MIN.
        expected = remainder ? 0 : 0u - static_cast<uint32_t>(value);
      } else {
        // C++ truncates toward zero as idiv does: -100 by 7 is -14 with remainder -2.
        expected = static_cast<uint32_t>(remainder ? value % d.divisor : value / d.divisor);
      }
      EXPECT_EQ(GeneratedCallArguments().Word(static_cast<uint32_t>(value)).Call(linker.Entry(name(i).c_str())),
                expected)
          << (remainder ? "mod " : "div ") << d.type << " " << value << " by " << d.divisor;
    }
  }
}

TEST(CGIA32Arithmetic, SixtyFourBitAndCurrencyOperationsRun) {
  const int64_t kMin = std::numeric_limits<int64_t>::min();
  // The shifts by 40 cross from one word to the other: 1 lands in the high word, and -2^40 shifted
  // right leaves -1, all sign bits. Currency rows give raw integers in units of 1/10000, so a
  // product is divided by the scale and a dividend multiplied by it: 15000 * 20000 / 10000 = 30000
  // is 1.5 * 2 = 3, and 30000 * 10000 / 20000 = 15000.
  RunCases({
      {"add carries", Add, I64(0xFFFFFFFF), I64(1), kSInt64Type, 0x100000000ull},
      {"sub borrows", Sub, I64(0x100000000ll), I64(1), kSInt64Type, 0xFFFFFFFFull},
      {"mul", Mul, I64(-3), I64(0x100000000ll), kSInt64Type, static_cast<uint64_t>(-0x300000000ll)},
      {"unsigned mul", Mul, U64(0xFFFFFFFFFFFFFFFFull), U64(2), kUInt64Type, 0xFFFFFFFFFFFFFFFEull},
      {"div", Div, I64(-7), I64(2), kSInt64Type, static_cast<uint64_t>(-3)},
      {"unsigned div", Div, U64(0xFFFFFFFFFFFFFFFEull), U64(2), kUInt64Type, 0x7FFFFFFFFFFFFFFFull},
      {"mod", Modulo, I64(-7), I64(2), kSInt64Type, static_cast<uint64_t>(-1)},
      {"unsigned mod", Modulo, U64(0xFFFFFFFFFFFFFFFFull), U64(10), kUInt64Type, 5},
      {"div by zero", Div, I64(7), I64(0), kSInt64Type, 0},
      {"mod by zero", Modulo, I64(7), I64(0), kSInt64Type, 7},
      {"most negative div -1", Div, I64(kMin), I64(-1), kSInt64Type, static_cast<uint64_t>(kMin)},
      {"Int64 with UInt64 is signed", Div, I64(-8), U64(2), kSInt64Type, static_cast<uint64_t>(-4)},
      {"neg", Neg, I64(0x100000000ll), kNoOperand, kSInt64Type, 0xFFFFFFFF00000000ull},
      {"neg zero", Neg, I64(0), kNoOperand, kSInt64Type, 0},
      {"and", BitAnd, I64(0xFF000000FFll), I64(0x0F0000000Fll), kSInt64Type, 0x0F0000000Full},
      {"or", BitOr, U64(0xF000000000ull), U64(0x1ull), kUInt64Type, 0xF000000001ull},
      {"xor", BitXor, I64(-1), I64(0xFFFFFFFFll), kSInt64Type, 0xFFFFFFFF00000000ull},
      {"not", BitNot, U64(0), kNoOperand, kUInt64Type, 0xFFFFFFFFFFFFFFFFull},
      {"shl", ShiftLeft, I64(1), I32(40), kSInt64Type, 1ull << 40},
      {"shr", ShiftRight, I64(-0x10000000000ll), I32(40), kSInt64Type, static_cast<uint64_t>(-1)},
      {"currency add", Add, Cur(15000), Cur(25000), kCurrencyType, 40000},
      {"currency sub", Sub, Cur(15000), Cur(25000), kCurrencyType, static_cast<uint64_t>(-10000)},
      {"currency mul", Mul, Cur(15000), Cur(20000), kCurrencyType, 30000},
      {"currency div", Div, Cur(30000), Cur(20000), kCurrencyType, 15000},
      {"currency neg", Neg, Cur(1), kNoOperand, kCurrencyType, static_cast<uint64_t>(-1)},
  });
}

TEST(CGIA32Arithmetic, FloatingPointOperationsRun) {
  // Results are compared as bits. Adding 1e-8 to the Single 1.0 changes nothing, since half a step
  // there is 2^-24, about 6e-8. Division by zero is not guarded as it is for integers and gives
  // infinity.
  RunCases({
      {"add", Add, F64(1.5), F64(2.25), kReal64Type, F64(3.75).bits},
      {"sub", Sub, F64(1.5), F64(2.25), kReal64Type, F64(-0.75).bits},
      {"mul", Mul, F64(1.5), F64(-4), kReal64Type, F64(-6).bits},
      {"div", Div, F64(1), F64(3), kReal64Type, F64(1.0 / 3.0).bits},
      {"div by zero", Div, F64(1), F64(0), kReal64Type, F64(HUGE_VAL).bits},
      {"power", Power, F64(2), F64(10), kReal64Type, F64(1024).bits},
      {"neg", Neg, F64(2.5), kNoOperand, kReal64Type, F64(-2.5).bits},
      {"single add rounds to single", Add, F32(1.0f), F32(1e-8f), kReal32Type, F32(1.0f).bits},
      {"single div", Div, F32(1.0f), F32(3.0f), kReal32Type, F32(1.0f / 3.0f).bits},
      {"single neg", Neg, F32(0.5f), kNoOperand, kReal32Type, F32(-0.5f).bits},
  });
}

TEST(CGIA32Arithmetic, DivisionSequenceTestsTheDivisorBeforeDividing) {
  CodeFixture f;
  f.Begin("F");
  TacAddr* a = f.Local(kSInt32Type);
  TacAddr* b = f.Local(kSInt32Type);
  TacAddr* r = f.Local(kSInt32Type);
  f.Line(Div, a, b, r);
  f.End();
  SmartRef<CompiledUnit> unit = f.Generate();
  ASSERT_TRUE(unit);
  Texts code = Disassembly(*FindRoutine(*unit, "F"));
  // The first three instructions are skipped and the fourteen from the loads to leave are compared
  // whole. Jump targets are offsets in the routine: 0x33 sets the result 0 for a zero divisor,
  // 0x2c negates for -1, and 0x38 is the store where all paths meet. An instruction of another
  // length anywhere before them moves these offsets.
  Texts body(code.begin() + 3, code.begin() + 17);
  EXPECT_EQ(body, (Texts{"mov eax,DWORD PTR [ebp-0x4]", "mov ecx,DWORD PTR [ebp-0x8]", "cmp ecx,0x0",
                         "je 0x33", "cmp ecx,0xffffffff", "je 0x2c", "cdq", "idiv ecx", "jmp 0x38",
                         "neg eax", "jmp 0x38", "mov eax,0x0", "mov DWORD PTR [ebp-0xc],eax", "leave"}));
}

TEST(CGIA32Arithmetic, ShiftByAConstantEncodesTheCountAsGiven) {
  CodeFixture f;
  f.Begin("F");
  TacAddr* a = f.Local(kSInt32Type);
  // The count is written as 0x21 without being reduced. The processor uses only its low five bits,
  // so the shift is by 1, in line with the run of 3 << 33 = 6 above.
  f.Line(ShiftLeft, a, f.Int(33), a);
  // A variable count must be in CL, and here the value and its count are the same variable, so it
  // is needed in two registers at once.
  f.Line(ShiftRight, a, a, a);
  f.End();
  SmartRef<CompiledUnit> unit = f.Generate();
  ASSERT_TRUE(unit);
  Texts code = Disassembly(*FindRoutine(*unit, "F"));
  // The second shift finds a in EAX and copies it into ECX for the count.
  EXPECT_EQ(Texts(code.begin() + 3, code.begin() + 9),
            (Texts{"mov eax,DWORD PTR [ebp-0x4]", "shl eax,0x21", "mov DWORD PTR [ebp-0x4],eax", "mov ecx,eax",
                   "sar eax,cl", "mov DWORD PTR [ebp-0x4],eax"}));
}

TEST(CGIA32Arithmetic, OperationsOutsideTheirClassesEmitNothing) {
  struct Rejected {
    uint8_t op;
    MainType type;
  };
  // Each pair joins an operation with a type it has no code for: a remainder of Currency, bits and
  // shifts of a Double, a power of integers.
  for (const Rejected& r : {Rejected{Modulo, kCurrencyType}, Rejected{BitAnd, kReal64Type},
                            Rejected{Power, kSInt32Type}, Rejected{ShiftLeft, kReal64Type}}) {
    CodeFixture f;
    f.BeginWithoutScope("F");
    TacAddr* a = f.Global(r.type, "a");
    // A shift gets an Int32 count of 1, so the type of a alone puts the operation outside its
    // class. The others use a for both operands.
    f.Line(r.op, a, r.op == ShiftLeft ? f.Int(1) : a, a);
    f.End();
    // The capture has to be in place before Generate, since the assertion is raised while the code
    // is generated.
    AssertionCapture capture;
    SmartRef<CompiledUnit> unit = f.Generate();
    ASSERT_TRUE(unit);
    // Exactly one assertion per operation is expected, and generation goes on after it to return a
    // unit. The operation is printed as an int because a uint8_t would be streamed as a character.
    EXPECT_EQ(capture.Messages(), std::vector<std::string>{"0"}) << int(r.op);
    // All four routines have the same five bytes, which is the code around an empty body, so the
    // rejected line added nothing.
    EXPECT_EQ(FindRoutine(*unit, "F")->Length(), 5u) << int(r.op);
  }
}

}  // namespace
