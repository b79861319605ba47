// Structures and fields: lookup, printed lines, cloning, the empty structure.
#include <gtest/gtest.h>

#include "declarations/ModuleDeclaration.h"
#include "declarations/StructureDeclaration.h"
#include "DeclarationFixtures.h"
#include "support/AssertionCapture.h"

namespace {

// The field comes from new and is not freed here, so each caller passes it to AddField or wraps it
// in a Held. The default arguments equal those of a new field, so a test names only what it
// changes.
StructureFieldDeclaration* Field(const char* name, const DataType& type, int32_t stringSize = 0,
                                 int32_t upperBound = -1) {
    StructureFieldDeclaration* f = new StructureFieldDeclaration;
    f->SetName(Q(name));
    f->mType = type;
    f->mStringSize = stringSize;
    f->mUpperBound = upperBound;
    return f;
}

TEST(StructureDeclarationTest, PrintedBlock) {
    ModuleDeclaration module;
    StructureDeclaration record;
    record.SetName(Q("Record"));
    record.AddField(Field("id", DataType(kSInt32Type)));
    record.AddField(Field("name", DataType(kStringType), 20));
    // The bound 3 prints in parentheses after the name, and the string size 0 adds no suffix:
    // codes(3) As Int16.
    record.AddField(Field("codes", DataType(kSInt16Type).MakeArray(1), 0, 3));
    // With both set, each number has its own place: size 8 follows the type and bound 1 follows
    // the name, giving tags(1) As String * 8.
    record.AddField(Field("tags", DataType(kStringType).MakeArray(1), 8, 1));
    record.AddField(Field("path", DataType(kExternalCStringType)));
    EXPECT_EQ(Str(record.Print(&module)),
              "Structure Record\n"
              "id As Int32\n"
              "name As String * 20\n"
              "codes(3) As Int16\n"
              "tags(1) As String * 8\n"
              "path As CString\n"
              "End Structure\n");
}

TEST(StructureDeclarationTest, FieldOutsideAStructureIsReported) {
    ModuleDeclaration module;
    Held<StructureFieldDeclaration> f(Field("id", DataType(kSInt32Type)));
    // The capture must exist before Print runs, as it collects the message. The field was never
    // added to a structure, so the container check fails, yet Print still returns, with empty
    // text.
    AssertionCapture capture;
    EXPECT_EQ(Str(f->Print(&module)), "");
    EXPECT_EQ(capture.Messages(), std::vector<std::string>{"container->IsA( Declaration::kStructure )"});
}

TEST(StructureDeclarationTest, FieldsAreFoundCaseBlindAndTheLaterOfTwoNamesWins) {
    StructureDeclaration record;
    StructureFieldDeclaration* first = Field("Width", DataType(kSInt32Type));
    StructureFieldDeclaration* second = Field("WIDTH", DataType(kReal64Type));
    record.AddField(first);
    // Looking up before the second field is added shows that the first was reachable, so the later
    // answer is a real replacement.
    EXPECT_EQ(record.FindField(Q("width")), first);
    record.AddField(second);
    EXPECT_EQ(record.FindField(Q("width")), second);
    // The earlier field is only hidden from lookup; it still counts among the fields.
    EXPECT_EQ(record.Fields().size(), 2u);
    EXPECT_EQ(record.FindField(Q("Height")), nullptr);
}

TEST(StructureDeclarationTest, CloneHasNoSizeButKeepsOffsets) {
    StructureDeclaration record;
    record.SetName(Q("Record"));
    StructureFieldDeclaration* a = Field("a", DataType(kSInt8Type));
    StructureFieldDeclaration* b = Field("b", DataType(kSInt32Type));
    // Offset 1 places b straight after the one-byte a, and 1 + 4 gives the size 5 set below. Being
    // different from the default 0, it would reveal a clone that dropped offsets.
    b->mOffset = 1;
    record.AddField(a);
    record.AddField(b);
    record.mSize = 5;
    Held<StructureDeclaration> copy(record.Clone());
    EXPECT_EQ(copy->GetSize(), 0u);
    EXPECT_EQ(copy->FindField(Q("b"))->mOffset, 1);
    // The clone owns a separate field object, so the type is compared by value next.
    EXPECT_NE(copy->FindField(Q("b")), b);
    EXPECT_EQ(copy->FindField(Q("b"))->mType, DataType(kSInt32Type));
}

TEST(StructureDeclarationTest, AnEmptyStructureIsAZeroSizedType) {
    ModuleDeclaration module;
    StructureDeclaration empty;
    empty.SetName(Q("Empty"));
    EXPECT_EQ(empty.GetDataType().StorageSize(), 0u);
    // 7 is odd, so an alignment of 2 or more would have moved it, to 8 for instance. Getting 7
    // back means the empty type adds no padding.
    EXPECT_EQ(empty.GetDataType().AlignOffset(7), 7u);
    EXPECT_EQ(Str(empty.Print(&module)), "Structure Empty\nEnd Structure\n");
}

TEST(StructureDeclarationTest, NewFieldDefaults) {
    Held<StructureFieldDeclaration> f(new StructureFieldDeclaration);
    EXPECT_EQ(f->mOffset, 0);
    EXPECT_EQ(f->mUpperBound, -1);
    EXPECT_EQ(f->mStringSize, 0);
    EXPECT_EQ(f->mType, DataType());
}

}  // namespace
