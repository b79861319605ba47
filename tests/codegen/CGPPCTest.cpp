// CGPPC foundation: operand loads and stores, constants, the register cache
// and allocation, 64-bit pairs, block copies and the routine bracket, each
// read back through LLVM's PowerPC disassembler.
#include "codegen/CGPPC.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "PPCProbe.h"
#include "support/AssertionCapture.h"

namespace {

using CGPPCTest = PPCOperandTest;

TEST_F(CGPPCTest, LoadImmediateUsesLiOnlyInsideTheSymmetricRange) {
  struct Case {
    int32_t value;
    Listing expected;
  };
  const std::vector<Case> cases = {
      {32767, {"li 3, 32767"}},
      {-32767, {"li 3, -32767"}},
      {-32768, {"lis 3, -1", "ori 3, 3, 32768"}},
      {32768, {"lis 3, 0", "ori 3, 3, 32768"}},
      {0x12340000, {"lis 3, 4660", "ori 3, 3, 0"}},
  };
  for (const Case& c : cases) {
    PPCProbe g;
    g.Open();
    g.LoadImmediate(c.value, 3);
    EXPECT_EQ(g.Code(), c.expected) << c.value;
  }
}

// The bits are assembled in r0, stored under r1 and loaded into the floating register. Here the
// ori is dropped when the low half is zero: 1.0 is 0x3F800000, so lis 16256 is enough, while
// 0x3F800001 needs ori 1. Double 2.5 has the high word 0x40040000, giving lis 16388, and a zero
// low word. Positive 0.0 takes a shorter path, with one xor whose result is stored twice.
TEST_F(CGPPCTest, FloatConstantsAreBuiltBelowTheStackPointer) {
  struct Case {
    const char* name;
    TacAddr* constant;
    Listing expected;
  };
  const std::vector<Case> cases = {
      {"Single 1.0", Const(kReal32Type, ConstantValue(0x3F800000)),
       {"lis 0, 16256", "stw 0, -4(1)", "lfs 1, -4(1)"}},
      {"Single with low half", Const(kReal32Type, ConstantValue(0x3F800001)),
       {"lis 0, 16256", "ori 0, 0, 1", "stw 0, -4(1)", "lfs 1, -4(1)"}},
      {"Double 0.0", Const(kReal64Type, ConstantValue(0.0)),
       {"xor 0, 0, 0", "stw 0, -8(1)", "stw 0, -4(1)", "lfd 1, -8(1)"}},
      // The sign of zero survives: 1/-0.0 must stay -inf.
      {"Double -0.0", Const(kReal64Type, ConstantValue(-0.0)),
       {"lis 0, -32768", "stw 0, -8(1)", "lis 0, 0", "stw 0, -4(1)", "lfd 1, -8(1)"}},
      {"Double 2.5", Const(kReal64Type, ConstantValue(2.5)),
       {"lis 0, 16388", "stw 0, -8(1)", "lis 0, 0", "stw 0, -4(1)", "lfd 1, -8(1)"}},
  };
  for (const Case& c : cases) {
    PPCProbe g;
    g.Open();
    g.LoadTacAddr(c.constant, 1);
    EXPECT_EQ(g.Code(), c.expected) << c.name;
    // The load must also record the constant in the cache, so that a later use can find it in the
    // register.
    EXPECT_EQ(g.FindRegisterHolding(c.constant), 1) << c.name;
  }
}

TEST_F(CGPPCTest, StringConstantsFollowTheAddressingOptions) {
  TacAddr* text = Const(kStringType, ConstantValue());
  static_cast<TacConstant*>(text)->mValue.uString = QUORstring("hi");
  {
    PPCProbe g;
    g.Open();
    g.LoadTacAddr(text, 3);
    // With default options the text is reached by one load off r2. Its displacement stays zero in
    // the code, and the link item at offset 0 carries the text as its name.
    EXPECT_EQ(g.Code(), (Listing{"lwz 3, 0(2)"}));
    const SimpleVector<LinkItem>& items = g.Imports();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].kind, 9);
    EXPECT_STREQ(items[0].mName.CString(), "hi");
    EXPECT_EQ(items[0].offset, 0u);
  }
  // String addressing 1 splits the offset over a lis and ori pair, so there are two link items,
  // one at each instruction: offset 0 for the high half and 4 for the low half. The code model
  // then decides the last step: model 0 loads through the sum of r2 and r0, model 1 takes the sum
  // itself.
  for (uint8_t model : {0, 1}) {
    PPCProbe g;
    PPCOptions options;
    options.mCodeModel = model;
    options.mStringAddressing = 1;
    g.Open(options);
    g.LoadTacAddr(text, 3);
    // ori 0,0,0 reads as nop.
    EXPECT_EQ(g.Code(), (Listing{"lis 0, 0", "nop", model == 0 ? "lwzx 3, 2, 0" : "add 3, 2, 0"}));
    const SimpleVector<LinkItem>& items = g.Imports();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].kind, 10);
    EXPECT_EQ(items[0].offset, 0u);
    EXPECT_EQ(items[1].kind, 9);
    EXPECT_EQ(items[1].offset, 4u);
  }
  PPCProbe g;
  g.Open();
  // A constant that was given no text loads as zero, without touching memory.
  g.LoadTacAddr(Const(kStringType, ConstantValue()), 3);
  EXPECT_EQ(g.Code(), (Listing{"xor 3, 3, 3"}));
}

TEST_F(CGPPCTest, Int16LoadReusesACachedCopyWithOnlyTheWidthFix) {
  PPCProbe g;
  g.Open();
  TacAddr* x = Stack(kSInt16Type, 10);
  g.LoadTacAddr(x, 3);
  // lhz clears the upper half of the register, so a signed value needs extsh after it. The address
  // is 24 + 10 = 34.
  EXPECT_EQ(g.Code(), (Listing{"lhz 3, 34(1)", "extsh 3, 3"}));
  EXPECT_EQ(g.mFrameReferences, std::vector<uint32_t>{0});
  // Restart drops the code emitted so far but keeps the register cache, which is what lets the
  // next load find x in r3. That load reads no memory, so the count of frame references stays at
  // one.
  g.Restart();
  g.LoadTacAddr(x, 4);
  EXPECT_EQ(g.Code(), (Listing{"extsh 4, 3"}));
  EXPECT_EQ(g.mFrameReferences.size(), 1u);
}

// PowerPC has no sign-extending byte load, so Int8 needs extsb after lbz, while Boolean and UInt16
// are complete once zero-extended. Stack offset 4 gives 28(1). For the global that offset does not
// appear: the displacement off r2 stays zero.
TEST_F(CGPPCTest, LoadsPickTheInstructionByTypeAndStorage) {
  struct Case {
    const char* name;
    MainType type;
    uint8_t storageClass;
    Listing expected;
  };
  const std::vector<Case> cases = {
      {"Boolean", kBooleanType, kStackDataStorage, {"lbz 3, 28(1)"}},
      {"Int8", kSInt8Type, kStackDataStorage, {"lbz 3, 28(1)", "extsb 3, 3"}},
      {"UInt16", kUInt16Type, kStackDataStorage, {"lhz 3, 28(1)"}},
      {"String", kStringType, kStackDataStorage, {"lwz 3, 28(1)"}},
      {"Double", kReal64Type, kStackDataStorage, {"lfd 3, 28(1)"}},
      {"Single", kReal32Type, kStackDataStorage, {"lfs 3, 28(1)"}},
      {"global Int32", kSInt32Type, kGlobalDataStorage, {"lwz 3, 0(2)"}},
  };
  for (const Case& c : cases) {
    PPCProbe g;
    g.Open();
    g.LoadTacAddr(Var(c.type, c.storageClass, 4, "gv"), 3);
    EXPECT_EQ(g.Code(), c.expected) << c.name;
  }
}

TEST_F(CGPPCTest, GlobalsGetALinkItemPerAccessAndOneUnitEntry) {
  PPCProbe g;
  g.Open();
  TacAddr* global = Var(kSInt16Type, kGlobalDataStorage, 0, "counter");
  g.StoreTacAddr(5, global);
  // Without this the load would be served from r5, which caches the variable after the store, and
  // there would be no second access to check.
  g.ForgetRegisters(false);
  g.LoadTacAddr(global, 3);
  EXPECT_EQ(g.Code(), (Listing{"sth 5, 0(2)", "lhz 3, 0(2)", "extsh 3, 3"}));
  const SimpleVector<LinkItem>& items = g.Imports();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].kind, 2);
  EXPECT_EQ(items[0].offset, 0u);
  EXPECT_EQ(items[1].offset, 4u);
  EXPECT_STREQ(items[1].mName.CString(), "counter");
  uint32_t size = 0;
  // The unit's table holds a global once however often it is accessed, with its size in bytes, 2
  // for an Int16. The link items, by contrast, repeat for each access.
  EXPECT_TRUE(g.mCode->mGlobals.GetEntry(QUORstring("counter"), &size));
  EXPECT_EQ(size, 2u);
  EXPECT_EQ(g.mCode->mGlobals.Count(), 1u);
}

// The object pointer is itself a stack variable, loaded into an allocated register, here r30. A
// field's displacement is its own offset plus mObjectBaseOffset: 8 + 4 = 12 for the load and 12 +
// 4 = 16 for the store.
TEST_F(CGPPCTest, FieldsAreAddressedFromTheObjectBase) {
  PPCProbe g;
  g.Open();
  g.mObjectBase = Stack(kPtrType, 0);
  g.mObjectBaseOffset = 4;
  TacAddr* field = Var(kSInt32Type, kObjectDataStorage, 8);
  g.LoadTacAddr(field, 3);
  g.StoreTacAddr(3, Var(kSInt32Type, kObjectDataStorage, 12));
  // The base is loaded once and then found in its register.
  EXPECT_EQ(g.Code(), (Listing{"lwz 30, 24(1)", "lwz 3, 12(30)", "stw 3, 16(30)"}));
}

TEST_F(CGPPCTest, StoreEmptiesEveryRegisterCachingTheDestination) {
  PPCProbe g;
  g.Open();
  TacAddr* x = Stack(kSInt32Type, 0);
  TacAddr* other = Stack(kSInt32Type, 4);
  g.LoadTacAddr(x, 3);
  g.LoadTacAddr(x, 4);
  // r3 now stands for two operands. The store to x empties the whole register, not just the entry
  // for x, so the record of the other operand goes too, although its memory did not change.
  g.RecordRegisterValue(g.GPR(3), other);
  g.StoreTacAddr(5, x);
  EXPECT_EQ(g.Code(), (Listing{"lwz 3, 24(1)", "mr 4, 3", "stw 5, 24(1)"}));
  EXPECT_EQ(g.GPR(3).mRecordedTacAddrs, 0);
  EXPECT_EQ(g.GPR(4).mRecordedTacAddrs, 0);
  EXPECT_EQ(g.FindRegisterHolding(x), 5);
  // FindRegisterHolding answers 0 when no register holds the operand.
  EXPECT_EQ(g.FindRegisterHolding(other), 0);
}

// The register's value is a Double until stfs rounds it, so it must not
// stand for the Single afterwards; a value loaded as a Single may.
TEST_F(CGPPCTest, SingleStoreCachesOnlyAnAlreadyRoundedValue) {
  PPCProbe g;
  g.Open();
  TacAddr* single = Stack(kReal32Type, 0);
  g.LoadTacAddr(Stack(kReal64Type, 8), 5);
  g.StoreTacAddr(5, single);
  EXPECT_EQ(g.FindRegisterHolding(single), 0);
  // A value that came in through lfs already has Single precision, so stfs changes nothing and
  // register 6 may stand for both variables.
  g.LoadTacAddr(Stack(kReal32Type, 16), 6);
  g.StoreTacAddr(6, single);
  EXPECT_EQ(g.FindRegisterHolding(single), 6);
  EXPECT_EQ(g.Code(), (Listing{"lfd 5, 32(1)", "stfs 5, 24(1)", "lfs 6, 40(1)", "stfs 6, 24(1)"}));
}

// The records are planted directly, so no code is needed to set up the cache. r20 gets a local and
// a global to show that survival is decided per operand, not per register: after the call the
// local is still found there and the global is not. Register 20 of the floating bank loses its
// record even though its number is the same.
TEST_F(CGPPCTest, AfterACallNonVolatileRegistersKeepStackOperandsAndConstants) {
  PPCProbe g;
  g.Open();
  TacAddr* local = Stack(kSInt32Type, 0);
  TacAddr* addressed = Stack(kSInt32Type, 4);
  TacAddr* global = Var(kSInt32Type, kGlobalDataStorage, 0, "g");
  TacAddr* constant = Const(kSInt32Type, ConstantValue(7));
  TacAddr* inVolatile = Stack(kSInt32Type, 8);
  TacAddr* floating = Stack(kReal64Type, 16);
  g.RecordRegisterValue(g.GPR(20), local);
  g.RecordRegisterValue(g.GPR(20), global);
  g.RecordRegisterValue(g.GPR(21), addressed);
  g.RecordRegisterValue(g.GPR(22), constant);
  g.RecordRegisterValue(g.GPR(12), inVolatile);
  g.RecordRegisterValue(g.FPR(20), floating);
  // A local whose address was taken can be changed by the callee through a pointer, so its cached
  // copy in r21 must not outlive the call.
  g.mAddressedLocals.push_back(addressed);

  g.ForgetRegisters(true);
  EXPECT_EQ(g.FindRegisterHolding(local), 20);
  EXPECT_EQ(g.FindRegisterHolding(constant), 22);
  EXPECT_EQ(g.FindRegisterHolding(global), 0);
  EXPECT_EQ(g.FindRegisterHolding(addressed), 0);
  EXPECT_EQ(g.FindRegisterHolding(inVolatile), 0);
  EXPECT_EQ(g.FindRegisterHolding(floating), 0);

  // Passing false forgets unconditionally, including what the call variant had kept.
  g.ForgetRegisters(false);
  EXPECT_EQ(g.FindRegisterHolding(local), 0);
  EXPECT_EQ(g.FindRegisterHolding(constant), 0);
}

TEST_F(CGPPCTest, AllocationTakesAnEmptyRegisterElseTheOldestStamp) {
  PPCProbe g;
  g.Open();
  TacAddr* value = Stack(kSInt32Type, 0);
  // r17 is recorded first and so has the oldest stamp. The loop then fills the rest of r3 to r30,
  // leaving no empty register, and the allocator has to evict r17.
  g.RecordRegisterValue(g.GPR(17), value);
  for (int32_t n = 3; n <= 30; ++n)
    if (n != 17) g.RecordRegisterValue(g.GPR(n), value);
  EXPECT_EQ(g.AllocateRegister(false, kAnyRegister), 17);
  EXPECT_EQ(g.GPR(17).mRecordedTacAddrs, 0);
  // r17 is empty now, but r30 empties too and is scanned first.
  g.GPR(30).ForgetAll();
  EXPECT_EQ(g.AllocateRegister(false, kAnyRegister), 30);
  // The mask leaves out r30 but admits r17, which is still empty.
  EXPECT_EQ(g.AllocateRegister(false, 0x3FFFF000), 17);
  // Equal stamps: the highest register wins.
  PPCProbe fresh;
  fresh.Open();
  // Setting the count directly makes the registers look occupied without giving them stamps, so
  // they tie.
  for (int32_t n = 1; n <= 30; ++n) fresh.FPR(n).mRecordedTacAddrs = 1;
  EXPECT_EQ(fresh.AllocateRegister(true, kAnyRegister), 30);
}

// A non-volatile register that only receives an unrecorded value (such as a
// copy loop's counter) must still reach the prologue's save range.
TEST_F(CGPPCTest, AllocationMarksTheRegisterAsWritten) {
  PPCProbe g;
  g.Open();
  EXPECT_EQ(g.GPR(30).mUsed, 0);
  const int32_t reg = g.AllocateRegister(false, kAnyRegister);
  EXPECT_EQ(g.GPR(reg).mUsed, 1);
}

// CopyBlock takes the destination in r3 and the source in r4 and moves data through r0. Blocks of
// up to 16 bytes are copied in line; larger ones loop bytes / 16 times and finish with words, then
// a halfword, then a byte. So 40 bytes make two passes and two words, and 7 bytes split into 4 + 2
// + 1. The tail starts at displacement 0 because the loop has already advanced both pointers.
TEST_F(CGPPCTest, CopyBlockLoopsOverSixteenBytesThenCopiesTheRest) {
  // The branch goes back ten instructions, or 40 bytes, to the first lwz. It must not reach mtctr,
  // which would reload the count on each pass.
  const Listing loop = {"mtctr 30",         "lwz 0, 0(4)",  "stw 0, 0(3)", "lwz 0, 4(4)",
                        "stw 0, 4(3)",      "lwz 0, 8(4)",  "stw 0, 8(3)", "lwz 0, 12(4)",
                        "stw 0, 12(3)",     "addi 3, 3, 16", "addi 4, 4, 16", "bdnz .-40"};
  auto withLoop = [&](int iterations, Listing tail) {
    Listing code = {"li 30, " + std::to_string(iterations)};
    code.insert(code.end(), loop.begin(), loop.end());
    code.insert(code.end(), tail.begin(), tail.end());
    return code;
  };
  struct Case {
    uint32_t bytes;
    Listing expected;
  };
  const std::vector<Case> cases = {
      {0, {}},
      {1, {"lbz 0, 0(4)", "stb 0, 0(3)"}},
      {3, {"lhz 0, 0(4)", "sth 0, 0(3)", "lbz 0, 2(4)", "stb 0, 2(3)"}},
      {7, {"lwz 0, 0(4)", "stw 0, 0(3)", "lhz 0, 4(4)", "sth 0, 4(3)", "lbz 0, 6(4)", "stb 0, 6(3)"}},
      {16,
       {"lwz 0, 0(4)", "stw 0, 0(3)", "lwz 0, 4(4)", "stw 0, 4(3)", "lwz 0, 8(4)", "stw 0, 8(3)",
        "lwz 0, 12(4)", "stw 0, 12(3)"}},
      {17, withLoop(1, {"lbz 0, 0(4)", "stb 0, 0(3)"})},
      {40, withLoop(2, {"lwz 0, 0(4)", "stw 0, 0(3)", "lwz 0, 4(4)", "stw 0, 4(3)"})},
  };
  for (const Case& c : cases) {
    PPCProbe g;
    g.Open();
    g.CopyBlock(3, 4, c.bytes);
    EXPECT_EQ(g.Code(), c.expected) << c.bytes;
  }
}

TEST_F(CGPPCTest, CopyLoopForgetsWhatTheAdvancedRegistersCached) {
  PPCProbe g;
  g.Open();
  TacAddr* pointer = Stack(kPtrType, 0);
  g.LoadTacAddr(pointer, 4);
  // 32 bytes is over the in-line limit, so r4 is advanced and no longer equals the pointer
  // variable it was loaded from.
  g.CopyBlock(3, 4, 32);
  EXPECT_EQ(g.FindRegisterHolding(pointer), 0);
}

// The high word goes to r5 and the low word to r6, and it lies at the lower address in memory. A
// signed 32-bit source fills the high word with copies of its sign bit through srawi by 31; an
// unsigned one gets zero. ConstantValue takes the low word first, so (2u, 1u) puts 2 in r6 and 1
// in r5.
TEST_F(CGPPCTest, SixtyFourBitPairsLoadAndStoreHighWordFirst) {
  struct Case {
    const char* name;
    TacAddr* source;
    Listing expected;
  };
  const std::vector<Case> cases = {
      {"Int64 variable", Stack(kSInt64Type, 8), {"lwz 5, 32(1)", "lwz 6, 36(1)"}},
      {"Currency constant", Const(kCurrencyType, ConstantValue(2u, 1u)),
       {"lis 6, 0", "ori 6, 6, 2", "lis 5, 0", "ori 5, 5, 1"}},
      {"Int32 widened", Stack(kSInt32Type, 0), {"lwz 6, 24(1)", "srawi 5, 6, 31"}},
      {"UInt16 widened", Stack(kUInt16Type, 0), {"xor 5, 5, 5", "lhz 6, 24(1)"}},
  };
  for (const Case& c : cases) {
    PPCProbe g;
    g.Open();
    g.Load64(c.source, 5, 6);
    EXPECT_EQ(g.Code(), c.expected) << c.name;
    // Neither register alone stands for the 64-bit operand, so the pair is not entered in the
    // cache. The widened sources are left out as well.
    EXPECT_EQ(g.FindRegisterHolding(c.source), 0) << c.name;
  }
  PPCProbe g;
  g.Open();
  g.Store64(5, 6, Stack(kUInt64Type, 0));
  // Storing a pair to a 32-bit destination writes just the low register. The frame references list
  // the code offset of each stack access, here three successive instructions.
  g.Store64(5, 6, Stack(kSInt32Type, 8));
  EXPECT_EQ(g.Code(), (Listing{"stw 5, 24(1)", "stw 6, 28(1)", "stw 6, 32(1)"}));
  EXPECT_EQ(g.mFrameReferences, (std::vector<uint32_t>{0, 4, 8}));
}

// Zeroing the high register must not leave a stale copy of the source
// there for the low register's load to copy.
TEST_F(CGPPCTest, WideningAnUnsignedValueCachedInTheHighRegisterReloadsIt) {
  PPCProbe g;
  g.Open();
  TacAddr* source = Stack(kUInt32Type, 0);
  g.LoadTacAddr(source, 5);
  g.Restart();
  g.Load64(source, 5, 6);
  EXPECT_EQ(g.Code(), (Listing{"xor 5, 5, 5", "lwz 6, 24(1)"}));
}

TEST_F(CGPPCTest, UnsupportedTypesReportAndEmitNothing) {
  struct Case {
    const char* name;
    bool store;
    MainType type;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"load Int64", false, kSInt64Type, "failed assertion: \rDon't use LoadTacAddr for a 64-bit int on a 32-bit machine"},
      {"store Currency", true, kCurrencyType,
       "failed assertion: \rDon't use StoreTacAddr for a 64-bit int on a 32-bit machine"},
      {"load Nil", false, kNilType, "failed assertion: \rNo load support for datatype Nil"},
      {"store no type", true, kNoType, "failed assertion: \runstorable type Unknown Type"},
  };
  for (const Case& c : cases) {
    PPCProbe g;
    g.Open();
    // The capture starts after the routine is opened, so the one expected message can only come
    // from the load or store. In the expected texts \r is the escape for a carriage return, and
    // the last message continues with the word unstorable.
    AssertionCapture capture;
    TacAddr* operand = Stack(c.type, 0);
    if (c.store) {
      g.StoreTacAddr(3, operand);
    } else {
      g.LoadTacAddr(operand, 3);
    }
    EXPECT_EQ(capture.Messages(), std::vector<std::string>{c.message}) << c.name;
    EXPECT_EQ(g.Length(), 0u) << c.name;
  }
}

// The sizes add up to 4 for the Int16, which fills a whole word, plus 8 and 4 for the two floating
// parameters, making 16. A Nop between parameters does not stop the scan, but FunctionBody does;
// counting the Int32 after it would give 20.
TEST_F(CGPPCTest, RoutineBeginSizesTheIncomingParameters) {
  CodeList code;
  TacAddr* name = Const(kStringType, ConstantValue());
  code.AddLine(Parameter, nilTacAddr, nilTacAddr, Stack(kSInt16Type, 0), 1);
  code.AddLine(Nop, nilTacAddr, nilTacAddr, nilTacAddr, 1);
  code.AddLine(Parameter, nilTacAddr, nilTacAddr, Stack(kReal64Type, 4), 1);
  code.AddLine(Parameter, nilTacAddr, nilTacAddr, Stack(kReal32Type, 12), 1);
  code.AddLine(FunctionBody, name, nilTacAddr, nilTacAddr, 1);
  code.AddLine(Parameter, nilTacAddr, nilTacAddr, Stack(kSInt32Type, 16), 1);
  PPCProbe g;
  // The source must be in place before Open, which is where the parameters are scanned.
  g.mSource = &code;
  g.Open();
  EXPECT_EQ(g.mTotalParameterSpace, 16);
  EXPECT_EQ(g.mFloatParameterCount, 2);
  g.mSource = nullptr;
}

TEST_F(CGPPCTest, RoutineEndReportsBranchesToUndefinedLabels) {
  PPCProbe g;
  g.Open();
  // No label is defined in this routine, so the planted fixup cannot be resolved. EndFunction
  // reports that through the error list and still adds the routine's storage to the unit.
  g.mBranchFixups.push_back({5, 0});
  g.EndFunction();
  EXPECT_EQ(g.errors.codes, std::vector<int>{122});
  ASSERT_EQ(g.mCode->mStorages.size(), 1u);
}

TEST_F(CGPPCTest, FullBodyBufferStopsWithError121) {
  PPCProbe g;
  g.Open();
  // The loop emits one instruction more than the buffer holds. The extra one must be dropped,
  // leaving the length at the limit, and reported exactly once.
  for (uint32_t i = 0; i <= kBodyBufferSize / 4; ++i) g.Nop();
  EXPECT_EQ(g.Length(), kBodyBufferSize);
  EXPECT_EQ(g.errors.codes, std::vector<int>{121});
}

}  // namespace
