// Calls: argument pushes and their order, the stack reload after a call,
// result narrowing, structure results, indirect calls and symbol addresses,
// 16-byte alignment at every call site, and the register cache across calls
// and stores through pointers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "CodeFixture.h"
#include "TestLinker.h"
#include "codegen/Intrinsics.h"
#include "declarations/StructureDeclaration.h"
#include "engine/GeneratedCodeCall.h"
#include "support/AssertionCapture.h"

namespace {

using Texts = std::vector<std::string>;
using Bytes = std::vector<uint8_t>;

// One entry for each run of ProbeAlignment, in call order: its frame address modulo 16. At a call
// site with ESP on a 16-byte boundary the return address brings it to 12 and the pushed EBP to 8,
// so 8 is the value that means aligned. Tests clear the vector before the run they measure.
std::vector<uint32_t> gAlignments;
int32_t gInt;
double gDouble;
int64_t gInt64;
// Replaced, not appended to, by ProbeWords, so a test sees the words of the last call alone.
std::vector<int32_t> gWords;

// Kept out of line so that it has a frame of its own to measure. The other probes call it last; a
// misaligned entry into them shows up here because the C++ compiler lays out their frames relative
// to the alignment they were entered with.
extern "C" __attribute__((noinline)) void ProbeAlignment() {
  gAlignments.push_back(reinterpret_cast<uintptr_t>(__builtin_frame_address(0)) & 15);
}

extern "C" void ProbeMixed(int32_t a, double b, int64_t c) {
  gInt = a;
  gDouble = b;
  gInt64 = c;
  ProbeAlignment();
}

// Both parameters are full words, so a narrow argument that was not masked or extended before the
// call shows its stray upper bits in gWords.
extern "C" void ProbeWords(int32_t a, int32_t b) {
  gWords = {a, b};
  ProbeAlignment();
}

// The low byte is 0 and the rest of EAX is not: a Boolean result that is narrowed reads as false,
// one taken from the whole register as true.
extern "C" uint32_t ReturnsWideBoolean() { return 0x100; }
// 255 as a word but -1 as a signed byte, which tells a sign-extended Int8 result from a raw one.
extern "C" uint32_t ReturnsAllOnesByte() { return 0xFF; }

// Six bytes of fields, which C++ pads to eight. PairType describes the same layout to the
// generator with a size of 6, so the two must be changed together.
struct Pair {
  int32_t first;
  int16_t second;
};

// The result's address is an ordinary first parameter and nothing is returned, which is the form
// the generated call must match: it passes the address of its destination ahead of the written
// arguments. A value of 20 gives {20, 21}.
extern "C" void MakePair(Pair* result, int32_t value) {
  result->first = value;
  result->second = static_cast<int16_t>(value + 1);
  ProbeAlignment();
}

// Takes the structure's bytes from the stack, two words with the padding, so the caller has to
// round the six bytes up to eight.
extern "C" int32_t SumPair(Pair pair) {
  ProbeAlignment();
  return pair.first + pair.second;
}

// The names that generated calls use, with the addresses TestLinker resolves them to. Returned by
// value, so a test can add entries of its own to its copy.
std::map<std::string, const void*> Probes() {
  return {{"ProbeAlignment", reinterpret_cast<const void*>(&ProbeAlignment)},
          {"ProbeMixed", reinterpret_cast<const void*>(&ProbeMixed)},
          {"ProbeWords", reinterpret_cast<const void*>(&ProbeWords)},
          {"ReturnsWideBoolean", reinterpret_cast<const void*>(&ReturnsWideBoolean)},
          {"ReturnsAllOnesByte", reinterpret_cast<const void*>(&ReturnsAllOnesByte)},
          {"MakePair", reinterpret_cast<const void*>(&MakePair)},
          {"SumPair", reinterpret_cast<const void*>(&SumPair)}};
}

// Owns the declaration that the DataType from Type() points to, so it has to outlive the
// generation that uses that type. The tests declare it before the CodeFixture, which is therefore
// destroyed first.
class PairType {
 public:
  PairType() { mDecl.mSize = 6; }
  DataType Type() { return DataType(kStructureType, &mDecl); }

 private:
  StructureDeclaration mDecl;
};

// A word in memory: with the alignment padding a push costs more than a
// load and a store into the outgoing area; without it, it costs less.
TEST(CGIA32Calls, AWordArgumentGoesWhereItCostsLessAndESPIsReloaded) {
  // The routine is only generated and compared byte by byte, not linked or run, so a may stay
  // unset and G need not exist.
  for (bool aligned : {true, false}) {
    CodeFixture f;
    f.Begin("F");
    TacAddr* a = f.Local(kSInt32Type);
    f.Line(Argument, a);
    f.Line(CallByName, f.LinkName("G"));
    f.End();
    SmartRef<CompiledUnit> unit = f.Generate(aligned ? AlignedOptions() : IA32Options());
    ASSERT_TRUE(unit);
    const UnitStorage* routine = FindRoutine(*unit, "F");
    Bytes code = BytesOf(*routine);
    ASSERT_EQ(routine->mImports.size(), 1u);
    EXPECT_EQ(routine->mImports[0].kind, kLinkCallByName);
    // The comparison starts at byte 3, behind the push of EBP and the copy of ESP to it. The 24
    // bytes taken from ESP make 32 with the saved EBP and the return address, which keeps the call
    // site on a 16-byte boundary.
    if (aligned) {
      // 4 bytes of locals, 4 of padding and a 16-byte area.
      EXPECT_EQ(Bytes(code.begin() + 3, code.begin() + 26),
                (Bytes{0x81, 0xEC, 0x18, 0, 0, 0, 0x8B, 0x45, 0xFC, 0x89, 0x04, 0x24, 0xE8, 0, 0, 0, 0, 0x8D, 0xA5,
                       0xE8, 0xFF, 0xFF, 0xFF}));
      // The import's offset is that of the call's displacement, not of its opcode: 3 bytes of
      // prologue, 6 of SUB, 3 of load and 3 of store put the E8 at 15 and its operand at 16.
      EXPECT_EQ(routine->mImports[0].offset, 16u);
    } else {
      EXPECT_EQ(Bytes(code.begin() + 3, code.begin() + 23),
                (Bytes{0x81, 0xEC, 4, 0, 0, 0, 0xFF, 0x75, 0xFC, 0xE8, 0, 0, 0, 0, 0x8D, 0xA5, 0xFC, 0xFF, 0xFF, 0xFF}));
      // The single PUSH takes 3 bytes where the load and store took 6, so the operand moves from
      // 16 to 13.
      EXPECT_EQ(routine->mImports[0].offset, 13u);
    }
  }
}

TEST(CGIA32Calls, ArgumentsArePushedLastFirstAndArriveInOrder) {
  CodeFixture f;
  f.Begin("F");
  TacAddr* a = f.Local(kSInt32Type);
  TacAddr* b = f.Local(kReal64Type);
  TacAddr* c = f.Local(kSInt64Type);
  f.Params({a, b, c});
  f.Line(Argument, a);
  f.Line(Argument, b);
  f.Line(Argument, c);
  f.Line(CallByName, f.LinkName("ProbeMixed"));
  f.End();
  SmartRef<CompiledUnit> unit = f.Generate();
  ASSERT_TRUE(unit);
  Texts code = Disassembly(*FindRoutine(*unit, "F"));
  ASSERT_EQ(code.size(), 23u);
  // The Int64's high word is pushed before its low word so that the low one ends up at the lower
  // address; the Double has no push of its own and is stored through ESP. The final LEA drops all
  // 20 bytes of arguments at once by going back to the frame's 24 bytes of locals.
  EXPECT_EQ(Texts(code.begin() + 11, code.begin() + 21),
            (Texts{"mov eax,DWORD PTR [ebp-0x18]", "mov ecx,DWORD PTR [ebp-0x14]", "push ecx", "push eax",
                   "fld QWORD PTR [ebp-0x10]", "sub esp,0x8", "fstp QWORD PTR [esp]", "push DWORD PTR [ebp-0x4]",
                   "call 0x3d", "lea esp,[ebp-0x18]"}));
  TestLinker linker(Probes());
  ASSERT_TRUE(linker.Link(*unit)) << linker.Failure();
  // The Int64 needs more than 32 bits and its halves differ, so a lost or swapped word changes
  // gInt64. 0.25 is exact in binary and can be compared for equality.
  GeneratedCallArguments().Word(-9).Double(0.25).Int64(-0x123456789ll).Call(linker.Entry("F"));
  EXPECT_EQ(gInt, -9);
  EXPECT_EQ(gDouble, 0.25);
  EXPECT_EQ(gInt64, -0x123456789ll);
}

TEST(CGIA32Calls, ResultsAreNarrowedToTheirType) {
  CodeFixture f;
  f.Begin("Boolean");
  TacAddr* flag = f.Local(kBooleanType);
  f.Line(CallByName, f.LinkName("ReturnsWideBoolean"), nullptr, flag);
  f.End(flag);
  f.Begin("Int8");
  TacAddr* small = f.Local(kSInt8Type);
  TacAddr* wide = f.Local(kSInt32Type);
  f.Line(CallByName, f.LinkName("ReturnsAllOnesByte"), nullptr, small);
  // The move to an Int32 makes the extension visible: a result kept as the raw 0xFF would come out
  // as 255, not -1.
  f.Line(Move, small, nullptr, wide);
  f.End(wide);
  SmartRef<CompiledUnit> unit = f.Generate(AlignedOptions());
  ASSERT_TRUE(unit);
  TestLinker linker(Probes());
  ASSERT_TRUE(linker.Link(*unit)) << linker.Failure();
  EXPECT_EQ(GeneratedCallArguments().Call(linker.Entry("Boolean")), 0u);
  EXPECT_EQ(static_cast<int32_t>(GeneratedCallArguments().Call(linker.Entry("Int8"))), -1);
}

TEST(CGIA32Calls, StructuresTravelByValueAndComeBackThroughTheirAddress) {
  PairType pair;
  CodeFixture f;
  f.Begin("F");
  TacAddr* v = f.Local(kSInt32Type);
  TacAddr* made = f.Local(pair.Type());
  TacAddr* sum = f.Local(kSInt32Type);
  f.Params({v});
  f.Line(Argument, v);
  // Only v is written as an argument; the address of made is added by the call because its result
  // is a structure.
  f.Line(CallByName, f.LinkName("MakePair"), nullptr, made);
  f.Line(Argument, made);
  f.Line(CallByName, f.LinkName("SumPair"), nullptr, sum);
  f.End(sum);
  gAlignments.clear();
  SmartRef<CompiledUnit> unit = f.Generate(AlignedOptions());
  ASSERT_TRUE(unit);
  TestLinker linker(Probes());
  ASSERT_TRUE(linker.Link(*unit)) << linker.Failure();
  // MakePair stores 20 and 21, and SumPair adds them to 41, so both fields must survive the way
  // back and the way in again.
  EXPECT_EQ(GeneratedCallArguments().Word(20).Call(linker.Entry("F")), 41u);
  EXPECT_EQ(gAlignments, (std::vector<uint32_t>{8, 8}));
}

// Varies both things that padding depends on. Zero to three extra words of locals shift the frame
// in steps of 4 bytes, and the calls push different amounts: none, 8 bytes for ProbeWords, 20 for
// ProbeMixed, 8 for each structure call and 12 for the first intrinsic.
TEST(CGIA32Calls, EveryCallSiteIsSixteenByteAlignedWhenAsked) {
  PairType pair;
  CodeFixture f;
  for (int locals = 0; locals < 4; ++locals) {
    std::string name = "F" + std::to_string(locals);
    f.Begin(name.c_str());
    for (int i = 0; i < locals; ++i) f.Local(kSInt32Type);
    TacAddr* a = f.Local(kSInt32Type);
    TacAddr* d = f.Local(kReal64Type);
    TacAddr* wide = f.Local(kSInt64Type);
    TacAddr* s = f.Local(pair.Type());
    // The other locals are passed unset, since only the alignment of each call is checked and not
    // what arrives.
    f.Line(Move, f.Dbl(0.5), nullptr, d);
    f.Line(CallByName, f.LinkName("ProbeAlignment"));
    f.Line(Argument, a);
    f.Line(Argument, a);
    f.Line(CallByName, f.LinkName("ProbeWords"));
    f.Line(Argument, a);
    f.Line(Argument, d);
    f.Line(Argument, wide);
    f.Line(CallByName, f.LinkName("ProbeMixed"));
    f.Line(Argument, a);
    f.Line(CallByName, f.LinkName("MakePair"), nullptr, s);
    f.Line(Argument, s);
    f.Line(CallByName, f.LinkName("SumPair"), nullptr, a);
    f.Line(Argument, a);
    f.Line(Argument, a);
    f.Line(Argument, a);
    f.Line(CallIntrinsic, f.Int(kIntrinsicRuntimeMulSInt64 /* two 8-byte values */), nullptr, wide);
    // Called where the last call left its block pushed.
    f.Line(CallIntrinsic, f.Int(kIntrinsicRuntimeMulSInt64), nullptr, wide);
    f.End();
  }
  SmartRef<CompiledUnit> unit = f.Generate(AlignedOptions());
  ASSERT_TRUE(unit);
  std::map<std::string, const void*> externals = Probes();
  // The intrinsic's name leads to the alignment probe, so no product is computed and whatever the
  // registers hold ends up in wide.
  externals["RuntimeMulSInt64"] = reinterpret_cast<const void*>(&ProbeAlignment);
  TestLinker linker(externals);
  ASSERT_TRUE(linker.Link(*unit)) << linker.Failure();
  for (int locals = 0; locals < 4; ++locals) {
    gAlignments.clear();
    std::string name = "F" + std::to_string(locals);
    GeneratedCallArguments().Call(linker.Entry(name.c_str()));
    // Seven entries for seven calls: three by name with plain arguments or none, two with
    // structures and two intrinsics. A call that did not reach its probe would shorten the list.
    EXPECT_EQ(gAlignments, (std::vector<uint32_t>{8, 8, 8, 8, 8, 8, 8})) << name;
  }
}

// Compares whole instruction texts, operands included; a prefix does not match.
bool Has(const Texts& code, const std::string& text) { return std::find(code.begin(), code.end(), text) != code.end(); }

// Fib(n) calling itself twice; S(n) = n + 1 removing its argument; Caller
// = S(1) + S(2); Loop(n) calls Id(i) n times in a loop.
TEST(CGIA32Calls, WordArgumentsGoToTheOutgoingAreaAndOnlyCalleesThatRemoveThemReload) {
  CodeFixture f;
  f.Begin("Fib");
  TacAddr* n = f.Local(kSInt32Type);
  TacAddr* r = f.Local(kSInt32Type);
  TacAddr* t = f.Local(kSInt32Type);
  TacAddr* a = f.Local(kSInt32Type);
  TacAddr* b = f.Local(kSInt32Type);
  f.Params({n});
  // Fib(0) and Fib(1) answer n itself by way of label 1; everything else falls through to the two
  // recursive calls.
  f.Line(IfLTI, n, f.Int(2), f.Int(1));
  f.FibCalls(n, t, a, b, r);
  f.Line(Jump, nullptr, nullptr, f.Int(2));
  f.Line(Label, f.Int(1));
  f.Line(Move, n, nullptr, r);
  f.Line(Label, f.Int(2));
  f.End(r);

  f.Begin("S");
  TacAddr* sn = f.Local(kSInt32Type);
  TacAddr* sr = f.Local(kSInt32Type);
  f.Params({sn});
  f.Line(Add, sn, f.Int(1), sr);
  // This option is what makes S take its argument off the stack when it returns, and so what
  // obliges Caller to reload ESP. Fib and Id do without it.
  f.Line(SetRoutineOption, f.Int(0), f.Int(1));
  f.End(sr);
  f.Begin("Caller");
  TacAddr* c1 = f.Local(kSInt32Type);
  TacAddr* c2 = f.Local(kSInt32Type);
  f.Line(Argument, f.Int(1));
  f.Line(CallByName, f.LinkName("S"), nullptr, c1);
  f.Line(Argument, f.Int(2));
  f.Line(CallByName, f.LinkName("S"), nullptr, c2);
  f.Line(Add, c1, c2, c1);
  f.End(c1);

  f.Begin("Id");
  TacAddr* x = f.Local(kSInt32Type);
  f.Params({x});
  f.End(x);
  f.Begin("Loop");
  TacAddr* count = f.Local(kSInt32Type);
  TacAddr* i = f.Local(kSInt32Type);
  TacAddr* got = f.Local(kSInt32Type);
  f.Params({count});
  f.Line(Clear, nullptr, nullptr, i);
  // The test stands at the bottom, so the body runs at least once. Each pass sets i to Id(i) + 1,
  // which counts up by one only if Id gets the current i.
  f.Line(Label, f.Int(3));
  f.Line(Argument, i);
  f.Line(CallByName, f.LinkName("Id"), nullptr, got);
  f.Line(Add, got, f.Int(1), i);
  f.Line(IfLTI, i, count, f.Int(3));
  f.End(i);

  SmartRef<CompiledUnit> unit = f.Generate(AlignedOptions());
  ASSERT_TRUE(unit);
  Texts fib = Disassembly(*FindRoutine(*unit, "Fib"));
  EXPECT_TRUE(Has(fib, "mov DWORD PTR [esp],ecx") || Has(fib, "mov DWORD PTR [esp],eax")) << ::testing::PrintToString(fib);
  // Fib leaves its argument word in place, so ESP is still right after each recursive call and a
  // reload would be wasted.
  EXPECT_EQ(std::count_if(fib.begin(), fib.end(), [](const std::string& l) { return l.rfind("lea esp", 0) == 0; }), 0)
      << ::testing::PrintToString(fib);
  EXPECT_TRUE(Has(fib, "leave"));
  // Each call of S is followed by the reload: S took its word away.
  Texts caller = Disassembly(*FindRoutine(*unit, "Caller"));
  // 0x18 is the 8 bytes of c1 and c2 and the 16 of the outgoing area.
  EXPECT_EQ(std::count(caller.begin(), caller.end(), "lea esp,[ebp-0x18]"), 2) << ::testing::PrintToString(caller);
  EXPECT_TRUE(Has(caller, "mov DWORD PTR [esp],0x1") && Has(caller, "mov DWORD PTR [esp],0x2"));
  // The loop's way back is not known at its head: the call reloads first.
  Texts loop = Disassembly(*FindRoutine(*unit, "Loop"));
  auto call = std::find_if(loop.begin(), loop.end(), [](const std::string& l) { return l.rfind("call", 0) == 0; });
  // Guards the step back by three instructions on the next line, which would otherwise leave the
  // vector.
  ASSERT_GE(call - loop.begin(), 3);
  // The two instructions between this reload and the call put i into the outgoing area. They
  // address it through ESP, so the reload has to come before them and not just before the call.
  EXPECT_EQ(*(call - 3), "lea esp,[ebp-0x28]") << ::testing::PrintToString(loop);

  TestLinker linker;
  ASSERT_TRUE(linker.Link(*unit)) << linker.Failure();
  // Both recursive results have to outlive the other call for 610 to come out, the fifteenth
  // number counted from Fib(0) = 0.
  EXPECT_EQ(GeneratedCallArguments().Word(15).Call(linker.Entry("Fib")), 610u);
  EXPECT_EQ(GeneratedCallArguments().Call(linker.Entry("Caller")), 5u);
  // A million passes: a stack that sank 16 bytes a pass would overflow.
  EXPECT_EQ(GeneratedCallArguments().Word(1000000).Call(linker.Entry("Loop")), 1000000u);
}

// Calls entry, which takes no arguments, with marks in EBX, ESI and EDI;
// answers whether all three came back.
bool KeepsCalleeSavedRegisters(const void* entry) {
  uint32_t kept;
  // The block pushes and pops EBX, ESI, EDI and EBP itself instead of listing them as clobbered.
  // EBP holds the old ESP across the alignment and the call, so entry must preserve EBP too. EAX
  // is set to 0 after the call and raised to 1 only when none of the three compares jumps away.
  asm volatile(
      "push %%ebx\n\t"
      "push %%esi\n\t"
      "push %%edi\n\t"
      "push %%ebp\n\t"
      "mov %%esp,%%ebp\n\t"
      "and $-16,%%esp\n\t"
      "mov $0x1b1b1b1b,%%ebx\n\t"
      "mov $0x2c2c2c2c,%%esi\n\t"
      "mov $0x3d3d3d3d,%%edi\n\t"
      "call *%%ecx\n\t"
      "xor %%eax,%%eax\n\t"
      "cmp $0x1b1b1b1b,%%ebx\n\t"
      "jne 1f\n\t"
      "cmp $0x2c2c2c2c,%%esi\n\t"
      "jne 1f\n\t"
      "cmp $0x3d3d3d3d,%%edi\n\t"
      "jne 1f\n\t"
      "inc %%eax\n"
      "1:\n\t"
      "mov %%ebp,%%esp\n\t"
      "pop %%ebp\n\t"
      "pop %%edi\n\t"
      "pop %%esi\n\t"
      "pop %%ebx\n\t"
      : "=a"(kept), "+c"(entry)
      :
      : "edx", "memory", "cc");
  return kept != 0;
}

// A body that hands out EBX, ESI and EDI and calls with word arguments: the
// registers are stored under the locals, above the outgoing area, and
// read back from there.
TEST(CGIA32Calls, SavedRegistersLieAboveTheOutgoingArea) {
  CodeFixture f;
  f.Begin("F");
  TacAddr* a = f.Local(kSInt64Type);
  TacAddr* b = f.Local(kSInt64Type);
  TacAddr* less = f.Local(kBooleanType);
  f.Line(Move, f.Int(9), nullptr, f.Local(kSInt32Type));
  // The comparison is there for the registers an 8-byte compare takes; a and b are unset and less
  // is not read.
  f.Line(CmpLT, a, b, less);
  f.Line(Argument, f.Int(7));
  f.Line(Argument, f.Int(9));
  f.Line(CallByName, f.LinkName("ProbeWords"));
  f.End();
  SmartRef<CompiledUnit> unit = f.Generate(AlignedOptions());
  ASSERT_TRUE(unit);
  Texts code = Disassembly(*FindRoutine(*unit, "F"));
  // Locals padded to 28, EBX, ESI and EDI 12, area 16: with EBP and the
  // return address 64.
  EXPECT_EQ(Texts(code.begin(), code.begin() + 6),
            (Texts{"push ebp", "mov ebp,esp", "sub esp,0x38", "mov DWORD PTR [ebp-0x20],ebx",
                   "mov DWORD PTR [ebp-0x24],esi", "mov DWORD PTR [ebp-0x28],edi"}))
      << ::testing::PrintToString(code);
  // The registers are read back through EBP, so this works wherever ESP stands, and it must happen
  // before LEAVE gives up the frame.
  EXPECT_EQ(Texts(code.end() - 5, code.end()),
            (Texts{"mov ebx,DWORD PTR [ebp-0x20]", "mov esi,DWORD PTR [ebp-0x24]", "mov edi,DWORD PTR [ebp-0x28]",
                   "leave", "ret"}));
  TestLinker linker(Probes());
  ASSERT_TRUE(linker.Link(*unit)) << linker.Failure();
  gAlignments.clear();
  // Called through the helper rather than GeneratedCallArguments, because a register that is not
  // restored shows only if it held a known mark before.
  EXPECT_TRUE(KeepsCalleeSavedRegisters(linker.Entry("F")));
  EXPECT_EQ(gWords, (std::vector<int32_t>{7, 9}));
  EXPECT_EQ(gAlignments, std::vector<uint32_t>{8});
}

// A Double is not a word argument and is pushed rather than stored into an outgoing area. Its 8
// bytes, 8 of locals and the 8 of EBP and return address make 24, so another 8 are needed to reach
// 32, and they must go below the locals before the argument does.
TEST(CGIA32Calls, AlignmentPadsBeforeThePushes) {
  CodeFixture f;
  f.Begin("F");
  TacAddr* a = f.Local(kReal64Type);
  f.Line(Argument, a);
  f.Line(CallByName, f.LinkName("G"));
  f.End();
  SmartRef<CompiledUnit> unit = f.Generate(AlignedOptions());
  ASSERT_TRUE(unit);
  Texts code = Disassembly(*FindRoutine(*unit, "F"));
  // Padding moves ESP instead of pushing words.
  EXPECT_EQ(Texts(code.begin() + 3, code.begin() + 7),
            (Texts{"sub esp,0x8", "fld QWORD PTR [ebp-0x8]", "sub esp,0x8", "fstp QWORD PTR [esp]"}));
}

TEST(CGIA32Calls, IndirectCallsGoThroughASymbolAddress) {
  CodeFixture f;
  f.Begin("F");
  TacAddr* target = f.Local(kPtrType);
  TacAddr* flag = f.Local(kBooleanType);
  TacAddr* copy = f.Local(kSInt32Type);
  f.Line(SymbolAddress, f.LinkName("ReturnsWideBoolean"), f.Str(""), target);
  f.Line(CallIndirect, target, nullptr, flag);
  f.Line(SymbolAddress, f.LinkName("ReturnsAllOnesByte"), f.Str(""), target);
  f.Line(CallIndirectNative, target, nullptr, copy);
  // The sum shows both results at once: the narrowed Boolean adds 0 to 0xFF, while the raw 0x100
  // would give 0x1FF.
  f.Line(Add, copy, flag, copy);
  f.End(copy);
  SmartRef<CompiledUnit> unit = f.Generate(AlignedOptions());
  ASSERT_TRUE(unit);
  const UnitStorage* routine = FindRoutine(*unit, "F");
  // Taking an address gives another kind of import than calling by name, although the routine's
  // name is the same sort of operand.
  EXPECT_EQ(routine->mImports[0].kind, kLinkCodeAddress);
  TestLinker linker(Probes());
  ASSERT_TRUE(linker.Link(*unit)) << linker.Failure();
  EXPECT_EQ(GeneratedCallArguments().Call(linker.Entry("F")), 0xFFu);
}

// G may overwrite EAX, so x must be read from its local again although EAX held it just before.
// The code is not linked: the call's displacement is still zero, and the 5-byte call at 0x11
// therefore shows the next instruction, 0x16, as its target.
TEST(CGIA32Calls, NoRegisterCopySurvivesACall) {
  CodeFixture f;
  f.Begin("F");
  TacAddr* x = f.Local(kSInt32Type);
  TacAddr* y = f.Local(kSInt32Type);
  f.Line(Move, f.Int(5), nullptr, x);
  f.Line(CallByName, f.LinkName("G"));
  f.Line(Move, x, nullptr, y);
  f.End();
  SmartRef<CompiledUnit> unit = f.Generate();
  ASSERT_TRUE(unit);
  Texts code = Disassembly(*FindRoutine(*unit, "F"));
  EXPECT_EQ(Texts(code.begin() + 3, code.begin() + 9),
            (Texts{"mov eax,0x5", "mov DWORD PTR [ebp-0x4],eax", "call 0x16", "lea esp,[ebp-0x8]",
                   "mov eax,DWORD PTR [ebp-0x4]", "mov DWORD PTR [ebp-0x8],eax"}));
}

TEST(CGIA32Cache, AStoreThroughAPointerIsSeenByTheNextRead) {
  // g is read into a register, changed through its address (a ByRef
  // parameter's store is such a Poke), and read again.
  CodeFixture f;
  f.Begin("F");
  TacAddr* g = f.Global(kSInt32Type, "g");
  TacAddr* p = f.Local(kPtrType);
  TacAddr* x = f.Local(kSInt32Type);
  TacAddr* y = f.Local(kSInt32Type);
  f.Line(AddressOf, g, nullptr, p);
  f.Line(Move, g, nullptr, x);
  // The generator cannot tell which variable p points to, so the store has to make it forget the
  // register copy of g.
  f.Line(Poke, f.Int(5), nullptr, p);
  f.Line(Move, g, nullptr, y);
  f.Line(Add, x, y, y);
  f.End(y);
  SmartRef<CompiledUnit> unit = f.Generate();
  ASSERT_TRUE(unit);
  TestLinker linker;
  ASSERT_TRUE(linker.Link(*unit)) << linker.Failure();
  *static_cast<int32_t*>(linker.Global("g")) = 100;
  // 100 from before the store plus 5 from after it. A stale copy of g at the second read would
  // give 200.
  EXPECT_EQ(GeneratedCallArguments().Call(linker.Entry("F")), 105u);
}

TEST(CGIA32Cache, PushingAByteArgumentLeavesOtherCachedValuesIntact) {
  // After b = v the register holds both; pushing b masks it to a byte.
  for (MainType byteType : {kUInt8Type, kSInt8Type, kUInt16Type, kSInt16Type}) {
    CodeFixture f;
    f.Begin("F");
    TacAddr* v = f.Local(kSInt32Type);
    TacAddr* b = f.Local(byteType);
    // 65836 is 0x1012C: its low byte is 0x2C, or 44, and its low word 0x12C, or 300. Both are
    // positive in the signed types too, so one expected value serves each width.
    f.Line(Move, f.Int(300 + 65536), nullptr, v);
    f.Line(Move, v, nullptr, b);
    f.Line(Argument, v);
    f.Line(Argument, b);
    f.Line(CallByName, f.LinkName("ProbeWords"));
    f.End();
    SmartRef<CompiledUnit> unit = f.Generate(AlignedOptions());
    ASSERT_TRUE(unit);
    TestLinker linker(Probes());
    ASSERT_TRUE(linker.Link(*unit)) << linker.Failure();
    GeneratedCallArguments().Call(linker.Entry("F"));
    int32_t narrowed = byteType == kUInt8Type || byteType == kSInt8Type ? 44 : 300;
    // The first word is the point of the test: were the shared register narrowed for b and still
    // taken to hold v, it would arrive as 44 or 300 instead of 65836.
    EXPECT_EQ(gWords, (std::vector<int32_t>{65836, narrowed})) << int(byteType);
  }
}

TEST(CGIA32Cache, ARegisterHeldByAnInt8IsReExtendedOnReuse) {
  CodeFixture f;
  f.Begin("F");
  TacAddr* v = f.Local(kSInt32Type);
  TacAddr* b = f.Local(kSInt8Type);
  TacAddr* w = f.Local(kSInt32Type);
  f.Params({v});
  // Afterwards the register may count as holding b, yet it still contains all of v, 0x1FF. Reading
  // b from it unextended would give 511.
  f.Line(Move, v, nullptr, b);
  f.Line(Move, b, nullptr, w);
  f.End(w);
  SmartRef<CompiledUnit> unit = f.Generate();
  ASSERT_TRUE(unit);
  TestLinker linker;
  ASSERT_TRUE(linker.Link(*unit)) << linker.Failure();
  EXPECT_EQ(static_cast<int32_t>(GeneratedCallArguments().Word(0x1FF).Call(linker.Entry("F"))), -1);
  Texts code = Disassembly(*FindRoutine(*unit, "F"));
  // Shows that the value was extended in the register, which the result alone would not prove.
  EXPECT_NE(std::find(code.begin(), code.end(), "cbw"), code.end());
}

}  // namespace

namespace {

// A temporary argument is pushed from the register that computed it unless
// an argument pushed before it may take that register.
TEST(CGIA32Calls, ATemporaryArgumentIsPushedFromItsRegister) {
  struct Case {
    const char* label;
    MainType secondType;  // kNoType: the constant 7
    bool stored;
  };
  // The temporary needs a store only in the last case: the Int16 has to be widened in a register
  // before it goes out, and that register may be the one holding the temporary. A constant or an
  // Int32 variable can be passed without disturbing it.
  const Case cases[] = {
      {"constant", kNoType, false},
      {"Int32 variable", kSInt32Type, false},
      {"Int16 variable, loaded into a register", kSInt16Type, true},
  };
  for (const Case& c : cases) {
    CodeFixture f;
    f.Begin("F");
    TacAddr* a = f.Local(kSInt32Type);
    TacAddr* second = c.secondType == kNoType ? f.Int(7) : f.Local(c.secondType);
    // The temporary is a global with this name, so a store to it leaves a link item that
    // LinkItemNames reports.
    TacAddr* t = f.Global(kSInt32Type, "0000002A");
    f.Params({a});
    // Gives the variables the same 7 as the constant, so that all cases expect {35, 7}.
    if (c.secondType != kNoType) f.Line(Move, f.Int(7), nullptr, second);
    f.Line(Add, a, f.Int(5), t);
    f.Line(Argument, t);
    f.Line(Argument, second);
    f.Line(CallByName, f.LinkName("ProbeWords"));
    f.End();
    SmartRef<CompiledUnit> unit = f.Generate(AlignedOptions());
    ASSERT_TRUE(unit) << c.label;
    std::vector<std::string> names = LinkItemNames(*FindRoutine(*unit, "F"));
    EXPECT_EQ(std::count(names.begin(), names.end(), "0000002A"), c.stored ? 1 : 0) << c.label;
    TestLinker linker(Probes());
    ASSERT_TRUE(linker.Link(*unit)) << linker.Failure();
    GeneratedCallArguments().Word(30).Call(linker.Entry("F"));
    EXPECT_EQ(gWords, (std::vector<int32_t>{35, 7})) << c.label;
  }
}

// Every routine's prologue pays for it; the check must not be dropped.
TEST(CGIA32Calls, TheStackCheckIsCalled) {
  CodeFixture f;
  f.Begin("F");
  TacAddr* raised = f.Local(kSInt32Type);
  // The result goes to a local that is not read afterwards; the call has to stay all the same.
  f.Line(CallIntrinsic, f.Int(kIntrinsicRuntimeCheckStack), nullptr, raised);
  f.End();
  SmartRef<CompiledUnit> unit = f.Generate();
  ASSERT_TRUE(unit);
  const UnitStorage* routine = FindRoutine(*unit, "F");
  ASSERT_EQ(routine->mImports.size(), 1u);
  EXPECT_EQ(routine->mImports[0].kind, kLinkRuntimeCall);
  EXPECT_STREQ(routine->mImports[0].mName.CString(), "RuntimeCheckStack");
}

// A call of one of the engine's own routines is the run time's to resolve;
// it leaves its argument, where a routine found elsewhere may not.
TEST(CGIA32Calls, CallsByNameOfTheEnginesOwnRoutinesAreRunTimeCalls) {
  CodeFixture f;
  f.BeginWithoutScope("F");
  f.Line(Argument, f.Int(1));
  // The library operand is the only difference from the second call of Print below.
  f.Line(CallByName, f.LinkName("Print"), RuntimeLibraryOperand());
  f.Line(Argument, f.Int(1));
  f.Line(CallByName, f.LinkName("Print"));
  f.End();
  SmartRef<CompiledUnit> unit = f.Generate(AlignedOptions());
  ASSERT_TRUE(unit);
  const UnitStorage* routine = FindRoutine(*unit, "F");
  Texts code = Disassembly(*routine);
  // One reload in all, behind the second call, whose callee might have removed the word. Behind
  // the first, ESP is known to be unchanged and the next argument is stored straight away.
  EXPECT_EQ(Texts(code.begin() + 3, code.begin() + 8),
            (Texts{"mov DWORD PTR [esp],0x1", "call 0x15", "mov DWORD PTR [esp],0x1", "call 0x21", "lea esp,[ebp-0x18]"}))
      << ::testing::PrintToString(code);
  ASSERT_EQ(routine->mImports.size(), 2u);
  EXPECT_EQ(routine->mImports[0].kind, kLinkRuntimeCall);
  EXPECT_EQ(routine->mImports[0].mSourceLibrary.Length(), 0u);
  EXPECT_EQ(routine->mImports[1].kind, kLinkCallByName);
  // The names are equal, so the kind is what tells the linker where each Print is to be found.
  for (uint32_t i = 0; i < 2; ++i) EXPECT_STREQ(routine->mImports[i].mName.CString(), "Print");
}

TEST(CGIA32Calls, IntrinsicNumbersAreBoundedByTheTable) {
  CodeFixture f;
  f.BeginWithoutScope("F");
  // The highest number in range and, on the next line, the first one beyond it.
  f.Line(CallIntrinsic, f.Int(kQtyIntrinsics - 1));
  f.Line(CallIntrinsic, f.Int(kQtyIntrinsics));
  f.End();
  // Has to exist before Generate, where the failing check is reported, so that the message is
  // collected for the comparison below.
  AssertionCapture capture;
  SmartRef<CompiledUnit> unit = f.Generate();
  ASSERT_TRUE(unit);
  EXPECT_EQ(capture.Messages(), std::vector<std::string>{"functionID < kQtyIntrinsics"});
  const UnitStorage* routine = FindRoutine(*unit, "F");
  // The number out of range leaves no import behind, and generation still finishes. The name
  // checked next is that of the table's last entry, so it has to follow when an intrinsic is added
  // at the end.
  ASSERT_EQ(routine->mImports.size(), 1u);
  EXPECT_STREQ(routine->mImports[0].mName.CString(), "RuntimeAppendString");
}

}  // namespace
