// CGPPC calls and branches: argument passing, the code after a call,
// intrinsic calls, branch fix-ups and islands, and the traceback table,
// read back through LLVM's PowerPC disassembler.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PPCProbe.h"
#include "codegen/Intrinsics.h"
#include "declarations/SymbolTable.h"
#include "support/AssertionCapture.h"

namespace {

// Drives single steps of the generator through a probe that makes its protected members public,
// then compares the decoded instructions and the bookkeeping those steps leave. Argument lines
// collect in mArguments, PassArguments places them and sizes mArgumentSpace, and AfterCall reloads
// r2, stores the result and empties the list. Branches to labels not yet placed wait in two fix-up
// lists, one for conditional branches, until they are patched or given an island. A probe has to
// be opened, or given options and a function name, before it emits. A local at frame offset n
// shows up as n + 24 from r1.
class CallProbe : public PPCProbe {
 public:
  // The instruction at a byte offset of the body.
  std::string At(uint32_t offset) const {
    // Only these four bytes are decoded, so data words elsewhere in the body cannot disturb the
    // result. The offset plus 4 must stay within the emitted length.
    Listing one = DisassemblePowerPC(std::vector<uint8_t>(Bytes() + offset, Bytes() + offset + 4));
    // An empty listing becomes an empty string, so the caller's comparison fails with a readable
    // difference instead of indexing past the end.
    return one.empty() ? std::string() : one[0];
  }
  // Counts in bytes, not instructions, so tests can place code at exact offsets. A count that is
  // not a multiple of 4 is rounded up: 5 gives two nops.
  void Nops(uint32_t bytes) {
    for (uint32_t i = 0; i < bytes; i += 4) Nop();
  }

  using CGPPC::AfterCall;
  using CGPPC::BranchDisplacement;
  using CGPPC::CallIntrinsic;
  using CGPPC::EmitTracebackTable;
  using CGPPC::PassArguments;
  using CGPPC::PatchBranch;
  using CGPPC::mArgumentSpace;
  using CGPPC::mArguments;
  using CGPPC::mCondBranchFixups;
  using CGPPC::mLabelOffsets;
  using CGPPC::mLocals;
  using CGPPC::mSavesLR;
};

class CGPPCCallsTest : public PPCOperandTest {
 protected:
  TacAddr* Text(const char* text) {
    TacAddr* constant = Const(kStringType, ConstantValue());
    // The string is written into the constant after it is made, and the cast holds because Const
    // with a constant value yields a TacConstant.
    static_cast<TacConstant*>(constant)->mValue.uString = QUORstring(text);
    return constant;
  }
  // The type is exactly kSInt32Type, which intrinsic numbers need: the malformed-line cases show
  // an unsigned constant being rejected.
  TacAddr* Int(int32_t value) { return Const(kSInt32Type, ConstantValue(value)); }
  // Int32 locals at 100, 104, ...: their loads differ from the area's slots.
  void AddInt32Arguments(CallProbe& g, int32_t count) {
    // With the 24 bytes added, argument i is loaded from 124 + 4 * i, so the eighth comes from
    // 152(1).
    for (int32_t i = 0; i < count; ++i) g.mArguments.push_back(Stack(kSInt32Type, 100 + 4 * i));
  }
};

// A register is chosen by the argument's word position, not by how many integers came before. Here
// the words are 0 for the first Int32, 1 and 2 for the Double and 3 for the last Int32, which
// therefore lands in r3 + 3 = r6.
TEST_F(CGPPCCallsTest, ArgumentsTakeRegistersByTheirWordsInTheArea) {
  CallProbe g;
  g.Open();
  g.mArguments = {Stack(kSInt32Type, 0), Stack(kReal64Type, 8), Stack(kSInt32Type, 16)};
  g.PassArguments(nilTacAddr);
  // The Double occupies words 1 and 2 without taking r4 or r5.
  EXPECT_EQ(g.Code(), (Listing{"lwz 3, 24(1)", "lfd 1, 32(1)", "lwz 6, 40(1)"}));
  // Four words make 16 bytes: arguments passed in registers still count towards the area.
  EXPECT_EQ(g.mArgumentSpace, 16u);
}

// The tail of each listing: the last words in registers and what passes
// through a scratch register clear of r3-r11.
TEST_F(CGPPCCallsTest, ArgumentsBeyondTheRegistersGoToTheParameterArea) {
  struct Case {
    const char* name;
    int32_t words;  // Int32 arguments first
    MainType last;
    Listing tail;
  };
  // Words 0 to 7 travel in r3 to r10, and word w beyond them is stored at 24 + 4 * w, so word 8
  // goes to 56(1). An Int64 starting at word 7 is split: its high half takes r10 and its low half
  // goes to memory.
  const std::vector<Case> cases = {
      {"ninth Int32", 8, kSInt32Type, {"lwz 10, 152(1)", "lwz 30, 224(1)", "stw 30, 56(1)"}},
      {"Int64 at word 7", 7, kSInt64Type, {"lwz 10, 224(1)", "lwz 30, 228(1)", "stw 30, 56(1)"}},
      {"Int64 at word 8", 8, kSInt64Type,
       {"lwz 10, 152(1)", "lwz 29, 224(1)", "lwz 30, 228(1)", "stw 29, 56(1)", "stw 30, 60(1)"}},
  };
  for (const Case& c : cases) {
    CallProbe g;
    g.Open();
    AddInt32Arguments(g, c.words);
    // Offset 200 is far from the Int32 locals, so 224(1) and 228(1) in a tail can only be the last
    // argument's loads.
    g.mArguments.push_back(Stack(c.last, 200));
    g.PassArguments(nilTacAddr);
    Listing code = g.Code();
    ASSERT_GE(code.size(), c.tail.size()) << c.name;
    EXPECT_EQ(Listing(code.end() - c.tail.size(), code.end()), c.tail) << c.name;
    EXPECT_EQ(g.mArgumentSpace, 4u * c.words + (c.last == kSInt32Type ? 4 : 8)) << c.name;
  }
}

// Beyond f13 a Single fills its one-word slot only, so the next argument's
// word is not overwritten.
TEST_F(CGPPCCallsTest, FloatsBeyondThirteenAreStoredInTheirOwnSize) {
  CallProbe g;
  g.Open();
  // Thirteen Doubles use up f1 to f13 and also 26 words, or 104 bytes, of the area.
  for (int32_t i = 0; i < 13; ++i) g.mArguments.push_back(Stack(kReal64Type, 8 * i));
  g.mArguments.push_back(Stack(kReal32Type, 200));
  g.mArguments.push_back(Stack(kReal64Type, 208));
  g.PassArguments(nilTacAddr);
  Listing code = g.Code();
  ASSERT_EQ(code.size(), 17u);
  // The thirteenth Double lies at offset 96, hence 120(1), and is the last one to get a register
  // of its own.
  EXPECT_EQ(code[12], "lfd 13, 120(1)");
  // The Single sits at 24 + 104 = 128 and the Double right behind it at 132. Storing the Single
  // with stfd would run over 132 to 135, and the order of the two stores would then matter.
  EXPECT_EQ((Listing{code[13], code[14], code[15], code[16]}),
            (Listing{"lfs 30, 224(1)", "stfs 30, 128(1)", "lfd 29, 232(1)", "stfd 29, 132(1)"}));
  // The sum is 104 for the thirteen Doubles, 4 for the Single and 8 for the last Double.
  EXPECT_EQ(g.mArgumentSpace, 116u);
}

TEST_F(CGPPCCallsTest, StructuresPassTheirWordsAndAResultItsAddress) {
  StructureOfSize twelve(12);
  {
    CallProbe g;
    g.Open();
    g.mArguments = {Stack(kSInt32Type, 0)};
    // The operand given to PassArguments is the call's result. A structure result has its address
    // passed as a hidden first word in r3, which moves the Int32 argument on to r4.
    g.PassArguments(Of(twelve.Type(), 16));
    EXPECT_EQ(g.Code(), (Listing{"addi 3, 1, 40", "lwz 4, 24(1)"}));
  }
  {
    // Words 6 and 7 in r9 and r10, word 8 through a spill register.
    CallProbe g;
    g.Open();
    AddInt32Arguments(g, 6);
    // Twelve bytes are three words. After six Int32 values they start at word 6, so the structure
    // is divided between the last two registers and the area.
    g.mArguments.push_back(Of(twelve.Type(), 16));
    g.PassArguments(nilTacAddr);
    Listing code = g.Code();
    ASSERT_EQ(code.size(), 11u);
    // The structure's address is taken once into r30 and the words are read through it. Both
    // scratch registers lie outside r3 to r10, so the arguments already loaded survive.
    EXPECT_EQ((Listing{code[6], code[7], code[8], code[9], code[10]}),
              (Listing{"addi 30, 1, 40", "lwz 9, 0(30)", "lwz 10, 4(30)", "lwz 29, 8(30)", "stw 29, 56(1)"}));
  }
}

TEST_F(CGPPCCallsTest, AfterACallTheResultIsTakenFromItsRegisters) {
  StructureOfSize eight(8);
  struct Case {
    const char* name;
    TacAddr* result;
    Listing stores;
  };
  // Integer results come back in r3, with r4 for the low half of a pair, and floating-point ones
  // in f1. A structure needs no store here, because the called routine has written it through the
  // address passed in r3.
  const std::vector<Case> cases = {
      {"Int32", Stack(kSInt32Type, 0), {"stw 3, 24(1)"}},
      {"Double", Stack(kReal64Type, 0), {"stfd 1, 24(1)"}},
      {"Single", Stack(kReal32Type, 0), {"stfs 1, 24(1)"}},
      {"Int64", Stack(kSInt64Type, 0), {"stw 3, 24(1)", "stw 4, 28(1)"}},
      {"Currency", Stack(kCurrencyType, 0), {"stw 3, 24(1)", "stw 4, 28(1)"}},
      {"structure", Of(eight.Type(), 0), {}},
      {"none", nilTacAddr, {}},
  };
  for (const Case& c : cases) {
    CallProbe g;
    g.Open();
    // One argument is queued beforehand so that the check for an empty list can fail if AfterCall
    // stops clearing it.
    g.mArguments = {Stack(kSInt32Type, 40)};
    g.AfterCall(c.result);
    // The reload of r2 comes first in each case, even where there is no result to store.
    Listing expected{"lwz 2, 20(1)"};
    expected.insert(expected.end(), c.stores.begin(), c.stores.end());
    EXPECT_EQ(g.Code(), expected) << c.name;
    EXPECT_TRUE(g.mArguments.empty()) << c.name;
    EXPECT_TRUE(g.mSavesLR) << c.name;
  }
}

TEST_F(CGPPCCallsTest, ACallForgetsVolatileRegistersButNotAddressTakenLocals) {
  TacAddr* kept = Stack(kSInt32Type, 0);
  TacAddr* addressed = Stack(kSInt32Type, 4);
  CallProbe g;
  g.Open();
  // Both r30 and r29 keep their contents across a call, so the difference between the two locals
  // below comes from the address list alone.
  g.LoadTacAddr(kept, 30);
  g.LoadTacAddr(addressed, 29);
  g.LoadTacAddr(Stack(kSInt32Type, 8), 5);
  // Once a local's address has been taken, the called routine may change it in memory, and a copy
  // in a register would be stale.
  g.mAddressedLocals.push_back(addressed);
  g.AfterCall(nilTacAddr);
  EXPECT_EQ(g.FindRegisterHolding(kept), 30);
  // FindRegisterHolding answers 0 when no register is known to hold the operand.
  EXPECT_EQ(g.FindRegisterHolding(addressed), 0);
  // A later call may still write through the address taken earlier.
  g.LoadTacAddr(addressed, 29);
  g.AfterCall(nilTacAddr);
  EXPECT_EQ(g.FindRegisterHolding(addressed), 0);
}

TEST_F(CGPPCCallsTest, IntrinsicCallsPassTheArgumentLinesInOrder) {
  CallProbe g;
  g.OpenWithIntrinsics();
  g.GenerateArgument(LineOf(Argument, Stack(kSInt64Type, 0), nullptr, nullptr));
  g.GenerateArgument(LineOf(Argument, Stack(kSInt64Type, 8), nullptr, nullptr));
  // Each Int64 fills two words, so the arguments take r3 to r6 and the result pair is stored at 16
  // + 24 = 40. The intrinsic's number is an operand of the line, not part of its op.
  g.GenerateCallIntrinsic(LineOf(CallIntrinsic, Int(kIntrinsicRuntimeDivSInt64), nullptr, Stack(kSInt64Type, 16)));
  EXPECT_EQ(g.Code(), (Listing{"lwz 3, 24(1)", "lwz 4, 28(1)", "lwz 5, 32(1)", "lwz 6, 36(1)", "bl .+0",
                               "lwz 2, 20(1)", "stw 3, 40(1)", "stw 4, 44(1)"}));
  const SimpleVector<LinkItem>& items = g.Imports();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].kind, 16);  // the run time's, never a script routine's
  EXPECT_STREQ(items[0].mName.CString(), "RuntimeDivSInt64");
  // Four loads precede the call, so the link item must point at byte 16, the bl itself.
  EXPECT_EQ(items[0].offset, 16u);
}

TEST_F(CGPPCCallsTest, VariadicIntrinsicsReserveTheWholeArgumentArea) {
  struct Case {
    int32_t intrinsic;
    uint32_t space;
  };
  // One Int32 argument needs 4 bytes, which is what 102 reserves. For 101 and 103 the area is 104
  // bytes however few arguments were queued.
  for (const Case& c : std::vector<Case>{{101, 104}, {103, 104}, {102, 4}}) {
    CallProbe g;
    g.OpenWithIntrinsics();
    g.GenerateArgument(LineOf(Argument, Stack(kSInt32Type, 0), nullptr, nullptr));
    g.GenerateCallIntrinsic(LineOf(CallIntrinsic, Int(c.intrinsic), nullptr, nullptr));
    EXPECT_EQ(g.mArgumentSpace, c.space) << c.intrinsic;
  }
  CallProbe g;
  g.OpenWithIntrinsics();
  // A native indirect call gets the same 104 bytes even with no arguments at all.
  g.GenerateCallIndirectNative(LineOf(CallIndirectNative, Stack(kPtrType, 0), nullptr, nullptr));
  EXPECT_EQ(g.mArgumentSpace, 104u);
}

TEST_F(CGPPCCallsTest, MalformedCallLinesAreInternalErrors) {
  struct Case {
    TacLine line;
    std::vector<std::string> messages;
  };
  // Each line breaks one precondition and must report that one alone, so the generator has to give
  // up after the first failure. kQtyIntrinsics is the smallest number past the end, and the
  // unsigned 3 has an acceptable value but the wrong type.
  const std::vector<Case> cases = {
      {LineOf(Argument, nullptr, nullptr, nullptr), {"line.opA != nilTacAddr"}},
      {LineOf(CallIntrinsic, Stack(kSInt32Type, 0), nullptr, nullptr), {"line.opA->IsConstant()"}},
      {LineOf(CallIntrinsic, Const(kUInt32Type, ConstantValue(3)), nullptr, nullptr),
       {"line.opA->mType == kSInt32Type"}},
      {LineOf(CallIntrinsic, Int(kQtyIntrinsics), nullptr, nullptr), {"functionID < kQtyIntrinsics"}},
      {LineOf(CallByName, Text(""), Text(""), nullptr), {"line.opA->GetValue().uString.Length() > 0"}},
      {LineOf(CallByName, Int(1), Text(""), nullptr), {"kStringType == line.opA->mType.GetMainType()"}},
      {LineOf(SymbolAddress, Stack(kStringType, 0), Text(""), Stack(kPtrType, 4)), {"line.opA->IsConstant()"}},
  };
  for (const Case& c : cases) {
    CallProbe g;
    g.OpenWithIntrinsics();
    // This leftover argument makes the clean-up observable: without it the list would be empty
    // whether or not a rejected call cleared it.
    g.mArguments.push_back(Stack(kSInt32Type, 40));
    AssertionCapture capture;
    g.GenerateLine(c.line);
    EXPECT_EQ(capture.Messages(), c.messages) << static_cast<int>(c.line.op);
    // A rejected call leaves no arguments for the routine's end to find.
    if (c.line.op != Argument && c.line.op != SymbolAddress) { EXPECT_TRUE(g.mArguments.empty()); }
  }
  CallProbe g;
  // Open, unlike OpenWithIntrinsics, leaves the link names unfilled, so even the in-range number 6
  // has no name to call.
  g.Open();
  AssertionCapture capture;
  g.GenerateCallIntrinsic(LineOf(CallIntrinsic, Int(6), nullptr, nullptr));
  EXPECT_EQ(capture.Messages(), std::vector<std::string>{"mIntrinsicLinkNames.size() > functionID"});
}

TEST_F(CGPPCCallsTest, CallsByNameNameTheirRoutineAndLibrary) {
  CallProbe g;
  g.Open();
  // The nop moves the call to byte 4, so the recorded offset cannot be right merely by being zero.
  g.Nop();
  g.GenerateCallByName(LineOf(CallByName, Text("DoIt"), Text("libdo"), nullptr));
  EXPECT_EQ(g.Code(), (Listing{"nop", "bl .+0", "lwz 2, 20(1)"}));
  const SimpleVector<LinkItem>& items = g.Imports();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].kind, 0);
  EXPECT_STREQ(items[0].mName.CString(), "DoIt");
  EXPECT_STREQ(items[0].mSourceLibrary.CString(), "libdo");
  EXPECT_EQ(items[0].offset, 4u);
}

TEST_F(CGPPCCallsTest, CallsByNameOfTheEnginesOwnRoutinesAreRunTimeCalls) {
  CallProbe g;
  g.Open();
  // The runtime library operand turns the item into kind 16 and leaves its library name empty,
  // whereas a named library gives kind 0 and keeps the name.
  g.GenerateCallByName(LineOf(CallByName, Text("Print"), RuntimeLibraryOperand(), nullptr));
  const SimpleVector<LinkItem>& items = g.Imports();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].kind, 16);
  EXPECT_STREQ(items[0].mName.CString(), "Print");
  EXPECT_EQ(items[0].mSourceLibrary.Length(), 0u);
}

TEST_F(CGPPCCallsTest, IndirectCallsFollowTheCodeModel) {
  TacAddr* target = Stack(kPtrType, 0);
  TacAddr* result = Stack(kSInt32Type, 4);
  {
    CallProbe g;
    g.Open();
    // By default the target's address goes into r12 and the call is a bl to a glue routine, which
    // therefore has to be imported like a named one.
    g.GenerateCallIndirect(LineOf(CallIndirect, target, nullptr, result));
    EXPECT_EQ(g.Code(), (Listing{"lwz 12, 24(1)", "bl .+0", "lwz 2, 20(1)", "stw 3, 28(1)"}));
    const SimpleVector<LinkItem>& items = g.Imports();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].kind, 0);
    EXPECT_STREQ(items[0].mName.CString(), "%__ptr_glue");
    EXPECT_EQ(items[0].offset, 4u);
  }
  {
    PPCOptions options;
    // Under this model the branch goes through the count register, so there is nothing to link and
    // the import list stays empty.
    options.mCodeModel = 1;
    CallProbe g;
    g.Open(options);
    g.GenerateCallIndirect(LineOf(CallIndirect, target, nullptr, result));
    EXPECT_EQ(g.Code(), (Listing{"lwz 12, 24(1)", "mtctr 12", "bctrl", "lwz 2, 20(1)", "stw 3, 28(1)"}));
    EXPECT_EQ(g.Imports().size(), 0u);
  }
  {
    PPCOptions options;
    // This model has no indirect call sequence: the generator stops at an assertion whose
    // condition is the literal 0.
    options.mCodeModel = 2;
    CallProbe g;
    g.Open(options);
    AssertionCapture capture;
    g.GenerateCallIndirect(LineOf(CallIndirect, target, nullptr, result));
    EXPECT_EQ(capture.Messages(), std::vector<std::string>{"0"});
  }
}

TEST_F(CGPPCCallsTest, SymbolAddressesFollowTheCodeModelAndForm) {
  struct Case {
    const char* name;
    uint8_t codeModel;
    uint8_t form;
    Listing code;
    std::vector<int> kinds;
  };
  // The immediates are zero in the code, and one link item is recorded for each instruction that
  // forms the address. The 32-bit TOC form has three, at offsets 0, 4 and 8, while the final stw
  // has none.
  const std::vector<Case> cases = {
      {"TOC, 16-bit", 0, 0, {"addi 30, 2, 0", "stw 30, 24(1)"}, {4}},
      {"TOC, 32-bit", 0, 1, {"lis 30, 0", "ori 30, 30, 0", "add 30, 2, 30", "stw 30, 24(1)"}, {5, 4, 6}},
      {"position-independent", 1, 0, {"lis 30, 0", "ori 30, 30, 0", "stw 30, 24(1)"}, {5, 4}},
  };
  for (const Case& c : cases) {
    PPCOptions options;
    options.mCodeModel = c.codeModel;
    options.mSymbolAddressForm = c.form;
    CallProbe g;
    g.Open(options);
    g.GenerateSymbolAddress(LineOf(SymbolAddress, Text("sym"), Text("lib"), Stack(kPtrType, 0)));
    EXPECT_EQ(g.Code(), c.code) << c.name;
    const SimpleVector<LinkItem>& items = g.Imports();
    ASSERT_EQ(items.size(), c.kinds.size()) << c.name;
    for (uint32_t i = 0; i < items.size(); ++i) {
      EXPECT_EQ(items[i].kind, c.kinds[i]) << c.name;
      EXPECT_EQ(items[i].offset, 4 * i) << c.name;
      EXPECT_STREQ(items[i].mName.CString(), "sym") << c.name;
      EXPECT_STREQ(items[i].mSourceLibrary.CString(), "lib") << c.name;
    }
  }
}

TEST_F(CGPPCCallsTest, BranchDisplacementsReachDefinedLabelsOrWaitForThem) {
  CallProbe g;
  g.Open();
  // Each entry is a label followed by its offset, so label 4 stands at the start of the body.
  g.mLabelOffsets.push_back({4, 0});
  g.Nops(100);
  // At byte 100 the distance back to 0 is -100, and a label already placed adds no fix-up, as the
  // list sizes below confirm.
  EXPECT_EQ(g.BranchDisplacement(4, true), -100);
  // The fix-up records the current length, so the call must come directly before the branch it
  // describes is emitted. The flag selects the list.
  EXPECT_EQ(g.BranchDisplacement(9, true), 0);
  EXPECT_EQ(g.BranchDisplacement(9, false), 0);
  ASSERT_EQ(g.mCondBranchFixups.size(), 1u);
  ASSERT_EQ(g.mBranchFixups.size(), 1u);
  EXPECT_EQ(g.mCondBranchFixups[0].label, 9);
  EXPECT_EQ(g.mCondBranchFixups[0].offset, 100u);
}

TEST_F(CGPPCCallsTest, PatchedBranchesKeepTheirOtherFieldsAndStayInReach) {
  CallProbe g;
  g.Open();
  // One branch of each kind, at bytes 0, 4 and 8, shows that the condition fields and the link bit
  // survive patching.
  g.Bc(12, 2, 0);
  g.B(0);
  g.Bl(0);
  // PatchBranch takes the branch's offset, then the target's, and encodes the difference. 32764 is
  // the largest multiple of 4 below 32768, and 33554428 plays the same part for the longer field.
  g.PatchBranch(0, 32764, true);
  g.PatchBranch(4, 4 + 33554428, false);
  g.PatchBranch(8, 8 + 64, false);
  EXPECT_EQ(g.Code(), (Listing{"bt 2, .+32764", "b .+33554428", "bl .+64"}));
  struct Case {
    uint32_t branch;
    uint32_t target;
    bool conditional;
    const char* message;
  };
  // The first two targets lie one instruction past the reach tested above. The third gives a
  // displacement of 6, whose low two bits are not clear.
  const std::vector<Case> cases = {
      {0, 32768, true, "displacement < 32768"},
      {4, 4 + 33554432, false, "displacement < 33554431"},
      {0, 6, true, "0 == (displacement & 0x00000003)"},
  };
  for (const Case& c : cases) {
    AssertionCapture capture;
    g.PatchBranch(c.branch, c.target, c.conditional);
    EXPECT_EQ(capture.Messages(), std::vector<std::string>{c.message});
  }
  // The check comes before the write, so rejected patches leave the code as it was.
  EXPECT_EQ(g.Code(), (Listing{"bt 2, .+32764", "b .+33554428", "bl .+64"}));
}

// One island per line end, for the newest far branch first; a near one
// keeps waiting for its label.
TEST_F(CGPPCCallsTest, FarPendingConditionalBranchesGetIslands) {
  CallProbe g;
  g.Open();
  // This puts the two branches at 0xF8 and 0xFC, ending at 0x100, which the next padding subtracts
  // to place the third at exactly 0x7000.
  g.Nops(0xF8);
  for (int32_t label : {6, 7}) {
    g.BranchDisplacement(label, true);
    g.Bc(12, 0, 0);
  }
  g.Nops(0x7000 - 0x100);
  g.BranchDisplacement(8, true);
  g.Bc(12, 0, 0);
  g.Nops(0xFC);
  ASSERT_EQ(g.Length(), 0x7100u);

  // The line end adds two branches: one at 0x7100 that lets normal flow step over the island, and
  // the island at 0x7104. The branch at 0xFC is redirected there, a distance of 0x7104 - 0xFC =
  // 28680.
  g.EndLine(LineOf(Nop, nullptr, nullptr, nullptr));
  EXPECT_EQ(g.Length(), 0x7108u);
  EXPECT_EQ(g.At(0x7100), "b .+8");
  EXPECT_EQ(g.At(0x7104), "b .+0");
  EXPECT_EQ(g.At(0xFC), "bt 0, .+28680");
  EXPECT_EQ(g.At(0xF8), "bt 0, .+0");

  // The second island is at 0x710C, so the branch at 0xF8 gets 0x710C - 0xF8 = 28692.
  g.EndLine(LineOf(Nop, nullptr, nullptr, nullptr));
  EXPECT_EQ(g.Length(), 0x7110u);
  EXPECT_EQ(g.At(0xF8), "bt 0, .+28692");
  ASSERT_EQ(g.mCondBranchFixups.size(), 1u);
  EXPECT_EQ(g.mCondBranchFixups[0].label, 8);
  // The labels are still unknown, so each island waits in the unconditional list, where the reach
  // is far longer.
  ASSERT_EQ(g.mBranchFixups.size(), 2u);
  EXPECT_EQ(g.mBranchFixups[0].label, 7);
  EXPECT_EQ(g.mBranchFixups[0].offset, 0x7104u);
  EXPECT_EQ(g.mBranchFixups[1].label, 6);
  EXPECT_EQ(g.mBranchFixups[1].offset, 0x710Cu);
}

TEST_F(CGPPCCallsTest, TracebackTableFollowsTheCodeAndEndsAligned) {
  CallProbe g;
  g.SetOptions(PPCOptions(), SimpleVector<QUORstring>());
  // The function is begun by hand because the table contains its name, and the eight bytes of nops
  // give it a code length to report.
  g.BeginFunction(QUORstring("% main"));
  g.Nops(8);
  g.mSavesLR = true;
  g.mSavesCR = true;
  // The first argument is added to the bytes emitted so far. The other two appear in the table as
  // 2 and as the low part of 0x81.
  g.EmitTracebackTable(12, 2, 1);
  const std::vector<uint8_t> table(g.Bytes() + 8, g.Bytes() + g.Length());
  // The name is preceded by its length in two bytes and followed by a zero. That makes 4 + 8 + 4 +
  // 9 = 25 bytes, and three more reach the next multiple of 4.
  const std::vector<uint8_t> expected = {0, 0, 0, 0,                                  // zero word
                                         0, 0, 0x22, 0x43, 0x81, 2, 0, 0,             // flags, counts
                                         0, 0, 0, 20,                                 // 8 + 12 bytes of code
                                         0, 6, '%', ' ', 'm', 'a', 'i', 'n', 0,       // name
                                         0, 0, 0};                                    // padding
  EXPECT_EQ(table, expected);
}

TEST_F(CGPPCCallsTest, TracebackTableOfALeafWithoutSavedRegisters) {
  CallProbe g;
  g.SetOptions(PPCOptions(), SimpleVector<QUORstring>());
  g.BeginFunction(QUORstring("abc"));
  // With no code and nothing saved, the length and both counts are zero. The fields and the name
  // take 22 bytes, so two bytes of padding follow.
  g.EmitTracebackTable(0, 0, 0);
  const std::vector<uint8_t> table(g.Bytes(), g.Bytes() + g.Length());
  EXPECT_EQ(table, (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0x20, 0x40, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 'a', 'b', 'c', 0, 0, 0}));
}

TEST_F(CGPPCCallsTest, HandlerRecordsBranchOverThemselvesOrToTheirLabel) {
  {
    TacAddr* cached = Stack(kSInt32Type, 0);
    CallProbe g;
    g.Open();
    g.LoadTacAddr(cached, 30);
    g.GenerateTryHandler(LineOf(TryHandler, nullptr, nullptr, nullptr));
    ASSERT_EQ(g.Length(), 20u);
    // The branch at 4 lands at 20, past the two record words and also past the r2 reload at 16.
    // Only an entry through the handler runs that reload.
    EXPECT_EQ(g.At(4), "b .+16");
    EXPECT_EQ(g.ReadWord(8), 0x411u);
    EXPECT_EQ(g.ReadWord(12), 0u);
    EXPECT_EQ(g.At(16), "lwz 2, 20(1)");
    // Entered from the run time: no register may be trusted.
    EXPECT_EQ(g.FindRegisterHolding(cached), 0);
  }
  {
    CallProbe g;
    g.Open();
    // Given a label, the branch goes there instead of over the record, and since label 5 is not
    // placed yet it waits as a fix-up.
    g.GenerateTryHandler(LineOf(TryHandler, Stack(kObjectType, 8), nullptr, Int(5)));
    EXPECT_EQ(g.At(0), "b .+0");
    ASSERT_EQ(g.mBranchFixups.size(), 1u);
    EXPECT_EQ(g.mBranchFixups[0].label, 5);
    EXPECT_EQ(g.mBranchFixups[0].offset, 0u);
    // The catch variable's offset gets the parameter area added at the end.
    EXPECT_EQ(g.ReadWord(8), 32u);
    // The data word at byte 8 is listed as a frame reference, just as an instruction's
    // displacement would be.
    EXPECT_EQ(g.mFrameReferences, std::vector<uint32_t>{8});
  }
}

TEST_F(CGPPCCallsTest, ACatchVariableBeyondTheDisplacementsReachIsError123) {
  MethodScopeTable locals{QUORstring("f")};
  CallProbe g;
  ErrorRecorder recorder;
  g.Open();
  g.mDelegate = &recorder;
  g.mLocals = &locals;
  // Adding the 24 bytes gives 32768, one more than the largest signed 16-bit displacement.
  g.GenerateTryHandler(LineOf(TryHandler, Stack(kObjectType, 32768 - 24), nullptr, nullptr));
  EXPECT_EQ(recorder.codes, std::vector<int>{123});
  EXPECT_EQ(recorder.arguments, (std::vector<std::vector<std::string>>{{"0", "32"}}));
  g.mLocals = nullptr;
}

TEST_F(CGPPCCallsTest, TryRecordsAreABranchOverTheirKind) {
  TacAddr* cached = Stack(kSInt32Type, 0);
  for (uint8_t op : {TryBegin, TryEnd}) {
    CallProbe g;
    g.Open();
    g.LoadTacAddr(cached, 30);
    g.GenerateLine(LineOf(op, nullptr, nullptr, nullptr));
    ASSERT_EQ(g.Length(), 12u);
    EXPECT_EQ(g.At(4), "b .+8");
    EXPECT_EQ(g.ReadWord(8), op == TryBegin ? 0x412u : 0x413u);
    // Normal flow passes straight through these records, so cached registers stay valid, unlike at
    // a handler.
    EXPECT_EQ(g.FindRegisterHolding(cached), 30);
  }
}

}  // namespace
