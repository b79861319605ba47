// The compiler-made routines of structures and of their fields, line by
// line: parameter order, link names, offsets, sizes and run-time entries.
#include "StructureFixture.h"

namespace {

using StructureRoutineTest = StructureTest;

// The fields are packed without padding, so each offset is the sum of the sizes before it: a 0, b
// 4, c 12, d 13, p 15, samples 23, flags 39, names 43, tag 67, cp 69, txt 73. The expected text
// swaps scalars in place and hands nested structures and arrays to their own EndianSwap routines.
TEST_F(StructureRoutineTest, EndianSwapVisitsEveryMultiByteValueOnce) {
  StructureDeclaration* point = Structure("Point");
  Field(point, "x", DataType(kSInt32Type), 4);
  Field(point, "y", DataType(kSInt32Type), 4);
  StructureDeclaration* s = Structure("Header");
  Field(s, "a", DataType(kSInt32Type), 4);
  Field(s, "b", DataType(kReal64Type), 8);
  Field(s, "c", DataType(kBooleanType), 1);
  Field(s, "d", DataType(kSInt16Type), 2);
  Field(s, "p", TypeOf(point), 8);
  // Upper bound 3 means four elements, 0 to 3, hence 16 bytes. The swapper emits one call for the
  // whole array, with the address of its first element.
  Field(s, "samples", DataType(kSInt32Type).MakeArray(1), 16, 3);
  Field(s, "flags", DataType(kUInt8Type).MakeArray(1), 4, 3);
  Field(s, "names", DataType(kStringType).MakeArray(1), 24, 2, 8);
  Field(s, "tag", DataType(kExternalCStringType), 2, -1, 2);  // text: left alone
  Field(s, "cp", DataType(kExternalCStringType), 4);           // a pointer: swapped
  Field(s, "txt", DataType(kStringType), 4, -1, 4);
  // The type names a structure that was never built. The field takes no bytes and the swapper is
  // expected to emit no line for it.
  Field(s, "lost", DataType(QUORstring("Missing")), 0);
  // The temporaries are listed in the order they are made: self, then one holder per value width,
  // then the address for calls. c, flags, names, tag, txt and lost leave no trace in the text, so
  // a stray swap of one of them would fail the comparison.
  EXPECT_EQ(Routine(MakeEndianSwapper(s), {"self", "w2", "w4", "w8", "addr"}),
            "FunctionEntry str \"Net.Header.EndianSwap\", scope -> -\n"
            "Parameter -, - -> self\n"
            "Peek self, i32 0 -> w4\nSwapBytes w4, - -> w4\nPoke w4, i32 0 -> self\n"
            "Peek self, i32 4 -> w8\nSwapBytes w8, - -> w8\nPoke w8, i32 4 -> self\n"
            "Peek self, i32 13 -> w2\nSwapBytes w2, - -> w2\nPoke w2, i32 13 -> self\n"
            "Add self, i32 15 -> addr\nArgument addr, - -> -\nCallByName str \"Net.Point.EndianSwap\", - -> -\n"
            "Add self, i32 23 -> addr\nArgument addr, - -> -\n"
            "CallByName str \"Net.Header.samples.EndianSwap\", - -> -\n"
            "Peek self, i32 69 -> w4\nSwapBytes w4, - -> w4\nPoke w4, i32 69 -> self\n"
            "FunctionBody -, - -> -\n");
  // Point uses just w4, yet its scope must hold the same five variables, because Routine checks
  // the number of symbols against this list. The holders are thus made whether or not a field
  // needs them.
  EXPECT_EQ(Routine(MakeEndianSwapper(point), {"self", "w2", "w4", "w8", "addr"}),
            "FunctionEntry str \"Net.Point.EndianSwap\", scope -> -\n"
            "Parameter -, - -> self\n"
            "Peek self, i32 0 -> w4\nSwapBytes w4, - -> w4\nPoke w4, i32 0 -> self\n"
            "Peek self, i32 4 -> w4\nSwapBytes w4, - -> w4\nPoke w4, i32 4 -> self\n"
            "FunctionBody -, - -> -\n");
}

TEST_F(StructureRoutineTest, StringValueRoutinesSwapOnlyForTheOtherByteOrder) {
  StructureDeclaration* s = Structure("Header");
  Field(s, "a", DataType(kSInt32Type), 4);
  Field(s, "b", DataType(kReal64Type), 8);
  // When flag is True the jump goes straight to the conversion. Otherwise the structure is first
  // copied and ref is pointed at the copy, so the swap never alters the caller's structure. The
  // size passed to the intrinsic is 12, the 4 bytes of a plus the 8 of b.
  EXPECT_EQ(Routine(MakeStringValueGetter(s), {"ref", "flag", "text", "copy"}),
            "FunctionEntry str \"Net.Header.StringValue.Get\", scope -> -\n"
            "Parameter -, - -> flag\nParameter -, - -> ref\n"
            "IfEQI flag, bool 1 -> L1\n"
            "Peek ref, i32 0 -> copy\nAddressOf copy, - -> ref\n"
            "Argument ref, - -> -\nCallByName str \"Net.Header.EndianSwap\", - -> -\n"
            "Label L1, - -> -\n"
            "Argument ref, - -> -\nArgument i32 12, - -> -\nCallIntrinsic i32 51, - -> text\n"
            "FunctionBody text, - -> -\n");
  // The setter stores the text first and swaps afterwards, in place, since the bytes arrive in the
  // other order. No copy is needed here because the structure is being overwritten anyway. The
  // arguments are the address, offset 0, 12 bytes and the text.
  EXPECT_EQ(Routine(MakeStringValueSetter(s), {"p", "flag", "text"}),
            "FunctionEntry str \"Net.Header.StringValue.Set\", scope -> -\n"
            "Parameter -, - -> text\nParameter -, - -> flag\nParameter -, - -> p\n"
            "Argument p, - -> -\nArgument i32 0, - -> -\nArgument i32 12, - -> -\nArgument text, - -> -\n"
            "CallIntrinsic i32 50, - -> -\n"
            "IfEQI flag, bool 1 -> L1\n"
            "Argument p, - -> -\nCallByName str \"Net.Header.EndianSwap\", - -> -\n"
            "Label L1, - -> -\n"
            "FunctionBody -, - -> -\n");
  // A big-endian target skips the swap for False.
  mContext.mTargetBigEndian = 1;
  // The routine is made again after the target changes: the byte order is settled while the code
  // is generated, and only the constant compared with flag differs.
  std::string bigEndian = Routine(MakeStringValueSetter(s), {"p", "flag", "text"});
  EXPECT_NE(bigEndian.find("IfEQI flag, bool 0 -> L1\n"), std::string::npos) << bigEndian;
}

TEST_F(StructureRoutineTest, ArrayFieldRoutinesTestBoundsAndAddTheFieldOffset) {
  StructureDeclaration* s = Structure("Packet");
  Field(s, "kind", DataType(kSInt32Type), 4);
  StructureFieldDeclaration* samples = Field(s, "Samples", DataType(kSInt32Type).MakeArray(1), 16, 3);
  // The chain comes back in a fixed order that the indexes below rely on: Get, Set, then
  // EndianSwap.
  std::vector<SemRef> routines = Chain(MakeArrayFieldAccessors(samples, Int(3), SemRef()));
  ASSERT_EQ(routines.size(), 3u);
  // r is cleared before the bounds tests, so an index outside 0 to 3 returns zero after the call
  // to intrinsic 106. For index 2 the scaled index is 8 and p moves on by the field offset 4, so
  // the read is at byte 12 of the structure.
  EXPECT_EQ(Routine(routines[0], {"p", "index", "r"}),
            "FunctionEntry str \"Net.Packet.Samples.Get\", scope -> -\n"
            "Parameter -, - -> index\nParameter -, - -> p\n"
            "Clear -, - -> r\n"
            "IfLTI index, i32 0 -> L1\nIfLTI i32 3, index -> L1\n"
            "Mul index, i32 4 -> index\nAdd p, i32 4 -> p\n"
            "Peek p, index -> r\n"
            "Jump -, - -> L2\nLabel L1, - -> -\nCallIntrinsic i32 106, - -> -\nLabel L2, - -> -\n"
            "FunctionBody r, - -> -\n");
  // The parameters are taken last to first: value, index, p. A bad index jumps past the Poke, so
  // nothing is stored. Index 3 writes at 4 + 12 = 16, the last four bytes of the 20-byte
  // structure.
  EXPECT_EQ(Routine(routines[1], {"p", "index", "value"}),
            "FunctionEntry str \"Net.Packet.Samples.Set\", scope -> -\n"
            "Parameter -, - -> value\nParameter -, - -> index\nParameter -, - -> p\n"
            "IfLTI index, i32 0 -> L1\nIfLTI i32 3, index -> L1\n"
            "Mul index, i32 4 -> index\nAdd p, i32 4 -> p\n"
            "Poke value, index -> p\n"
            "Jump -, - -> L2\nLabel L1, - -> -\nCallIntrinsic i32 106, - -> -\nLabel L2, - -> -\n"
            "FunctionBody -, - -> -\n");
  // No field offset is added here: p is already the address of the first element, as the
  // structure's own swapper passes it. The test sits at the top of the loop, so i runs through 0,
  // 1, 2 and 3 and leaves once 3 is less than i.
  EXPECT_EQ(Routine(routines[2], {"p", "i", "off", "v"}),
            "FunctionEntry str \"Net.Packet.Samples.EndianSwap\", scope -> -\n"
            "Parameter -, - -> p\nClear -, - -> i\n"
            "Label L1, - -> -\nIfLTI i32 3, i -> L2\n"
            "Mul i, i32 4 -> off\n"
            "Peek p, off -> v\nSwapBytes v, - -> v\nPoke v, off -> p\n"
            "Add i32 1, i -> i\nJump -, - -> L1\nLabel L2, - -> -\n"
            "FunctionBody -, - -> -\n");
}

TEST_F(StructureRoutineTest, ArrayElementKindsChooseTheAccessAndWhetherToSwap) {
  StructureDeclaration* point = Structure("Point");
  Field(point, "x", DataType(kSInt32Type), 4);
  Field(point, "y", DataType(kSInt32Type), 4);
  StructureDeclaration* one = Structure("One");
  Field(one, "b", DataType(kUInt8Type), 1);
  StructureDeclaration* s = Structure("Packet");
  StructureFieldDeclaration* names = Field(s, "names", DataType(kStringType).MakeArray(1), 24, 2, 8);
  // Ten elements of 8 bytes, placed behind the 24 bytes of names.
  StructureFieldDeclaration* pts = Field(s, "pts", TypeOf(point).MakeArray(1), 80, 9);

  std::vector<SemRef> text = Chain(MakeArrayFieldAccessors(names, Int(2), Int(8)));
  ASSERT_EQ(text.size(), 2u);
  // The offset is added even when it is 0. Text elements are fetched by an intrinsic that takes
  // the address, the scaled index and the element size, so index 2 reads 8 bytes from byte 16.
  EXPECT_EQ(Routine(text[0], {"p", "index", "r"}),
            "FunctionEntry str \"Net.Packet.names.Get\", scope -> -\n"
            "Parameter -, - -> index\nParameter -, - -> p\nClear -, - -> r\n"
            "IfLTI index, i32 0 -> L1\nIfLTI i32 2, index -> L1\n"
            "Mul index, i32 8 -> index\nAdd p, i32 0 -> p\n"
            "Argument p, - -> -\nArgument index, - -> -\nArgument i32 8, - -> -\nCallIntrinsic i32 49, - -> r\n"
            "Jump -, - -> L2\nLabel L1, - -> -\nCallIntrinsic i32 106, - -> -\nLabel L2, - -> -\n"
            "FunctionBody r, - -> -\n");
  std::string set = Routine(text[1], {"p", "index", "value"});
  EXPECT_NE(set.find("Argument p, - -> -\nArgument index, - -> -\nArgument i32 8, - -> -\nArgument value, - -> -\n"
                     "CallIntrinsic i32 50, - -> -\n"),
            std::string::npos)
      << set;

  std::vector<SemRef> points = Chain(MakeArrayFieldAccessors(pts, Int(9), SemRef()));
  ASSERT_EQ(points.size(), 3u);
  // Get for a structure element returns a reference to the element, not a copy, and the type of
  // the FunctionBody operand is where that shows.
  EXPECT_EQ(points[0]->Code()->Tail()->opA->mType, TypeOf(point).MakeReference());
  std::string get = Routine(points[0], {"p", "index", "r"});
  // An address is computed and nothing is read: index 1 gives 8, plus the field offset 24, so r is
  // p + 32.
  EXPECT_NE(get.find("Mul index, i32 8 -> index\nAdd p, i32 24 -> p\nAdd p, index -> r\n"), std::string::npos) << get;
  // Structure elements are swapped by calling their own routine with the address of each one, so
  // the fourth variable is an address here instead of a loaded value.
  std::string swap = Routine(points[2], {"p", "i", "off", "e"});
  EXPECT_NE(swap.find("IfLTI i32 9, i -> L2\nMul i, i32 8 -> off\n"
                      "Add p, off -> e\nArgument e, - -> -\nCallByName str \"Net.Point.EndianSwap\", - -> -\n"),
            std::string::npos)
      << swap;

  // Single bytes and text are never swapped: Get and Set only.
  for (const DataType& element : {DataType(kBooleanType), DataType(kSInt8Type), DataType(kUInt8Type), TypeOf(one)}) {
    // One holds a single byte, so an array of it has nothing to swap either. Each pass adds
    // another field called "bytes" to s, which only makes s larger; the accessors are made from
    // the field just returned.
    StructureFieldDeclaration* f = Field(s, "bytes", element.MakeArray(1), 4, 3);
    EXPECT_EQ(Chain(MakeArrayFieldAccessors(f, Int(3), SemRef())).size(), 2u) << TypeToName(element).CString();
  }
}

TEST_F(StructureRoutineTest, SizedStringSettersStoreWithinTheField) {
  // The offsets that appear below follow from the sizes: n at 0, name at 2, c at 10, w at 18 and
  // pascal at 26.
  StructureDeclaration* s = Structure("Rec");
  Field(s, "n", DataType(kSInt16Type), 2);
  StructureFieldDeclaration* name = Field(s, "name", DataType(kStringType), 8, -1, 8);
  StructureFieldDeclaration* c = Field(s, "c", DataType(kExternalCStringType), 8, -1, 8);
  StructureFieldDeclaration* w = Field(s, "w", DataType(kExternalWStringType), 8, -1, 8);
  StructureFieldDeclaration* pascal = Field(s, "pascal", DataType(kExternalPStringType), 300, -1, 300);

  std::vector<SemRef> text = Chain(MakeStringFieldAccessors(name, 8));
  ASSERT_EQ(text.size(), 2u);
  // A sized string field needs no bounds test and no cleared result: the intrinsic gets the
  // address, offset 2 and the declared size 8, and its result is returned as it is.
  EXPECT_EQ(Routine(text[0], {"p", "r"}),
            "FunctionEntry str \"Net.Rec.name.Get\", scope -> -\n"
            "Parameter -, - -> p\n"
            "Argument p, - -> -\nArgument i32 2, - -> -\nArgument i32 8, - -> -\nCallIntrinsic i32 49, - -> r\n"
            "FunctionBody r, - -> -\n");
  // The size 8 goes in before the text, so the store is given the field's limit and not the length
  // of s.
  EXPECT_EQ(Routine(text[1], {"p", "s"}),
            "FunctionEntry str \"Net.Rec.name.Set\", scope -> -\n"
            "Parameter -, - -> s\nParameter -, - -> p\n"
            "Argument p, - -> -\nArgument i32 2, - -> -\nArgument i32 8, - -> -\nArgument s, - -> -\n"
            "CallIntrinsic i32 50, - -> -\n"
            "FunctionBody -, - -> -\n");
  // The C text's last byte is never written; wide text goes through UTF-16.
  EXPECT_NE(Routine(Chain(MakeCStringFieldAccessors(c, 8))[1], {"p", "s"})
                .find("Argument i32 10, - -> -\nArgument i32 7, - -> -\nArgument s, - -> -\nCallIntrinsic i32 50"),
            std::string::npos);
  // Wide text passes the full 8 as its size, where the C text above passes 7, and it uses
  // intrinsic 52 instead of 50.
  EXPECT_NE(Routine(Chain(MakeWStringFieldAccessors(w, 8))[1], {"p", "s"})
                .find("Argument i32 18, - -> -\nArgument i32 8, - -> -\nArgument s, - -> -\nCallIntrinsic i32 52"),
            std::string::npos);
  // At most 255 text bytes behind the length byte, whatever the size.
  std::vector<SemRef> pascalRoutines = Chain(MakePStringFieldAccessors(pascal, 300));
  ASSERT_EQ(pascalRoutines.size(), 2u);
  // The length byte is at 26 and the text starts at 27. A null s jumps to L1 with b still 0, so
  // just a zero length is written. Otherwise the length is read from s, and a value of 255 or more
  // is replaced by 255: for 300 characters the length byte becomes 255, matching the limit given
  // to the store.
  EXPECT_EQ(Routine(pascalRoutines[1], {"p", "s", "n", "b"}),
            "FunctionEntry str \"Net.Rec.pascal.Set\", scope -> -\n"
            "Parameter -, - -> s\nParameter -, - -> p\n"
            "Clear -, - -> b\nIfEQI s, i32 0 -> L1\n"
            "Argument p, - -> -\nArgument i32 27, - -> -\nArgument i32 255, - -> -\nArgument s, - -> -\n"
            "CallIntrinsic i32 50, - -> -\n"
            "Peek s, i32 12 -> n\nConvert n, - -> b\nIfLTI n, i32 255 -> L1\nMove i32 255, - -> b\n"
            "Label L1, - -> -\nPoke b, i32 26 -> p\n"
            "FunctionBody -, - -> -\n");
}

}  // namespace
