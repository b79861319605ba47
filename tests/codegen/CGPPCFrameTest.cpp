// CGPPC routine frames: parameters taken from registers and the caller's
// parameter area, return values, the prologue and epilogue around the body,
// frame displacements and the frame-size limit, read back through LLVM's
// PowerPC disassembler.
#include <gtest/gtest.h>

#include "PPCProbe.h"

namespace {

// A generator with a routine open whose closing line the test runs.
class FrameProbe : public PPCProbe {
 public:
  using CGPPC::AddLocalImport;
  using CGPPC::mArgumentSpace;
  using CGPPC::mSavesLR;

  // Closes the routine and answers its code.
  Listing Close(TacAddr* returnValue = nullptr) {
    GenerateFunctionBody(LineOf(FunctionBody, returnValue, nullptr, nullptr));
    return DisassemblePowerPC(BytesOf(Routine()));
  }
  const UnitStorage& Routine() const { return *mCode->mStorages[mCode->mStorages.size() - 1]; }
};

using CGPPCFrameTest = PPCOperandTest;

TEST_F(CGPPCFrameTest, PrologueAndEpilogueSaveWhatTheBodyUsed) {
  struct Case {
    const char* name;
    std::vector<int32_t> gprs;
    std::vector<int32_t> fprs;
    bool savesLR;
    bool savesCR;
    uint32_t argumentSpace;
    Listing expected;
  };
  const std::vector<Case> cases = {
      {"nothing saved", {}, {}, false, false, 0, {"stwu 1, -64(1)", "addi 1, 1, 64", "blr"}},
      {"a call and r30",
       {30},
       {},
       true,
       false,
       40,
       {"stmw 30, -8(1)", "mflr 0", "stw 0, 8(1)", "stwu 1, -80(1)", "addi 1, 1, 80", "lwz 0, 8(1)", "mtlr 0",
        "lmw 30, -8(1)", "blr"}},
      // Only the lowest register written counts; the rest up to 31 follow.
      {"CR, r29 and f30",
       {29, 30, 5},
       {30, 2},
       false,
       true,
       0,
       {"stmw 29, -12(1)", "stfd 30, -28(1)", "stfd 31, -20(1)", "mfcr 0", "stw 0, 4(1)", "stwu 1, -96(1)",
        "addi 1, 1, 96", "lwz 0, 4(1)", "mtcr 0", "lmw 29, -12(1)", "lfd 30, -28(1)", "lfd 31, -20(1)", "blr"}},
  };
  for (const Case& c : cases) {
    FrameProbe g;
    g.Open();
    for (int32_t reg : c.gprs) g.GPR(reg).mUsed = 1;
    for (int32_t reg : c.fprs) g.FPR(reg).mUsed = 1;
    g.mSavesLR = c.savesLR;
    g.mSavesCR = c.savesCR;
    g.mArgumentSpace = c.argumentSpace;
    EXPECT_EQ(g.Close(), c.expected) << c.name;
    EXPECT_TRUE(g.errors.codes.empty()) << c.name;
  }
}

TEST_F(CGPPCFrameTest, F14InUseSavesEighteenFloatRegisters) {
  FrameProbe g;
  g.Open();
  g.FPR(14).mUsed = 1;
  const Listing code = g.Close();
  ASSERT_EQ(code.size(), 18u + 1 + 1 + 18 + 1);
  EXPECT_EQ(code[0], "stfd 14, -144(1)");
  EXPECT_EQ(code[17], "stfd 31, -8(1)");
  // 144 + 32 + 24 rounded up to 16.
  EXPECT_EQ(code[18], "stwu 1, -208(1)");
  EXPECT_EQ(code[20], "lfd 14, -144(1)");
  EXPECT_EQ(code[37], "lfd 31, -8(1)");
}

TEST_F(CGPPCFrameTest, PositionIndependentPrologueBuildsTheBaseWithThreeLinkItems) {
  FrameProbe g;
  PPCOptions options;
  options.mCodeModel = 1;
  g.Open(options);
  g.Nop();  // a body, so the items must not be shifted by its length
  EXPECT_EQ(g.Close(), (Listing{"mflr 0", "stw 0, 8(1)", "stwu 1, -64(1)", "bl .+4", "mflr 2", "lis 0, 0", "nop",
                                "add 2, 2, 0", "stw 2, 20(1)", "nop", "addi 1, 1, 64", "lwz 0, 8(1)", "mtlr 0",
                                "blr"}));
  const SimpleVector<LinkItem>& items = g.Routine().mImports;
  ASSERT_EQ(items.size(), 3u);
  const uint8_t kinds[] = {12, 14, 13};
  for (uint32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(items[i].kind, kinds[i]);
    EXPECT_EQ(items[i].offset, 16 + 4 * i);
    EXPECT_STREQ(items[i].mName.CString(), "f");
  }
}

TEST_F(CGPPCFrameTest, TracebackTableFollowsTheEpilogueWhenAsked) {
  FrameProbe g;
  PPCOptions options;
  options.mTracebackTables = 1;
  g.Open(options);
  g.Close();
  const std::vector<uint8_t> bytes = BytesOf(g.Routine());
  // stwu, addi, blr; the zero word; the table: its length field counts the
  // 12 bytes of code, then the name "f" and padding to a word.
  const std::vector<uint8_t> table = {0, 0, 0, 0, 0, 0, 0x20, 0x40, 0, 0, 0, 0, 0, 0, 0, 12, 0, 1, 'f', 0};
  ASSERT_EQ(bytes.size(), 12 + table.size());
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 12, bytes.end()), table);
}

TEST_F(CGPPCFrameTest, FrameDisplacementsGainTheOutgoingArea) {
  FrameProbe g;
  g.Open();
  g.StoreTacAddr(3, Stack(kSInt32Type, 0));
  g.AddLocalImport(0, QUORstring("x"), 0);
  g.Nop();
  g.mArgumentSpace = 40;
  const Listing code = g.Close();
  ASSERT_EQ(code.size(), 5u);
  EXPECT_EQ(code[1], "stw 3, 64(1)");
  EXPECT_EQ(g.Routine().mLocalsOffset, 64u);
  EXPECT_TRUE(g.mFrameReferences.empty());
  // Link items move behind the one-word prologue.
  ASSERT_EQ(g.Routine().mImports.size(), 1u);
  EXPECT_EQ(g.Routine().mImports[0].offset, 8u);
}

TEST_F(CGPPCFrameTest, ReturnValueGoesToF1R3R4OrNowhere) {
  StructureOfSize twelve(12);
  struct Case {
    const char* name;
    TacAddr* value;
    Listing load;  // displacements include the minimal outgoing area of 32
  };
  const std::vector<Case> cases = {
      {"Double", Stack(kReal64Type, 0), {"lfd 1, 56(1)"}},
      {"Int64", Stack(kSInt64Type, 0), {"lwz 3, 56(1)", "lwz 4, 60(1)"}},
      {"Int32", Stack(kSInt32Type, 0), {"lwz 3, 56(1)"}},
      {"structure", Of(twelve.Type(), 0), {}},
  };
  for (const Case& c : cases) {
    FrameProbe g;
    g.Open();
    Listing expected = {"stwu 1, -64(1)"};
    expected.insert(expected.end(), c.load.begin(), c.load.end());
    expected.insert(expected.end(), {"addi 1, 1, 64", "blr"});
    EXPECT_EQ(g.Close(c.value), expected) << c.name;
  }
}

// Parameters are given in declaration order; their lines arrive last first.
class CGPPCParameterTest : public PPCOperandTest {
 protected:
  Listing Take(const std::vector<TacAddr*>& params) {
    CodeList code;
    for (size_t i = params.size(); i-- > 0;) code.AddLine(Parameter, nilTacAddr, nilTacAddr, params[i], 1);
    code.AddLine(FunctionBody, nilTacAddr, nilTacAddr, nilTacAddr, 1);
    PPCProbe g;
    g.mSource = &code;
    g.Open();
    for (const TacLine* line = code.Head(); line->op == Parameter; line = line->next) g.GenerateParameter(*line);
    EXPECT_EQ(g.mTotalParameterSpace, 0);
    g.mSource = nullptr;
    EXPECT_TRUE(g.errors.codes.empty());
    return g.Code();
  }

  // n locals of a type at consecutive offsets from first.
  std::vector<TacAddr*> Many(MainType type, int32_t n, int32_t first = 0) {
    std::vector<TacAddr*> params;
    const int32_t size = static_cast<int32_t>(DataType(type).StorageSize());
    for (int32_t i = 0; i < n; ++i) params.push_back(Stack(type, first + size * i));
    return params;
  }

  static Listing Head(const Listing& code, size_t n) { return Listing(code.begin(), code.begin() + std::min(n, code.size())); }
};

TEST_F(CGPPCParameterTest, ArgumentWordsComeFromRegistersInOrder) {
  EXPECT_EQ(Take({Stack(kSInt32Type, 0), Stack(kReal64Type, 8), Stack(kSInt64Type, 16)}),
            (Listing{"stw 6, 40(1)", "stw 7, 44(1)", "stfd 1, 32(1)", "stw 3, 24(1)"}));
}

TEST_F(CGPPCParameterTest, WordsBeyondTheRegistersAreReadFromTheCallersArea) {
  struct Case {
    const char* name;
    std::vector<TacAddr*> params;
    Listing head;  // the code of the last parameter, taken first
  };
  std::vector<TacAddr*> eightWords = Many(kSInt32Type, 8);
  std::vector<TacAddr*> sevenWords = Many(kSInt32Type, 7);
  auto with = [](std::vector<TacAddr*> params, TacAddr* last) {
    params.push_back(last);
    return params;
  };
  std::vector<TacAddr*> thirteenDoubles = Many(kReal64Type, 13);
  const std::vector<Case> cases = {
      {"ninth word", with(eightWords, Stack(kSInt32Type, 32)),
       {"lwzx 12, 0, 1", "lwz 0, 56(12)", "stw 0, 56(1)", "stw 10, 52(1)"}},
      {"Int64 at word 7", with(sevenWords, Stack(kSInt64Type, 28)),
       {"lwzx 12, 0, 1", "lwz 0, 56(12)", "stw 10, 52(1)", "stw 0, 56(1)", "stw 9, 48(1)"}},
      {"Int64 at word 8", with(eightWords, Stack(kSInt64Type, 32)),
       {"lwzx 12, 0, 1", "lwz 0, 56(12)", "lwz 12, 60(12)", "stw 0, 56(1)", "stw 12, 60(1)", "stw 10, 52(1)"}},
      {"fourteenth Double", with(thirteenDoubles, Stack(kReal64Type, 104)),
       {"lwzx 12, 0, 1", "lfd 0, 128(12)", "stfd 0, 128(1)", "stfd 13, 120(1)"}},
      // Read as the single word the caller stores for it.
      {"fourteenth float a Single", with(thirteenDoubles, Stack(kReal32Type, 104)),
       {"lwzx 12, 0, 1", "lfs 0, 128(12)", "stfs 0, 128(1)", "stfd 13, 120(1)"}},
  };
  for (const Case& c : cases) {
    const Listing code = Take(c.params);
    EXPECT_EQ(Head(code, c.head.size()), c.head) << c.name;
  }
}

// A structure's bytes are copied and nothing past them: a partial last word
// is stored by halfword and byte.
TEST_F(CGPPCParameterTest, StructuresByValueAreCopiedToTheirLastByte) {
  struct Case {
    const char* name;
    uint32_t size;
    int32_t before;  // Int32 parameters ahead of it
    Listing copy;
  };
  const std::vector<Case> cases = {
      {"8 bytes in r3, r4", 8, 0, {"stw 3, 0(30)", "stw 4, 4(30)"}},
      {"7 bytes", 7, 0, {"stw 3, 0(30)", "srwi 0, 4, 16", "sth 0, 4(30)", "srwi 0, 4, 8", "stb 0, 6(30)"}},
      {"1 byte", 1, 0, {"srwi 0, 3, 24", "stb 0, 0(30)"}},
      {"6 bytes from word 7", 6, 7, {"lwzx 12, 0, 1", "stw 10, 0(30)", "lhz 0, 56(12)", "sth 0, 4(30)"}},
      {"12 bytes from word 6", 12, 6, {"lwzx 12, 0, 1", "stw 9, 0(30)", "stw 10, 4(30)", "lwz 0, 56(12)",
                                       "stw 0, 8(30)"}},
  };
  for (const Case& c : cases) {
    StructureOfSize structure(c.size);
    std::vector<TacAddr*> params = Many(kSInt32Type, c.before, 16);
    params.push_back(Of(structure.Type(), 0));
    Listing expected = {"addi 30, 1, 24"};
    expected.insert(expected.end(), c.copy.begin(), c.copy.end());
    EXPECT_EQ(Head(Take(params), expected.size()), expected) << c.name;
  }
}

TEST_F(CGPPCFrameTest, ObjectBaseAndRoutineOptionsWriteNoCode) {
  PPCProbe g;
  g.Open();
  TacAddr* base = Stack(kObjectType, 0);
  g.GenerateSetObjectBase(LineOf(SetObjectBase, base, Const(kSInt32Type, ConstantValue(8)), nullptr));
  EXPECT_EQ(g.mObjectBase, base);
  EXPECT_EQ(g.mObjectBaseOffset, 8);
  g.GenerateSetObjectBase(LineOf(SetObjectBase, base, Stack(kSInt32Type, 4), nullptr));
  EXPECT_EQ(g.mObjectBaseOffset, 8);
  g.GenerateSetRoutineOption(LineOf(SetRoutineOption, Const(kSInt32Type, ConstantValue(1)),
                                    Const(kSInt32Type, ConstantValue(1)), nullptr));
  EXPECT_EQ(g.Length(), 0u);
}

// Whole routines, from FunctionEntry to FunctionBody.
SmartRef<CompiledUnit> GeneratePowerPC(CodeFixture& fixture) {
  CGPPC generator;
  generator.SetOptions(PPCOptions(), SimpleVector<QUORstring>());
  return fixture.Generate(generator);
}

TEST(CGPPCRoutine, LocalsLieAboveTheMinimalOutgoingArea) {
  CodeFixture f;
  f.Begin("f");
  TacAddr* first = f.Local(DataType(kSInt32Type));
  f.Local(DataType(kSInt32Type));
  f.Local(DataType(kSInt16Type));
  f.SetSourceLine(7);
  f.Line(Move, f.Int(5), nullptr, first);
  f.End();
  SmartRef<CompiledUnit> unit = GeneratePowerPC(f);
  ASSERT_TRUE(unit);
  const UnitStorage* routine = FindRoutine(*unit, "f");
  ASSERT_TRUE(routine);
  // 8 saved + 10 of locals + 32 + 24, rounded up to 16.
  EXPECT_EQ(DisassemblePowerPC(BytesOf(*routine)),
            (Listing{"stmw 30, -8(1)", "stwu 1, -80(1)", "li 30, 5", "stw 30, 56(1)", "addi 1, 1, 80",
                     "lmw 30, -8(1)", "blr"}));
  EXPECT_EQ(routine->mLocalsOffset, 56u);
  // The body's line records move behind the prologue.
  bool found = false;
  for (uint32_t i = 0; i < routine->Count(); ++i) {
    if (routine->Entry(i).line != 7) continue;
    found = true;
    EXPECT_EQ(routine->Entry(i).offset, 8u);
  }
  EXPECT_TRUE(found);
}

// A call makes the routine save LR, and its link item moves behind the
// prologue with the rest of the body.
TEST(CGPPCRoutine, ACallSavesTheLinkRegisterAroundTheFrame) {
  CodeFixture f;
  f.Begin("f");
  TacAddr* x = f.Local(DataType(kSInt32Type));
  f.Line(CallByName, f.LinkName("g"), f.Str(""), x);
  f.End(x);
  SmartRef<CompiledUnit> unit = GeneratePowerPC(f);
  ASSERT_TRUE(unit);
  const UnitStorage* routine = FindRoutine(*unit, "f");
  ASSERT_TRUE(routine);
  // The returned r3 still holds x, so the return value needs no load.
  EXPECT_EQ(DisassemblePowerPC(BytesOf(*routine)),
            (Listing{"mflr 0", "stw 0, 8(1)", "stwu 1, -64(1)", "bl .+0", "lwz 2, 20(1)", "stw 3, 56(1)",
                     "addi 1, 1, 64", "lwz 0, 8(1)", "mtlr 0", "blr"}));
  ASSERT_EQ(routine->mImports.size(), 1u);
  EXPECT_STREQ(routine->mImports[0].mName.CString(), "g");
  EXPECT_EQ(routine->mImports[0].offset, 12u);
}

// A frame beyond the reach of a 16-bit displacement stops with 123, giving
// the locals' size in kilobytes and the limit.
TEST(CGPPCRoutine, FramesBeyondSixteenBitDisplacementsReport123) {
  for (bool farLocal : {true, false}) {
    CodeFixture fixture;
    fixture.Begin("f");
    StructureOfSize big(40000);
    TacAddr* near = farLocal ? nullptr : fixture.Local(DataType(kSInt32Type));
    fixture.Local(big.Type());
    TacAddr* target = farLocal ? fixture.Local(DataType(kSInt32Type)) : near;
    fixture.Line(Move, fixture.Int(1), nullptr, target);
    fixture.End();
    EXPECT_FALSE(GeneratePowerPC(fixture)) << farLocal;
    EXPECT_EQ(fixture.errors.codes, std::vector<int>{123}) << farLocal;
    EXPECT_EQ(fixture.errors.arguments, (std::vector<std::vector<std::string>>{{"39", "32"}})) << farLocal;
  }
}

}  // namespace
