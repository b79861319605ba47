// What every declaration shares: lock counting, kinds, scope words, clones.
#include <gtest/gtest.h>

#include <algorithm>

#include "declarations/ClassDeclaration.h"
#include "declarations/EnumDeclaration.h"
#include "declarations/InterfaceDeclaration.h"
#include "declarations/ModuleDeclaration.h"
#include "declarations/StructureDeclaration.h"
#include "DeclarationFixtures.h"
#include "frontend/Scanner.h"
#include "support/AssertionCapture.h"

namespace {

// Counts its destructions in an integer outside the object, which can still be read once the
// object is gone.
class Counted : public ConstantDeclaration {
public:
    explicit Counted(int* destroyed) : mDestroyed(destroyed) {}
    ~Counted() override { ++*mDestroyed; }

private:
    int* mDestroyed;
};

TEST(DeclarationTest, LastUnlockDestroys) {
    int destroyed = 0;
    // Made with new and never deleted by the test: the last Unlock does that.
    Counted* c = new Counted(&destroyed);
    // A new declaration has no lock, so whoever means to keep it must take the first one.
    EXPECT_EQ(c->GetLockCount(), 0u);
    c->Lock();
    c->Lock();
    c->Unlock();
    EXPECT_EQ(destroyed, 0);
    c->Unlock();
    EXPECT_EQ(destroyed, 1);
}

TEST(DeclarationTest, UnlockWithoutLockIsReported) {
    // Lives on the stack, so the surplus Unlock must report and leave the object alone; destroying
    // it there would end in a second destruction when the test returns.
    ConstantDeclaration c;
    AssertionCapture capture;
    c.Unlock();
    EXPECT_EQ(capture.Messages(), std::vector<std::string>{"mLockCount"});
}

TEST(DeclarationTest, EachClassAnswersItsKinds) {
    ConstantDeclaration constant;
    MethodDeclaration method;
    ParameterDeclaration parameter;
    PropertyDeclaration property;
    ClassDeclaration cls;
    InterfaceDeclaration interface;
    StructureDeclaration structure;
    EnumDeclaration enumeration;
    StructureFieldDeclaration field;
    ModuleDeclaration module;
    const struct {
        const Declaration* decl;
        // The last entry is the class's own kind and names the row in a failure message; type
        // declarations also answer to 4, the kind they share.
        std::vector<uint32_t> kinds;
    } rows[] = {
        {&constant, {0}}, {&method, {1}}, {&parameter, {2}}, {&property, {3}},
        {&cls, {4, 5}},   {&interface, {4, 6}}, {&structure, {4, 7}}, {&enumeration, {4, 8}},
        {&field, {10}},   {&module, {11}},
    };
    for (const auto& row : rows) {
        // Runs through 12 so that unexpected answers show up as well; no class here answers to 9
        // or 12.
        for (uint32_t kind = 0; kind < 13; ++kind) {
            bool expected = std::find(row.kinds.begin(), row.kinds.end(), kind) != row.kinds.end();
            EXPECT_EQ(row.decl->IsA(kind), expected) << "kind " << kind << " of " << row.kinds.back();
        }
    }
}

TEST(DeclarationTest, ScopeWords) {
    ConstantDeclaration c;
    EXPECT_EQ(Str(c.ScopeName(Declaration::kPublic)), "Public ");
    EXPECT_EQ(Str(c.ScopeName(Declaration::kProtected)), "Protected ");
    EXPECT_EQ(Str(c.ScopeName(Declaration::kPrivate)), "Private ");
    AssertionCapture capture;
    // 3 is the first value past the known scopes. It is reported but still gives a word, with the
    // same trailing space as the others.
    EXPECT_EQ(Str(c.ScopeName(3)), "Bogus ");
    ASSERT_EQ(capture.Count(), 1u);
    EXPECT_EQ(capture.Reports()[0].message, "failed assertion: \runknown scope");
    EXPECT_EQ(capture.Reports()[0].file, "DeclarationTable");
}

TEST(DeclarationTest, CloneKeepsNameAndLineAndStartsUnlocked) {
    Held<ConstantDeclaration> original(new ConstantDeclaration);
    original->SetName(Q("Limit"));
    // A second lock beside the one Held took. If Clone copied the count, the copy would stand at 3
    // below, not at 1.
    original->Lock();
    Held<ConstantDeclaration> copy(original->Clone());
    EXPECT_EQ(copy->GetLockCount(), 1u);
    EXPECT_EQ(Str(copy->GetName()), "Limit");
    EXPECT_EQ(copy->GetSourceLine(), original->GetSourceLine());
    // Gives back the extra lock; otherwise Held would leave the count at one and the original
    // would never be destroyed.
    original->Unlock();
}

TEST(DeclarationTest, ANewDeclarationIsStampedWithTheScannersLine) {
    StartScanning("first\nsecond\nthird\n");
    while (CurrentLine() < 2) NextToken();
    Held<ConstantDeclaration> c(new ConstantDeclaration);
    EXPECT_EQ(c->GetSourceLine(), 2);
    // The scanner's position outlasts the test, so it is restarted on empty text to keep later
    // declarations from taking lines from this one.
    StartScanning("");
}

TEST(DeclarationTest, SetFailedSetsTheFlag) {
    bool failed = false;
    SetFailed(&failed, "unreadable block");
    EXPECT_TRUE(failed);
}

}  // namespace
