// The nil-object call after a failed nil test keeps the registers it may
// change, so the code after the test's label goes on with what they held;
// the call lies out of the way, behind the code's next jump.
#include <gtest/gtest.h>

#include <algorithm>

#include "CodeFixture.h"
#include "TestLinker.h"
#include "codegen/Intrinsics.h"
#include "engine/GeneratedCodeCall.h"

namespace {

using Texts = std::vector<std::string>;

int gNilCalls = 0;
bool gAligned = false;

// Stands in for the nil-object entry; it wrecks every register the C
// calling convention lets it change, and notes ESP's alignment at the call.
__attribute__((noinline)) void WreckingNilObject() {
  ++gNilCalls;
  uintptr_t atCall = reinterpret_cast<uintptr_t>(__builtin_frame_address(0)) + 8;
  gAligned = atCall % 16 == 0;
  asm volatile("movl $-1, %%eax\n\tmovl $-1, %%ecx\n\tmovl $-1, %%edx" ::: "eax", "ecx", "edx");
}

// F(p, i) { s = i + 5; if p = 0 then nil call; return s + i }: s and i are
// in registers at the test.
struct NilTestRoutine {
  CodeFixture f;
  SmartRef<CompiledUnit> unit;

  NilTestRoutine() {
    f.Begin("F");
    TacAddr* p = f.Local(kPtrType);
    TacAddr* i = f.Local(kSInt32Type);
    TacAddr* s = f.Local(kSInt32Type);
    TacAddr* r = f.Local(kSInt32Type);
    f.Params({p, i});
    f.Line(Add, i, f.Int(5), s);
    f.Line(IfNEI, p, f.Int(0), f.Int(1));
    f.Line(CallIntrinsic, f.Int(kIntrinsicRuntimeNilObject));
    f.Line(Label, f.Int(1));
    f.Line(Add, s, i, r);
    f.End(r);
    unit = f.Generate(AlignedOptions());
  }
};

TEST(CGIA32NilCall, TheCodeAfterTheTestUsesTheRegistersOfBothWays) {
  NilTestRoutine routine;
  ASSERT_TRUE(routine.unit);
  Texts text = Disassembly(*FindRoutine(*routine.unit, "F"));
  auto startsWith = [](const char* prefix) { return [prefix](const std::string& s) { return s.rfind(prefix, 0) == 0; }; };
  // A passing test falls through to the code after the label; the call
  // lies behind that code's jump.
  auto test = std::find_if(text.begin(), text.end(), startsWith("je "));
  auto over = std::find_if(test, text.end(), startsWith("jmp "));
  auto call = std::find_if(over, text.end(), startsWith("call "));
  ASSERT_NE(call, text.end());
  // s stays in its register; only i, which the sum's load replaced, is read again.
  EXPECT_EQ(std::count_if(test, over, [](const std::string& s) { return s.find(",DWORD PTR [ebp-") != std::string::npos; }), 1);
  TestLinker linker({{"RuntimeNilObject", reinterpret_cast<const void*>(&WreckingNilObject)}});
  ASSERT_TRUE(linker.Link(*routine.unit)) << linker.Failure();
  static int32_t object = 0;
  for (bool nil : {false, true}) {
    gNilCalls = 0;
    gAligned = false;
    uint32_t result =
        GeneratedCallArguments().Pointer(nil ? nullptr : &object).Word(20).Call(linker.Entry("F"));
    EXPECT_EQ(result, 45u) << nil;
    EXPECT_EQ(gNilCalls, nil ? 1 : 0);
    if (nil) { EXPECT_TRUE(gAligned); }
  }
}

}  // namespace
