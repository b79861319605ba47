// The yield on a loop pass: a call of the tick reading through its word and
// a compare with the last yield's tick; only a changed tick reaches the call
// of the yield entry. Registers that the C convention keeps hold this
// frame's values across it; globals and fields are read again.
#include <gtest/gtest.h>

#include <algorithm>

#include "CodeFixture.h"
#include "TestLinker.h"
#include "codegen/Intrinsics.h"
#include "engine/GeneratedCodeCall.h"

namespace {

using Texts = std::vector<std::string>;

uint32_t gTick = 0;
uint32_t gLastTick = 0;
uint32_t (*gTickReading)() = nullptr;
int gYields = 0;
int32_t* gObject = nullptr;
int32_t* gGlobal = nullptr;

// Leaves junk in ECX and EDX, as any C function may.
void ClobberScratchRegisters() {
  uint32_t junk = 0x5A5A5A5A;
  asm volatile("mov %0, %%ecx\n\tmov %0, %%edx" : : "r"(junk) : "ecx", "edx");
}

uint32_t ReadTick() {
  ClobberScratchRegisters();
  return gTick;
}

// As the engine's yield entry: the host's time, during which other code
// writes a global and a field of the object the routine works on.
void CountingYield() {
  ++gYields;
  gLastTick = gTick;
  *gGlobal = 1000;
  gObject[3] = 2000;
  ClobberScratchRegisters();
}

void IgnoreWord(int32_t) {}

// F(self) { a..e = 11..55; g = 66; self.field = 77; yield;
// return a + b + c + d + e + g + field }: the locals fill every register,
// so some sit in EBX, ESI and EDI at the yield. With callFirst a run-time
// entry that leaves its argument pushed is called before the yield.
struct YieldRoutine {
  CodeFixture f;
  SmartRef<CompiledUnit> unit;

  explicit YieldRoutine(bool callFirst = false) {
    f.Begin("F");
    TacAddr* self = f.Local(kPtrType);
    std::vector<TacAddr*> locals;
    for (int i = 0; i < 5; ++i) locals.push_back(f.Local(kSInt32Type));
    TacAddr* sum = f.Local(kSInt32Type);
    TacAddr* global = f.Global(kSInt32Type, "G");
    TacAddr* field = f.Field(kSInt32Type, 8);
    f.Params({self});
    f.Line(SetObjectBase, self, f.Int(4));
    for (int i = 0; i < 5; ++i) f.Line(Move, f.Int(11 * (i + 1)), nullptr, locals[i]);
    f.Line(Move, f.Int(66), nullptr, global);
    f.Line(Move, f.Int(77), nullptr, field);
    if (callFirst) {
      f.Line(Argument, locals[0]);
      f.Line(CallIntrinsic, f.Int(kIntrinsicRuntimeMulSInt64));
    }
    f.Line(CallIntrinsic, f.Int(kIntrinsicQUORYieldToQV));
    f.Line(Add, locals[0], locals[1], sum);
    for (int i = 2; i < 5; ++i) f.Line(Add, sum, locals[i], sum);
    f.Line(Add, sum, global, sum);
    f.Line(Add, sum, field, sum);
    f.End(sum);
    unit = f.Generate(AlignedOptions());
  }
};

TEST(CGIA32Yield, TheUsualPathIsATickReadingAndACompareThatSkipsTheCall) {
  YieldRoutine routine;
  ASSERT_TRUE(routine.unit);
  const UnitStorage& code = *FindRoutine(*routine.unit, "F");
  Texts text = Disassembly(code);
  auto reading = std::find(text.begin(), text.end(), "call DWORD PTR ds:0x0");
  ASSERT_GT(text.end() - reading, 4);
  EXPECT_EQ(*(reading + 1), "cmp eax,DWORD PTR ds:0x0");
  EXPECT_EQ((reading + 2)->rfind("je ", 0), 0u) << *(reading + 2);
  EXPECT_EQ((reading + 3)->rfind("call ", 0), 0u) << *(reading + 3);
  EXPECT_EQ((reading + 4)->rfind("lea esp,[ebp-", 0), 0u) << *(reading + 4);
  // The sum reads five locals and self: those EBX, ESI and EDI held are
  // not loaded again (the tail reads the saved registers back).
  auto tail = std::find(reading, text.end(), "leave") - 3;
  ASSERT_GT(tail - reading, 5);
  auto frameLoads = std::count_if(reading + 5, tail, [](const std::string& s) {
    return s.rfind("mov ", 0) == 0 && s.find(",DWORD PTR [ebp-") != std::string::npos;
  });
  EXPECT_LT(frameLoads, 6);
  std::vector<std::string> names = LinkItemNames(code);
  EXPECT_EQ(names, (std::vector<std::string>{"G", "RuntimeTickReading", "RuntimeLastYieldTick", "QUORYieldToQV",
                                             "G"}));
  for (uint32_t i = 0; i < code.mImports.size(); ++i) {
    const LinkItem& item = code.mImports[i];
    std::string name = item.mName.CString();
    if (name == "RuntimeTickReading" || name == "RuntimeLastYieldTick") {
      EXPECT_EQ(item.kind, kLinkRuntimeDataAddress) << name;
    }
  }
}

TEST(CGIA32Yield, OnlyAChangedTickCallsTheYieldAndWhatOthersWriteIsReadAgain) {
  struct Case {
    const char* label;
    uint32_t tick;
    int yields;
    uint32_t result;
  };
  const Case cases[] = {
      {"the tick of the last yield: no call", 500, 0, 11 + 22 + 33 + 44 + 55 + 66 + 77},
      {"a new tick: one call, the global and the field as it left them", 501, 1,
       11 + 22 + 33 + 44 + 55 + 1000 + 2000},
  };
  // The way without the yield's call keeps the word the call before left
  // pushed, the other reloads ESP: both leave the routine right.
  for (bool callFirst : {false, true}) {
    YieldRoutine routine(callFirst);
    ASSERT_TRUE(routine.unit);
    gTickReading = &ReadTick;
    TestLinker linker({{"RuntimeTickReading", &gTickReading},
                       {"RuntimeLastYieldTick", &gLastTick},
                       {"QUORYieldToQV", reinterpret_cast<const void*>(&CountingYield)},
                       {"RuntimeMulSInt64", reinterpret_cast<const void*>(&IgnoreWord)}});
    ASSERT_TRUE(linker.Link(*routine.unit)) << linker.Failure();
    gGlobal = static_cast<int32_t*>(linker.Global("G"));
    for (const Case& c : cases) {
      int32_t object[8] = {};
      gObject = object;
      gLastTick = 500;
      gTick = c.tick;
      gYields = 0;
      EXPECT_EQ(GeneratedCallArguments().Pointer(object).Call(linker.Entry("F")), c.result) << c.label;
      EXPECT_EQ(gYields, c.yields) << c.label;
      EXPECT_EQ(gLastTick, c.tick) << c.label;
    }
  }
}

}  // namespace
