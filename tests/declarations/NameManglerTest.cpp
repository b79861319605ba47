// Link names: the worked examples built both ways, every type code, the
// builders' edge cases and byte-for-byte copying.
#include <gtest/gtest.h>

#include <vector>

#include "declarations/ClassDeclaration.h"
#include "declarations/NameMangler.h"
#include "declarations/StructureDeclaration.h"
#include "DeclarationFixtures.h"
#include "engine/utility.h"
#include "support/AssertionCapture.h"

namespace {

using P = ParameterDeclaration;

// The method-header code's way: the bare name, each parameter's marker and
// code in order, the result code, then the owner.
QUORstring BuildPieceByPiece(const MethodDeclaration& m, const QUORstring& owner) {
    // The builder starts from the bare method name. The owner stays out until the last line, so
    // the markers have no owner dots to step over.
    LinkNameBuilder name(m.GetName().CString());
    for (uint32_t i = 0; i < m.ParameterCount(); ++i) {
        const ParameterDeclaration* p = m.GetParameter(i);
        // Each marker goes in at the start of the name, so a later parameter's marker lands before
        // an earlier one's: extends, paramarray and assigns, in that order, turn Max into =*$Max.
        // An implicit self matches none of these roles and adds just its type code.
        if (P::kExtends == p->mRole) name.InsertMarker('$');
        if (P::kParamArray == p->mRole) name.InsertMarker('*');
        if (P::kAssigns == p->mRole) name.InsertMarker('=');
        name.AppendParameterCode(p->GetType());
    }
    // A method without a result must skip this call, because inserting kNoType still has an
    // effect: it would turn a bare Reset into Reset%%. With int32 and no parameters the call gives
    // Count%i4%.
    if (kNoType != m.mReturnType.GetMainType()) name.InsertResultCode(m.mReturnType);
    // An empty owner joins without a dot, which gives Log%%s for a method without an owner and
    // MathUtil.Sum%i4%i4i4 for an owned one.
    return JoinQualifiedName(owner, name.Name());
}

TEST(NameManglerTest, WorkedExamplesBothWays) {
    ClassDeclaration widget;
    widget.SetName(Q("Widget"));
    StructureDeclaration point;
    point.SetName(Q("Point"));
    ClassDeclaration shape;
    shape.SetName(Q("Shape"));
    const DataType int32 = DataType::FromName(Q("Integer"));
    const DataType dbl(kReal64Type);
    // MakeSelf gives a named type whose name is empty, so the type is filled in here; the link
    // needs it to show o<Shape> for self.
    P* self = P::MakeSelf();
    self->mType = shape.GetDataType();
    const struct {
        const char* owner;
        MethodDeclaration* method;
        const char* link;
    } rows[] = {
        {"", Method("Log", {Param("msg", DataType(kStringType))}), "Log%%s"},
        {"MathUtil", Method("Sum", {Param("a", int32), Param("b", int32)}, int32), "MathUtil.Sum%i4%i4i4"},
        {"M", Method("Count", {}, int32), "M.Count%i4%"},
        {"M", Method("Reset", {}), "M.Reset"},
        {"", Method("Swap", {Param("a", dbl.MakeReference()), Param("b", dbl.MakeReference())}), "Swap%%&f8&f8"},
        {"", Method("Fill", {Param("values", int32.MakeArray(1))}), "Fill%%A1i4"},
        {"", Method("Grid", {Param("cells", DataType(kReal32Type).MakeArray(2))}), "Grid%%A2f4"},
        {"", Method("Show", {Param("w", widget.GetDataType()), Param("p", point.GetDataType())}),
         "Show%%o<Widget>t<Point>"},
        {"M", Method("Level", {Param("v", int32, P::kAssigns)}), "M.=Level%%i4"},
        {"", Method("Twice", {Param("v", int32, P::kExtends)}, int32), "$Twice%i4%i4"},
        {"Shape", Method("Area", {self}, dbl), "Shape.Area%f8%o<Shape>"},
        {"", Method("Max", {Param("v", int32, P::kExtends), Param("rest", int32.MakeArray(1), P::kParamArray),
                            Param("x", int32, P::kAssigns)}),
         "=*$Max%%i4A1i4i4"},
        {"", Method("#Changed", {Param("v", int32)}), "#Changed%%i4"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.link);
        // The rows hold bare pointers. Held keeps the method for this pass, and both ways of
        // building read the same declaration.
        Held<MethodDeclaration> m(row.method);
        EXPECT_EQ(Str(MangleMethodName(m.get(), Q(row.owner))), row.link);
        EXPECT_EQ(Str(BuildPieceByPiece(*m.get(), Q(row.owner))), row.link);
        // The mangled name is labelled UTF-8 even when its text is plain ASCII and the owner is
        // empty. A LinkNameBuilder result differs here: its label depends on the codes added.
        EXPECT_EQ(MangleMethodName(m.get(), Q(row.owner)).Encoding(), kEncodingUTF8);
    }
}

TEST(NameManglerTest, EveryTypeCode) {
    ClassDeclaration shape;
    shape.SetName(Q("Shape"));
    StructureDeclaration point;
    point.SetName(Q("Point"));
    const DataType int32(kSInt32Type);
    // Codes read from the outside in: a reference writes &, an array writes A and its rank in
    // decimal, then comes the element's code. A reference to a one-dimensional double array is
    // therefore &A1f8, and rank 10 gives A10i4. Types without a code of their own fall back to ?
    // and a name in angle brackets.
    const struct {
        DataType type;
        const char* code;
    } rows[] = {
        {DataType(kNoType), "?<Unknown Type>"},
        {DataType(kBooleanType), "b"},
        {DataType(kSInt8Type), "i1"},
        {DataType(kUInt8Type), "u1"},
        {DataType(kSInt16Type), "i2"},
        {DataType(kUInt16Type), "u2"},
        {DataType(kSInt32Type), "i4"},
        {DataType(kUInt32Type), "u4"},
        {DataType(kSInt64Type), "i8"},
        {DataType(kUInt64Type), "u8"},
        {DataType(kReal32Type), "f4"},
        {DataType(kReal64Type), "f8"},
        {DataType(kCurrencyType), "e"},
        {DataType(kUnnamedNumericType), "?<Unknown Type>"},
        {DataType(kStringType), "s"},
        {DataType(kColorType), "c"},
        {DataType(kVariantType), "v"},
        {DataType(kObjectType), "o<Object>"},
        {point.GetDataType(), "t<Point>"},
        {DataType::FromName(Q("Gadget")), "?<Gadget>"},
        {int32.MakeReference(), "&i4"},
        {int32.MakeArray(1), "A1i4"},
        {DataType(kNilType), "?<Nil>"},
        {DataType(kClassType), "x"},
        {DataType(kPtrType), "p"},
        {DataType(kExternalCStringType), "?<CString>"},
        {DataType(kExternalPStringType), "?<PString>"},
        {DataType(kWindowPtrType), "?<WindowPtr>"},
        {DataType(kOSTypeType), "?<OSType>"},
        {DataType(kExternalWStringType), "?<WString>"},
        {DataType(kCFStringRefType), "?<CFStringRef>"},
        {DataType(MainType(31)), "?<Unknown Type>"},
        {shape.GetDataType(), "o<Shape>"},
        {DataType(kReal64Type).MakeArray(1).MakeReference(), "&A1f8"},
        {int32.MakeArray(10), "A10i4"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.code);
        EXPECT_EQ(Str(MangleType(row.type)), row.code);
        // The x already in the buffer shows that MangleTypeInto appends, and that it returns the
        // buffer's whole new length: for i4 the answer is 3, not 2.
        std::string buf = "x";
        EXPECT_EQ(MangleTypeInto(&buf, row.type), 1 + strlen(row.code));
        EXPECT_EQ(buf, std::string("x") + row.code);
    }
}

// Each row: start text, markers, parameter types, result (kQtyMainTypes
// for none), the link name and its label.
TEST(NameManglerTest, HeaderBuilderPlacesPiecesAndLabelsAsJoinsWould) {
    ClassDeclaration shape;
    shape.SetName(Q("Shape"));
    const DataType int32(kSInt32Type);
    // kNoType cannot stand for "make no result call", since some rows pass it as a result and
    // expect an effect: it turns F into F%%.
    const DataType none(kQtyMainTypes);
    const struct {
        const char* start;
        const char* markers;
        std::vector<DataType> parameters;
        DataType result;
        const char* link;
        // The expected label follows the codes added: simple ones such as i4 leave it ASCII, while
        // an object, array or reference code makes it UTF-8, be it for a parameter or the result.
        uint32_t encoding;
    } rows[] = {
        {"A.B.Name", "=", {int32}, none, "A.B.=Name%%i4", kEncodingASCII},
        {"Name", "=", {}, none, "=Name", kEncodingASCII},
        {"Max", "$*=", {int32}, none, "=*$Max%%i4", kEncodingASCII},
        // codes already there hold dots: the marker goes into the name
        {"M%%o<Mod.C>", "=", {int32}, none, "=M%%o<Mod.C>i4", kEncodingASCII},
        {"F%%i4", "", {int32}, DataType(kNoType), "F%%i4i4", kEncodingASCII},
        {"F%s%", "", {int32}, none, "F%s%i4", kEncodingASCII},
        {"F", "", {}, DataType(kNoType), "F%%", kEncodingASCII},
        {"Width", "", {}, int32, "Width%i4%", kEncodingASCII},
        {"Area", "", {shape.GetDataType()}, DataType(kReal64Type), "Area%f8%o<Shape>", kEncodingUTF8},
        {"Make", "", {int32}, shape.GetDataType(), "Make%o<Shape>%i4", kEncodingUTF8},
        {"Fill", "", {int32.MakeArray(1)}, none, "Fill%%A1i4", kEncodingUTF8},
        {"Swap", "", {int32.MakeReference()}, none, "Swap%%&i4", kEncodingUTF8},
        // the start text's own label does not carry over
        {"Gr\xC3\xBC\xC3\x9F", "", {int32}, none, "Gr\xC3\xBC\xC3\x9F%%i4", kEncodingASCII},
        {"", "", {}, none, "", kEncodingASCII},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.link);
        LinkNameBuilder name(row.start);
        // The marker's place is found from the text: behind the last dot of the name part, as in
        // A.B.=Name. The dot inside o<Mod.C> comes after the percent signs and does not count.
        for (const char* marker = row.markers; *marker; ++marker) name.InsertMarker(*marker);
        for (const DataType& type : row.parameters) name.AppendParameterCode(type);
        // The result goes between the two percent signs that the parameters have opened:
        // Area%%o<Shape> becomes Area%f8%o<Shape>. Without parameters the call adds the pair
        // itself, as in Width%i4%.
        if (row.result.GetMainType() != kQtyMainTypes) name.InsertResultCode(row.result);
        QUORstring made = name.Name();
        EXPECT_EQ(Str(made), row.link);
        EXPECT_EQ(made.Encoding(), row.encoding);
    }
}

TEST(NameManglerTest, BuilderEdgeCases) {
    const DataType int32(kSInt32Type);
    // The pair of percent signs is opened once. A text that has it, with or without a result in
    // between, just gets the new code at its end.
    EXPECT_EQ(Str(AppendParameterTypeCode(Q("F%%i4"), int32)), "F%%i4i4");
    EXPECT_EQ(Str(AppendParameterTypeCode(Q("F%s%"), int32)), "F%s%i4");
    // A default DataType puts nothing between the signs, but a name that lacks the pair still gets
    // one, so F becomes F%%.
    EXPECT_EQ(Str(InsertResultTypeCode(Q("F%%i4"), DataType())), "F%%i4");
    EXPECT_EQ(Str(InsertResultTypeCode(Q("F"), DataType())), "F%%");
    EXPECT_EQ(Str(InsertResultTypeCode(Q("Width"), int32)), "Width%i4%");
    EXPECT_EQ(Str(InsertHashMarker(Q("Shape.Changed"))), "Shape.#Changed");
    EXPECT_EQ(Str(JoinQualifiedName(QUORstring(), Q("x"))), "x");
    EXPECT_EQ(Str(JoinQualifiedName(Q("Shape"), Q("__Lookup"))), "Shape.__Lookup");
    // The interface is joined first, with a colon, and the result then serves as an ordinary owner
    // in front of the dot.
    EXPECT_EQ(Str(JoinQualifiedName(JoinInterfaceName(Q("Shape"), Q("Drawable")), Q("__vtable"))),
              "Shape:Drawable.__vtable");
    EXPECT_EQ(Str(MangleDestructorName(Q("Shape"))), "~Shape");
}

TEST(NameManglerTest, OwnNamesAreKept) {
    const DataType int32(kSInt32Type);
    // By the usual rules this method would link as M.Beep%i4%i4. With a library and an ID set, the
    // ID stands alone, without owner or type codes.
    Held<MethodDeclaration> declared(Method("Beep", {Param("n", int32)}, int32));
    declared->SetLibrary(Q("beeper"));
    declared->SetID(Q("Ping"));
    EXPECT_EQ(Str(MangleMethodName(declared.get(), Q("M"))), "Ping");
    Held<MethodDeclaration> builtin(Method("Print", {Param("msg", DataType(kStringType))}));
    builtin->SetExternal(true);
    builtin->SetID(Q("Print"));
    EXPECT_EQ(Str(MangleMethodName(builtin.get(), QUORstring())), "Print");
    // mOwnLinkText is enough by itself: no library, external flag or ID is set, and it still
    // replaces M.Main%%i4.
    Held<MethodDeclaration> aliased(Method("Main", {Param("n", int32)}));
    aliased->mOwnLinkText = Q("entry_point");
    EXPECT_EQ(Str(MangleMethodName(aliased.get(), Q("M"))), "entry_point");
}

TEST(NameManglerTest, MarkersOfADottedAccessorNameGoInFront) {
    // The builder puts a marker behind the last dot, which here would fall between Size and Set.
    // MangleMethodName puts it before the method's whole name and the owner in front of that.
    Held<MethodDeclaration> setter(Method("Size.Set", {Param("v", DataType(kSInt32Type), P::kAssigns)}));
    EXPECT_EQ(Str(MangleMethodName(setter.get(), Q("Shape"))), "Shape.=Size.Set%%i4");
}

TEST(NameManglerTest, BytesAreCopiedUnconverted) {
    QUORstring owner;
    owner.SetBytes("Mod\xC3\xBC", 5);
    owner.SetEncoding(kEncodingUTF8);
    QUORstring name;
    name.SetBytes("Caf\xE9", 4);
    name.SetEncoding(kEncodingCodePageBase + 1252);
    // The method is named afterwards from a QUORstring, so that the name carries its code page
    // label along with its bytes.
    Held<MethodDeclaration> m(Method("", {}));
    m->SetName(name);
    QUORstring link = MangleMethodName(m.get(), owner);
    // The byte E9 must come through as it is; a conversion to UTF-8 would have made it C3 A9. The
    // link is labelled UTF-8 all the same.
    EXPECT_EQ(Str(link), "Mod\xC3\xBC.Caf\xE9");
    EXPECT_EQ(link.Encoding(), kEncodingUTF8);
}

TEST(NameManglerTest, LongNamesAreBuiltWhole) {
    // The result is 3004 characters long, 3000 of the name and 4 of %%i4, so a short fixed buffer
    // would cut it off.
    std::string longName(3000, 'n');
    Held<MethodDeclaration> m(Method(longName.c_str(), {Param("a", DataType(kSInt32Type))}));
    EXPECT_EQ(Str(MangleMethodName(m.get(), QUORstring())), longName + "%%i4");
}

TEST(NameManglerTest, NullMethodIsReported) {
    // The capture has to exist before the call to collect the message, which is the text of the
    // failed condition. The call then goes on to return an empty name.
    AssertionCapture capture;
    EXPECT_EQ(MangleMethodName(nullptr, QUORstring()).Length(), 0u);
    EXPECT_EQ(capture.Messages(), std::vector<std::string>{"method"});
}

// A temporary's link name is made in one piece; it must equal, text and
// encoding, the join of the owner with the number's own hex string.
TEST(NameManglerTest, TemporaryLinkNamesMatchTheJoinOfTheirDigits) {
    QUORstring utf16;
    utf16.SetWide(u"Fn", 2);
    QUORstring unset;
    unset.SetBytes("Raw", 3);
    QUORstring utf8 = Q("Caf\xC3\xA9");
    utf8.SetEncoding(kEncodingUTF8);
    QUORstring codePage = Q("Mod");
    codePage.SetEncoding(kEncodingCodePageBase + 1252);
    // The owners differ in how they are labelled: empty, plain, dotted, UTF-8, wide, never
    // labelled and code page. Comparing with the join instead of fixed text covers whatever label
    // the join picks for each.
    const QUORstring owners[] = {QUORstring(), Q("Work1"), Q("M.F"), utf8, utf16, unset, codePage};
    for (const QUORstring& owner : owners) {
        for (uint32_t number : {0u, 0x1Au, 0xFFFFFFFFu}) {
            QUORstring made = TemporaryLinkName(owner, number);
            QUORstring joined = JoinQualifiedName(owner, HexString8(number));
            EXPECT_EQ(Str(made), Str(joined)) << Str(owner) << " " << number;
            EXPECT_EQ(made.Encoding(), joined.Encoding()) << Str(owner) << " " << number;
        }
    }
}

}  // namespace
