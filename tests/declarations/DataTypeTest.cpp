// DataType: the per-code table of names, sizes and queries, names read from
// source, composite types, equality, alignment and the internal errors.
#include <gtest/gtest.h>

#include <string>

#include "declarations/StructureDeclaration.h"
#include "declarations/datatypes.h"
#include "support/AssertionCapture.h"

namespace {

// Built from pointer and length, so the result does not depend on a terminating zero.
std::string Str(const QUORstring& s) { return std::string(s.CString(), s.Length()); }

// Stands in for a class, interface or enum where only the kind matters.
class KindOnly : public TypeDeclaration {
public:
    // The name has to be real, because TypeToName prints the declaration's name in place of the
    // type's own when there is one.
    KindOnly(uint32_t kind, const char* name) : mKind(kind) { SetName(QUORstring(name)); }
    // Answers to its own kind and to kType, as the real type declarations do. A KindOnly made as a
    // structure therefore fails both the class-or-interface check and the enum check in DataType's
    // constructor.
    bool IsA(uint32_t kind) const override { return kind == mKind || kind == kType; }
    // The tests pass only the object's address to DataType, so Clone, Print and GetDataType need
    // no real result. Do not hand a KindOnly to code that copies declarations, since it would get
    // null.
    KindOnly* Clone() const override { return nullptr; }
    QUORstring Print(const Declaration*) const override { return QUORstring(); }
    DataType GetDataType() const override { return DataType(); }

private:
    uint32_t mKind;
};

// Turns the seven yes-or-no queries into one string that a table row can hold. The letters are
// appended in the order I N S F R E A, and expected strings must be spelt in that order: Int8
// gives "INS", WString gives "RE" and an array gives "RA".
std::string Queries(const DataType& t) {
    std::string q;
    if (t.IsInteger()) q += 'I';
    if (t.IsNumeric()) q += 'N';
    if (t.IsSigned()) q += 'S';
    if (t.IsFloat()) q += 'F';
    if (t.RefCounted()) q += 'R';
    if (t.IsExternalString()) q += 'E';
    if (t.IsArray()) q += 'A';
    return q;
}

struct CodeRow {
    // Must equal the row's index in the table.
    MainType code;
    const char* printed;
    uint32_t size;  // kNoType and a bare structure report instead
    // The letters that Queries returns for this type, in its order; empty when each query answers
    // no.
    const char* queries;
};

// The type whose row the table gives: the composites over Int32.
DataType RowType(MainType code) {
    // A reference or array needs an element type, so these two codes cannot be made from the code
    // alone. Building them over Int32 is why their rows print "Int32" and "Int32()".
    if (kReferenceType == code) return DataType(kSInt32Type).MakeReference();
    if (kArrayType == code) return DataType(kSInt32Type).MakeArray(1);
    return DataType(code);
}

// Rows stand in the numeric order of MainType, from 0 to 30. A new code needs its row at the
// matching place and a new count in the test below, or the rows after it no longer match their
// index.
const CodeRow kCodeRows[] = {
    {kNoType, "Unknown Type", 0, ""},
    {kBooleanType, "Boolean", 1, ""},
    {kSInt8Type, "Int8", 1, "INS"},
    {kUInt8Type, "UInt8", 1, "IN"},
    {kSInt16Type, "Int16", 2, "INS"},
    {kUInt16Type, "UInt16", 2, "IN"},
    {kSInt32Type, "Int32", 4, "INS"},
    {kUInt32Type, "UInt32", 4, "IN"},
    {kSInt64Type, "Int64", 8, "INS"},
    {kUInt64Type, "UInt64", 8, "IN"},
    {kReal32Type, "Single", 4, "NSF"},
    {kReal64Type, "Double", 8, "NSF"},
    {kCurrencyType, "Currency", 8, "NS"},
    {kUnnamedNumericType, "Unknown Type", 16, "NS"},
    {kStringType, "String", 4, "R"},
    {kColorType, "Color", 4, ""},
    {kVariantType, "Variant", 4, "R"},
    {kObjectType, "Object", 4, "R"},
    {kStructureType, "Unknown Type", 0, ""},
    {kNamedType, "", 4, ""},
    {kReferenceType, "Int32", 4, ""},
    {kArrayType, "Int32()", 4, "RA"},
    {kNilType, "Nil", 4, ""},
    {kClassType, "Class", 4, ""},
    {kPtrType, "Ptr", 4, ""},
    {kExternalCStringType, "CString", 4, "E"},
    {kExternalPStringType, "PString", 4, "E"},
    {kWindowPtrType, "WindowPtr", 4, ""},
    {kOSTypeType, "OSType", 4, "E"},
    {kExternalWStringType, "WString", 4, "RE"},
    {kCFStringRefType, "CFStringRef", 4, "RE"},
};

TEST(DataTypeTest, EveryCodeHasItsNameSizeAndQueries) {
    // Fatal, because the loop below indexes 31 rows whatever the table's real length is.
    ASSERT_EQ(sizeof(kCodeRows) / sizeof(kCodeRows[0]), size_t(31));
    for (size_t i = 0; i < 31; ++i) {
        const CodeRow& row = kCodeRows[i];
        SCOPED_TRACE(row.printed);
        // Stops the test at the first row out of place, since the rows after it would be compared
        // with the wrong codes too.
        ASSERT_EQ(row.code, MainType(i));
        DataType type = RowType(row.code);
        EXPECT_EQ(Str(TypeToName(type)), row.printed);
        EXPECT_EQ(Queries(type), row.queries);
        // StorageSize of these two reports an assertion when there is no declaration behind it, so
        // they are left to the two tests that capture the report.
        if (kNoType != row.code && kStructureType != row.code) {
            EXPECT_EQ(type.StorageSize(), row.size);
        }
    }
}

TEST(DataTypeTest, SizeOfNoTypeOrUnknownCodeIsReportedAndTakenAsFour) {
    // 31 is the first value past the last code and 200 lies well beyond it; both must take the
    // same path as kNoType.
    for (MainType code : {kNoType, MainType(31), MainType(200)}) {
        // Made anew for each code, so the count of one below belongs to this code alone.
        AssertionCapture capture;
        EXPECT_EQ(DataType(code).StorageSize(), 4u);
        ASSERT_EQ(capture.Count(), 1u);
        // The name in parentheses is the printed type name, so codes outside the table must print
        // as "Unknown Type" as well and not read past its end.
        EXPECT_EQ(capture.Reports()[0].message,
                  "failed assertion: \rStorageSize of unknown type (Unknown Type)");
        EXPECT_EQ(capture.Reports()[0].file, "datatypes");
    }
}

TEST(DataTypeTest, StructureSizeIsItsLaidOutSize) {
    StructureDeclaration point;
    // The size is set directly, without laying out any fields; StorageSize has to hand back the
    // declaration's figure, not one of its own.
    point.mSize = 12;
    EXPECT_EQ(point.GetDataType().StorageSize(), 12u);

    AssertionCapture capture;
    // A structure type without a declaration has nowhere to read a size from. It reports the
    // missing declaration and goes on with 0, unlike an unknown code, which goes on with 4.
    EXPECT_EQ(DataType(kStructureType).StorageSize(), 0u);
    EXPECT_EQ(capture.Messages(), std::vector<std::string>{"mDecl"});
}

TEST(DataTypeTest, SourceNamesAreReadCaseBlind) {
    // Byte, Short and Integer are second names for UInt8, Int16 and Int32. The last three rows
    // repeat known names in other letter cases.
    const struct {
        const char* name;
        MainType code;
    } names[] = {
        {"Byte", kUInt8Type},       {"Short", kSInt16Type},      {"Integer", kSInt32Type},
        {"Int8", kSInt8Type},       {"UInt8", kUInt8Type},       {"Int16", kSInt16Type},
        {"UInt16", kUInt16Type},    {"Int32", kSInt32Type},      {"UInt32", kUInt32Type},
        {"Int64", kSInt64Type},     {"UInt64", kUInt64Type},     {"Boolean", kBooleanType},
        {"Single", kReal32Type},    {"Double", kReal64Type},     {"Currency", kCurrencyType},
        {"String", kStringType},    {"Object", kObjectType},     {"Class", kClassType},
        {"Color", kColorType},      {"Ptr", kPtrType},           {"Variant", kVariantType},
        {"CString", kExternalCStringType}, {"PString", kExternalPStringType},
        {"WString", kExternalWStringType}, {"CFStringRef", kCFStringRefType},
        {"WindowPtr", kWindowPtrType},     {"OSType", kOSTypeType},
        {"integer", kSInt32Type},   {"INTEGER", kSInt32Type},    {"cfstringREF", kCFStringRefType},
    };
    for (const auto& n : names) {
        SCOPED_TRACE(n.name);
        DataType type = DataType::FromName(QUORstring(n.name));
        EXPECT_EQ(type.GetMainType(), n.code);
        // Equality also compares the declaration, so this shows that a built-in name yields the
        // bare type with nothing attached.
        EXPECT_EQ(type, DataType(n.code));
    }
    // The spelling used in the source is not kept for built-in types: "Integer" becomes
    // kSInt32Type and prints under that code's one name, "Int32".
    EXPECT_EQ(Str(TypeToName(DataType::FromName(QUORstring("Integer")))), "Int32");
    EXPECT_EQ(Str(TypeToName(DataType::FromName(QUORstring("Byte")))), "UInt8");
    EXPECT_EQ(Str(TypeToName(DataType::FromName(QUORstring("Short")))), "Int16");
}

// Source names come labelled UTF-8 and fold ASCII letters only; a byte
// above 0x7F is hashed as it stands (0xF5 is a capital I only to the
// comparison), and other encodings are converted first.
TEST(DataTypeTest, SourceNamesOfEveryLabelFoldLikeTheTable) {
    // The label is put on after the string is made, so one literal can be tried under any
    // encoding.
    auto named = [](const char* text, uint32_t encoding) {
        QUORstring name(text);
        name.SetEncoding(encoding);
        return DataType::FromName(name).GetMainType();
    };
    // The kNamedType rows are near misses: "Doubl" is one letter short, "Doublf" has the right
    // length but a wrong last letter, "Int8 " has a trailing space that is not trimmed, and
    // "Dooble" and "sTRUNG" differ in one inner letter. A lookup that accepted a prefix or skipped
    // the final comparison could pass the good names and fail on these.
    const struct {
        const char* name;
        uint32_t encoding;
        MainType code;
    } rows[] = {
        {"double", kEncodingUTF8, kReal64Type},   {"oStYpE", kEncodingASCII, kOSTypeType},
        {"Str\xF5ng", kEncodingUTF8, kNamedType}, {"Doubl", kEncodingUTF8, kNamedType},
        {"Doublf", kEncodingUTF8, kNamedType},    {"Int8 ", kEncodingUTF8, kNamedType},
        {"Int@", kEncodingUTF8, kNamedType},      {"boolean", kEncodingUnset, kBooleanType},
        {"Dooble", kEncodingUTF8, kNamedType},    {"sTRUNG", kEncodingASCII, kNamedType},
    };
    for (const auto& row : rows) EXPECT_EQ(named(row.name, row.encoding), row.code) << row.name;
    QUORstring wide;
    const char16_t units[] = u"Integer";
    // 7 is the number of 16-bit units in "Integer", without the terminating zero.
    wide.SetWide(units, 7);
    EXPECT_EQ(DataType::FromName(wide).GetMainType(), kSInt32Type);
    // Pins only that both ways of making a type from an empty name agree, not which code they
    // give.
    EXPECT_EQ(DataType::FromName(QUORstring()).GetMainType(), DataType(QUORstring()).GetMainType());
}

TEST(DataTypeTest, UnknownNameIsANamedTypeCarryingTheNameAsWritten) {
    DataType widget = DataType::FromName(QUORstring("WidGet"));
    EXPECT_EQ(widget.GetMainType(), kNamedType);
    // Case is ignored in the search for a built-in name, yet an unmatched name keeps its capitals.
    EXPECT_EQ(Str(TypeToName(widget)), "WidGet");
    EXPECT_EQ(widget.StorageSize(), 4u);
    // The type holds a name and nothing more; no declaration has been looked up for it.
    EXPECT_EQ(widget.Declaration(), nullptr);
}

// The name is kept as it was when the type was made, in a record of its
// own: a later relabelling of the string it came from does not reach it.
TEST(DataTypeTest, NamedTypesKeepTheNameAsItWasGiven) {
    QUORstring written("Shape");
    written.SetEncoding(kEncodingUTF8);
    DataType shape(written);
    // Relabels the source string after the type was made. A type that shared the string's record
    // would now answer ASCII in the next check.
    written.SetEncoding(kEncodingASCII);
    EXPECT_EQ(shape.GetTypeName().Encoding(), kEncodingUTF8);
    EXPECT_EQ(Str(shape.GetTypeName()), "Shape");
    // A type made after the relabelling takes the new label, so the label is read at construction.
    EXPECT_EQ(DataType(written).GetTypeName().Encoding(), kEncodingASCII);

    DataType copy = shape;
    EXPECT_EQ(copy, shape);
    EXPECT_EQ(DataType(QUORstring("Shape")), shape);
    // The expected answer comes from the string's own comparison instead of a fixed true or false,
    // which ties equality of named types to Compare and its rules on case.
    EXPECT_EQ(DataType(QUORstring("SHAPE")) == shape, QUORstring("SHAPE").Compare(written) == 0);
    EXPECT_NE(DataType(QUORstring("Shapes")), shape);
    EXPECT_EQ(Str(DataType(QUORstring()).GetTypeName()), "");
}

TEST(DataTypeTest, CompositeNames) {
    // The commas number one less than the dimensions: 3 dimensions give "(,,)", 2 give "(,)" and 1
    // gives "()".
    EXPECT_EQ(Str(TypeToName(DataType(kReal64Type).MakeArray(3))), "Double(,,)");
    // A reference adds nothing to the printed name, so a reference to an array reads just like the
    // array.
    EXPECT_EQ(Str(TypeToName(DataType(kSInt32Type).MakeArray(2).MakeReference())), "Int32(,)");
    EXPECT_EQ(Str(TypeToName(DataType(kNilType))), "Nil");
    KindOnly shape(Declaration::kClass, "Shape");
    // With a declaration attached, its name replaces "Object", and an array over that type puts
    // its parentheses after the class name.
    EXPECT_EQ(Str(TypeToName(DataType(kObjectType, &shape))), "Shape");
    EXPECT_EQ(Str(TypeToName(DataType(kObjectType, &shape).MakeArray(1))), "Shape()");
}

TEST(DataTypeTest, CompositeShapes) {
    // A reference is looked through by some queries and not by others. IsArray and GetDimensions
    // answer for the array behind it, while RefCounted answers for the reference itself and
    // GetElementType gives the next layer, kArrayType, not Int16.
    DataType refToArray = DataType(kSInt16Type).MakeArray(1).MakeReference();
    EXPECT_TRUE(refToArray.IsArray());
    EXPECT_EQ(refToArray.GetDimensions(), 1);
    EXPECT_FALSE(refToArray.RefCounted());
    EXPECT_EQ(refToArray.GetElementType(), kArrayType);

    DataType refToInt = DataType(kSInt32Type).MakeReference();
    EXPECT_FALSE(refToInt.IsArray());
    // 0 is the answer for anything that is not an array or a reference to one.
    EXPECT_EQ(refToInt.GetDimensions(), 0);
    EXPECT_EQ(refToInt.GetElementType(), kSInt32Type);

    DataType grid = DataType(kReal32Type).MakeArray(2);
    // GetElementDataType takes off one layer at a time: the reference gives back the
    // two-dimensional array, and the array gives back Single.
    EXPECT_EQ(grid.MakeReference().GetElementDataType(), grid);
    EXPECT_EQ(grid.GetElementDataType(), DataType(kReal32Type));
    EXPECT_EQ(grid.GetElementType(), kReal32Type);

    KindOnly shape(Declaration::kClass, "Shape");
    DataType shapes = DataType(kObjectType, &shape).MakeArray(1);
    // An array type carries its element's declaration, so the class can be reached from the array
    // without unwrapping it first.
    EXPECT_EQ(shapes.Declaration(), &shape);
    EXPECT_EQ(shapes.GetElementDataType(), DataType(kObjectType, &shape));
}

TEST(DataTypeTest, Equality) {
    KindOnly colour(Declaration::kEnum, "Colour");
    KindOnly shape(Declaration::kClass, "Shape");
    const DataType int32(kSInt32Type);
    EXPECT_EQ(DataType::FromName(QUORstring("widget")), DataType::FromName(QUORstring("WIDGET")));
    EXPECT_NE(DataType::FromName(QUORstring("widget")), DataType::FromName(QUORstring("gadget")));
    EXPECT_NE(int32.MakeArray(1), int32.MakeArray(2));
    // The two arrays are built separately, so equality must compare the element types and
    // dimensions, not the identity of some shared record.
    EXPECT_EQ(int32.MakeArray(2), DataType(kSInt32Type).MakeArray(2));
    EXPECT_EQ(int32.MakeReference(), DataType(kSInt32Type).MakeReference());
    EXPECT_NE(int32.MakeReference(), int32);
    // The declaration is part of the type: an enum over Int32 is not equal to plain Int32, though
    // both have the same main type.
    EXPECT_NE(DataType(kSInt32Type, &colour), int32);
    EXPECT_EQ(DataType(kSInt32Type, &colour), DataType(kSInt32Type, &colour));
    EXPECT_NE(DataType(kObjectType), DataType(kObjectType, &shape));
    EXPECT_TRUE(int32 == kSInt32Type);
    EXPECT_TRUE(int32 != kUInt32Type);
}

// The enum changes the printed name and nothing else here; queries and size come from the UInt8
// underneath.
TEST(DataTypeTest, EnumTypeAnswersAsItsIntegerType) {
    KindOnly colour(Declaration::kEnum, "Colour");
    DataType type(kUInt8Type, &colour);
    EXPECT_EQ(Queries(type), "IN");
    EXPECT_EQ(type.StorageSize(), 1u);
    EXPECT_EQ(Str(TypeToName(type)), "Colour");
}

TEST(DataTypeTest, AlignOffset) {
    // The empty structure keeps the size it was constructed with, and must leave the offset 5
    // where it is.
    StructureDeclaration three, empty;
    three.mSize = 3;
    // Each row rounds offset 5 up to the type's boundary: Int16 goes to 6, Int32 and Double to 8,
    // and a one-byte type stays at 5. The three-byte structure goes to 6.
    const struct {
        DataType type;
        uint32_t aligned;
    } rows[] = {
        {DataType(kSInt16Type), 6},         {DataType(kReal64Type), 8},
        {DataType(kUnnamedNumericType), 8}, {DataType(kUInt8Type), 5},
        {DataType(kSInt32Type), 8},         {three.GetDataType(), 6},
        {empty.GetDataType(), 5},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(Str(TypeToName(row.type)));
        EXPECT_EQ(row.type.AlignOffset(5), row.aligned);
    }
    // An offset already on the boundary is not moved on to the next one.
    EXPECT_EQ(DataType(kReal64Type).AlignOffset(16), 16u);
    // The 16-byte numeric type aligns to 8, not to its own size: 5 goes to 8 in the table above,
    // and 9 goes to 16 here.
    EXPECT_EQ(DataType(kUnnamedNumericType).AlignOffset(9), 16u);
}

TEST(DataTypeTest, BrokenPreconditionsAreReportedAndTheOperationGoesOn) {
    // A structure is neither a class, an interface nor an enum, so this one object breaks the
    // precondition in both of the last two rows.
    KindOnly point(Declaration::kStructure, "Point");
    const struct {
        const char* condition;
        // A function, not a finished DataType, so that the broken call runs inside the loop's
        // capture and not while the table is being built.
        DataType (*make)(Declaration* decl);
    } rows[] = {
        {"dimensions > 0", [](Declaration*) { return DataType(kSInt32Type).MakeArray(0); }},
        {"kArrayType != mMainType",
         [](Declaration*) { return DataType(kSInt32Type).MakeArray(1).MakeArray(1); }},
        {"kReferenceType != mMainType",
         [](Declaration*) { return DataType(kSInt32Type).MakeReference().MakeReference(); }},
        {"0", [](Declaration*) { return DataType(kSInt32Type).GetElementDataType(); }},
        {"decl", [](Declaration*) { return DataType(kObjectType, nullptr); }},
        {"decl->IsA( Declaration::kClass ) or decl->IsA( Declaration::kInterface )",
         [](Declaration* decl) { return DataType(kObjectType, decl); }},
        {"decl->IsA( Declaration::kEnum )", [](Declaration* decl) { return DataType(kSInt32Type, decl); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.condition);
        AssertionCapture capture;
        row.make(&point);
        // At least one, because the operation carries on after the first report and may set off
        // others. Only the first is compared, and this check guards the index 0 below.
        ASSERT_GE(capture.Count(), 1u);
        EXPECT_EQ(capture.Messages()[0], row.condition);
    }
    AssertionCapture capture;
    // Asking a plain type for its element reports and then yields the default type, which callers
    // can go on with.
    EXPECT_EQ(DataType(kSInt32Type).GetElementDataType(), DataType());
}

}  // namespace
