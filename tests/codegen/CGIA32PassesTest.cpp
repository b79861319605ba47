// Passes: a Jump that names its routine runs the call it stands for as a
// pass back to the head, lowering ESP by that call's frame and making the
// head's stack check on its way.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>

#include "CodeFixture.h"
#include "Disassembler.h"
#include "TestLinker.h"
#include "codegen/Intrinsics.h"
#include "engine/GeneratedCodeCall.h"

namespace {

using Texts = std::vector<std::string>;

uintptr_t gLimit = 0;
int gChecks = 0;
uintptr_t gCheckFrame = 0;

// Stands in for RuntimeCheckStack below the limit: it raised, the routine
// leaves.
int32_t CheckThatRaises() {
  ++gChecks;
  gCheckFrame = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
  return 1;
}

// A routine as the front end turns one whose Returns add a call of itself
// last: sum = 0; head (label 10): stack check; the body, which ends in the
// pass; the other Returns jump to label 4, which returns value + sum.
struct PassingRoutine {
  CodeFixture f;
  SmartRef<CompiledUnit> unit;
  TacAddr* n;
  TacAddr* sum;
  TacAddr* a;

  // With resume set, the pass names that label as where it goes on.
  template <typename Body>
  PassingRoutine(const char* name, Body body, int32_t resume = 0) {
    f.Begin(name);
    n = f.Local(kSInt32Type);
    TacAddr* r = f.Local(kSInt32Type);
    a = f.Local(kSInt32Type);
    sum = f.Local(kSInt32Type);
    TacAddr* value = f.Local(kSInt32Type);
    TacAddr* raised = f.Global(kSInt32Type, "0000002A");  // named as a temporary is
    f.Params({n});
    f.Line(Move, f.Int(0), nullptr, sum);
    f.Line(Label, f.Int(10));
    f.Line(CallIntrinsic, f.Int(kIntrinsicRuntimeCheckStack), nullptr, raised);
    f.Line(IfNEI, raised, f.Int(0), f.Int(1));
    body(*this, value);
    f.Line(Jump, f.LinkName(name), resume != 0 ? f.Int(resume) : nullptr, f.Int(10));
    f.Line(Label, f.Int(4));
    f.Line(Add, value, sum, r);
    f.Line(Jump, nullptr, nullptr, f.Int(3));
    f.Line(Label, f.Int(1));
    f.Line(Label, f.Int(3));
    f.End(r);
    IA32Options options = AlignedOptions();
    options.mReadArgumentsInPlace = 1;
    unit = f.Generate(options);
  }
};

// if n < 2: return n + sum; sum = Fib(n - 1) + sum; n = n - 2; pass.
PassingRoutine PassingFib() {
  return PassingRoutine("Fib", [](PassingRoutine& p, TacAddr* value) {
    CodeFixture& f = p.f;
    TacAddr* t = f.Local(kSInt32Type);
    f.Line(Move, p.n, nullptr, value);
    f.Line(IfLTI, p.n, f.Int(2), f.Int(4));
    f.Line(Sub, p.n, f.Int(1), t);
    f.Line(Argument, t);
    f.Line(CallByName, f.LinkName("Fib"), nullptr, p.a);
    f.Line(Add, p.a, p.sum, p.sum);
    f.Line(Sub, p.n, f.Int(2), t);
    f.Line(Move, t, nullptr, p.n);
  });
}

// if n = 0: return sum; sum = 1 + sum; n = n - 1; pass.
PassingRoutine PassingCount() {
  return PassingRoutine("Count", [](PassingRoutine& p, TacAddr* value) {
    CodeFixture& f = p.f;
    f.Line(Move, f.Int(0), nullptr, value);
    f.Line(IfEQI, p.n, f.Int(0), f.Int(4));
    f.Line(Add, f.Int(1), p.sum, p.sum);
    f.Line(Sub, p.n, f.Int(1), p.n);
  });
}

// Count whose pass makes the head's test itself and names the label past
// it (20): the code there reads n, which the head's test left in a
// register, and the pass has just used that register for the sum.
PassingRoutine ResumingCount() {
  return PassingRoutine(
      "Count",
      [](PassingRoutine& p, TacAddr* value) {
        CodeFixture& f = p.f;
        f.Line(Move, f.Int(0), nullptr, value);
        f.Line(IfEQI, p.n, f.Int(0), f.Int(4));
        f.Line(Label, f.Int(20));
        f.Line(Sub, p.n, f.Int(1), p.n);
        f.Line(Add, p.n, p.sum, p.a);
        f.Line(Sub, p.a, p.n, p.a);
        f.Line(Add, f.Int(1), p.sum, p.sum);
        f.Line(IfEQI, p.n, f.Int(0), f.Int(4));
        f.Line(Move, p.sum, nullptr, p.a);
      },
      20);
}

// The run time's stack limit word and the check that raises below it.
std::map<std::string, const void*> StackCheckExternals() {
  return {{"RuntimeStackLimit", &gLimit}, {"RuntimeCheckStack", reinterpret_cast<const void*>(&CheckThatRaises)}};
}

// The routine's instructions and their texts.
struct Listing {
  std::vector<DecodedInstruction> decoded;
  Texts text;
  std::string printed;
  explicit Listing(const UnitStorage& code) : decoded(DisassembleIA32(BytesOf(code))) {
    for (const DecodedInstruction& d : decoded) text.push_back(d.text);
    printed = ::testing::PrintToString(text);
  }
};

int32_t HexOperand(const std::string& text) { return static_cast<int32_t>(std::stoul(text.substr(text.find("0x")), nullptr, 16)); }

std::string Hex(uint32_t value) {
  std::ostringstream hex;
  hex << "0x" << std::hex << value;
  return hex.str();
}

// sub esp,8+K; mov [esp],eax; cmp esp,[limit]; jae <past the head's
// check>; jmp <the head's check>, which fails there.
TEST(CGIA32Passes, APassLowersESPByTheCallsFrameAndMakesTheHeadsStackCheck) {
  PassingRoutine fib = PassingFib();
  ASSERT_TRUE(fib.unit);
  const UnitStorage& code = *FindRoutine(*fib.unit, "Fib");
  Listing shown(code);
  const std::vector<DecodedInstruction>& decoded = shown.decoded;
  const Texts& text = shown.text;
  const std::string& listing = shown.printed;
  ASSERT_GE(text.size(), 3u);
  ASSERT_EQ(text[2].rfind("sub esp,0x", 0), 0u) << listing;
  int32_t frame = HexOperand(text[2]);
  auto check = std::find(text.begin(), text.end(), "cmp esp,DWORD PTR ds:0x0");
  ASSERT_NE(check, text.end()) << listing;
  ASSERT_EQ((check + 1)->rfind("jb ", 0), 0u) << listing;
  uint32_t checkAt = decoded[static_cast<size_t>(check - text.begin())].offset;
  uint32_t pastCheck = decoded[static_cast<size_t>(check - text.begin()) + 2].offset;
  auto pass = std::find(text.begin(), text.end(), "sub esp," + Hex(static_cast<uint32_t>(frame + 8)));
  ASSERT_NE(pass, text.end()) << listing;
  ASSERT_GE(text.end() - pass, 5);
  EXPECT_EQ(Texts(pass + 1, pass + 5), (Texts{"mov DWORD PTR [esp],eax", "cmp esp,DWORD PTR ds:0x0",
                                              "jae " + Hex(pastCheck), "jmp " + Hex(checkAt)}))
      << listing;
  // The one real call, and the check's behind the routine.
  EXPECT_EQ(std::count_if(text.begin(), text.end(), [](const std::string& s) { return s.rfind("call ", 0) == 0; }), 2)
      << listing;
  EXPECT_EQ(LinkItemNames(code), (Texts{"RuntimeStackLimit", "Fib", "RuntimeStackLimit", "RuntimeCheckStack"}));
}

TEST(CGIA32Passes, PassesGiveTheSumsOfTheCallsAndTakeTheirStack) {
  PassingRoutine fib = PassingFib();
  PassingRoutine count = PassingCount();
  ASSERT_TRUE(fib.unit);
  ASSERT_TRUE(count.unit);
  TestLinker linker(StackCheckExternals());
  ASSERT_TRUE(linker.Link(*fib.unit)) << linker.Failure();
  TestLinker countLinker(StackCheckExternals());
  ASSERT_TRUE(countLinker.Link(*count.unit)) << countLinker.Failure();
  gLimit = 0;
  gChecks = 0;
  for (uint32_t n : {0u, 1u, 2u, 15u, 24u}) {
    uint32_t expected = 0;
    for (uint32_t i = 0, next = 1; i < n; ++i) {
      uint32_t sum = expected + next;
      expected = next;
      next = sum;
    }
    EXPECT_EQ(GeneratedCallArguments().Word(n).Call(linker.Entry("Fib")), expected) << n;
  }
  // 100000 passes in one frame, each below the last.
  EXPECT_EQ(GeneratedCallArguments().Word(100000).Call(countLinker.Entry("Count")), 100000u);
  EXPECT_EQ(gChecks, 0);
  // Runaway: the stack runs out at the check as the calls would use it up,
  // and every frame leaves once the check has raised.
  uintptr_t here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
  gLimit = here - 65536;
  GeneratedCallArguments().Word(0x7FFFFFFF).Call(countLinker.Entry("Count"));
  gLimit = 0;
  EXPECT_EQ(gChecks, 1);
  EXPECT_LT(gCheckFrame, here - 65536);
  EXPECT_GT(gCheckFrame, here - 65536 - 4096);
}

// The pass goes on past the head's test, with what the code there expects
// in registers brought back: the sums stay right, and runaway passes still
// end in the check.
TEST(CGIA32Passes, APassThatMadeTheHeadsTestGoesOnPastIt) {
  PassingRoutine count = ResumingCount();
  ASSERT_TRUE(count.unit);
  const UnitStorage& code = *FindRoutine(*count.unit, "Count");
  Listing shown(code);
  const std::vector<DecodedInstruction>& decoded = shown.decoded;
  const Texts& text = shown.text;
  const std::string& listing = shown.printed;
  auto check = std::find(text.begin(), text.end(), "cmp esp,DWORD PTR ds:0x0");
  ASSERT_NE(check, text.end()) << listing;
  // Past the head's test, its branch to the Return.
  auto test = std::find_if(check, text.end(), [](const std::string& s) { return s.rfind("je ", 0) == 0; });
  ASSERT_LT(test + 1, text.end()) << listing;
  uint32_t past = decoded[static_cast<size_t>(test - text.begin()) + 1].offset;
  EXPECT_NE(std::find(text.begin(), text.end(), "jae " + Hex(past)), text.end()) << listing;
  TestLinker linker(StackCheckExternals());
  ASSERT_TRUE(linker.Link(*count.unit)) << linker.Failure();
  gLimit = 0;
  gChecks = 0;
  for (uint32_t n : {0u, 1u, 2u, 100000u}) {
    EXPECT_EQ(GeneratedCallArguments().Word(n).Call(linker.Entry("Count")), n) << n;
  }
  EXPECT_EQ(gChecks, 0);
  uintptr_t here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
  gLimit = here - 65536;
  GeneratedCallArguments().Word(0x7FFFFFFF).Call(linker.Entry("Count"));
  gLimit = 0;
  EXPECT_EQ(gChecks, 1);
}

}  // namespace
