// The stack check at a routine's entry: a compare of ESP with the limit word
// and a branch to the call behind the epilogue, which leaves through the
// label its test jumps to when the call answers nonzero.
#include <gtest/gtest.h>

#include <algorithm>

#include "CodeFixture.h"
#include "TestLinker.h"
#include "codegen/Intrinsics.h"
#include "engine/GeneratedCodeCall.h"

namespace {

using Texts = std::vector<std::string>;

uint32_t gLimit = 0;
int32_t gAnswer = 0;
int gChecks = 0;

// Stands in for RuntimeCheckStack; its result clobbers EAX as the real one does.
int32_t CountingCheck() {
  ++gChecks;
  return gAnswer;
}

struct StackCheckRoutine {
  CodeFixture f;
  SmartRef<CompiledUnit> unit;

  // F() { a = 5; r = 100; check -> t; if t <> 0 goto out; r = a + 1;
  // out: return r + a }. The registers hold a at the check, so a wrong
  // register cache after the call shows in the result.
  StackCheckRoutine() {
    f.Begin("F");
    TacAddr* a = f.Local(kSInt32Type);
    TacAddr* r = f.Local(kSInt32Type);
    TacAddr* s = f.Local(kSInt32Type);
    TacAddr* raised = f.Global(kSInt32Type, "0000002A");
    f.Line(Move, f.Int(5), nullptr, a);
    f.Line(Move, f.Int(100), nullptr, r);
    f.Line(CallIntrinsic, f.Int(kIntrinsicRuntimeCheckStack), nullptr, raised);
    f.Line(IfNEI, raised, f.Int(0), f.Int(1));
    f.Line(Add, a, f.Int(1), r);
    f.Line(Label, f.Int(1));
    f.Line(Add, r, a, s);
    f.End(s);
    unit = f.Generate(AlignedOptions());
  }
};

TEST(CGIA32StackCheck, TheCommonCaseIsACompareAndABranchWithTheCallBehindTheRoutine) {
  StackCheckRoutine routine;
  ASSERT_TRUE(routine.unit);
  const UnitStorage& code = *FindRoutine(*routine.unit, "F");
  Texts text = Disassembly(code);
  auto compare = std::find(text.begin(), text.end(), "cmp esp,DWORD PTR ds:0x0");
  ASSERT_NE(compare, text.end());
  ASSERT_NE(compare + 1, text.end());
  EXPECT_EQ((compare + 1)->rfind("jb ", 0), 0u) << *(compare + 1);
  auto ret = std::find(text.begin(), text.end(), "ret");
  ASSERT_NE(ret, text.end());
  EXPECT_EQ(std::count_if(text.begin(), ret, [](const std::string& s) { return s.rfind("call", 0) == 0; }), 0);
  ASSERT_EQ(text.end() - ret, 5);
  EXPECT_EQ((ret + 1)->rfind("call ", 0), 0u);
  EXPECT_EQ(*(ret + 2), "test eax,eax");
  EXPECT_EQ((ret + 3)->rfind("jne ", 0), 0u);
  EXPECT_EQ((ret + 4)->rfind("jmp ", 0), 0u);

  std::vector<std::string> names = LinkItemNames(code);
  EXPECT_EQ(std::count(names.begin(), names.end(), "RuntimeStackLimit"), 1);
  EXPECT_EQ(std::count(names.begin(), names.end(), "RuntimeCheckStack"), 1);
  for (uint32_t i = 0; i < code.mImports.size(); ++i) {
    const LinkItem& item = code.mImports[i];
    if (std::string(item.mName.CString()) == "RuntimeStackLimit") { EXPECT_EQ(item.kind, kLinkRuntimeDataAddress); }
  }
}

TEST(CGIA32StackCheck, BelowTheLimitTheCallDecidesWhetherTheBodyRuns) {
  struct Case {
    const char* label;
    uint32_t limit;
    int32_t answer;
    int checks;
    uint32_t result;
  };
  const Case cases[] = {
      {"enough stack: no call", 0, 1, 0, 11},
      {"below the limit, raised: the body is skipped", 0xFFFFFFFF, 1, 1, 105},
      {"below the limit, not raised: the body runs", 0xFFFFFFFF, 0, 1, 11},
  };
  StackCheckRoutine routine;
  ASSERT_TRUE(routine.unit);
  TestLinker linker({{"RuntimeStackLimit", &gLimit},
                     {"RuntimeCheckStack", reinterpret_cast<const void*>(&CountingCheck)}});
  ASSERT_TRUE(linker.Link(*routine.unit)) << linker.Failure();
  for (const Case& c : cases) {
    gLimit = c.limit;
    gAnswer = c.answer;
    gChecks = 0;
    EXPECT_EQ(GeneratedCallArguments().Call(linker.Entry("F")), c.result) << c.label;
    EXPECT_EQ(gChecks, c.checks) << c.label;
  }
}

}  // namespace
