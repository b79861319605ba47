// Routine frames: prologue, parameter copies, relocation of the body, return
// values, epilogues with and without parameter removal, line records.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "CodeFixture.h"
#include "TestLinker.h"
#include "codegen/Intrinsics.h"
#include "engine/GeneratedCodeCall.h"
#include "support/AssertionCapture.h"

namespace {

using Texts = std::vector<std::string>;
using Bytes = std::vector<uint8_t>;

TEST(CGIA32Frame, RoutineWithoutLocalsOrCallsHasNoFrameBelowEBP) {
  CodeFixture f;
  f.BeginWithoutScope("F");
  f.End();
  SmartRef<CompiledUnit> unit = f.Generate();
  ASSERT_TRUE(unit);
  EXPECT_EQ(Disassembly(*FindRoutine(*unit, "F")),
            (Texts{"push ebp", "mov ebp,esp", "leave", "ret"}));
}

TEST(CGIA32Frame, IntegerParameterIsCopiedIntoItsLocal) {
  CodeFixture f;
  f.Begin("F");
  TacAddr* a = f.Local(kSInt32Type);
  f.Params({a});
  f.End();
  SmartRef<CompiledUnit> unit = f.Generate();
  ASSERT_TRUE(unit);
  EXPECT_EQ(Disassembly(*FindRoutine(*unit, "F")),
            (Texts{"push ebp", "mov ebp,esp", "sub esp,0x4", "mov eax,DWORD PTR [ebp+0x8]",
                   "mov DWORD PTR [ebp-0x4],eax", "leave", "ret"}));
}

TEST(CGIA32Frame, ParametersAreReadFromTheirArgumentSlotsAndStdCallRemovesThem) {
  CodeFixture f;
  f.Begin("F");
  TacAddr* a = f.Local(kSInt32Type);
  TacAddr* b = f.Local(kReal64Type);
  TacAddr* c = f.Local(kSInt64Type);
  f.Params({a, b, c});
  f.Line(SetRoutineOption, f.Int(0), f.Int(1));
  f.End();
  SmartRef<CompiledUnit> unit = f.Generate();
  ASSERT_TRUE(unit);
  Texts code = Disassembly(*FindRoutine(*unit, "F"));
  Texts expectedCopies{"mov eax,DWORD PTR [ebp+0x8]", "mov DWORD PTR [ebp-0x4],eax",
                       "fld QWORD PTR [ebp+0xc]", "fstp QWORD PTR [ebp-0x10]",
                       "mov edx,DWORD PTR [ebp+0x18]", "mov eax,DWORD PTR [ebp+0x14]",
                       "mov DWORD PTR [ebp-0x18],eax", "mov DWORD PTR [ebp-0x14],edx"};
  ASSERT_GE(code.size(), 4 + expectedCopies.size());
  EXPECT_EQ(Texts(code.begin() + 3, code.begin() + 3 + expectedCopies.size()), expectedCopies);
  EXPECT_EQ(Texts(code.end() - 5, code.end()),
            (Texts{"leave", "pop ecx", "add esp,0x14", "push ecx", "ret"}));
}

// F(a As Integer, x As Double, w As Integer, p As Integer) As Integer
// returns a + (w + a) + CInt(x) and hands out p's address: w and p are
// copied, a and x read from their argument slots; both forms give one result.
TEST(CGIA32Frame, ParametersTheRoutineOnlyReadsStayInTheirArgumentSlots) {
  for (uint8_t inPlace : {0, 1}) {
    CodeFixture f;
    f.Begin("F");
    TacAddr* a = f.Local(kSInt32Type);
    TacAddr* x = f.Local(kReal64Type);
    TacAddr* w = f.Local(kSInt32Type);
    TacAddr* p = f.Local(kSInt32Type);
    TacAddr* address = f.Local(kPtrType);
    TacAddr* whole = f.Local(kSInt32Type);
    TacAddr* r = f.Local(kSInt32Type);
    f.Params({a, x, w, p});
    f.Line(Add, w, a, w);
    f.Line(AddressOf, p, nullptr, address);
    f.Line(Convert, x, nullptr, whole);
    f.Line(Add, a, w, r);
    f.Line(Add, r, whole, r);
    f.End(r);
    IA32Options options = AlignedOptions();
    options.mReadArgumentsInPlace = inPlace;
    SmartRef<CompiledUnit> unit = f.Generate(options);
    ASSERT_TRUE(unit);
    Texts code = Disassembly(*FindRoutine(*unit, "F"));
    Texts loads;
    for (const std::string& line : code) {
      if (line.find("PTR [ebp+0x") != std::string::npos && line.rfind("mov e", 0) == 0) loads.push_back(line);
      if (line.rfind("fld QWORD PTR [ebp+0xc]", 0) == 0) loads.push_back(line);
    }
    Texts copied{"mov eax,DWORD PTR [ebp+0x14]", "mov eax,DWORD PTR [ebp+0x18]"};
    if (!inPlace) copied = {"mov eax,DWORD PTR [ebp+0x8]", "fld QWORD PTR [ebp+0xc]", "mov eax,DWORD PTR [ebp+0x14]",
                            "mov eax,DWORD PTR [ebp+0x18]"};
    ASSERT_GE(code.size(), 3 + 2 * copied.size());
    for (size_t i = 0; i < copied.size(); ++i) EXPECT_EQ(code[3 + 2 * i], copied[i]) << int(inPlace);
    // No further parameter is copied to the frame.
    EXPECT_EQ(code[4 + 2 * copied.size()].rfind("mov DWORD PTR [ebp-", 0), std::string::npos)
        << int(inPlace) << ::testing::PrintToString(code);
    TestLinker linker(TestLinker::RuntimeEntries());
    ASSERT_TRUE(linker.Link(*unit)) << linker.Failure();
    int32_t result = static_cast<int32_t>(
        GeneratedCallArguments().Word(5).Double(2.0).Word(7).Word(9).Call(linker.Entry("F")));
    EXPECT_EQ(result, 5 + 12 + 2) << int(inPlace);
  }
}

TEST(CGIA32Frame, CallingConventionOptionNeedsSelectorZeroAndParameters) {
  struct Case {
    int32_t selector;
    int32_t value;
    bool withParameter;
    bool removesArguments;
  };
  for (const Case& c : {Case{0, 1, true, true}, Case{0, 0, true, false}, Case{0, 2, true, false},
                        Case{1, 1, true, false}, Case{0, 1, false, false}}) {
    CodeFixture f;
    f.Begin("F");
    TacAddr* a = f.Local(kSInt32Type);
    TacAddr* b = f.Local(kSInt32Type);
    if (c.withParameter) f.Params({a, b});
    f.Line(SetRoutineOption, f.Int(c.selector), f.Int(c.value));
    f.End();
    SmartRef<CompiledUnit> unit = f.Generate();
    ASSERT_TRUE(unit);
    Bytes code = BytesOf(*FindRoutine(*unit, "F"));
    Bytes tail(code.end() - (c.removesArguments ? 10 : 2), code.end());
    EXPECT_EQ(tail, c.removesArguments ? (Bytes{0xC9, 0x59, 0x81, 0xC4, 0x08, 0, 0, 0, 0x51, 0xC3})
                                       : (Bytes{0xC9, 0xC3}))
        << c.selector << " " << c.value;
  }
}

TEST(CGIA32Frame, BodyLinkItemsAndLinesMoveBehindThePrologue) {
  CodeFixture f;
  f.Begin("F");
  TacAddr* a = f.Local(kSInt32Type);
  f.Params({a});
  f.SetSourceLine(7);
  f.Line(Nop);
  f.SetSourceLine(8);
  f.Line(CallByName, f.LinkName("G"));
  f.End();
  SmartRef<CompiledUnit> unit = f.Generate();
  ASSERT_TRUE(unit);
  const UnitStorage* routine = FindRoutine(*unit, "F");
  // Prologue 9 bytes, parameter copy 6, then the NOP and the CALL.
  ASSERT_EQ(routine->mImports.size(), 1u);
  EXPECT_EQ(routine->mImports[0].kind, kLinkCallByName);
  EXPECT_EQ(routine->mImports[0].offset, 15u + 1 + 1);
  ASSERT_EQ(routine->Count(), 3u);
  EXPECT_EQ(routine->Entry(0).offset, 15u);
  EXPECT_EQ(routine->Entry(1).line, 7u);
  EXPECT_EQ(routine->Entry(1).offset, 15u);
  EXPECT_EQ(routine->Entry(2).line, 8u);
  EXPECT_EQ(routine->Entry(2).offset, 16u);
  EXPECT_STREQ(routine->UnitName().CString(), "Unit1");
}

TEST(CGIA32Frame, ReturnValuesComeBackInTheirRegisters) {
  CodeFixture f;
  f.Begin("Int8");
  TacAddr* small = f.Local(kSInt8Type);
  f.Line(Move, f.Int(-3), nullptr, small);
  f.End(small);
  f.Begin("Int64");
  TacAddr* wide = f.Local(kSInt64Type);
  f.Line(Move, f.Const(kSInt64Type, 0x89ABCDEF, 0x01234567), nullptr, wide);
  f.End(wide);
  f.Begin("Double");
  TacAddr* real = f.Local(kReal64Type);
  TacAddr* x = f.Local(kReal64Type);
  f.Params({x});
  f.Line(Move, x, nullptr, real);
  f.End(real);
  SmartRef<CompiledUnit> unit = f.Generate();
  ASSERT_TRUE(unit);
  TestLinker linker;
  ASSERT_TRUE(linker.Link(*unit)) << linker.Failure();
  EXPECT_EQ(static_cast<int32_t>(GeneratedCallArguments().Call(linker.Entry("Int8"))), -3);
  EXPECT_EQ(GeneratedCallArguments().Call64(linker.Entry("Int64")), 0x0123456789ABCDEFull);
  EXPECT_EQ(GeneratedCallArguments().Double(2.5).CallDouble(linker.Entry("Double")), 2.5);
}

TEST(CGIA32Frame, CalleeSavedRegistersSurviveABodyThatUsesThem) {
  // A 64-bit comparison needs five registers, so EBX and ESI are handed out.
  CodeFixture f;
  f.Begin("F");
  TacAddr* a = f.Local(kSInt64Type);
  TacAddr* b = f.Local(kSInt64Type);
  TacAddr* r = f.Local(kBooleanType);
  f.Params({a, b});
  f.Line(CmpLT, a, b, r);
  f.End(r);
  SmartRef<CompiledUnit> unit = f.Generate();
  ASSERT_TRUE(unit);
  Texts code = Disassembly(*FindRoutine(*unit, "F"));
  EXPECT_EQ(code[3], "push ebx");
  EXPECT_EQ(code[4], "push esi");
  TestLinker linker;
  ASSERT_TRUE(linker.Link(*unit)) << linker.Failure();
  EXPECT_EQ(GeneratedCallArguments().Int64(-1).Int64(0).Call(linker.Entry("F")), 1u);
}

// Stands in for the handler's entries, which no call here reaches.
extern "C" void HandlerEntryNeverCalled(void*) { ADD_FAILURE() << "the handler ran"; }

// Fib(n) as the statements build it, with the bare exit handler: its
// value goes back in EAX and is never stored, the last Return falls into
// the tail, and the handler lies behind the RET, jumping back to the tail.
TEST(CGIA32Frame, AValueEveryReturnAssignsComesBackInEAXAndTheBareHandlerFollowsTheTail) {
  for (uint8_t inPlace : {0, 1}) {
    CodeFixture f;
    f.Begin("Fib");
    TacAddr* n = f.Local(kSInt32Type);
    TacAddr* r = f.Local(kSInt32Type);  // frame offset 8
    TacAddr* t = f.Local(kSInt32Type);
    TacAddr* a = f.Local(kSInt32Type);
    TacAddr* b = f.Local(kSInt32Type);
    TacAddr* caught = f.Local(kObjectType);
    f.Params({n});
    f.Line(IfLTI, n, f.Int(2), f.Int(4));
    f.FibCalls(n, t, a, b, r);
    f.Line(Jump, nullptr, nullptr, f.Int(3));
    f.Line(Label, f.Int(4));
    f.Line(Move, n, nullptr, r);
    f.Line(Jump, nullptr, nullptr, f.Int(3));
    f.Line(Label, f.Int(1));
    f.Line(Label, f.Int(3));
    f.Line(TryHandler, caught, nullptr, f.Int(2));
    f.Line(Argument, caught);
    f.Line(CallIntrinsic, f.Int(kIntrinsicRuntimeReraiseException));
    f.Line(Unlock, caught);
    f.Line(Label, f.Int(2));
    f.End(r);
    IA32Options options = AlignedOptions();
    options.mReadArgumentsInPlace = inPlace;
    SmartRef<CompiledUnit> unit = f.Generate(options);
    ASSERT_TRUE(unit);
    const UnitStorage* routine = FindRoutine(*unit, "Fib");
    Texts code = Disassembly(*routine);
    std::string listing = ::testing::PrintToString(code);
    auto ret = std::find(code.begin(), code.end(), "ret");
    ASSERT_NE(ret, code.end());
    // The sum's way out is a copy of the tail, the other one is the tail.
    EXPECT_EQ(std::count(code.begin(), code.end(), "ret"), 2) << listing;
    EXPECT_EQ(*(ret - 1), "leave") << listing;
    EXPECT_EQ(std::count(code.begin(), code.end(), "mov DWORD PTR [ebp-0x8],eax") +
                  std::count(code.begin(), code.end(), "mov DWORD PTR [ebp-0x8],ecx"),
              inPlace ? 0 : 2)
        << listing;
    // The handler's record is the first thing behind the tail's RET; its code ends
    // by jumping back to the tail: to its LEAVE when EAX holds the value,
    // to the load before it otherwise.
    ASSERT_EQ(routine->mTryMarkers.size(), 1u);
    uint32_t marker = routine->mTryMarkers[0];
    Bytes bytes = BytesOf(*routine);
    ASSERT_GE(marker, 4u);
    EXPECT_EQ(Bytes(bytes.begin() + marker - 2, bytes.begin() + marker + 1), (Bytes{0xC9, 0xC3, 0xE9})) << listing;
    std::ostringstream tail;
    tail << " 0x" << std::hex << marker - (inPlace ? 2 : 5);
    EXPECT_EQ(code.back(), "jmp" + tail.str()) << listing;
    EXPECT_EQ(std::count(code.begin(), code.end(), "jmp" + tail.str()), 1) << listing;
    if (inPlace) {
      // With n in EAX already, the test of n < 2 jumps straight into the
      // tail; the sum moves to EAX before its own.
      EXPECT_NE(std::find(code.begin(), ret, "jl" + tail.str()), ret) << listing;
      EXPECT_EQ(*(ret - 2), "mov eax,ecx") << listing;
    }
    TestLinker linker({{"RuntimeReraiseException", reinterpret_cast<const void*>(&HandlerEntryNeverCalled)},
                       {"RuntimeUnlockObject", reinterpret_cast<const void*>(&HandlerEntryNeverCalled)}});
    ASSERT_TRUE(linker.Link(*unit)) << linker.Failure();
    EXPECT_EQ(GeneratedCallArguments().Word(15).Call(linker.Entry("Fib")), 610u) << int(inPlace);
    EXPECT_EQ(GeneratedCallArguments().Word(1).Call(linker.Entry("Fib")), 1u) << int(inPlace);
  }
}

TEST(CGIA32Frame, AlignedFramesGrowToAWholeNumberOfSixteenBytes) {
  struct Case {
    int locals;
    bool usesTwoSaved;
    const char* sub;
  };
  // T = F + 8 + 4 per saved register must be a multiple of 16.
  for (const Case& c : {Case{0, false, "sub esp,0x8"}, Case{1, false, "sub esp,0x8"},
                        Case{3, false, "sub esp,0x18"}, Case{0, true, "sub esp,0x10"}}) {
    CodeFixture f;
    f.Begin("F");
    for (int i = 0; i < c.locals; ++i) f.Local(kSInt32Type);
    if (c.usesTwoSaved) {
      TacAddr* a = f.Local(kSInt64Type);
      f.Line(CmpLT, a, a, f.Local(kBooleanType));
    }
    f.End();
    IA32Options options;
    options.mAlignCallStack = 1;
    SmartRef<CompiledUnit> unit = f.Generate(options);
    ASSERT_TRUE(unit);
    EXPECT_EQ(Disassembly(*FindRoutine(*unit, "F"))[2], c.sub) << c.locals;
  }
}

}  // namespace
