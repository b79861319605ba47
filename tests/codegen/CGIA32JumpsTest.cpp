// Labels, jumps and conditional jumps within a routine; handler and
// try-region markers and their recorded offsets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "CodeFixture.h"
#include "Disassembler.h"
#include "TestLinker.h"
#include "codegen/Intrinsics.h"
#include "codegen/TryMarker.h"
#include "engine/GeneratedCodeCall.h"
#include "support/AssertionCapture.h"

namespace {

using Texts = std::vector<std::string>;
using Bytes = std::vector<uint8_t>;

// The body of a routine without locals or calls starts behind its 3-byte
// prologue.
constexpr uint32_t kBodyStart = 3;

Bytes BodyBytes(const CompiledUnit& unit, uint32_t from, uint32_t count) {
  Bytes code = BytesOf(*FindRoutine(unit, "F"));
  return Bytes(code.begin() + kBodyStart + from, code.begin() + kBodyStart + from + count);
}

int32_t Displacement(const Bytes& bytes, size_t at) {
  int32_t value;
  std::memcpy(&value, bytes.data() + at, 4);
  return value;
}

// Label numbers next to each other, in either order, and far apart (so
// that the routine's labels get no run of slots).
TEST(CGIA32Jumps, BackwardAndForwardDisplacements) {
  for (auto [topNumber, bottomNumber] : {std::pair{1, 2}, std::pair{2, 1}, std::pair{3, 1000000}}) {
    SCOPED_TRACE(topNumber);
    CodeFixture f;
    f.BeginWithoutScope("F");
    TacAddr* top = f.Int(topNumber);
    TacAddr* bottom = f.Int(bottomNumber);
    f.Line(Label, top);
    f.Line(Nop);                             // at 0
    f.Line(Jump, nullptr, nullptr, bottom);  // at 1, patched at the bottom label
    f.Line(Jump, nullptr, nullptr, bottom);  // at 6
    f.Line(Jump, nullptr, nullptr, top);     // at 11, back to 0
    f.Line(IfLTI, f.Int(1), f.Int(2), top);  // load at 16, CMP imm8 at 21, jump at 24
    f.Line(Label, bottom);                   // at 30
    f.Line(Nop);                             // so that no jump lands on the tail
    f.End();
    SmartRef<CompiledUnit> unit = f.Generate();
    ASSERT_TRUE(unit);
    Bytes body = BodyBytes(*unit, 0, 30);
    EXPECT_EQ(body[1], 0xE9);
    EXPECT_EQ(Displacement(body, 2), 30 - 6);
    EXPECT_EQ(Displacement(body, 7), 30 - 11);
    EXPECT_EQ(Displacement(body, 12), 0 - 16);
    EXPECT_EQ(body[24], 0x0F);
    EXPECT_EQ(body[25], 0x8C);
    EXPECT_EQ(Displacement(body, 26), 0 - 30);
    EXPECT_TRUE(f.errors.codes.empty());
  }
}

// A jump to a label that directly follows it, behind other labels alone,
// is left out; code between keeps it.
TEST(CGIA32Jumps, AJumpToTheNextCodeIsLeftOut) {
  for (bool codeBetween : {false, true}) {
    CodeFixture f;
    f.BeginWithoutScope("F");
    f.Line(Jump, nullptr, nullptr, f.Int(2));
    f.Line(Label, f.Int(1));
    if (codeBetween) f.Line(Nop);
    f.Line(Label, f.Int(2));
    f.Line(Nop);
    f.End();
    SmartRef<CompiledUnit> unit = f.Generate();
    ASSERT_TRUE(unit);
    Bytes code = BytesOf(*FindRoutine(*unit, "F"));
    Bytes body(code.begin() + kBodyStart, code.end());
    EXPECT_EQ(body.size() > 0 && body[0] == 0xE9, codeBetween);
    EXPECT_TRUE(f.errors.codes.empty());
  }
}

// At a label the registers keep what every way to it holds: x, put in a
// register by its Move, is loaded again only where a way to the label may
// bring it elsewhere or nothing is known of one.
TEST(CGIA32Jumps, ALabelKeepsWhatEveryWayToItHolds) {
  enum class Between {
    kOtherVariable,
    kSameVariable,
    kJumpBackLater,
    kSecondDefinition,
    kNoJump,
    kOnlyTheJump,
    kJumpLeftOut
  };
  struct Case {
    const char* label;
    Between between;
    int loadsOfX;
    int32_t result;  // F's answer; 0: not run
  };
  const Case cases[] = {
      {"both ways hold x in one register", Between::kOtherVariable, 0, 6},
      {"the flow before holds x elsewhere", Between::kSameVariable, 1, 8},
      {"a jump back comes later", Between::kJumpBackLater, 1, 0},
      {"the label is defined twice", Between::kSecondDefinition, 1, 0},
      {"no jump: the flow alone", Between::kNoJump, 0, 6},
      {"no flow from before: the jump alone", Between::kOnlyTheJump, 0, 6},
      {"a jump to the label right after it", Between::kJumpLeftOut, 0, 6},
  };
  for (const Case& c : cases) {
    CodeFixture f;
    f.Begin("F");
    TacAddr* x = f.Local(kSInt32Type);
    TacAddr* y = f.Local(kSInt32Type);
    TacAddr* join = f.Int(1);
    f.Line(Move, f.Int(5), nullptr, x);
    // The jump is taken, but for the case that runs the way through x = 7.
    int32_t taken = c.between == Between::kSameVariable ? 4 : 5;
    if (c.between != Between::kNoJump) f.Line(IfEQI, x, f.Int(taken), join);
    if (c.between == Between::kOnlyTheJump) f.Line(Jump, nullptr, nullptr, f.Int(2));
    f.Line(Move, f.Int(7), nullptr, c.between == Between::kSameVariable ? x : y);
    if (c.between == Between::kJumpLeftOut) f.Line(Jump, nullptr, nullptr, join);
    f.Line(Label, join);
    f.Line(Add, x, f.Int(1), y);
    if (c.between == Between::kJumpBackLater) f.Line(Jump, nullptr, nullptr, join);
    if (c.between == Between::kSecondDefinition) f.Line(Label, join);
    if (c.between == Between::kOnlyTheJump) f.Line(Label, f.Int(2));
    f.End(y);
    SmartRef<CompiledUnit> unit = f.Generate(AlignedOptions());
    ASSERT_TRUE(unit) << c.label;
    Texts code = Disassembly(*FindRoutine(*unit, "F"));
    EXPECT_EQ(std::count(code.begin(), code.end(), "mov eax,DWORD PTR [ebp-0x4]") +
                  std::count(code.begin(), code.end(), "mov ecx,DWORD PTR [ebp-0x4]"),
              c.loadsOfX)
        << c.label;
    if (c.result == 0) continue;
    TestLinker linker;
    ASSERT_TRUE(linker.Link(*unit)) << linker.Failure();
    EXPECT_EQ(static_cast<int32_t>(GeneratedCallArguments().Call(linker.Entry("F"))), c.result) << c.label;
  }
}

// Where the code of a source line starts in the routine.
uint32_t OffsetOfLine(const UnitStorage& routine, uint32_t line) {
  for (uint32_t i = 0; i < routine.Count(); ++i) {
    if (routine.Entry(i).line == line) return routine.Entry(i).offset;
  }
  ADD_FAILURE() << "no code for line " << line;
  return 0;
}

// The target of the jump the routine's code has at offset.
uint32_t JumpTargetAt(const UnitStorage& routine, uint32_t offset) {
  for (const DecodedInstruction& instruction : DisassembleIA32(BytesOf(routine))) {
    if (instruction.offset != offset) continue;
    size_t at = instruction.text.find(" 0x");
    EXPECT_NE(at, std::string::npos) << instruction.text;
    return at == std::string::npos ? 0 : static_cast<uint32_t>(std::stoul(instruction.text.substr(at + 1), nullptr, 16));
  }
  ADD_FAILURE() << "no instruction at " << offset;
  return 0;
}

uint32_t FirstOffsetOf(const UnitStorage& routine, const std::string& mnemonic) {
  for (const DecodedInstruction& instruction : DisassembleIA32(BytesOf(routine))) {
    if (instruction.text.compare(0, mnemonic.size() + 1, mnemonic + " ") == 0) return instruction.offset;
  }
  ADD_FAILURE() << "no " << mnemonic;
  return 0;
}

TEST(CGIA32Jumps, AJumpToAJumpGoesStraightOn) {
  CodeFixture f;
  f.Begin("F");
  TacAddr* r = f.Local(kSInt32Type);
  f.Line(Move, f.Int(5), nullptr, r);
  f.Line(Jump, nullptr, nullptr, f.Int(1));
  f.Line(Move, f.Int(1), nullptr, r);
  f.Line(Label, f.Int(1));
  f.Line(Jump, nullptr, nullptr, f.Int(2));
  f.Line(Move, f.Int(2), nullptr, r);
  f.SetSourceLine(2);
  f.Line(Label, f.Int(2));
  f.Line(Nop);
  f.End(r);
  SmartRef<CompiledUnit> unit = f.Generate(AlignedOptions());
  ASSERT_TRUE(unit);
  const UnitStorage& routine = *FindRoutine(*unit, "F");
  EXPECT_EQ(JumpTargetAt(routine, FirstOffsetOf(routine, "jmp")), OffsetOfLine(routine, 2));
  TestLinker linker;
  ASSERT_TRUE(linker.Link(*unit)) << linker.Failure();
  EXPECT_EQ(GeneratedCallArguments().Call(linker.Entry("F")), 5u);
}

extern "C" int32_t RaisesNothing() { return 1; }
// The values the exit code tests are Nil: nothing is released or raised.
extern "C" void NeverCalled(void*) { ADD_FAILURE() << "a Nil value was released or raised"; }

// A routine's exit code: the Nil test of the exception variable and the
// jump over the handler marker go on to the end when nothing but the
// decided test of that variable lies between.
TEST(CGIA32Jumps, TheExitCodesJumpsGoOnPastItsDecidedTest) {
  enum class AtHandlerEnd { kNothing, kRelease, kOtherTest };
  struct Case {
    const char* label;
    AtHandlerEnd between;
    uint32_t landingLine;  // 3: the handler's end, 4: the exit's end
  };
  const Case cases[] = {
      {"nothing between", AtHandlerEnd::kNothing, 4},
      {"a release between", AtHandlerEnd::kRelease, 3},
      {"a test of another value between", AtHandlerEnd::kOtherTest, 3},
  };
  for (const Case& c : cases) {
    CodeFixture f;
    f.Begin("F");
    TacAddr* a = f.Local(kSInt32Type);
    TacAddr* x = f.Local(kObjectType);
    TacAddr* s = f.Local(kStringType);
    TacAddr* slot = f.Local(kObjectType);
    TacAddr* r = f.Local(kSInt32Type);
    TacAddr* handlerEnd = f.Int(1);
    TacAddr* exitEnd = f.Int(2);
    f.Params({a});
    f.Line(Clear, nullptr, nullptr, x);
    f.Line(Clear, nullptr, nullptr, s);
    f.Line(Move, f.Int(7), nullptr, r);
    f.Line(CallIntrinsic, f.Int(kIntrinsicRuntimeCheckStack), nullptr, a);
    f.SetSourceLine(2);
    f.Line(Unlock, x);
    f.Line(TryHandler, slot, nullptr, handlerEnd);
    f.Line(Unlock, x);
    f.Line(Move, slot, nullptr, x);
    f.SetSourceLine(3);
    f.Line(Label, handlerEnd);
    if (c.between == AtHandlerEnd::kRelease) f.Line(Unlock, s);
    if (c.between == AtHandlerEnd::kOtherTest) f.Line(IfEQI, a, f.Int(0), exitEnd);
    f.Line(IfEQI, x, f.Int(0), exitEnd);
    f.Line(Argument, x);
    f.Line(CallIntrinsic, f.Int(kIntrinsicRuntimeReraiseException));
    f.Line(Unlock, x);
    f.SetSourceLine(4);
    f.Line(Label, exitEnd);
    f.End(r);
    SmartRef<CompiledUnit> unit = f.Generate(AlignedOptions());
    ASSERT_TRUE(unit) << c.label;
    const UnitStorage& routine = *FindRoutine(*unit, "F");
    ASSERT_EQ(routine.mTryMarkers.size(), 1u);
    uint32_t landing = OffsetOfLine(routine, c.landingLine);
    EXPECT_EQ(JumpTargetAt(routine, FirstOffsetOf(routine, "je")), landing) << c.label;
    EXPECT_EQ(JumpTargetAt(routine, routine.mTryMarkers[0]), landing) << c.label;
    const void* never = reinterpret_cast<const void*>(&NeverCalled);
    TestLinker linker({{"RuntimeCheckStack", reinterpret_cast<const void*>(&RaisesNothing)},
                       {"RuntimeUnlockObject", never},
                       {"RuntimeUnlockString", never},
                       {"RuntimeReraiseException", never}});
    ASSERT_TRUE(linker.Link(*unit)) << linker.Failure();
    EXPECT_EQ(GeneratedCallArguments().Word(1).Call(linker.Entry("F")), 7u) << c.label;
  }
}

TEST(CGIA32Jumps, ALabelNeverDefinedIsError122AtTheEndOfItsRoutine) {
  CodeFixture f;
  f.BeginWithoutScope("F");
  f.SetSourceLine(3);
  f.Line(Jump, nullptr, nullptr, f.Int(9));
  f.SetSourceLine(4);
  f.End();
  f.BeginWithoutScope("G");
  f.Line(Label, f.Int(9));
  f.End();
  EXPECT_FALSE(f.Generate());
  EXPECT_EQ(f.errors.codes, std::vector<int>{122});
  EXPECT_EQ(f.errors.lines, std::vector<uint32_t>{4});
}

TEST(CGIA32Jumps, LoopsAndConditionalJumpsRun) {
  // F(n) = 1 + 2 + ... + n, with the test at the bottom of the loop.
  CodeFixture f;
  f.Begin("F");
  TacAddr* n = f.Local(kSInt32Type);
  TacAddr* i = f.Local(kSInt32Type);
  TacAddr* sum = f.Local(kSInt32Type);
  f.Params({n});
  TacAddr* loop = f.Int(1);
  TacAddr* done = f.Int(2);
  f.Line(Clear, nullptr, nullptr, sum);
  f.Line(Move, f.Int(1), nullptr, i);
  f.Line(IfLTI, n, f.Int(1), done);
  f.Line(Label, loop);
  f.Line(Add, sum, i, sum);
  f.Line(Add, i, f.Int(1), i);
  f.Line(IfLTI, n, i, done);
  f.Line(Jump, nullptr, nullptr, loop);
  f.Line(Label, done);
  f.End(sum);
  // G(a, b) = 1 when a < b unsigned, 2 when a < b signed only, 3 otherwise.
  f.Begin("G");
  TacAddr* a = f.Local(kSInt32Type);
  TacAddr* b = f.Local(kSInt32Type);
  TacAddr* r = f.Local(kSInt32Type);
  f.Params({a, b});
  TacAddr* below = f.Int(3);
  TacAddr* less = f.Int(4);
  TacAddr* end = f.Int(5);
  f.Line(IfLTU, a, b, below);
  f.Line(IfLTI, a, b, less);
  f.Line(Move, f.Int(3), nullptr, r);
  f.Line(Jump, nullptr, nullptr, end);
  f.Line(Label, below);
  f.Line(Move, f.Int(1), nullptr, r);
  f.Line(Jump, nullptr, nullptr, end);
  f.Line(Label, less);
  f.Line(Move, f.Int(2), nullptr, r);
  f.Line(Label, end);
  f.End(r);
  SmartRef<CompiledUnit> unit = f.Generate();
  ASSERT_TRUE(unit);
  TestLinker linker;
  ASSERT_TRUE(linker.Link(*unit)) << linker.Failure();
  for (auto [count, expected] : {std::pair{0, 0}, {1, 1}, {10, 55}, {1000, 500500}}) {
    EXPECT_EQ(GeneratedCallArguments().Word(count).Call(linker.Entry("F")), static_cast<uint32_t>(expected));
  }
  struct Case {
    int32_t a, b;
    uint32_t expected;
  };
  for (const Case& c : {Case{-1, 1, 2}, Case{1, -1, 1}, Case{1, 2, 1}, Case{2, 2, 3}}) {
    EXPECT_EQ(GeneratedCallArguments().Word(c.a).Word(c.b).Call(linker.Entry("G")), c.expected)
        << c.a << " " << c.b;
  }
}

TEST(CGIA32Jumps, ConditionalJumpsOn64BitOperandsAreReported) {
  CodeFixture f;
  f.BeginWithoutScope("F");
  TacAddr* a = f.Global(kSInt64Type, "a");
  f.Line(IfEQI, a, a, f.Int(1));
  f.Line(Label, f.Int(1));
  f.End();
  AssertionCapture capture;
  SmartRef<CompiledUnit> unit = f.Generate();
  ASSERT_TRUE(unit);
  EXPECT_EQ(capture.Messages(), std::vector<std::string>{"failed assertion: \rnot yet supported for Int64"});
  EXPECT_EQ(FindRoutine(*unit, "F")->Length(), 5u);
}

TEST(CGIA32Markers, RecordsHaveTheTryMarkerLayout) {
  CodeFixture f;
  f.Begin("F");
  TacAddr* x = f.Local(kSInt32Type);
  f.Local(kSInt32Type);
  TacAddr* caught = f.Local(kObjectType);  // frame offset 8
  (void)x;
  f.Line(TryBegin);
  f.Line(TryHandler);
  f.Line(TryHandler, caught, nullptr, f.Int(1));
  f.Line(TryEnd);
  f.Line(Label, f.Int(1));
  f.End();
  SmartRef<CompiledUnit> unit = f.Generate();
  ASSERT_TRUE(unit);
  const UnitStorage* routine = FindRoutine(*unit, "F");
  Bytes code = BytesOf(*routine);
  ASSERT_EQ(routine->mTryMarkers.size(), 4u);
  std::vector<uint32_t> offsets;
  for (uint32_t i = 0; i < 4; ++i) offsets.push_back(routine->mTryMarkers[i]);
  // Behind the 9-byte prologue of a frame with locals.
  EXPECT_EQ(offsets, (std::vector<uint32_t>{9, 9 + 9, 9 + 30, 9 + 51}));

  Bytes begin(code.begin() + offsets[0], code.begin() + offsets[0] + 9);
  EXPECT_EQ(begin, (Bytes{0xE9, 0x04, 0, 0, 0, 0x12, 0x04, 0, 0}));
  Bytes handler(code.begin() + offsets[1], code.begin() + offsets[1] + 21);
  // L = 12: the handler takes ESP back to EBP - 12 and starts with the x87
  // stack empty.
  EXPECT_EQ(handler, (Bytes{0xE9, 0x10, 0, 0, 0, 0x11, 0x04, 0, 0, 0, 0, 0, 0, 0x8D, 0xA5, 0xF4, 0xFF, 0xFF, 0xFF, 0x0F, 0x77}));
  TryMarker record;
  std::memcpy(&record, code.data() + offsets[2], sizeof record);
  EXPECT_EQ(record.jump, kTryMarkerJumpNear);
  EXPECT_EQ(record.kind, kTryHandlerMarker);
  EXPECT_EQ(record.reserved, 0);
  EXPECT_EQ(record.catchOffset, -12);
  // The label comes right after the TryEnd record.
  EXPECT_EQ(static_cast<int32_t>(record.jumpTarget), 21 + 9 - 5);
  Bytes end(code.begin() + offsets[3], code.begin() + offsets[3] + 9);
  EXPECT_EQ(end, (Bytes{0xE9, 0x04, 0, 0, 0, 0x13, 0x04, 0, 0}));
  EXPECT_EQ(Disassembly(Bytes(code.begin() + offsets[1] + 13, code.begin() + offsets[1] + 21)),
            (Texts{"lea esp,[ebp-0xc]", "emms"}));
}

TEST(CGIA32Markers, HandlerCodeReloadsEveryOperandFromMemory) {
  CodeFixture f;
  f.Begin("F");
  TacAddr* x = f.Local(kSInt32Type);
  TacAddr* y = f.Local(kSInt32Type);
  f.Line(Move, f.Int(5), nullptr, x);
  f.Line(TryHandler, nullptr, nullptr, f.Int(1));
  f.Line(Move, x, nullptr, y);
  f.Line(Label, f.Int(1));
  f.End();
  SmartRef<CompiledUnit> unit = f.Generate();
  ASSERT_TRUE(unit);
  const UnitStorage* routine = FindRoutine(*unit, "F");
  ASSERT_EQ(routine->mTryMarkers.size(), 1u);
  Bytes code = BytesOf(*routine);
  // After the record, its ESP reload and the x87 reset, x is loaded again,
  // not taken from the register that stored it.
  Bytes handler(code.begin() + routine->mTryMarkers[0] + 21, code.end());
  EXPECT_EQ(Disassembly(handler)[0], "mov eax,DWORD PTR [ebp-0x4]");
}

}  // namespace
