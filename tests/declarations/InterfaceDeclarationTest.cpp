// Interfaces: the printed block and cloning.
#include <gtest/gtest.h>

#include "declarations/InterfaceDeclaration.h"
#include "declarations/ModuleDeclaration.h"
#include "DeclarationFixtures.h"

namespace {

TEST(InterfaceDeclarationTest, PrintedBlock) {
    ModuleDeclaration module;
    InterfaceDeclaration drawable;
    drawable.SetName(Q("Drawable"));
    // The scope must leave no trace in the output: an interface prints without a scope word, and a
    // private one is still printed.
    drawable.mScope = Declaration::kPrivate;
    EXPECT_EQ(Str(drawable.Print(&module)), "Interface Drawable\nEnd Interface\n");
    // The self parameter is part of the method but is left out of the printed list, so Draw shows
    // x alone.
    drawable.AddMethod(Method("Draw", {ParameterDeclaration::MakeSelf(), Param("x", DataType(kSInt32Type))}));
    drawable.AddMethod(Method("Area", {ParameterDeclaration::MakeSelf()}, DataType(kReal64Type)));
    EXPECT_EQ(Str(drawable.Print(&module)),
              "Interface Drawable\nSub Draw(x As Int32)\nFunction Area() As Double\nEnd Interface\n");
}

TEST(InterfaceDeclarationTest, CloneKeepsSlotsButNotTheCount) {
    InterfaceDeclaration drawable;
    drawable.SetName(Q("Drawable"));
    drawable.mQualifiedName = Q("M.Drawable");
    MethodDeclaration* draw = Method("Draw", {});
    draw->mDispatch = MethodDeclaration::Virtual;
    // A slot that does not follow from the method count of 1, so finding 4 in the copy shows that
    // it was carried over and not worked out anew.
    draw->mSlot = 4;
    drawable.AddMethod(draw);
    drawable.mVirtualMethodCount = 1;
    Held<InterfaceDeclaration> copy(drawable.Clone());
    // The copy holds a virtual method yet counts none, so the count cannot be relied on until it
    // has been set again.
    EXPECT_EQ(copy->mVirtualMethodCount, 0u);
    ASSERT_EQ(copy->Methods().size(), 1u);
    EXPECT_NE(copy->Methods()[0], draw);
    EXPECT_EQ(copy->Methods()[0]->mSlot, 4u);
    EXPECT_EQ(Str(copy->mQualifiedName), "M.Drawable");
    // The copy answers lookups by name, without regard to case, with no further preparation.
    EXPECT_TRUE(copy->FindMethods(Q("DRAW"), 0));
    EXPECT_EQ(copy->GetDataType().Declaration(), copy.get());
}

}  // namespace
