// CGPPC data movement and arithmetic: moves, clears, byte swaps, addresses
// and the arithmetic sequences of each class, read back through LLVM's
// PowerPC disassembler.
#include <gtest/gtest.h>

#include "PPCProbe.h"
#include "support/AssertionCapture.h"

namespace {

using CGPPCMovesTest = PPCOperandTest;

TEST_F(CGPPCMovesTest, MovesByWidthAndKind) {
  StructureOfSize twelve(12);
  struct Case {
    const char* name;
    TacAddr* source;
    TacAddr* dest;
    Listing expected;
  };
  // A signed word widens to a pair by copying its sign: for -5, srawi by 31 fills the high word
  // with ones. A structure is copied by address instead, with the destination's in r30 and the
  // source's in r29. Each of its three words passes through r0, which leaves the cached registers
  // alone.
  const std::vector<Case> cases = {
      {"Int32", Stack(kSInt32Type, 0), Stack(kSInt32Type, 4), {"lwz 30, 24(1)", "stw 30, 28(1)"}},
      // The narrower destination keeps the low bytes.
      {"Int32 to UInt8", Stack(kSInt32Type, 0), Stack(kUInt8Type, 4), {"lwz 30, 24(1)", "stb 30, 28(1)"}},
      {"Int64", Stack(kSInt64Type, 0), Stack(kSInt64Type, 8),
       {"lwz 29, 24(1)", "lwz 30, 28(1)", "stw 29, 32(1)", "stw 30, 36(1)"}},
      {"Int32 to Int64", Stack(kSInt32Type, 0), Stack(kSInt64Type, 8),
       {"lwz 30, 24(1)", "srawi 29, 30, 31", "stw 29, 32(1)", "stw 30, 36(1)"}},
      {"structure", Of(twelve.Type(), 0), Of(twelve.Type(), 12),
       {"addi 30, 1, 36", "addi 29, 1, 24", "lwz 0, 0(29)", "stw 0, 0(30)", "lwz 0, 4(29)", "stw 0, 4(30)",
        "lwz 0, 8(29)", "stw 0, 8(30)"}},
  };
  for (const Case& c : cases) {
    PPCProbe g;
    g.Open();
    g.GenerateMove(LineOf(Move, c.source, nullptr, c.dest));
    EXPECT_EQ(g.Code(), c.expected) << c.name;
  }
}

TEST_F(CGPPCMovesTest, ClearsStoreZeroOfTheResultsKind) {
  StructureOfSize forty(40);
  StructureOfSize thirtyTwo(32);
  StructureOfSize seven(7);
  const Listing eightStores = {"stw 29, 0(30)",  "stw 29, 4(30)",  "stw 29, 8(30)",  "stw 29, 12(30)",
                               "stw 29, 16(30)", "stw 29, 20(30)", "stw 29, 24(30)", "stw 29, 28(30)"};
  // Forty bytes are one block of 32 and a rest of 8. The block count 1 goes through r29 into the
  // count register first, and only then does r29 become the zero that is stored; the other order
  // would lose the zero.
  Listing fortyBytes = {"addi 30, 1, 24", "li 29, 1", "mtctr 29", "xor 29, 29, 29"};
  fortyBytes.insert(fortyBytes.end(), eightStores.begin(), eightStores.end());
  // The loop body is eight stores and the addi, nine words, so bdnz goes back 36 bytes to the
  // first store. r30 has advanced by 32 by then, which is why the rest is stored at 0 and 4 again.
  fortyBytes.insert(fortyBytes.end(), {"addi 30, 30, 32", "bdnz .-36", "stw 29, 0(30)", "stw 29, 4(30)"});
  // A single block needs neither the counter nor the advance of r30, so 32 bytes are cleared by
  // the eight stores alone.
  Listing thirtyTwoBytes = {"addi 30, 1, 24", "xor 29, 29, 29"};
  thirtyTwoBytes.insert(thirtyTwoBytes.end(), eightStores.begin(), eightStores.end());
  struct Case {
    const char* name;
    TacAddr* dest;
    Listing expected;
  };
  // A rest below a word is cleared by halfword and byte, so 7 bytes take stores of 4, 2 and 1 and
  // nothing past the structure is touched. A Double zero is built in r0, written as two words
  // below the stack pointer and loaded from there into f30.
  const std::vector<Case> cases = {
      {"40-byte structure", Of(forty.Type(), 0), fortyBytes},
      {"32-byte structure", Of(thirtyTwo.Type(), 0), thirtyTwoBytes},
      {"7-byte structure", Of(seven.Type(), 0),
       {"addi 30, 1, 24", "xor 29, 29, 29", "stw 29, 0(30)", "sth 29, 4(30)", "stb 29, 6(30)"}},
      {"Double", Stack(kReal64Type, 0),
       {"xor 0, 0, 0", "stw 0, -8(1)", "stw 0, -4(1)", "lfd 30, -8(1)", "stfd 30, 24(1)"}},
      {"Int64", Stack(kSInt64Type, 0), {"li 30, 0", "srawi 29, 30, 31", "stw 29, 24(1)", "stw 30, 28(1)"}},
      {"Int16", Stack(kSInt16Type, 0), {"li 30, 0", "sth 30, 24(1)"}},
  };
  for (const Case& c : cases) {
    PPCProbe g;
    g.Open();
    g.GenerateClear(LineOf(Clear, nullptr, nullptr, c.dest));
    EXPECT_EQ(g.Code(), c.expected) << c.name;
  }
}

TEST_F(CGPPCMovesTest, SwapBytesReversesThroughTheByteReversedLoads) {
  struct Case {
    const char* name;
    MainType type;
    Listing expected;
  };
  // The byte-reversed loads exist only with a register index, so the displacement is first put in
  // a register by li. In a pair, bytes 1 to 8 have to come out as 8 to 1: the first word, reversed
  // to 4 3 2 1, is therefore stored last, at 36(1).
  const std::vector<Case> cases = {
      {"UInt16", kUInt16Type, {"li 30, 24", "lhbrx 30, 1, 30", "sth 30, 32(1)"}},
      {"Int32", kSInt32Type, {"li 30, 24", "lwbrx 30, 1, 30", "stw 30, 32(1)"}},
      // Each word reversed and the two words exchanged.
      {"Int64", kSInt64Type,
       {"li 28, 24", "lwbrx 29, 1, 28", "addi 28, 28, 4", "lwbrx 30, 1, 28", "stw 30, 32(1)", "stw 29, 36(1)"}},
  };
  for (const Case& c : cases) {
    PPCProbe g;
    g.Open();
    TacAddr* dest = Stack(c.type, 8);
    g.GenerateSwapBytes(LineOf(SwapBytes, Stack(c.type, 0), nullptr, dest));
    EXPECT_EQ(g.Code(), c.expected) << c.name;
    // The li carries the frame displacement, so it is the recorded reference.
    EXPECT_EQ(g.mFrameReferences.front(), 0u) << c.name;
  }
  PPCProbe g;
  g.Open();
  TacAddr* dest = Stack(kSInt32Type, 4);
  // Register 20 now caches the destination. The swap writes new bytes to that location, so the
  // entry has to go; an answer of 0 from FindRegisterHolding means that no register holds the
  // value.
  g.LoadTacAddr(dest, 20);
  g.GenerateSwapBytes(LineOf(SwapBytes, Stack(kSInt32Type, 0), nullptr, dest));
  EXPECT_EQ(g.FindRegisterHolding(dest), 0);

  AssertionCapture capture;
  // A single byte has nothing to exchange, and it is reported instead of being moved unchanged.
  g.GenerateSwapBytes(LineOf(SwapBytes, Stack(kUInt8Type, 0), nullptr, Stack(kUInt8Type, 1)));
  EXPECT_EQ(capture.Messages(), std::vector<std::string>{"failed assertion: \rillegal swap size"});
}

TEST_F(CGPPCMovesTest, AddressOfIsRememberedUntilTheNextCall) {
  PPCProbe g;
  g.Open();
  TacAddr* local = Stack(kSInt32Type, 0);
  g.LoadTacAddr(local, 20);
  // From here on a called routine could change the local through the pointer. Its copy in r20
  // would then be out of date, although calls preserve that register.
  g.GenerateAddressOf(LineOf(AddressOf, local, nullptr, Stack(kPtrType, 4)));
  EXPECT_EQ(g.Code(), (Listing{"lwz 20, 24(1)", "addi 30, 1, 24", "stw 30, 28(1)"}));
  g.ForgetRegisters(true);
  EXPECT_EQ(g.FindRegisterHolding(local), 0);
}

// One line and its whole listing. The result may share its location with an operand, since the
// operands are loaded before the result is stored.
struct ArithmeticCase {
  const char* name;
  uint8_t op;
  TacAddr* a;
  TacAddr* b;
  TacAddr* result;
  Listing expected;
};

// The decoder writes subf d,b,a as sub d,a,b (and subfc as subc).
TEST_F(CGPPCMovesTest, ThirtyTwoBitAndFloatArithmetic) {
  TacAddr* x = Stack(kSInt32Type, 0);
  // Shares its location with x, so the type alone decides between divw and divwu.
  TacAddr* u = Stack(kUInt32Type, 0);
  TacAddr* r = Stack(kSInt32Type, 4);
  TacAddr* five = Const(kSInt32Type, ConstantValue(5));
  TacAddr* big = Const(kSInt32Type, ConstantValue(40000));
  TacAddr* d = Stack(kReal64Type, 8);
  TacAddr* e = Stack(kReal64Type, 16);
  // A constant from -32768 to 32767 fits in the instruction. Add and Mul take it from either side
  // because the order does not matter, and subtracting 5 becomes adding -5; 5 - x has no such form
  // and loads the 5 first. The remainder is computed as x - (x / r) * r: for 17 and 5 the steps
  // give 3, 15 and 2.
  const std::vector<ArithmeticCase> cases = {
      {"x + 5", Add, x, five, r, {"lwz 30, 24(1)", "addi 29, 30, 5", "stw 29, 28(1)"}},
      {"5 + x", Add, five, x, r, {"lwz 30, 24(1)", "addi 29, 30, 5", "stw 29, 28(1)"}},
      {"40000 + x", Add, big, x, r,
       {"lis 30, 0", "ori 30, 30, 40000", "lwz 29, 24(1)", "add 28, 30, 29", "stw 28, 28(1)"}},
      {"x - 5", Sub, x, five, r, {"lwz 30, 24(1)", "addi 29, 30, -5", "stw 29, 28(1)"}},
      {"5 - x", Sub, five, x, r, {"li 30, 5", "lwz 29, 24(1)", "sub 28, 30, 29", "stw 28, 28(1)"}},
      {"5 * x", Mul, five, x, r, {"lwz 30, 24(1)", "mulli 29, 30, 5", "stw 29, 28(1)"}},
      {"x * r", Mul, x, r, r, {"lwz 30, 24(1)", "lwz 29, 28(1)", "mullw 28, 30, 29", "stw 28, 28(1)"}},
      {"x / 5", Div, x, five, r, {"lwz 30, 24(1)", "li 29, 5", "divw 28, 30, 29", "stw 28, 28(1)"}},
      {"u / 5", Div, u, Const(kUInt32Type, ConstantValue(5)), Stack(kUInt32Type, 4),
       {"lwz 30, 24(1)", "li 29, 5", "divwu 28, 30, 29", "stw 28, 28(1)"}},
      {"x % r", Modulo, x, r, r,
       {"lwz 30, 24(1)", "lwz 29, 28(1)", "divw 28, 30, 29", "mullw 28, 28, 29", "sub 28, 30, 28",
        "stw 28, 28(1)"}},
      {"d + e", Add, d, e, d, {"lfd 30, 32(1)", "lfd 29, 40(1)", "fadd 28, 30, 29", "stfd 28, 32(1)"}},
      {"d / e", Div, d, e, d, {"lfd 30, 32(1)", "lfd 29, 40(1)", "fdiv 28, 30, 29", "stfd 28, 32(1)"}},
  };
  for (const ArithmeticCase& c : cases) {
    PPCProbe g;
    g.Open();
    g.GenerateLine(LineOf(c.op, c.a, c.b, c.result));
    EXPECT_EQ(g.Code(), c.expected) << c.name;
  }
}

TEST_F(CGPPCMovesTest, SixtyFourBitAddSubAndMultiplyAreInline) {
  TacAddr* a = Stack(kSInt64Type, 0);
  TacAddr* b = Stack(kSInt64Type, 8);
  TacAddr* r = Stack(kSInt64Type, 16);
  // The first operand lands in r29 and r30 and the second in r27 and r28, each with the high word
  // in the lower register.
  const Listing loads = {"lwz 29, 24(1)", "lwz 30, 28(1)", "lwz 27, 32(1)", "lwz 28, 36(1)"};
  auto after = [&](Listing tail) {
    Listing code = loads;
    code.insert(code.end(), tail.begin(), tail.end());
    return code;
  };
  // Add and Sub work on the low words first because the high words need their carry: 0xFFFFFFFF +
  // 1 leaves 0 and carries 1 upwards. Mul adds the upper half of low times low to the two cross
  // products; high times high would lie wholly above 64 bits. It reuses operand registers, so r27
  // may take the low result only after its old value has gone into the second cross product.
  const std::vector<ArithmeticCase> cases = {
      {"add", Add, a, b, r, after({"addc 26, 30, 28", "adde 25, 29, 27", "stw 25, 40(1)", "stw 26, 44(1)"})},
      {"sub", Sub, a, b, r, after({"subc 26, 30, 28", "subfe 25, 27, 29", "stw 25, 40(1)", "stw 26, 44(1)"})},
      {"mul", Mul, a, b, r,
       after({"mulhwu 0, 30, 28", "mullw 29, 29, 28", "add 29, 0, 29", "mullw 0, 30, 27", "mullw 27, 30, 28",
              "add 0, 29, 0", "stw 0, 40(1)", "stw 27, 44(1)"})},
  };
  for (const ArithmeticCase& c : cases) {
    PPCProbe g;
    g.Open();
    g.GenerateLine(LineOf(c.op, c.a, c.b, c.result));
    EXPECT_EQ(g.Code(), c.expected) << c.name;
  }
}

TEST_F(CGPPCMovesTest, PeekReadsAtThePointerInTheFormOfItsOffset) {
  TacAddr* pointer = Stack(kPtrType, 0);
  struct Case {
    const char* name;
    MainType type;
    TacAddr* offset;
    Listing expected;
  };
  // A constant offset becomes the displacement, no offset uses the indexed form with 0 as base,
  // and any other offset is the index. For a pair, lwzux also leaves the address in r27, which is
  // how the second word is reached at 4(27). A Boolean is reduced to 0 or 1: the compare sets the
  // equal bit, rlwinm moves it to the lowest place and xori inverts it, so a byte of 7 is stored
  // as 1.
  const std::vector<Case> cases = {
      {"Boolean at +3", kBooleanType, Const(kSInt32Type, ConstantValue(3)),
       {"lwz 30, 24(1)", "lbz 29, 3(30)", "cmpwi 29, 0", "mfcr 29", "rlwinm 29, 29, 3, 31, 31", "xori 29, 29, 1",
        "stb 29, 28(1)"}},
      {"Int32 without offset", kSInt32Type, nullptr, {"lwz 30, 24(1)", "lwzx 29, 0, 30", "stw 29, 28(1)"}},
      {"Int16 at a register offset", kSInt16Type, Stack(kSInt32Type, 8),
       {"lwz 30, 24(1)", "lwz 28, 32(1)", "lhzx 29, 28, 30", "extsh 29, 29", "sth 29, 28(1)"}},
      {"Int64 at a register offset", kSInt64Type, Stack(kSInt32Type, 8),
       {"lwz 30, 24(1)", "lwz 27, 32(1)", "lwzux 28, 27, 30", "lwz 29, 4(27)", "stw 28, 28(1)",
        "stw 29, 32(1)"}},
  };
  for (const Case& c : cases) {
    PPCProbe g;
    g.Open();
    g.GenerateLine(LineOf(Peek, pointer, c.offset, Stack(c.type, 4)));
    EXPECT_EQ(g.Code(), c.expected) << c.name;
    // Only the Boolean form compares, and so only it changes the condition register and obliges
    // the routine to save it.
    EXPECT_EQ(g.mSavesCR, c.type == kBooleanType) << c.name;
  }
}

TEST_F(CGPPCMovesTest, PeekOfAStructureAdvancesAndForgetsThePointer) {
  StructureOfSize twelve(12);
  PPCProbe g;
  g.Open();
  TacAddr* pointer = Stack(kPtrType, 0);
  g.GenerateLine(LineOf(Peek, pointer, Const(kSInt32Type, ConstantValue(8)), Of(twelve.Type(), 8)));
  EXPECT_EQ(g.Code(), (Listing{"lwz 30, 24(1)", "addi 29, 1, 32", "addi 30, 30, 8", "lwz 0, 0(30)", "stw 0, 0(29)",
                               "lwz 0, 4(30)", "stw 0, 4(29)", "lwz 0, 8(30)", "stw 0, 8(29)"}));
  // r30 now holds the pointer plus 8. If it were still recorded as the pointer, the next access
  // through it would be 8 bytes off.
  EXPECT_EQ(g.FindRegisterHolding(pointer), 0);
}

TEST_F(CGPPCMovesTest, PokeWritesAtThePointerAndForgetsWhatItMayReach) {
  PPCProbe g;
  g.Open();
  TacAddr* offset = Stack(kSInt32Type, 8);
  TacAddr* pointer = Stack(kPtrType, 12);
  // Poke takes the value first, then the offset, and the pointer as its result operand. stwux
  // stores the high word and leaves the address in r27, so the low word goes to 4(27). That
  // overwrites the offset held in r27, while the pointer in r28 stays valid.
  g.GenerateLine(LineOf(Poke, Stack(kSInt64Type, 0), offset, pointer));
  EXPECT_EQ(g.Code(), (Listing{"lwz 29, 24(1)", "lwz 30, 28(1)", "lwz 28, 36(1)", "lwz 27, 32(1)",
                               "stwux 29, 27, 28", "stw 30, 4(27)"}));
  EXPECT_EQ(g.FindRegisterHolding(offset), 0);

  // A write through a pointer may change a global or an address-taken
  // local, never a local whose address was not taken.
  TacAddr* global = Var(kSInt32Type, kGlobalDataStorage, 0, "g");
  TacAddr* addressed = Stack(kSInt32Type, 16);
  TacAddr* local = Stack(kSInt32Type, 20);
  // These entries are set by hand, without any loads, to give the next Poke one value of each sort
  // to keep or forget.
  g.RecordRegisterValue(g.GPR(20), global);
  g.RecordRegisterValue(g.GPR(21), addressed);
  g.RecordRegisterValue(g.GPR(22), local);
  g.mAddressedLocals.push_back(addressed);
  // Starts the listing afresh but keeps the register records, so the next Poke still finds the
  // pointer in r28 and emits no load for it.
  g.Restart();
  g.GenerateLine(LineOf(Poke, Const(kSInt32Type, ConstantValue(1)), nullptr, pointer));
  EXPECT_EQ(g.Code(), (Listing{"li 27, 1", "stwx 27, 0, 28"}));
  EXPECT_EQ(g.FindRegisterHolding(global), 0);
  EXPECT_EQ(g.FindRegisterHolding(addressed), 0);
  // Forgetting this one as well would still give correct code, but it would cost a needless reload
  // after every write through a pointer.
  EXPECT_EQ(g.FindRegisterHolding(local), 22);
}

TEST_F(CGPPCMovesTest, PeekAndPokeOfUnknownTypesReport) {
  PPCProbe g;
  g.Open();
  // Both lines run on the same generator under one capture, so the messages also show that the
  // first failure does not keep the second line from being generated and reported, in that order.
  AssertionCapture capture;
  g.GenerateLine(LineOf(Peek, Stack(kPtrType, 0), nullptr, Stack(kNoType, 4)));
  g.GenerateLine(LineOf(Poke, Stack(kNoType, 4), nullptr, Stack(kPtrType, 0)));
  EXPECT_EQ(capture.Messages(), (std::vector<std::string>{"failed assertion: \rpeek unknown datatype",
                                                          "failed assertion: \rpoke of unknown datatype"}));
}

}  // namespace
