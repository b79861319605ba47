// CGPPC numeric conversions: moves and pair copies read back through LLVM's
// decoder, the run-time entry each other pair of types calls, and the pairs
// that have no conversion.
#include <gtest/gtest.h>

#include "PPCProbe.h"
#include "support/AssertionCapture.h"

namespace {

using CGPPCConvertTest = PPCOperandTest;

// Code() is read before the routine is closed, so a local at offset n shows as displacement n +
// 24: the source at 0 reads as 24(1) and the destination at 8 as 32(1). Working registers are
// handed out from r30 or f30 downwards, and a 64-bit value sits as a pair with its high word in
// r29 and its low word in r30.
TEST_F(CGPPCConvertTest, MovesAndPairCopiesTakeTheirWidthsFromTheTypes) {
  struct Case {
    const char* name;
    MainType from;
    MainType to;
    Listing expected;
  };
  // The signedness of the source decides how it widens, not that of the destination. An Int8 of -1
  // going to UInt64 is sign-extended by extsb, then srawi by 31 copies the sign into the high
  // word, giving all ones; a Byte gets a zero high word instead. Narrowing just stores the low end
  // of the low word.
  const std::vector<Case> cases = {
      // The single-precision store rounds.
      {"Double to Single", kReal64Type, kReal32Type, {"lfd 30, 24(1)", "stfs 30, 32(1)"}},
      {"Single to Double", kReal32Type, kReal64Type, {"lfs 30, 24(1)", "stfd 30, 32(1)"}},
      {"Int16 to UInt32", kSInt16Type, kUInt32Type, {"lhz 30, 24(1)", "extsh 30, 30", "stw 30, 32(1)"}},
      {"Int32 to UInt8", kSInt32Type, kUInt8Type, {"lwz 30, 24(1)", "stb 30, 32(1)"}},
      {"Byte to Int64", kUInt8Type, kSInt64Type,
       {"xor 29, 29, 29", "lbz 30, 24(1)", "stw 29, 32(1)", "stw 30, 36(1)"}},
      {"Int8 to UInt64", kSInt8Type, kUInt64Type,
       {"lbz 30, 24(1)", "extsb 30, 30", "srawi 29, 30, 31", "stw 29, 32(1)", "stw 30, 36(1)"}},
      {"Int64 to Int16", kSInt64Type, kSInt16Type, {"lwz 29, 24(1)", "lwz 30, 28(1)", "sth 30, 32(1)"}},
      {"UInt64 to Int64", kUInt64Type, kSInt64Type,
       {"lwz 29, 24(1)", "lwz 30, 28(1)", "stw 29, 32(1)", "stw 30, 36(1)"}},
  };
  for (const Case& c : cases) {
    PPCProbe g;
    g.Open();
    g.GenerateLine(LineOf(Convert, Stack(c.from, 0), nullptr, Stack(c.to, 8)));
    EXPECT_EQ(g.Code(), c.expected) << c.name;
  }
}

TEST_F(CGPPCConvertTest, PairsWithoutAConversionAreReportedAndEmitNothing) {
  // Having the same type on both sides is not enough: Currency to Currency is refused too,
  // although a 64-bit integer pair would simply be copied.
  const std::pair<MainType, MainType> unsupported[] = {
      {kCurrencyType, kCurrencyType}, {kUnnamedNumericType, kSInt32Type}, {kReal64Type, kUnnamedNumericType}};
  for (auto [from, to] : unsupported) {
    AssertionCapture capture;
    PPCProbe g;
    g.Open();
    g.GenerateLine(LineOf(Convert, Stack(from, 0), nullptr, Stack(to, 16)));
    EXPECT_EQ(capture.Messages(), std::vector<std::string>{"failed assertion: \runsupported numeric conversion"})
        << int(from) << " to " << int(to);
    EXPECT_EQ(g.Length(), 0u);
  }
  // A non-numeric operand is stopped by an earlier check. The single message shows that generation
  // does not go on to raise the unsupported conversion message as well.
  AssertionCapture capture;
  PPCProbe g;
  g.Open();
  g.GenerateLine(LineOf(Convert, Stack(kStringType, 0), nullptr, Stack(kSInt32Type, 8)));
  EXPECT_EQ(capture.Messages(), std::vector<std::string>{"line.opA->mType.IsNumeric()"});
  EXPECT_EQ(g.Length(), 0u);
}

// Single converts as Double: its intrinsics are never called.
TEST_F(CGPPCConvertTest, OtherPairsCallTheRunTimeEntryOfTheirNormalisedTypes) {
  {
    PPCProbe g;
    g.OpenWithIntrinsics();
    g.GenerateLine(LineOf(Convert, Stack(kSInt16Type, 0), nullptr, Stack(kReal32Type, 8)));
    // The Int16 is widened to a full word in r3, the first argument register. The call reads as bl
    // .+0 because its target is left to a link item, and r2 is reloaded after it. The Double
    // result comes back in f1, and only stfs makes it a Single.
    EXPECT_EQ(g.Code(), (Listing{"lhz 3, 24(1)", "extsh 3, 3", "bl .+0", "lwz 2, 20(1)", "stfs 1, 32(1)"}));
  }
  struct Case {
    MainType from;
    MainType to;
    const char* entry;
  };
  // Integers of 8 and 16 bits call the entry for 32 bits of the same signedness, and 64-bit ones
  // keep their own. This holds on both sides, so Currency to Int8 goes through the SInt32 entry.
  const std::vector<Case> cases = {
      {kSInt16Type, kReal32Type, "RuntimeCvtSInt32ToReal64"},
      {kUInt8Type, kCurrencyType, "RuntimeCvtUInt32ToCurrency"},
      {kSInt64Type, kReal64Type, "RuntimeCvtSInt64ToReal64"},
      {kUInt64Type, kCurrencyType, "RuntimeCvtUInt64ToCurrency"},
      {kReal32Type, kSInt32Type, "RuntimeCvtReal64ToSInt32"},
      {kReal64Type, kUInt64Type, "RuntimeCvtReal64ToUInt64"},
      {kReal32Type, kCurrencyType, "RuntimeCvtReal64ToCurrency"},
      {kCurrencyType, kSInt8Type, "RuntimeCvtCurrencyToSInt32"},
      {kCurrencyType, kUInt32Type, "RuntimeCvtCurrencyToUInt32"},
      {kCurrencyType, kReal32Type, "RuntimeCvtCurrencyToReal64"},
  };
  for (const Case& c : cases) {
    PPCProbe g;
    g.OpenWithIntrinsics();
    g.GenerateLine(LineOf(Convert, Stack(c.from, 0), nullptr, Stack(c.to, 8)));
    const SimpleVector<LinkItem>& items = g.Imports();
    ASSERT_EQ(items.size(), 1u) << c.entry;
    EXPECT_STREQ(items[0].mName.CString(), c.entry);
  }
}

}  // namespace
