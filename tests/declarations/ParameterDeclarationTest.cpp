// Parameters: roles, defaults and their text inside a parameter list.
#include <gtest/gtest.h>

#include "declarations/MethodDeclaration.h"
#include "declarations/ModuleDeclaration.h"
#include "DeclarationFixtures.h"
#include "support/AssertionCapture.h"

namespace {

TEST(ParameterDeclarationTest, PrintedForms) {
    // Print needs a method as its container; any other kind of declaration is reported and gives
    // an empty text.
    MethodDeclaration method;
    const DataType int32(kSInt32Type);
    // An array of rank n prints n - 1 commas, so rank 1 gives () and rank 3 gives (,,). The role
    // word stands before ByRef, and ByRef before the name, as in ParamArray ByRef items().
    const struct {
        ParameterDeclaration* parameter;
        const char* text;
    } rows[] = {
        {Param("count", int32), "count As Int32"},
        {Param("values", DataType(kReal64Type).MakeArray(1).MakeReference()), "ByRef values() As Double"},
        {Param("grid", int32.MakeArray(3).MakeReference()), "ByRef grid(,,) As Int32"},
        {Param("value", DataType(kStringType), ParameterDeclaration::kAssigns), "Assigns value As String"},
        {Param("target", int32, ParameterDeclaration::kExtends), "Extends target As Int32"},
        {Param("items", int32.MakeArray(1).MakeReference(), ParameterDeclaration::kParamArray),
         "ParamArray ByRef items() As Int32"},
        {Param("shape", DataType::FromName(Q("Shape"))), "shape As Shape"},
    };
    for (const auto& row : rows) {
        Held<ParameterDeclaration> p(row.parameter);
        EXPECT_EQ(Str(p->Print(&method)), row.text);
    }
}

TEST(ParameterDeclarationTest, DefaultsPrintAfterAnEqualsSignOrAsOptional) {
    MethodDeclaration method;
    // Of these rows just the plain Int32 parameter shows its value. The Int64, Currency and array
    // parameters say Optional instead, and that word goes in front of the role and ByRef.
    const struct {
        DataType type;
        ConstantValue value;
        uint8_t role;
        const char* text;
    } rows[] = {
        {DataType(kSInt32Type), IntValue(5), ParameterDeclaration::kNormal, "count As Int32 = 5"},
        {DataType(kSInt64Type), IntValue(5), ParameterDeclaration::kNormal, "Optional count As Int64"},
        {DataType(kCurrencyType), IntValue(5), ParameterDeclaration::kNormal, "Optional count As Currency"},
        {DataType(kSInt32Type).MakeArray(1).MakeReference(), IntValue(0), ParameterDeclaration::kParamArray,
         "Optional ParamArray ByRef count() As Int32"},
    };
    for (const auto& row : rows) {
        Held<ParameterDeclaration> p(Param("count", row.type, row.role));
        // An array parameter cannot take its own type for a single constant, so its default is
        // given as an Int64; the other rows use the parameter's type.
        p->SetDefaultValue(row.value, row.type.IsArray() ? DataType(kSInt64Type) : row.type);
        EXPECT_EQ(Str(p->Print(&method)), row.text);
    }
}

TEST(ParameterDeclarationTest, DefaultState) {
    Held<ParameterDeclaration> p(new ParameterDeclaration);
    EXPECT_EQ(p->mRole, ParameterDeclaration::kNormal);
    EXPECT_EQ(p->mDefaultState, ParameterDeclaration::kNoDefault);
    p->mType = DataType(kReal64Type);
    // Asking for a default that was never set is allowed: it answers a zero value with an empty
    // string, typed like the parameter itself.
    TypedConstant none = p->GetDefaultValue();
    EXPECT_EQ(none.value.uSInt32, 0);
    EXPECT_EQ(none.value.uString.Length(), 0u);
    EXPECT_EQ(none.type, DataType(kReal64Type));

    // Setting a default moves the state from kNoDefault to kHasDefault. The constant keeps the
    // type it was given, here Int32, although the parameter is a Double.
    p->SetDefaultValue(IntValue(3), DataType(kSInt32Type));
    EXPECT_EQ(p->mDefaultState, ParameterDeclaration::kHasDefault);
    EXPECT_EQ(p->GetDefaultValue().type, DataType(kSInt32Type));

    // A hidden argument stays one: SetDefaultValue stores the 3 but leaves the state alone, so the
    // order of setting state and value matters.
    Held<ParameterDeclaration> hidden(new ParameterDeclaration);
    hidden->mDefaultState = ParameterDeclaration::kHiddenArgument;
    hidden->SetDefaultValue(IntValue(3), DataType(kSInt32Type));
    EXPECT_EQ(hidden->mDefaultState, ParameterDeclaration::kHiddenArgument);
    EXPECT_EQ(hidden->GetDefaultValue().value.uSInt32, 3);
}

TEST(ParameterDeclarationTest, SelfIsAnUnnamedTypeAndNeverPrints) {
    MethodDeclaration method;
    Held<ParameterDeclaration> self(ParameterDeclaration::MakeSelf());
    EXPECT_EQ(Str(self->GetName()), "self");
    EXPECT_EQ(self->mRole, ParameterDeclaration::kImplicitSelf);
    // The type is a named one with an empty name, so code that makes a self parameter has to fill
    // in the owner's type before the type can be printed or mangled.
    EXPECT_EQ(self->GetType().GetMainType(), kNamedType);
    EXPECT_EQ(self->GetType().GetTypeName().Length(), 0u);
    AssertionCapture capture;
    EXPECT_EQ(Str(self->Print(&method)), "");
    // The message 0 is the text of a condition that cannot hold: reaching Print with an implicit
    // self is itself the error.
    EXPECT_EQ(capture.Messages(), std::vector<std::string>{"0"});
}

TEST(ParameterDeclarationTest, PrintOutsideAMethodIsReported) {
    ModuleDeclaration module;
    Held<ParameterDeclaration> p(Param("x", DataType(kSInt32Type)));
    AssertionCapture capture;
    EXPECT_EQ(Str(p->Print(&module)), "");
    // The message is the text of the failed check on the container, so rewording that condition in
    // Print changes what is expected here.
    EXPECT_EQ(capture.Messages(), std::vector<std::string>{"container->IsA( Declaration::kMethod )"});
}

TEST(ParameterDeclarationTest, CloneCopiesRoleTypeAndDefault) {
    MethodDeclaration method;
    Held<ParameterDeclaration> p(Param("count", DataType(kSInt32Type), ParameterDeclaration::kAssigns));
    p->SetDefaultValue(IntValue(9), DataType(kSInt32Type));
    Held<ParameterDeclaration> copy(p->Clone());
    // The one printed line covers name, role, type and default value together; the state is
    // compared separately below.
    EXPECT_EQ(Str(copy->Print(&method)), "Assigns count As Int32 = 9");
    EXPECT_EQ(copy->mDefaultState, ParameterDeclaration::kHasDefault);
}

}  // namespace
