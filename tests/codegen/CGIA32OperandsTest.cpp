// Operand access: the register cache on repeated loads, link items of
// globals and string literals, fields through the object base, structure
// pushes, and the SSE2 loads and stores.
#include <gtest/gtest.h>

#include "CodeFixture.h"
#include "TestLinker.h"
#include "declarations/StructureDeclaration.h"
#include "engine/GeneratedCodeCall.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

namespace {

using Texts = std::vector<std::string>;

// Returns count instructions of F after the prologue, which is counted in instructions, not bytes.
// There is no range check: F must exist and have at least prologue + count instructions.
Texts BodyOf(const CompiledUnit& unit, size_t count, size_t prologue = 3) {
  Texts code = Disassembly(*FindRoutine(unit, "F"));
  return Texts(code.begin() + prologue, code.begin() + prologue + count);
}

TEST(CGIA32Operands, AnOperandInARegisterIsNotLoadedAgain) {
  CodeFixture f;
  f.Begin("F");
  TacAddr* x = f.Local(kSInt32Type);
  TacAddr* r = f.Local(kSInt32Type);
  f.Line(Add, x, x, r);
  f.Line(Sub, x, r, r);
  f.End();
  SmartRef<CompiledUnit> unit = f.Generate();
  ASSERT_TRUE(unit);
  // x is loaded once and copied to ECX, because the Add overwrites EAX with r. The Sub then finds
  // x in ECX and r in EAX and loads nothing. With x = 3, EAX becomes 6 and ECX 3 - 6 = -3, the new
  // r.
  EXPECT_EQ(BodyOf(*unit, 8),
            (Texts{"mov eax,DWORD PTR [ebp-0x4]", "mov ecx,eax", "add eax,ecx", "mov DWORD PTR [ebp-0x8],eax",
                   "sub ecx,eax", "mov DWORD PTR [ebp-0x8],ecx", "leave", "ret"}));
}

TEST(CGIA32Operands, WhenEveryRegisterHoldsOperandsTheLeastRecentlyHitIsTaken) {
  CodeFixture f;
  f.Begin("F");
  std::vector<TacAddr*> v;
  for (int i = 0; i < 8; ++i) v.push_back(f.Local(kSInt32Type));
  // Six constants fill all six registers the cache can use, so from here on every load of
  // something not yet held must take a register away from another operand.
  for (int i = 0; i < 6; ++i) f.Line(Move, f.Int(i + 1), nullptr, v[i]);  // EAX, ECX, EDX, EBX, ESI, EDI
  f.Line(Move, v[0], nullptr, v[6]);  // a hit in EAX
  f.Line(Move, f.Int(7), nullptr, v[7]);  // ECX: the lowest of those never hit
  f.Line(Move, v[1], nullptr, v[6]);  // ECX was taken: memory, into ECX again (stamp 0)
  f.End();
  SmartRef<CompiledUnit> unit = f.Generate();
  ASSERT_TRUE(unit);
  Texts code = Disassembly(*FindRoutine(*unit, "F"));
  // Each of the six moves took two instructions, 12 of the 18 skipped; the others come before
  // them. Local v[n] lies at ebp - 4(n + 1), so 0x1c is v[6] and 0x8 is v[1]. Only hits count as
  // use, not loads: ECX, just filled with the 7, still ranks lowest and is taken again for v[1].
  EXPECT_EQ(Texts(code.begin() + 18, code.begin() + 23),
            (Texts{"mov DWORD PTR [ebp-0x1c],eax", "mov ecx,0x7", "mov DWORD PTR [ebp-0x20],ecx",
                   "mov ecx,DWORD PTR [ebp-0x8]", "mov DWORD PTR [ebp-0x1c],ecx"}));
}

// A temporary that only the next line reads stays in its register; one
// read later is stored.
TEST(CGIA32Operands, ATemporaryReadOnlyByTheNextLineIsNotStored) {
  CodeFixture f;
  f.Begin("F");
  TacAddr* a = f.Local(kSInt32Type);
  TacAddr* x = f.Local(kSInt32Type);
  // Temporaries are globals whose names are eight hex digits; the variables beside them are plain
  // locals. A stored temporary therefore shows up as a link item of the routine, which is what
  // these tests look for.
  TacAddr* once = f.Global(kSInt32Type, "0000002A");
  TacAddr* twice = f.Global(kSInt32Type, "0000002B");
  f.Params({a});
  f.Line(Add, a, f.Int(3), once);
  f.Line(Move, once, nullptr, x);
  f.Line(Sub, x, f.Int(1), twice);
  f.Line(Move, twice, nullptr, x);
  f.Line(Add, twice, x, x);
  f.End(x);
  SmartRef<CompiledUnit> unit = f.Generate(AlignedOptions());
  ASSERT_TRUE(unit);
  const UnitStorage* routine = FindRoutine(*unit, "F");
  // Only the second temporary has an address in the code: once is read by the very next line and
  // by no other, whereas twice is read again one line later.
  EXPECT_EQ(LinkItemNames(*routine), std::vector<std::string>{"0000002B"});
  TestLinker linker;
  ASSERT_TRUE(linker.Link(*unit)) << linker.Failure();
  // From a = 10: once is 13, x is 13, twice is 12, x is 12, and the last sum is 12 + 12 = 24.
  EXPECT_EQ(GeneratedCallArguments().Word(10).Call(linker.Entry("F")), 24u);
}

// A temporary that the next line reads as its opB stays in its register,
// also when every register holds an operand and loading opA takes one.
TEST(CGIA32Operands, ATemporaryReadAsOpBByTheNextLineIsNotStored) {
  struct Case {
    const char* label;
    uint8_t op;
    int32_t x;
    int32_t expected;  // t = 35
  };
  const Case cases[] = {
      {"Add", Add, 100, 135},
      {"Sub", Sub, 100, 65},
      {"IfLTI not taken", IfLTI, 100, 1},
      {"IfLTI taken", IfLTI, 10, 2},
  };
  for (bool filled : {false, true}) {
    for (const Case& c : cases) {
      CodeFixture f;
      f.Begin("F");
      TacAddr* a = f.Local(kSInt32Type);
      TacAddr* x = f.Local(kSInt32Type);
      TacAddr* r = f.Local(kSInt32Type);
      TacAddr* t = f.Global(kSInt32Type, "0000002A");
      f.Params({a, x});
      // When filled, six constants occupy every register before t is computed. Loading opA then
      // has to evict something, and it must not be t, whose only copy is in its register.
      for (int i = 0; filled && i < 6; ++i) f.Line(Move, f.Int(i + 1), nullptr, f.Local(kSInt32Type));
      f.Line(Add, a, f.Int(5), t);
      // A conditional jump leaves no value of its own, so the two ways set r to 1 or 2. With t =
      // 30 + 5 = 35, x = 100 falls through to 1 and x = 10 jumps to 2.
      if (c.op == IfLTI) {
        f.Line(IfLTI, x, t, f.Int(1));
        f.Line(Move, f.Int(1), nullptr, r);
        f.Line(Jump, nullptr, nullptr, f.Int(2));
        f.Line(Label, f.Int(1));
        f.Line(Move, f.Int(2), nullptr, r);
        f.Line(Label, f.Int(2));
      } else {
        f.Line(c.op, x, t, r);
      }
      f.End(r);
      SmartRef<CompiledUnit> unit = f.Generate(AlignedOptions());
      ASSERT_TRUE(unit) << c.label;
      // t is the only global in F, so an empty list of link items proves that it was neither
      // stored nor read from memory.
      EXPECT_TRUE(LinkItemNames(*FindRoutine(*unit, "F")).empty()) << c.label << " filled " << filled;
      // The exact registers are checked only for the unfilled Add. Since addition commutes, the
      // sum can be formed in EAX, where t already is, and x goes to ECX; a Sub could not swap its
      // operands this way.
      if (c.op == Add && !filled) {
        // The sum goes into t's register; x is the one loaded.
        Texts code = Disassembly(*FindRoutine(*unit, "F"));
        auto sum = std::find(code.begin(), code.end(), "add eax,0x5");
        ASSERT_LE(sum + 3, code.end()) << ::testing::PrintToString(code);
        EXPECT_EQ(Texts(sum + 1, sum + 3), (Texts{"mov ecx,DWORD PTR [ebp-0x8]", "add eax,ecx"}))
            << ::testing::PrintToString(code);
      }
      TestLinker linker;
      ASSERT_TRUE(linker.Link(*unit)) << linker.Failure();
      EXPECT_EQ(GeneratedCallArguments().Word(30).Word(c.x).Call(linker.Entry("F")), static_cast<uint32_t>(c.expected))
          << c.label << " filled " << filled;
    }
  }
}

// A temporary compared with a constant at once and read first on both ways
// of the test, past the label by the one argument of a call, stays in its
// register when the jump is the label's only way in and nothing else reads
// it; else it is stored.
TEST(CGIA32Operands, ATemporaryTestedAndReadOnBothWaysIsNotStored) {
  struct Case {
    const char* label;
    bool secondJump;  // another jump to the label, before the temporary is made
    bool readAgain;   // the way on reads it twice
    bool stored;
  };
  const Case cases[] = {
      {"both ways", false, false, false},
      {"second jump", true, false, true},
      {"read again", false, true, true},
  };
  for (const Case& c : cases) {
    // F(a): t = a - 1; if t < 2: t + 100 (+ t); else F(t) + 1000.
    CodeFixture f;
    f.Begin("F");
    TacAddr* a = f.Local(kSInt32Type);
    TacAddr* r = f.Local(kSInt32Type);
    TacAddr* called = f.Local(kSInt32Type);
    TacAddr* t = f.Global(kSInt32Type, "0000002A");
    TacAddr* less = f.Global(kBooleanType, "0000002B");
    f.Params({a});
    // The tests never take this jump, as a is at least 1 in each call. It still makes a second way
    // to label 1 on which t has not been computed, so the code there cannot count on a register
    // holding t.
    if (c.secondJump) f.Line(IfEQI, a, f.Int(0), f.Int(1));
    f.Line(Sub, a, f.Int(1), t);
    f.Line(CmpLT, t, f.Int(2), less);
    // The jump is taken when the comparison was false, so label 1 is the way for t >= 2 and
    // falling through is the way for t < 2.
    f.Line(IfEQI, less, f.Int(0), f.Int(1));
    f.Line(Add, t, f.Int(100), r);
    if (c.readAgain) f.Line(Add, r, t, r);
    f.Line(Jump, nullptr, nullptr, f.Int(2));
    f.Line(Label, f.Int(1));
    // F calls itself with t. In the cases that store it, the inner call overwrites the same
    // global, which does no harm because nothing after the call reads t; a later read added here
    // would get the inner value.
    f.Line(Argument, t);
    f.Line(CallByName, f.LinkName("F"), nullptr, called);
    f.Line(Add, called, f.Int(1000), r);
    f.Line(Label, f.Int(2));
    f.End(r);
    SmartRef<CompiledUnit> unit = f.Generate(AlignedOptions());
    ASSERT_TRUE(unit) << c.label;
    Texts links = LinkItemNames(*FindRoutine(*unit, "F"));
    EXPECT_EQ(std::count(links.begin(), links.end(), "0000002A") != 0, c.stored) << c.label;
    TestLinker linker;
    ASSERT_TRUE(linker.Link(*unit)) << linker.Failure();
    for (int32_t n : {1, 2, 3, 6}) {
      int32_t expected = 0;
      // Follows the recursion: each level with m >= 2 adds 1000 and goes on with m - 1. For n = 6,
      // m runs 5, 4, 3, 2 for 4000 and ends at m = 1 with 101, giving 4101, or 4102 when t is
      // added twice.
      for (int32_t m = n - 1; ; --m, expected += 1000) {
        if (m < 2) {
          expected += m + 100 + (c.readAgain ? m : 0);
          break;
        }
      }
      EXPECT_EQ(GeneratedCallArguments().Word(static_cast<uint32_t>(n)).Call(linker.Entry("F")),
                static_cast<uint32_t>(expected))
          << c.label << " " << n;
    }
  }
}

TEST(CGIA32Operands, GlobalsAndLiteralsRecordTheirAddressFields) {
  CodeFixture f;
  f.BeginWithoutScope("F");
  TacAddr* word = f.Global(kSInt32Type, "word");
  TacAddr* half = f.Global(kUInt16Type, "half");
  TacAddr* signedHalf = f.Global(kSInt16Type, "signedHalf");
  TacAddr* text = f.Global(kStringType, "text");
  // The types on the two sides do not matter here: these moves exist for the encoding of their
  // loads and stores, and only the last one decides what text holds after the run.
  f.Line(Move, word, nullptr, text);
  f.Line(Move, half, nullptr, text);
  f.Line(Move, signedHalf, nullptr, text);
  f.Line(Move, f.Str(""), nullptr, text);
  f.Line(Move, f.Str("abc"), nullptr, text);
  f.End();
  SmartRef<CompiledUnit> unit = f.Generate();
  ASSERT_TRUE(unit);
  const UnitStorage* routine = FindRoutine(*unit, "F");
  struct Item {
    uint8_t kind;
    std::string name;
    uint32_t offset;
  };
  std::vector<Item> items;
  for (uint32_t i = 0; i < routine->mImports.size(); ++i) {
    items.push_back({routine->mImports[i].kind, routine->mImports[i].mName.CString(), routine->mImports[i].offset});
  }
  // word: 8B 05 at 3 (field at 5); the store of text is 89 05 (field at
  // +2). UInt16: XOR first, then 66 8B 0D, field at +5. Int16: 66 8B 05,
  // field at +3. An empty literal records nothing.
  std::vector<std::pair<std::string, uint32_t>> expected = {
      {"word", 5}, {"text", 11}, {"half", 20}, {"text", 26}, {"signedHalf", 33}};
  // Guards the indexing below. A field is four bytes, so each offset is the previous one plus 4
  // plus the bytes before the next field: 5 + 4 + 2 = 11, 11 + 4 + 5 = 20, 20 + 4 + 2 = 26 and 26
  // + 4 + 3 = 33.
  ASSERT_GE(items.size(), expected.size() + 2);
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(items[i].kind, kLinkDataAddress);
    EXPECT_EQ(items[i].name, expected[i].first);
    EXPECT_EQ(items[i].offset, expected[i].second) << expected[i].first;
  }
  size_t literals = 0;
  for (const Item& item : items) {
    if (item.kind != kLinkStringLiteral) continue;
    ++literals;
    EXPECT_EQ(item.name, "abc");
    // The address field stays zero until linking. The byte before it is B8 plus the register
    // number, and the mask drops those low three bits so that any register passes.
    EXPECT_EQ(routine->Read32(item.offset), 0u);
    EXPECT_EQ(routine->Bytes()[item.offset - 1] & 0xF8, 0xB8);  // MOV r32, imm32
  }
  EXPECT_EQ(literals, 1u);
  uint32_t size = 0;
  EXPECT_TRUE(unit->mGlobals.GetEntry(QUORstring("half"), &size));
  EXPECT_EQ(size, 2u);

  TestLinker linker;
  ASSERT_TRUE(linker.Link(*unit)) << linker.Failure();
  GeneratedCallArguments().Call(linker.Entry("F"));
  EXPECT_STREQ(*static_cast<const char**>(linker.Global("text")), "abc");
}

TEST(CGIA32Operands, FieldsAreAddressedFromTheObjectBase) {
  CodeFixture f;
  f.Begin("F");
  TacAddr* self = f.Local(kPtrType);
  TacAddr* a = f.Field(kSInt32Type, 0);
  TacAddr* b = f.Field(kSInt64Type, 8);
  TacAddr* c = f.Field(kReal64Type, 16);
  TacAddr* flag = f.Field(kBooleanType, 24);
  TacAddr* other = f.Field(kSInt64Type, 28);
  TacAddr* less = f.Field(kBooleanType, 25);
  f.Params({self});
  // Field offsets count from self + 8, just past the header, so field 0 is byte 8 of the object
  // and field 28 is byte 36.
  f.Line(SetObjectBase, self, f.Int(8));
  f.Line(Add, a, f.Int(1), a);
  f.Line(Add, b, b, b);
  f.Line(Add, c, c, c);
  f.Line(CmpLT, a, f.Int(10), flag);
  // b has been doubled to 2^34 and other is 2^34 + 1. Their high words are equal, so the low words
  // must decide, 0 against 1.
  f.Line(CmpLT, b, other, less);
  f.End(a);
  SmartRef<CompiledUnit> unit = f.Generate();
  ASSERT_TRUE(unit);
  TestLinker linker;
  ASSERT_TRUE(linker.Link(*unit)) << linker.Failure();
  // The members must match the field offsets plus 8: b at byte 16, c at 24, flag and less at 32
  // and 33, other at 36. Packing keeps other there whatever alignment the platform gives a 64-bit
  // integer.
  struct Object {
    int32_t header[2];
    int32_t a;
    int32_t pad;
    int64_t b;
    double c;
    uint8_t flag;
    uint8_t less;
    uint8_t pad2[2];
    int64_t other;
  } __attribute__((packed)) object = {{0, 0}, 4, 0, 1ll << 33, 0.75, 0, 0, {0, 0}, (1ll << 34) + 1};
  EXPECT_EQ(GeneratedCallArguments().Pointer(&object).Call(linker.Entry("F")), 5u);
  EXPECT_EQ(object.b, 1ll << 34);
  EXPECT_EQ(object.c, 1.5);
  EXPECT_EQ(object.flag, 1);
  EXPECT_EQ(object.less, 1);
}

TEST(CGIA32Operands, AStructureArgumentIsPushedAsWholeWords) {
  StructureDeclaration six;
  six.mSize = 6;
  CodeFixture f;
  f.Begin("F");
  TacAddr* s = f.Local(DataType(kStructureType, &six));
  f.Line(Argument, s);
  f.Line(CallByName, f.LinkName("G"));
  f.End();
  SmartRef<CompiledUnit> unit = f.Generate();
  ASSERT_TRUE(unit);
  // Six bytes round up to two words. The stack grows down, so the word at offset 4 is pushed first
  // and the one at offset 0 last, which leaves the structure in memory order at ESP.
  EXPECT_EQ(BodyOf(*unit, 3),
            (Texts{"lea eax,[ebp-0x6]", "push DWORD PTR [eax+0x4]", "push DWORD PTR [eax+0x0]"}));
}

TEST(CGIA32Operands, SSE2KeepsFloatingValuesInXMMRegisters) {
  IA32Options options = AlignedOptions();
  options.mUseSSE2FloatingPointMath = 1;
  EXPECT_EQ(RunOneLine(Add, F64(1.25), F64(2.5), kReal64Type, options), F64(3.75).bits);
  EXPECT_EQ(RunOneLine(Mul, F64(1.5), F64(-2), kReal64Type, options), F64(-3).bits);
  EXPECT_EQ(RunOneLine(Move, F64(6.5), kNoOperand, kReal64Type, options), F64(6.5).bits);

  CodeFixture f;
  f.BeginWithoutScope("F");
  TacAddr* g = f.Global(kReal64Type, "g");
  TacAddr* h = f.Global(kReal64Type, "h");
  // g is copied before it is cleared, so from g = 2.0 the run leaves g at 0.0 and h at 2.0 + 0.5 =
  // 2.5.
  f.Line(Move, g, nullptr, h);
  f.Line(Clear, nullptr, nullptr, g);
  f.Line(Add, h, f.Dbl(0.5), h);
  f.End();
  SmartRef<CompiledUnit> unit = f.Generate(options);
  ASSERT_TRUE(unit);
  const UnitStorage* routine = FindRoutine(*unit, "F");
  // The prologue takes 9 bytes with these options, which puts the first address field at byte 13.
  EXPECT_EQ(routine->mImports[0].offset, 9u + 4);  // F2 0F 10 05: the field after four bytes
  EXPECT_EQ(BodyOf(*unit, 1), Texts{"movsd xmm0,QWORD PTR ds:0x0"});
  TestLinker linker;
  ASSERT_TRUE(linker.Link(*unit)) << linker.Failure();
  *static_cast<double*>(linker.Global("g")) = 2.0;
  GeneratedCallArguments().Call(linker.Entry("F"));
  EXPECT_EQ(*static_cast<double*>(linker.Global("g")), 0.0);
  EXPECT_EQ(*static_cast<double*>(linker.Global("h")), 2.5);
}

// Each constant must load with its exact bits, from its datum (as a Single
// where one holds it exactly); 0 and 1 have their own loads.
TEST(CGIA32Operands, FloatingConstantsLoadTheirExactValue) {
  // An empty datum means that the load needs no memory. Otherwise the name carries the width and
  // the bits of the constant in hex: 0.5 is exact as a Single and becomes %Real32 3F000000, while
  // 0.1 is not and needs all 64 bits.
  struct Case {
    TypedValue constant;
    std::string load;
    std::string datum;
  };
  // -0.0 must not use fldz, which loads +0. Infinity, the NaN and the smallest denormal take a
  // Real64 datum, as 0.1 does.
  const Case cases[] = {
      {F64(0.0), "fldz", ""},
      {F64(1.0), "fld1", ""},
      {F64(-0.0), "fld DWORD PTR ds:0x0", "%Real32 80000000"},
      {F64(0.5), "fld DWORD PTR ds:0x0", "%Real32 3F000000"},
      {F64(-3.0), "fld DWORD PTR ds:0x0", "%Real32 C0400000"},
      {F64(0.1), "fld QWORD PTR ds:0x0", "%Real64 3FB999999999999A"},
      {F64(1e300), "fld QWORD PTR ds:0x0", "%Real64 7E37E43C8800759C"},
      {F64(std::numeric_limits<double>::infinity()), "fld QWORD PTR ds:0x0", "%Real64 7FF0000000000000"},
      {F64(std::numeric_limits<double>::quiet_NaN()), "fld QWORD PTR ds:0x0", "%Real64 7FF8000000000000"},
      {F64(std::numeric_limits<double>::denorm_min()), "fld QWORD PTR ds:0x0", "%Real64 0000000000000001"},
      {F32(0.0f), "fldz", ""},
      {F32(1.0f), "fld1", ""},
      {F32(2.5f), "fld DWORD PTR ds:0x0", "%Real32 40200000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.load);
    CodeFixture f;
    f.Begin("F");
    TacAddr* r = f.Local(c.constant.type);
    bool isDouble = c.constant.type == kReal64Type;
    double value;
    if (isDouble) {
      std::memcpy(&value, &c.constant.bits, sizeof value);
    } else {
      float narrow;
      std::memcpy(&narrow, &c.constant.bits, sizeof narrow);
      value = narrow;
    }
    f.Line(Move, isDouble ? f.Dbl(value) : f.Sgl(static_cast<float>(value)), nullptr, r);
    f.End(r);
    SmartRef<CompiledUnit> unit = f.Generate(AlignedOptions());
    ASSERT_TRUE(unit);
    EXPECT_EQ(BodyOf(*unit, 1), Texts{c.load});
    EXPECT_EQ(LinkItemNames(*FindRoutine(*unit, "F")),
              c.datum.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.datum});
    TestLinker linker;
    ASSERT_TRUE(linker.Link(*unit)) << linker.Failure();
    double result = GeneratedCallArguments().CallDouble(linker.Entry("F"));
    // Bits are compared because -0.0 == 0.0 holds and a NaN equals nothing, so a comparison of
    // values would miss the first and fail on the second.
    uint64_t bits = isDouble ? F64(result).bits : F32(static_cast<float>(result)).bits;
    EXPECT_EQ(bits, c.constant.bits);
  }
}

}  // namespace
