// The yield on a loop pass: two loads through the platform's tick cell
// and a compare with the last yield's tick; only a changed tick or an
// empty cell reaches the call of the yield entry, placed cold. Registers
// keep their values on the usual path; the call's way loads back what they
// held, so globals and fields the host writes are read again.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include "CodeFixture.h"
#include "TestLinker.h"
#include "codegen/Intrinsics.h"
#include "engine/GeneratedCodeCall.h"

namespace {

using Texts = std::vector<std::string>;

uint32_t gTick = 0;
uint32_t gLastTick = 0;
const uint32_t* gTickCell = nullptr;
int gYields = 0;
int32_t* gObject = nullptr;
int32_t* gGlobal = nullptr;
double* gGlobalDouble = nullptr;

// Leaves junk in EAX, ECX, EDX and every XMM register, as any C function may.
void ClobberScratchRegisters() {
  uint32_t junk = 0x5A5A5A5A;
  asm volatile(
      "mov %0, %%eax\n\tmov %0, %%ecx\n\tmov %0, %%edx\n\tmovd %0, %%xmm0\n\tpshufd $0, %%xmm0, %%xmm0\n\t"
      "movdqa %%xmm0, %%xmm1\n\tmovdqa %%xmm0, %%xmm2\n\tmovdqa %%xmm0, %%xmm3\n\tmovdqa %%xmm0, %%xmm4\n\t"
      "movdqa %%xmm0, %%xmm5\n\tmovdqa %%xmm0, %%xmm6\n\tmovdqa %%xmm0, %%xmm7"
      :
      : "r"(junk)
      : "eax", "ecx", "edx", "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7");
}

// As the engine's yield entry: the host's time, during which other code
// writes globals and a field of the object the routine works on.
void CountingYield() {
  ++gYields;
  gLastTick = gTick;
  *gGlobal = 1000;
  if (gObject != nullptr) gObject[3] = 2000;
  if (gGlobalDouble != nullptr) *gGlobalDouble = 10.0;
  ClobberScratchRegisters();
}

std::map<std::string, const void*> YieldExternals(std::map<std::string, const void*> more = {}) {
  more.insert({{"RuntimeTickCountCell", &gTickCell},
               {"RuntimeLastYieldTick", &gLastTick},
               {"QUORYieldToQV", reinterpret_cast<const void*>(&CountingYield)}});
  return more;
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

TEST(CGIA32Yield, TheUsualPathReadsTheCountThroughItsCellAndFallsThroughTwoTests) {
  YieldRoutine routine;
  ASSERT_TRUE(routine.unit);
  const UnitStorage& code = *FindRoutine(*routine.unit, "F");
  Texts text = Disassembly(code);
  auto cell = std::find_if(text.begin(), text.end(), [](const std::string& s) {
    return s.rfind("mov ", 0) == 0 && s.find(",DWORD PTR ds:0x0") != std::string::npos;
  });
  ASSERT_GT(text.end() - cell, 5);
  std::string reg = cell->substr(4, 3);
  EXPECT_EQ(*(cell + 1), "test " + reg + "," + reg);
  EXPECT_EQ((cell + 2)->rfind("je ", 0), 0u) << *(cell + 2);
  EXPECT_EQ(*(cell + 3), "mov " + reg + ",DWORD PTR [" + reg + "]");
  EXPECT_EQ(*(cell + 4), "cmp " + reg + ",DWORD PTR ds:0x0");
  EXPECT_EQ((cell + 5)->rfind("jne ", 0), 0u) << *(cell + 5);
  // The sum reads five locals and self after the tests: the usual path,
  // up to the jump over the cold ways, calls nothing, and the three locals
  // that registers held before the tests come from those registers.
  auto usualEnd = std::find_if(cell + 6, text.end(), [](const std::string& s) { return s.rfind("jmp ", 0) == 0; });
  ASSERT_NE(usualEnd, text.end());
  auto frameLoads = std::count_if(cell + 6, usualEnd, [](const std::string& s) {
    return s.rfind("mov ", 0) == 0 && s.find(",DWORD PTR [ebp-") != std::string::npos;
  });
  EXPECT_LE(frameLoads, 3);
  EXPECT_TRUE(std::none_of(cell + 6, usualEnd, [](const std::string& s) { return s.rfind("call ", 0) == 0; }));
  std::vector<std::string> names = LinkItemNames(code);
  ASSERT_GE(names.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(names.begin() + 1, names.begin() + 3),
            (std::vector<std::string>{"RuntimeTickCountCell", "RuntimeLastYieldTick"}));
  EXPECT_EQ(std::count(names.begin(), names.end(), "QUORYieldToQV"), 1);
  for (uint32_t i = 0; i < code.mImports.size(); ++i) {
    const LinkItem& item = code.mImports[i];
    std::string name = item.mName.CString();
    if (name == "RuntimeTickCountCell" || name == "RuntimeLastYieldTick") {
      EXPECT_EQ(item.kind, kLinkRuntimeDataAddress) << name;
    }
  }
}

TEST(CGIA32Yield, OnlyAChangedTickOrAnEmptyCellCallsTheYieldAndWhatOthersWriteIsReadAgain) {
  struct Case {
    const char* label;
    bool cellSet;
    uint32_t tick;
    int yields;
    uint32_t result;
  };
  const uint32_t kept = 11 + 22 + 33 + 44 + 55 + 66 + 77;
  const uint32_t written = 11 + 22 + 33 + 44 + 55 + 1000 + 2000;
  const Case cases[] = {
      {"the tick of the last yield: no call", true, 500, 0, kept},
      {"a new tick: one call, the global and the field as it left them", true, 501, 1, written},
      {"an empty cell: one call", false, 500, 1, written},
  };
  // The way without the yield's call keeps the word the call before left
  // pushed; so does the call's way.
  for (bool callFirst : {false, true}) {
    YieldRoutine routine(callFirst);
    ASSERT_TRUE(routine.unit);
    TestLinker linker(YieldExternals({{"RuntimeMulSInt64", reinterpret_cast<const void*>(&IgnoreWord)}}));
    ASSERT_TRUE(linker.Link(*routine.unit)) << linker.Failure();
    gGlobal = static_cast<int32_t*>(linker.Global("G"));
    for (const Case& c : cases) {
      int32_t object[8] = {};
      gObject = object;
      gLastTick = 500;
      gTick = c.tick;
      gTickCell = c.cellSet ? &gTick : nullptr;
      gYields = 0;
      EXPECT_EQ(GeneratedCallArguments().Pointer(object).Call(linker.Entry("F")), c.result) << c.label;
      EXPECT_EQ(gYields, c.yields) << c.label;
    }
    gObject = nullptr;
  }
}

// F() with the globals G and D: d = D + D; yield; return Int32(d + D): the
// sum's Double stays in an XMM register on the usual path; the call's way,
// which leaves every XMM register changed, loads d again, and D as the host
// wrote it.
TEST(CGIA32Yield, TheCallsWayLoadsBackTheDoublesTheRegistersHeld) {
  CodeFixture f;
  f.Begin("F");
  TacAddr* d = f.Local(kReal64Type);
  TacAddr* e = f.Local(kReal64Type);
  TacAddr* result = f.Local(kSInt32Type);
  TacAddr* global = f.Global(kSInt32Type, "G");
  TacAddr* globalDouble = f.Global(kReal64Type, "D");
  f.Params({});
  f.Line(Add, globalDouble, globalDouble, d);
  f.Line(CallIntrinsic, f.Int(kIntrinsicQUORYieldToQV));
  f.Line(Add, d, globalDouble, e);
  f.Line(Convert, e, nullptr, result);
  f.Line(Add, result, global, result);
  f.End(result);
  SmartRef<CompiledUnit> unit = f.Generate(AlignedOptions());
  ASSERT_TRUE(unit);
  Texts text = Disassembly(*FindRoutine(*unit, "F"));
  auto test = std::find_if(text.begin(), text.end(), [](const std::string& s) { return s.rfind("jne ", 0) == 0; });
  ASSERT_NE(test, text.end());
  EXPECT_TRUE(std::any_of(test, text.end(), [](const std::string& s) { return s.rfind("addsd xmm", 0) == 0; }));
  TestLinker linker(YieldExternals(TestLinker::RuntimeEntries()));
  ASSERT_TRUE(linker.Link(*unit)) << linker.Failure();
  gGlobal = static_cast<int32_t*>(linker.Global("G"));
  gGlobalDouble = static_cast<double*>(linker.Global("D"));
  for (uint32_t tick : {500u, 501u}) {
    *gGlobal = 0;
    *gGlobalDouble = 2.0;
    gLastTick = 500;
    gTick = tick;
    gTickCell = &gTick;
    // Without the host: 2 + 2 + 2; with it: 4 + 10 + 1000.
    EXPECT_EQ(static_cast<int32_t>(GeneratedCallArguments().Call(linker.Entry("F"))), tick == 500 ? 6 : 1014)
        << tick;
  }
  gGlobalDouble = nullptr;
}

}  // namespace
