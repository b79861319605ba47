// Constants: their printed Const and enum-member lines, and cloning.
#include <gtest/gtest.h>

#include "declarations/ConstantDeclaration.h"
#include "declarations/EnumDeclaration.h"
#include "declarations/ModuleDeclaration.h"
#include "DeclarationFixtures.h"
#include "support/AssertionCapture.h"

namespace {

// Checks the text a constant prints for each kind of type and container, and what its clone
// carries over. The two builders make a constant and a string value, and the tests compare the
// result of Print with exact text, line break included. Where a misuse is expected, an
// AssertionCapture collects the report so that the test can go on and inspect the result.
ConstantDeclaration* Constant(const char* name, const DataType& type, const ConstantValue& value,
                              uint8_t scope = Declaration::kPublic) {
    ConstantDeclaration* c = new ConstantDeclaration;
    c->SetName(Q(name));
    c->mType = type;
    c->SetValue(value);
    c->mScope = scope;
    return c;
}

ConstantValue Text(const char* text) {
    ConstantValue v;
    v.uString = Q(text);
    return v;
}

// Some rows are easy to misread. A Boolean prints True for 1 but False for 2, and quotes inside a
// string are printed as they are. Colours are padded to eight hex digits. Int64, Currency and
// UInt8 constants leave the value blank, and an enum-typed constant prints its number.
TEST(ConstantDeclarationTest, PrintsAsAConstLineInAModule) {
    EnumDeclaration colour;
    colour.SetName(Q("Colour"));
    ModuleDeclaration module;
    const struct {
        DataType type;
        ConstantValue value;
        const char* text;
    } rows[] = {
        {DataType(kSInt32Type), IntValue(10), "Public Const Limit = 10\n"},
        {DataType(kSInt32Type), IntValue(-5), "Public Const Limit = -5\n"},
        {DataType(kBooleanType), IntValue(1), "Public Const Limit = True\n"},
        {DataType(kBooleanType), IntValue(2), "Public Const Limit = False\n"},
        {DataType(kStringType), Text("say \"hi\""), "Public Const Limit = \"say \"hi\"\"\n"},
        {DataType(kReal64Type), ConstantValue(2.5), "Public Const Limit = 2.5\n"},
        {DataType(kColorType), IntValue(0xFF), "Public Const Limit = &c000000FF\n"},
        {DataType(kSInt64Type), IntValue(7), "Public Const Limit = \n"},
        {DataType(kCurrencyType), IntValue(7), "Public Const Limit = \n"},
        {DataType(kUInt8Type), IntValue(7), "Public Const Limit = \n"},
        {DataType(kSInt32Type, &colour), IntValue(3), "Public Const Limit = 3\n"},
    };
    for (const auto& row : rows) {
        // Names the failing row by its expected text, as all rows share the same check.
        SCOPED_TRACE(row.text);
        Held<ConstantDeclaration> c(Constant("Limit", row.type, row.value));
        EXPECT_EQ(Str(c->Print(&module)), row.text);
    }
}

// The container picks the form. Inside an enum the scope is ignored, so even a private member
// prints; in a module a private constant gives an empty string and a protected one gets its scope
// word.
TEST(ConstantDeclarationTest, InsideAnEnumPrintsNameAndValueOnly) {
    EnumDeclaration colour;
    ModuleDeclaration module;
    Held<ConstantDeclaration> red(Constant("Red", DataType(kSInt32Type), IntValue(1), Declaration::kPrivate));
    EXPECT_EQ(Str(red->Print(&colour)), "Red = 1\n");
    EXPECT_EQ(Str(red->Print(&module)), "");
    red->mScope = Declaration::kProtected;
    EXPECT_EQ(Str(red->Print(&colour)), "Red = 1\n");
    EXPECT_EQ(Str(red->Print(&module)), "Protected Const Red = 1\n");
}

// The exception for this name is case-sensitive, unlike member lookup: the second spelling differs
// only in capitals and prints nothing.
TEST(ConstantDeclarationTest, OnlyTheExtraBytesConstantPrintsWhenPrivate) {
    ModuleDeclaration module;
    Held<ConstantDeclaration> extra(
        Constant("_compiler_extrabytes", DataType(kSInt32Type), IntValue(8), Declaration::kPrivate));
    Held<ConstantDeclaration> other(
        Constant("_Compiler_ExtraBytes", DataType(kSInt32Type), IntValue(8), Declaration::kPrivate));
    EXPECT_EQ(Str(extra->Print(&module)), "Private Const _compiler_extrabytes = 8\n");
    EXPECT_EQ(Str(other->Print(&module)), "");
}

// The value is zero, yet nothing follows the equals sign, because the way a value prints depends
// on the type and there is none.
TEST(ConstantDeclarationTest, NewConstantIsAnUntypedPublicZero) {
    ModuleDeclaration module;
    Held<ConstantDeclaration> c(new ConstantDeclaration);
    c->SetName(Q("X"));
    EXPECT_EQ(c->GetType(), DataType());
    EXPECT_EQ(c->GetValue().uSInt32, 0);
    EXPECT_EQ(c->GetScope(), Declaration::kPublic);
    EXPECT_EQ(Str(c->Print(&module)), "Public Const X = \n");
}

// The printed line covers name, scope and value in one comparison.
TEST(ConstantDeclarationTest, CloneCopiesEverything) {
    ModuleDeclaration module;
    Held<ConstantDeclaration> c(Constant("Name", DataType(kStringType), Text("abc"), Declaration::kProtected));
    Held<ConstantDeclaration> copy(c->Clone());
    EXPECT_EQ(Str(copy->Print(&module)), "Protected Const Name = \"abc\"\n");
    EXPECT_EQ(copy->GetType(), DataType(kStringType));
}

// A type that points to a declaration, here the enum, counts as resolved. Cloning reports it but
// still returns a complete copy with the same type and value.
TEST(ConstantDeclarationTest, CloningAResolvedTypeIsReportedAndTheCopyStands) {
    EnumDeclaration colour;
    colour.SetName(Q("Colour"));
    Held<ConstantDeclaration> c(Constant("Red", DataType(kSInt32Type, &colour), IntValue(1)));
    // Created just before the clone, so that the single expected report can only come from there.
    AssertionCapture capture;
    Held<ConstantDeclaration> copy(c->Clone());
    ASSERT_EQ(capture.Count(), 1u);
    EXPECT_EQ(capture.Reports()[0].message, "failed assertion: \rcloning constant declaration with type = Colour");
    EXPECT_EQ(capture.Reports()[0].file, "DeclarationTable");
    EXPECT_EQ(copy->GetType(), c->GetType());
    EXPECT_EQ(copy->GetValue().uSInt32, 1);
}

// A null container is reported and gives an empty string instead of a crash.
TEST(ConstantDeclarationTest, PrintWithoutContainerIsReported) {
    Held<ConstantDeclaration> c(new ConstantDeclaration);
    AssertionCapture capture;
    EXPECT_EQ(Str(c->Print(nullptr)), "");
    EXPECT_EQ(capture.Messages(), std::vector<std::string>{"container"});
}

}  // namespace
