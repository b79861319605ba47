// Properties: stored and computed forms, accessor locks, cloning.
#include <gtest/gtest.h>

#include "declarations/ClassDeclaration.h"
#include "declarations/PropertyDeclaration.h"
#include "DeclarationFixtures.h"
#include "support/AssertionCapture.h"

namespace {

// The caller gets a new property as a bare pointer and puts it into a Held. Fields without a
// parameter here, such as mShared, are set afterwards.
PropertyDeclaration* Property(const char* name, const DataType& type, uint8_t scope = Declaration::kPublic) {
    PropertyDeclaration* p = new PropertyDeclaration;
    p->SetName(Q(name));
    p->mType = type;
    p->mScope = scope;
    return p;
}

TEST(PropertyDeclarationTest, StoredForms) {
    ClassDeclaration owner;
    // The scope word comes first, then Shared, then Dim, and the line ends with a newline. Rank 2
    // prints as one comma between the brackets.
    const struct {
        PropertyDeclaration* property;
        bool shared;
        const char* text;
    } rows[] = {
        {Property("grid", DataType(kSInt32Type).MakeArray(2)), false, "Public Dim grid(,) As Int32\n"},
        {Property("count", DataType(kSInt32Type), Declaration::kPrivate), false, "Private Dim count As Int32\n"},
        {Property("total", DataType(kReal64Type), Declaration::kProtected), true,
         "Protected Shared Dim total As Double\n"},
    };
    for (const auto& row : rows) {
        Held<PropertyDeclaration> p(row.property);
        p->mShared = row.shared;
        EXPECT_EQ(Str(p->Print(&owner)), row.text);
    }
}

TEST(PropertyDeclarationTest, ComputedForms) {
    ClassDeclaration owner;
    // The accessors are declared before the property, so the property goes first at the end of the
    // test and lets go of them while they still exist.
    Held<MethodDeclaration> getter(Method("Size.Get", {}));
    Held<MethodDeclaration> setter(Method("Size.Set", {}));
    Held<PropertyDeclaration> p(Property("Size", DataType(kSInt32Type)));
    // This flag alone switches from the Dim line to the Property block. The Get and Set parts
    // appear once the matching accessor is set.
    p->mCustomAccessors = true;
    EXPECT_EQ(Str(p->Print(&owner)), "Public Property Size As Int32\nEnd Property\n");
    p->SetGetter(getter.get());
    EXPECT_EQ(Str(p->Print(&owner)), "Public Property Size As Int32\nGet\nEnd Get\nEnd Property\n");
    p->SetSetter(setter.get());
    EXPECT_EQ(Str(p->Print(&owner)),
              "Public Property Size As Int32\nGet\nEnd Get\nSet\nEnd Set\nEnd Property\n");
    // A private computed property prints nothing at all, whereas a private stored one still prints
    // its Dim line.
    p->mScope = Declaration::kPrivate;
    EXPECT_EQ(Str(p->Print(&owner)), "");
}

TEST(PropertyDeclarationTest, AccessorsHoldOneLockEach) {
    Held<MethodDeclaration> getter(Method("Get", {}));
    Held<MethodDeclaration> other(Method("Other", {}));
    {
        // The property lives in an inner block so that the counts can be read again after it is
        // gone.
        Held<PropertyDeclaration> p(Property("Size", DataType(kSInt32Type)));
        p->SetGetter(getter.get());
        EXPECT_EQ(getter->GetLockCount(), 2u);
        // One lock belongs to the Held and one to the property. Setting the same getter again must
        // leave the count at 2, and replacing it must give the old getter's lock back.
        p->SetGetter(getter.get());
        EXPECT_EQ(getter->GetLockCount(), 2u);
        p->SetGetter(other.get());
        EXPECT_EQ(getter->GetLockCount(), 1u);
        EXPECT_EQ(other->GetLockCount(), 2u);
        // The former getter is now the setter, so the property holds a lock on both methods when
        // the block ends, and both must drop back to 1.
        p->SetSetter(getter.get());
        EXPECT_EQ(p->Setter(), getter.get());
    }
    EXPECT_EQ(getter->GetLockCount(), 1u);
    EXPECT_EQ(other->GetLockCount(), 1u);
}

TEST(PropertyDeclarationTest, CloneKeepsLayoutAndNamesButNoAccessors) {
    Held<MethodDeclaration> getter(Method("Get", {}));
    Held<PropertyDeclaration> p(Property("Size", DataType(kSInt32Type), Declaration::kProtected));
    p->mCustomAccessors = true;
    p->mFieldOffset = 12;
    p->mPropertyIndex = 3;
    p->mLinkName = Q("Shape.Size");
    p->mShared = true;
    // The original has a getter, so the null accessors of the copy show that Clone leaves them
    // out, even though mCustomAccessors is copied. Whoever needs accessors on the copy has to set
    // them.
    p->SetGetter(getter.get());
    Held<PropertyDeclaration> copy(p->Clone());
    EXPECT_TRUE(copy->mCustomAccessors);
    EXPECT_EQ(copy->mFieldOffset, 12);
    EXPECT_EQ(copy->mPropertyIndex, 3);
    EXPECT_EQ(Str(copy->mLinkName), "Shape.Size");
    EXPECT_TRUE(copy->mShared);
    EXPECT_EQ(copy->GetScope(), Declaration::kProtected);
    EXPECT_EQ(copy->Getter(), nullptr);
    EXPECT_EQ(copy->Setter(), nullptr);
}

TEST(PropertyDeclarationTest, NewPropertyDefaults) {
    Held<PropertyDeclaration> p(new PropertyDeclaration);
    EXPECT_FALSE(p->mCustomAccessors);
    EXPECT_EQ(p->mFieldOffset, 0);
    // The index starts at -1, which keeps a property without an index apart from one at index 0;
    // the offset simply starts at 0.
    EXPECT_EQ(p->mPropertyIndex, -1);
    EXPECT_FALSE(p->mShared);
    EXPECT_EQ(p->mType, DataType());
}

}  // namespace
