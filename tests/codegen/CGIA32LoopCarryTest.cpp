// Values a loop carries in registers from one pass to the next: the head
// expects them there, and every way back brings what it no longer holds,
// also through a conditional jump; a yield and an element access's slot
// call that write a carried global make the loop read the new value, a
// Double carried in an XMM register too.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>

#include "CodeFixture.h"
#include "Disassembler.h"
#include "TestLinker.h"
#include "codegen/Intrinsics.h"
#include "declarations/ArrayElementKind.h"
#include "engine/GeneratedCodeCall.h"
#include "runtime/ArrayRecord.h"

namespace {

// The instructions from the target of the routine's backward jmp that
// goes back farthest to that jmp: one pass of its loop (a cold way's jmp
// back lands inside the loop).
std::vector<DecodedInstruction> LoopPass(const UnitStorage& routine) {
  std::vector<DecodedInstruction> code = DisassembleIA32(BytesOf(routine));
  size_t loopEnd = code.size();
  uint32_t head = 0;
  for (size_t end = 0; end < code.size(); ++end) {
    const std::string& text = code[end].text;
    if (text.rfind("jmp 0x", 0) != 0) continue;
    uint32_t target = static_cast<uint32_t>(std::strtoul(text.c_str() + 4, nullptr, 16));
    if (target >= code[end].offset || (loopEnd != code.size() && target >= head)) continue;
    loopEnd = end;
    head = target;
  }
  std::vector<DecodedInstruction> pass;
  for (size_t i = 0; i < loopEnd; ++i) {
    if (code[i].offset >= head) pass.push_back(code[i]);
  }
  if (loopEnd != code.size()) pass.push_back(code[loopEnd]);
  return pass;
}

size_t FrameLoads(const std::vector<DecodedInstruction>& code) {
  return static_cast<size_t>(std::count_if(code.begin(), code.end(), [](const DecodedInstruction& d) {
    return d.text.rfind("mov e", 0) == 0 && d.text.find(",DWORD PTR [ebp") != std::string::npos;
  }));
}

// F(n): sum = 0; i = 1; while i <= n: sum += body(i); i += 1; return sum.
// With atBottom the test follows the pass (Do ... Loop Until), so the way
// back is a conditional jump; the body adds i itself or i Mod 3, whose
// division takes EAX and EDX from the values they held and leaves the new
// sum in EDX.
struct CountingLoop {
  CodeFixture f;
  SmartRef<CompiledUnit> unit;

  CountingLoop(bool modulo, bool atBottom) {
    f.Begin("F");
    TacAddr* n = f.Local(kSInt32Type);
    TacAddr* i = f.Local(kSInt32Type);
    TacAddr* sum = f.Local(kSInt32Type);
    TacAddr* term = f.Local(kSInt32Type);
    TacAddr* next = f.Local(kSInt32Type);
    TacAddr* beyond = f.Global(kBooleanType, "0000002B");  // a temporary: only the jump reads it
    TacAddr* top = f.Int(1);
    TacAddr* exit = f.Int(2);
    f.Params({n});
    f.Line(Move, f.Int(0), nullptr, sum);
    f.Line(Move, f.Int(1), nullptr, i);
    f.Line(Label, top);
    if (!atBottom) {
      f.Line(CmpLT, n, i, beyond);
      f.Line(IfNEI, beyond, f.Int(0), exit);
    }
    if (modulo) {
      f.Line(Modulo, i, f.Int(3), term);
      f.Line(Add, term, sum, sum);
    } else {
      f.Line(Add, sum, i, sum);
    }
    f.Line(Add, i, f.Int(1), next);
    f.Line(Move, next, nullptr, i);
    if (atBottom) {
      f.Line(CmpLT, n, i, beyond);
      f.Line(IfEQI, beyond, f.Int(0), top);
    } else {
      f.Line(Jump, nullptr, nullptr, top);
    }
    f.Line(Label, exit);
    f.End(sum);
    unit = f.Generate(AlignedOptions());
  }

  int32_t Run(int32_t n) {
    TestLinker linker(TestLinker::RuntimeEntries());
    if (!linker.Link(*unit)) {
      ADD_FAILURE() << linker.Failure();
      return 0;
    }
    return static_cast<int32_t>(GeneratedCallArguments().Word(static_cast<uint32_t>(n)).Call(linker.Entry("F")));
  }
};

TEST(CGIA32LoopCarry, APassReadsItsCounterSumAndLimitFromRegisters) {
  CountingLoop loop(false, false);
  ASSERT_TRUE(loop.unit);
  std::vector<DecodedInstruction> pass = LoopPass(*FindRoutine(*loop.unit, "F"));
  ASSERT_FALSE(pass.empty());
  EXPECT_EQ(FrameLoads(pass), 0u);
  for (int32_t n : {0, 1, 10, 1000}) EXPECT_EQ(loop.Run(n), n * (n + 1) / 2) << n;
  EXPECT_TRUE(loop.f.errors.codes.empty());
}

// The division leaves the sum elsewhere than the head expects; the way
// back moves or loads it there, also when that way is a conditional jump.
TEST(CGIA32LoopCarry, TheWayBackBringsWhatThePassMoved) {
  for (bool atBottom : {false, true}) {
    CountingLoop loop(true, atBottom);
    ASSERT_TRUE(loop.unit);
    EXPECT_EQ(loop.Run(1), 1) << atBottom;
    EXPECT_EQ(loop.Run(5), 1 + 2 + 0 + 1 + 2) << atBottom;
    EXPECT_EQ(loop.Run(300), 300) << atBottom;
    // A Do loop runs its body once whatever the limit.
    EXPECT_EQ(loop.Run(0), atBottom ? 1 : 0) << atBottom;
    EXPECT_TRUE(loop.f.errors.codes.empty());
  }
}

// sum = 0; counter = start; while counter <= limit: [body] counter += 1,
// with labels 1 (the head) and 2 (the exit).
void OpenCounterLoop(CodeFixture& f, TacAddr* counter, int32_t start, TacAddr* limit, TacAddr* sum) {
  TacAddr* beyond = f.Global(kBooleanType, "0000002B");
  f.Line(Move, f.Int(0), nullptr, sum);
  f.Line(Move, f.Int(start), nullptr, counter);
  f.Line(Label, f.Int(1));
  f.Line(CmpLT, limit, counter, beyond);
  f.Line(IfNEI, beyond, f.Int(0), f.Int(2));
}

void CloseCounterLoop(CodeFixture& f, TacAddr* counter) {
  TacAddr* next = f.Local(kSInt32Type);
  f.Line(Add, counter, f.Int(1), next);
  f.Line(Move, next, nullptr, counter);
  f.Line(Jump, nullptr, nullptr, f.Int(1));
  f.Line(Label, f.Int(2));
}

uint32_t gTick = 0;
uint32_t gLastTick = 0;
const uint32_t* gTickCell = &gTick;
int32_t* gCounter = nullptr;
int32_t* gLimit = nullptr;

// The host's time, in which other code moves the loop's global counter on.
void SkippingYield() {
  gLastTick = gTick;
  *gCounter = 8;
}

// F() with the global G: sum = 0; for G = 1 to 10: sum += G; yield; next.
TEST(CGIA32LoopCarry, AGlobalTheHostWritesInItsTimeIsReadAgain) {
  CodeFixture f;
  f.Begin("F");
  TacAddr* sum = f.Local(kSInt32Type);
  TacAddr* g = f.Global(kSInt32Type, "G");
  f.Params({});
  OpenCounterLoop(f, g, 1, f.Int(10), sum);
  f.Line(Add, sum, g, sum);
  f.Line(CallIntrinsic, f.Int(kIntrinsicQUORYieldToQV));
  CloseCounterLoop(f, g);
  f.End(sum);
  SmartRef<CompiledUnit> unit = f.Generate(AlignedOptions());
  ASSERT_TRUE(unit);
  TestLinker linker({{"RuntimeTickCountCell", &gTickCell},
                     {"RuntimeLastYieldTick", &gLastTick},
                     {"QUORYieldToQV", reinterpret_cast<const void*>(&SkippingYield)}});
  ASSERT_TRUE(linker.Link(*unit)) << linker.Failure();
  gCounter = static_cast<int32_t*>(linker.Global("G"));
  struct Case {
    uint32_t tick;
    int32_t sum;
  };
  // A new tick in the first pass: the host sets G to 8 there, so 1 + 9 + 10.
  for (const Case& c : {Case{500, 55}, Case{501, 20}}) {
    gLastTick = 500;
    gTick = c.tick;
    EXPECT_EQ(static_cast<int32_t>(GeneratedCallArguments().Call(linker.Entry("F"))), c.sum) << c.tick;
  }
  EXPECT_TRUE(f.errors.codes.empty());
}

double* gDoubleSum = nullptr;

// The host's time, in which other code sets the loop's Double to 100.
void DoubleWritingYield() {
  gLastTick = gTick;
  *gDoubleSum = 100.0;
}

// F() with the globals G and S: for G = 1 to 10: S = S + 2; yield; next;
// return Int32(S). S stays in an XMM register from pass to pass; the
// host's write in the first pass is read again.
TEST(CGIA32LoopCarry, ADoubleTheSumsReadStaysInAnXMMRegisterAndAWriteInTheHostsTimeIsReadAgain) {
  CodeFixture f;
  f.Begin("F");
  TacAddr* sum = f.Local(kSInt32Type);
  TacAddr* result = f.Local(kSInt32Type);
  TacAddr* g = f.Global(kSInt32Type, "G");
  TacAddr* s = f.Global(kReal64Type, "S");
  f.Params({});
  OpenCounterLoop(f, g, 1, f.Int(10), sum);
  f.Line(Add, s, f.Dbl(2.0), s);
  f.Line(CallIntrinsic, f.Int(kIntrinsicQUORYieldToQV));
  CloseCounterLoop(f, g);
  f.Line(Convert, s, nullptr, result);
  f.End(result);
  SmartRef<CompiledUnit> unit = f.Generate(AlignedOptions());
  ASSERT_TRUE(unit);
  std::vector<DecodedInstruction> pass = LoopPass(*FindRoutine(*unit, "F"));
  ASSERT_FALSE(pass.empty());
  EXPECT_TRUE(std::any_of(pass.begin(), pass.end(), [](const DecodedInstruction& d) {
    return d.text.rfind("addsd xmm", 0) == 0;
  }));
  // The one XMM load in the pass takes the x87's sum where the two differ.
  EXPECT_EQ(std::count_if(pass.begin(), pass.end(), [](const DecodedInstruction& d) {
    return d.text.rfind("movsd xmm", 0) == 0 && d.text.find("PTR") != std::string::npos;
  }), 1);
  std::map<std::string, const void*> externals = TestLinker::RuntimeEntries();
  externals.insert({{"RuntimeTickCountCell", &gTickCell},
                    {"RuntimeLastYieldTick", &gLastTick},
                    {"QUORYieldToQV", reinterpret_cast<const void*>(&DoubleWritingYield)}});
  TestLinker linker(externals);
  ASSERT_TRUE(linker.Link(*unit)) << linker.Failure();
  gDoubleSum = static_cast<double*>(linker.Global("S"));
  // A new tick in the first pass: 100 + 9 * 2.
  for (uint32_t tick : {500u, 501u}) {
    *gDoubleSum = 0.0;
    gLastTick = 500;
    gTick = tick;
    EXPECT_EQ(static_cast<int32_t>(GeneratedCallArguments().Call(linker.Entry("F"))), tick == 500 ? 20 : 118)
        << tick;
  }
  EXPECT_TRUE(f.errors.codes.empty());
}

// Another array's table: its element read moves the loop's limit.
int32_t LimitingGet(ArrayRecord*, int32_t) {
  *gLimit = 2;
  return 10;
}

ArrayFunctionTable MakeTable(ArraySlot get) {
  ArrayFunctionTable table{};
  table.get = get;
  table.getUnchecked = get;
  return table;
}

ArrayFunctionTable gOwnTable = MakeTable(nullptr);
ArrayFunctionTable gOtherTable = MakeTable(reinterpret_cast<ArraySlot>(&LimitingGet));

// F(a) with the globals G and L: sum = 0; for G = 0 to L: sum += a(G); next.
TEST(CGIA32LoopCarry, AGlobalTheSlowElementWayWritesIsReadAgain) {
  CodeFixture f;
  f.Begin("F");
  TacAddr* a = f.Local(DataType(kSInt32Type).MakeArray(1));
  TacAddr* sum = f.Local(kSInt32Type);
  TacAddr* element = f.Local(kSInt32Type);
  TacAddr* slot = f.Global(kPtrType, "0000002A");
  TacAddr* g = f.Global(kSInt32Type, "G");
  TacAddr* limit = f.Global(kSInt32Type, "L");
  f.Params({a});
  OpenCounterLoop(f, g, 0, limit, sum);
  f.Line(Peek, a, f.Int(4), slot);
  f.Line(Peek, slot, f.Int(offsetof(ArrayFunctionTable, get)), slot);
  f.Line(Argument, a);
  f.Line(Argument, g);
  f.Line(CallIndirectNative, slot, nullptr, element);
  f.Line(Add, sum, element, sum);
  CloseCounterLoop(f, g);
  f.End(sum);
  SmartRef<CompiledUnit> unit = f.Generate(AlignedOptions());
  ASSERT_TRUE(unit);
  TestLinker linker({{ArrayTableLinkName(ArrayElementKindOrNone(kSInt32Type)).CString(), &gOwnTable}});
  ASSERT_TRUE(linker.Link(*unit)) << linker.Failure();
  gLimit = static_cast<int32_t*>(linker.Global("L"));
  *gLimit = 100;
  ArrayRecord record{};
  record.refCount = 1;
  record.functions = &gOtherTable;
  record.dimensions = 1;
  record.upperBounds[0] = 200;
  // Passes for G = 0, 1 and 2: the first one's read lowered the limit.
  EXPECT_EQ(static_cast<int32_t>(GeneratedCallArguments().Pointer(&record).Call(linker.Entry("F"))), 30);
  EXPECT_TRUE(f.errors.codes.empty());
}

}  // namespace
