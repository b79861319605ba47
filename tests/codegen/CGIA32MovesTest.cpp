// Data movement, generated and run: moves and clears of every size class,
// structure copies and clears through their loops, byte swaps, addresses,
// and Peek and Poke of every type with each form of offset.
#include <gtest/gtest.h>

#include <cstring>

#include "CodeFixture.h"
#include "TestLinker.h"
#include "engine/GeneratedCodeCall.h"
#include "support/AssertionCapture.h"

namespace {

using Texts = std::vector<std::string>;
using Bytes = std::vector<uint8_t>;

// Matches whole instruction texts, operands included, so the same instruction with another offset
// or register does not count.
size_t Count(const Texts& code, const std::string& text) { return std::count(code.begin(), code.end(), text); }

TEST(CGIA32Moves, StructuresAreClearedAndCopiedWholeAndNoFurther) {
  // The sizes lie around the run lengths that the next two tests pin down, 16 bytes for a copy and
  // 32 for a clear. 1 and 7 hold no whole run, 16 and 32 end exactly on one, and 17 and 40 leave a
  // tail: 40 clears as one run of 32 and 8 bytes more, 100 copies as six runs of 16 and 4 bytes
  // more.
  for (uint32_t size : {1u, 7u, 16u, 17u, 32u, 40u, 100u}) {
    StructureOfSize structure(size);
    CodeFixture f;
    f.BeginWithoutScope("F");
    TacAddr* source = f.Global(structure.Type(), "source");
    TacAddr* copy = f.Global(structure.Type(), "copy");
    TacAddr* cleared = f.Global(structure.Type(), "cleared");
    f.Line(Move, source, nullptr, copy);
    f.Line(Clear, nullptr, nullptr, cleared);
    f.End();
    SmartRef<CompiledUnit> unit = f.Generate();
    ASSERT_TRUE(unit);
    TestLinker linker;
    ASSERT_TRUE(linker.Link(*unit)) << linker.Failure();
    auto* src = static_cast<uint8_t*>(linker.Global("source"));
    auto* dst = static_cast<uint8_t*>(linker.Global("copy"));
    auto* clr = static_cast<uint8_t*>(linker.Global("cleared"));
    // The loop runs one index past the structure to plant a guard byte. Source bytes are i + 1, at
    // most 101 here, so none equals 0 or 0xEE: an uncopied byte, a cleared byte and a copied one
    // can all be told apart, and a copy that ran over would put size + 1 into dst[size].
    for (uint32_t i = 0; i <= size; ++i) {
      src[i] = static_cast<uint8_t>(i + 1);
      dst[i] = 0xEE;
      clr[i] = 0xEE;
    }
    GeneratedCallArguments().Call(linker.Entry("F"));
    EXPECT_EQ(Bytes(dst, dst + size), Bytes(src, src + size)) << size;
    EXPECT_EQ(dst[size], 0xEE) << size;
    EXPECT_EQ(Bytes(clr, clr + size), Bytes(size, 0)) << size;
    EXPECT_EQ(clr[size], 0xEE) << size;
  }
}

TEST(CGIA32Moves, ClearLoopsOverWholeThirtyTwoByteRuns) {
  StructureOfSize forty(40);
  StructureOfSize seven(7);
  CodeFixture f;
  f.Begin("F");
  TacAddr* a = f.Local(forty.Type());
  TacAddr* b = f.Local(seven.Type());
  f.Line(Clear, nullptr, nullptr, a);
  f.Line(Clear, nullptr, nullptr, b);
  f.End();
  SmartRef<CompiledUnit> unit = f.Generate();
  ASSERT_TRUE(unit);
  Texts code = Disassembly(*FindRoutine(*unit, "F"));
  // Index 3 skips the prologue. 40 bytes are 1 * 32 + 8, so ECX counts one pass of eight word
  // stores, and the two stores after the loop cover the last 8 from the advanced EAX. The loop
  // target 0x13 is the first store: 9 bytes of prologue, then 3 for LEA, 2 for XOR and 5 for MOV
  // ECX make 19.
  EXPECT_EQ(Texts(code.begin() + 3, code.begin() + 20),
            (Texts{"lea eax,[ebp-0x28]", "xor edx,edx", "mov ecx,0x1", "mov DWORD PTR [eax+0x0],edx",
                   "mov DWORD PTR [eax+0x4],edx", "mov DWORD PTR [eax+0x8],edx", "mov DWORD PTR [eax+0xc],edx",
                   "mov DWORD PTR [eax+0x10],edx", "mov DWORD PTR [eax+0x14],edx", "mov DWORD PTR [eax+0x18],edx",
                   "mov DWORD PTR [eax+0x1c],edx", "add eax,0x20", "loop 0x13", "mov DWORD PTR [eax+0x0],edx",
                   "mov DWORD PTR [eax+0x4],edx", "lea eax,[ebp-0x31]", "xor edx,edx"}));
  // Seven bytes have no 32-byte run, so neither ECX nor a loop is needed: 4 + 2 + 1 bytes are
  // stored from EDX, DX and DL, each at the offset where the previous store ended.
  EXPECT_EQ(Texts(code.begin() + 20, code.begin() + 23),
            (Texts{"mov DWORD PTR [eax+0x0],edx", "mov WORD PTR [eax+0x4],dx", "mov BYTE PTR [eax+0x6],dl"}));
}

TEST(CGIA32Moves, BlockCopyLoopsOverSixteenByteRunsThroughTheStack) {
  StructureOfSize seventeen(17);
  StructureOfSize sixteen(16);
  CodeFixture f;
  f.Begin("F");
  TacAddr* a = f.Local(seventeen.Type());
  TacAddr* b = f.Local(seventeen.Type());
  TacAddr* c = f.Local(sixteen.Type());
  TacAddr* d = f.Local(sixteen.Type());
  f.Line(Move, a, nullptr, b);
  f.Line(Move, c, nullptr, d);
  f.End();
  SmartRef<CompiledUnit> unit = f.Generate();
  ASSERT_TRUE(unit);
  Texts code = Disassembly(*FindRoutine(*unit, "F"));
  // ECX holds the source, EAX the destination and EDX the run count, so the loop passes its words
  // over the stack instead of through a data register. Each text is expected once because only the
  // 17-byte copy loops; its last byte then goes through DL, free once the count is used up.
  EXPECT_EQ(Count(code, "push DWORD PTR [ecx+0x0]"), 1u);
  EXPECT_EQ(Count(code, "pop DWORD PTR [eax+0xc]"), 1u);
  EXPECT_EQ(Count(code, "dec edx"), 1u);
  EXPECT_EQ(Count(code, "mov dl,BYTE PTR [ecx+0x0]"), 1u);
  // Sixteen bytes: four word moves and no loop.
  EXPECT_EQ(Count(code, "mov edx,DWORD PTR [ecx+0xc]"), 1u);
}

TEST(CGIA32Moves, ScalarMovesAndClearsKeepTheirWidths) {
  CodeFixture f;
  f.Begin("F");
  TacAddr* d = f.Local(kReal64Type);
  TacAddr* s = f.Local(kReal32Type);
  TacAddr* wide = f.Local(kSInt64Type);
  TacAddr* narrow = f.Local(kSInt32Type);
  TacAddr* result = f.Local(kReal64Type);
  f.Params({d, narrow});
  // The order matters: d is narrowed into s before the Clear wipes it, and s is read only
  // afterwards. A Move between types of different width converts, here Real64 to Real32 and a
  // signed word to 64 bits.
  f.Line(Move, d, nullptr, s);
  f.Line(Move, narrow, nullptr, wide);
  f.Line(Clear, nullptr, nullptr, d);
  f.Line(Convert, wide, nullptr, result);
  f.Line(Add, result, s, result);
  f.End(result);
  SmartRef<CompiledUnit> unit = f.Generate(AlignedOptions());
  ASSERT_TRUE(unit);
  TestLinker linker(TestLinker::RuntimeEntries());
  ASSERT_TRUE(linker.Link(*unit)) << linker.Failure();
  // 0.1 has no exact binary form, so passing through the Real32 changes it to about 0.1000000015,
  // and the expected sum uses 0.1f to show that the narrowing took place. The -3 shows the sign
  // extension: with a zero high word, wide would be 4294967293.
  double got = GeneratedCallArguments().Double(0.1).Word(-3).CallDouble(linker.Entry("F"));
  EXPECT_EQ(got, -3.0 + static_cast<double>(0.1f));
}

// A variable's zero that a Move overwrites a few computing lines on, none
// reading it, is never stored; a read, a label or a call in between keeps it.
TEST(CGIA32Moves, AClearOverwrittenBeforeAnyReadStoresNoZero) {
  enum Between { kProductOfAnother, kReadOfItself, kLabel, kCall };
  struct ClearCase {
    const char* label;
    Between between;
    bool zeroStored;
    int32_t expected;  // v from 77, with p = 5
  };
  // With p = 5 the product gives 10 and the other cases give 5. Starting v at 77 makes a wrongly
  // dropped zero visible in the read case, where v + p would be 82. After a label or a call v ends
  // as 5 either way, so there only the scan of the code tells whether the zero was stored.
  for (const ClearCase& c : {ClearCase{"a product of another", kProductOfAnother, false, 10},
                             ClearCase{"a read of itself", kReadOfItself, true, 5},
                             ClearCase{"a label", kLabel, true, 5},
                             ClearCase{"a call", kCall, true, 5}}) {
    CodeFixture f;
    f.BeginWithoutScope("F");
    TacAddr* v = f.Global(kSInt32Type, "v");
    TacAddr* p = f.Global(kSInt32Type, "p");
    TacAddr* t = f.Global(kSInt32Type, "t");
    f.Line(Clear, nullptr, nullptr, v);
    switch (c.between) {
      case kProductOfAnother:
        f.Line(Mul, p, f.Int(2), t);
        break;
      case kReadOfItself:
        f.Line(Add, v, p, t);
        break;
      case kLabel:
        // No line jumps to this label; its presence alone has to keep the zero.
        f.Line(Label, f.Int(1));
        f.Line(Move, p, nullptr, t);
        break;
      case kCall:
        f.Line(CallByName, f.LinkName("G"));
        f.Line(Move, p, nullptr, t);
        break;
    }
    f.Line(Move, t, nullptr, v);
    f.End();
    // G is empty and exists so that the call in F has a target when the unit is linked; it is
    // generated in every case, called in one.
    f.BeginWithoutScope("G");
    f.End();
    SmartRef<CompiledUnit> unit = f.Generate();
    ASSERT_TRUE(unit) << c.label;
    Texts code = Disassembly(*FindRoutine(*unit, "F"));
    // A zero is recognised by the XOR that makes it in a register, matched at the start of the
    // text. This works only while nothing else in F needs an XOR, so a line added to a case must
    // not bring one in.
    bool zero = std::any_of(code.begin(), code.end(), [](const std::string& text) { return text.rfind("xor", 0) == 0; });
    EXPECT_EQ(zero, c.zeroStored) << c.label;
    TestLinker linker;
    ASSERT_TRUE(linker.Link(*unit)) << linker.Failure();
    *static_cast<int32_t*>(linker.Global("v")) = 77;
    *static_cast<int32_t*>(linker.Global("p")) = 5;
    GeneratedCallArguments().Call(linker.Entry("F"));
    EXPECT_EQ(*static_cast<int32_t*>(linker.Global("v")), c.expected) << c.label;
  }
}

TEST(CGIA32Moves, SwapBytesReversesInPlaceToo) {
  CodeFixture f;
  f.BeginWithoutScope("F");
  TacAddr* wide = f.Global(kSInt64Type, "wide");
  TacAddr* half = f.Global(kUInt16Type, "half");
  TacAddr* halfOut = f.Global(kUInt16Type, "halfOut");
  TacAddr* word = f.Global(kUInt32Type, "word");
  // In place, each half of the 64-bit value ends up in the other: the low word 0x04030201 reversed
  // is 0x01020304, the new high word. Both words must therefore be read before either is written
  // back.
  f.Line(SwapBytes, wide, nullptr, wide);
  f.Line(SwapBytes, half, nullptr, halfOut);
  f.Line(SwapBytes, word, nullptr, word);
  f.End();
  SmartRef<CompiledUnit> unit = f.Generate();
  ASSERT_TRUE(unit);
  TestLinker linker;
  ASSERT_TRUE(linker.Link(*unit)) << linker.Failure();
  *static_cast<uint64_t*>(linker.Global("wide")) = 0x0807060504030201ull;
  *static_cast<uint16_t*>(linker.Global("half")) = 0x1234;
  *static_cast<uint32_t*>(linker.Global("word")) = 0x11223344;
  GeneratedCallArguments().Call(linker.Entry("F"));
  EXPECT_EQ(*static_cast<uint64_t*>(linker.Global("wide")), 0x0102030405060708ull);
  EXPECT_EQ(*static_cast<uint16_t*>(linker.Global("halfOut")), 0x3412);
  EXPECT_EQ(*static_cast<uint32_t*>(linker.Global("word")), 0x44332211u);

  CodeFixture bad;
  bad.BeginWithoutScope("F");
  TacAddr* flag = bad.Global(kBooleanType, "flag");
  bad.Line(SwapBytes, flag, nullptr, flag);
  bad.End();
  // The capture has to exist before Generate, since the assertion is raised while code is
  // generated. A Boolean is a single byte and has nothing to swap; comparing the whole list also
  // shows that no second assertion follows.
  AssertionCapture capture;
  bad.Generate();
  EXPECT_EQ(capture.Messages(), std::vector<std::string>{"failed assertion: \rillegal swap size"});
}

TEST(CGIA32Moves, SwapBytesOfACachedVariableReadsItAgain) {
  CodeFixture f;
  f.Begin("F");
  TacAddr* x = f.Local(kUInt32Type);
  TacAddr* y = f.Local(kUInt32Type);
  f.Params({x});
  f.Line(Move, x, nullptr, y);
  f.Line(SwapBytes, y, nullptr, y);
  // After the swap y is 0x00000001 and the sum is 2. If the Add took y from a register filled
  // before the swap, it would give 0x02000000.
  f.Line(Add, y, y, y);
  f.End(y);
  SmartRef<CompiledUnit> unit = f.Generate();
  ASSERT_TRUE(unit);
  TestLinker linker;
  ASSERT_TRUE(linker.Link(*unit)) << linker.Failure();
  EXPECT_EQ(GeneratedCallArguments().Word(0x01000000).Call(linker.Entry("F")), 2u);
}

// Peek(p, offset) and Poke(value, offset, p) for one type and offset form.
struct Access {
  MainType type;
  uint64_t stored;   // the bytes at p + 4, little-endian
  // Types narrower than a word come back widened to 32 bits, by sign or by zero: the byte 0x80 is
  // peeked as 0xFFFFFF80 for a signed type, while 0xF0 stays 0xF0 for an unsigned one.
  uint64_t peeked;   // what the routine returns
};

enum class OffsetForm { kNone, kConstant, kVariable };

// Builds one routine of each kind, then peeks from one buffer and pokes into another. All three
// forms must reach byte 4: without an offset the pointer itself is moved on by 4, otherwise it
// stays at the start and the constant or the variable adds the 4. The callers pass the word 4 in
// every form, so the signature stays the same even where the routine ignores it.
void CheckPeekAndPoke(const Access& access, OffsetForm form) {
  CodeFixture f;
  f.Begin("Peek");
  TacAddr* p = f.Local(kPtrType);
  TacAddr* i = f.Local(kSInt32Type);
  TacAddr* r = f.Local(access.type);
  f.Params({p, i});
  TacAddr* offset = form == OffsetForm::kNone ? nullptr : form == OffsetForm::kConstant ? f.Int(4) : i;
  f.Line(Peek, p, offset, r);
  f.End(r);
  f.Begin("Poke");
  TacAddr* q = f.Local(kPtrType);
  TacAddr* j = f.Local(kSInt32Type);
  TacAddr* v = f.Local(access.type);
  f.Params({q, j, v});
  offset = form == OffsetForm::kNone ? nullptr : form == OffsetForm::kConstant ? f.Int(4) : j;
  f.Line(Poke, v, offset, q);
  f.End();
  SmartRef<CompiledUnit> unit = f.Generate();
  ASSERT_TRUE(unit);
  TestLinker linker;
  ASSERT_TRUE(linker.Link(*unit)) << linker.Failure();

  uint8_t buffer[24];
  std::memset(buffer, 0xCC, sizeof buffer);
  std::memcpy(buffer + 4, &access.stored, 8);
  uint8_t* base = form == OffsetForm::kNone ? buffer + 4 : buffer;
  uint32_t size = DataType(access.type).StorageSize();
  GeneratedCallArguments peek;
  peek.Pointer(base).Word(4);
  uint64_t got;
  // Floating results are returned on the FPU stack, the others in EAX or EDX:EAX, so the call must
  // be chosen by type before size. Results are compared as bits; a Real32 returned as a double
  // narrows back without loss.
  if (access.type == kReal64Type) {
    double d = peek.CallDouble(linker.Entry("Peek"));
    std::memcpy(&got, &d, 8);
  } else if (access.type == kReal32Type) {
    float s = static_cast<float>(peek.CallDouble(linker.Entry("Peek")));
    uint32_t bits;
    std::memcpy(&bits, &s, 4);
    got = bits;
  } else if (size == 8) {
    got = peek.Call64(linker.Entry("Peek"));
  } else {
    got = peek.Call(linker.Entry("Peek"));
  }
  EXPECT_EQ(got, access.peeked) << int(access.type) << " form " << int(form);

  uint8_t target[24];
  std::memset(target, 0xCC, sizeof target);
  uint8_t* targetBase = form == OffsetForm::kNone ? target + 4 : target;
  GeneratedCallArguments poke;
  poke.Pointer(targetBase).Word(4);
  // The value is passed as raw bits, which suits the floating types too, because arguments lie on
  // the stack: two words for an 8-byte type, one word for anything smaller.
  if (size == 8) {
    poke.Int64(access.stored);
  } else {
    poke.Word(static_cast<uint32_t>(access.stored));
  }
  poke.Call(linker.Entry("Poke"));
  EXPECT_EQ(Bytes(target + 4, target + 4 + size), Bytes(buffer + 4, buffer + 4 + size))
      << int(access.type) << " form " << int(form);
  // The bytes on both sides of the stored value must keep their 0xCC, so a Poke of a narrow type
  // that wrote a whole word would fail here.
  EXPECT_EQ(target[4 + size], 0xCC);
  EXPECT_EQ(target[3], 0xCC);
}

TEST(CGIA32Moves, PeekAndPokeEveryTypeWithEveryOffsetForm) {
  float half = 0.5f;
  uint32_t halfBits;
  std::memcpy(&halfBits, &half, 4);
  // Narrow values have their top bit set, Boolean aside, so that sign and zero extension differ:
  // 0x8001 appears once as signed and once as unsigned with different results. Nine types with
  // three forms make 27 runs.
  const Access accesses[] = {
      {kSInt8Type, 0x80, 0xFFFFFF80u},     {kUInt8Type, 0xF0, 0xF0},
      {kBooleanType, 0x01, 1},             {kSInt16Type, 0x8001, 0xFFFF8001u},
      {kUInt16Type, 0x8001, 0x8001},       {kSInt32Type, 0x12345678, 0x12345678},
      {kReal32Type, halfBits, halfBits},   {kReal64Type, 0x3FF8000000000000ull, 0x3FF8000000000000ull},
      {kSInt64Type, 0x0123456789ABCDEFull, 0x0123456789ABCDEFull},
  };
  for (const Access& access : accesses) {
    for (OffsetForm form : {OffsetForm::kNone, OffsetForm::kConstant, OffsetForm::kVariable}) {
      CheckPeekAndPoke(access, form);
    }
  }
}

TEST(CGIA32Moves, StructuresArePeekedAndPokedThroughThePointer) {
  StructureOfSize structure(10);
  CodeFixture f;
  f.Begin("F");
  TacAddr* p = f.Local(kPtrType);
  TacAddr* s = f.Local(structure.Type());
  f.Params({p});
  // The ten bytes travel through the local s: bytes 0 to 9 of the buffer are read into it and
  // written to bytes 12 to 21. The buffer holds its own indices, so byte 22 still being 22 shows
  // that the copy stopped in time.
  f.Line(Peek, p, f.Int(0), s);
  f.Line(Poke, s, f.Int(12), p);
  f.End();
  SmartRef<CompiledUnit> unit = f.Generate();
  ASSERT_TRUE(unit);
  TestLinker linker;
  ASSERT_TRUE(linker.Link(*unit)) << linker.Failure();
  uint8_t buffer[24];
  for (int i = 0; i < 24; ++i) buffer[i] = static_cast<uint8_t>(i);
  GeneratedCallArguments().Pointer(buffer).Call(linker.Entry("F"));
  EXPECT_EQ(Bytes(buffer + 12, buffer + 22), (Bytes{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(buffer[22], 22);
}

TEST(CGIA32Moves, AddressOfStackGlobalAndField) {
  CodeFixture f;
  f.Begin("F");
  TacAddr* self = f.Local(kPtrType);
  TacAddr* local = f.Local(kSInt32Type);
  TacAddr* p = f.Local(kPtrType);
  TacAddr* field = f.Field(kSInt32Type, 8);
  f.Params({self});
  // The object base is self + 4 and the field lies 8 beyond it, so the field is at byte 12, which
  // is object[3].
  f.Line(SetObjectBase, self, f.Int(4));
  f.Line(Move, f.Int(7), nullptr, local);
  f.Line(AddressOf, local, nullptr, p);
  // Reading local through its address works only if the 7 has reached memory by now and is not
  // just held in a register.
  f.Line(Peek, p, nullptr, field);
  f.Line(AddressOf, field, nullptr, p);
  // p now points at the field, so offset 4 reaches byte 16, object[4], and leaves the 7 in
  // object[3] alone.
  f.Line(Poke, f.Int(9), f.Int(4), p);
  f.End(p);
  SmartRef<CompiledUnit> unit = f.Generate();
  ASSERT_TRUE(unit);
  TestLinker linker;
  ASSERT_TRUE(linker.Link(*unit)) << linker.Failure();
  int32_t object[8] = {};
  uint32_t address = GeneratedCallArguments().Pointer(object).Call(linker.Entry("F"));
  EXPECT_EQ(address, reinterpret_cast<uintptr_t>(&object[3]));
  EXPECT_EQ(object[3], 7);
  EXPECT_EQ(object[4], 9);
}

}  // namespace
