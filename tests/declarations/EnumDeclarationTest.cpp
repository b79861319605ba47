// Enums: members, the enum's type, printing and cloning.
#include <gtest/gtest.h>

#include "declarations/EnumDeclaration.h"
#include "declarations/ModuleDeclaration.h"
#include "DeclarationFixtures.h"

namespace {

// The member's type is Int32 whatever integer type the enum has; the clone test puts such a member
// into an Int16 enum.
ConstantDeclaration* Member(const char* name, int32_t value) {
    ConstantDeclaration* c = new ConstantDeclaration;
    c->SetName(Q(name));
    c->mType = DataType(kSInt32Type);
    c->SetValue(IntValue(value));
    return c;
}

TEST(EnumDeclarationTest, PrintedBlockListsEveryMember) {
    ModuleDeclaration module;
    EnumDeclaration direction;
    direction.SetName(Q("Direction"));
    direction.SetIntegerType(DataType(kSInt32Type));
    direction.AddMember(Member("North", 0));
    direction.AddMember(Member("South", 1));
    // Differs from the first member in case alone. Both are kept and printed, but a lookup that
    // ignores case can return only one of them.
    direction.AddMember(Member("north", 2));
    EXPECT_EQ(Str(direction.Print(&module)), "Enum Direction As Int32\nNorth = 0\nSouth = 1\nnorth = 2\nEnd Enum\n");
    // The member added last wins: "North" is 0 and "north" is 2, and any spelling finds 2.
    EXPECT_EQ(direction.FindMember(Q("NORTH"))->GetValue().uSInt32, 2);
    EXPECT_EQ(direction.FindMember(Q("south"))->GetValue().uSInt32, 1);
    EXPECT_EQ(direction.FindMember(Q("East")), nullptr);
}

TEST(EnumDeclarationTest, TypeIsTheIntegerTypeWithTheEnum) {
    EnumDeclaration unset;
    // Without an integer type the enum's type has no main type, yet it already carries the enum as
    // its declaration.
    EXPECT_EQ(unset.GetDataType().GetMainType(), kNoType);
    EXPECT_EQ(unset.GetDataType().Declaration(), &unset);

    EnumDeclaration flags;
    flags.SetName(Q("Flags"));
    flags.SetIntegerType(DataType(kUInt8Type));
    DataType type = flags.GetDataType();
    EXPECT_EQ(type.GetMainType(), kUInt8Type);
    EXPECT_EQ(type.Declaration(), &flags);
    EXPECT_EQ(type.StorageSize(), 1u);
    // Size and main type match plain UInt8, but the declaration keeps the two types apart.
    EXPECT_NE(type, DataType(kUInt8Type));
    EXPECT_EQ(Str(TypeToName(type)), "Flags");
    EXPECT_TRUE(flags.IsA(Declaration::kType));
}

TEST(EnumDeclarationTest, CloneHasItsOwnMembers) {
    EnumDeclaration direction;
    direction.SetName(Q("Direction"));
    direction.SetIntegerType(DataType(kSInt16Type));
    direction.AddMember(Member("North", 0));
    Held<EnumDeclaration> copy(direction.Clone());
    EXPECT_EQ(copy->GetIntegerType(), kSInt16Type);
    // Changes the copy alone. If the clone shared its members, the original's North would read 9
    // below, not 0.
    copy->FindMember(Q("North"))->SetValue(IntValue(9));
    EXPECT_EQ(direction.FindMember(Q("North"))->GetValue().uSInt32, 0);
    EXPECT_EQ(Str(copy->GetName()), "Direction");
}

}  // namespace
