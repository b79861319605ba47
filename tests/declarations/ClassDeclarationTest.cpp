// Classes: member lookups along the superclass chain, overriding, the
// superclass link, printing and cloning.
#include <gtest/gtest.h>

#include "declarations/ClassDeclaration.h"
#include "declarations/InterfaceDeclaration.h"
#include "declarations/ModuleDeclaration.h"
#include "DeclarationFixtures.h"
#include "support/AssertionCapture.h"

namespace {

using P = ParameterDeclaration;

// Checks how a class finds members along its superclass chain, guards its superclass link, prints
// itself and clones itself. The small builders make declarations with just the name, type, scope
// or slot that a test needs. Family links three classes inside one module, and its tests add
// members at different levels and then search from the child or the parent. The remaining tests
// build classes of their own, since interfaces, events, printing and cloning need no linked chain.
// Lookups are often spelled in another case than the declaration, because names match without
// regard to case.
PropertyDeclaration* Property(const char* name, uint8_t scope = Declaration::kPublic) {
    PropertyDeclaration* p = new PropertyDeclaration;
    p->SetName(Q(name));
    p->mType = DataType(kSInt32Type);
    p->mScope = scope;
    return p;
}

// Tests give an override the slot of the method it replaces, as both Draw methods use 0, and give
// overloads that must coexist different slots, as the two Level methods use 2 and 3.
MethodDeclaration* Slotted(const char* name, uint32_t slot, uint8_t scope = Declaration::kPublic,
                           std::initializer_list<ParameterDeclaration*> params = {}) {
    MethodDeclaration* m = Method(name, params);
    m->mDispatch = MethodDeclaration::Virtual;
    m->mSlot = slot;
    m->mScope = scope;
    return m;
}

ConstantDeclaration* Constant(const char* name, int32_t value, uint8_t scope = Declaration::kPublic) {
    ConstantDeclaration* c = new ConstantDeclaration;
    c->SetName(Q(name));
    c->mType = DataType(kSInt32Type);
    c->SetValue(IntValue(value));
    c->mScope = scope;
    return c;
}

// A null list and an empty one both come out as an empty vector. Tests that care about the
// difference check the list reference itself.
std::vector<const MethodDeclaration*> Found(const MethodListRef& list) {
    std::vector<const MethodDeclaration*> out;
    for (uint32_t i = 0; list && i < list->size(); ++i) out.push_back((*list)[i]);
    return out;
}

// grand <- parent <- child, held by a module.
struct Family : ::testing::Test {
    // The class pointers below have their initial values before this body runs, so it can use them
    // at once.
    Family() {
        for (ClassDeclaration* c : {grand, parent, child}) module.AddType(c);
        grand->SetName(Q("Grand"));
        parent->SetName(Q("Parent"));
        child->SetName(Q("Child"));
        // Spelled in another case than the class names on purpose: linking compares this name with
        // the superclass's own name and has to accept the difference. Both names must therefore be
        // set before SetSuperclass is called.
        parent->SetSuperclassName(Q("grand"));
        child->SetSuperclassName(Q("PARENT"));
        parent->SetSuperclass(grand);
        child->SetSuperclass(parent);
    }
    ModuleDeclaration module;
    ClassDeclaration* grand = new ClassDeclaration;
    ClassDeclaration* parent = new ClassDeclaration;
    ClassDeclaration* child = new ClassDeclaration;
};

// From the child, the parent's private Width is met before the grandparent's public one, and the
// search ends there with null instead of going on upwards.
TEST_F(Family, PropertyLookupStopsAtAPrivateOne) {
    grand->AddProperty(Property("Width"));
    parent->AddProperty(Property("Width", Declaration::kPrivate));
    PropertyDeclaration* depth = Property("Depth");
    grand->AddProperty(depth);
    PropertyDeclaration* first = Property("Height");
    PropertyDeclaration* second = Property("height");
    child->AddProperty(first);
    child->AddProperty(second);
    EXPECT_EQ(child->FindProperty(Q("WIDTH")), nullptr);
    // Private hides the property from subclasses only; a search that starts in the declaring class
    // still finds it.
    EXPECT_NE(parent->FindProperty(Q("Width")), nullptr);
    EXPECT_EQ(child->FindProperty(Q("depth")), depth);
    // Height and height count as the same name. Both stay in the list, and the lookup returns the
    // one added last.
    EXPECT_EQ(child->FindProperty(Q("HEIGHT")), second);
    EXPECT_EQ(child->Properties().size(), 2u);
    EXPECT_EQ(child->FindProperty(Q("Missing")), nullptr);
}

// Sides is found two levels up because it is public. Secret is found from the parent, which
// declares it, but not from the child.
TEST_F(Family, ConstantLookupSkipsInheritedPrivateOnes) {
    ConstantDeclaration* sides = Constant("Sides", 4);
    grand->AddConstant(sides);
    parent->AddConstant(Constant("Secret", 1, Declaration::kPrivate));
    EXPECT_EQ(child->FindConstant(Q("SIDES")), sides);
    EXPECT_EQ(child->FindConstant(Q("Secret")), nullptr);
    EXPECT_NE(parent->FindConstant(Q("secret")), nullptr);
}

// The child's method has the same name, apart from case, and the same slot as the grandparent's,
// so a search from the child returns it alone. A search from the parent starts above the override
// and still gets the original.
TEST_F(Family, AnOverrideHidesTheInheritedMethod) {
    MethodDeclaration* grandDraw = Slotted("Draw", 0);
    MethodDeclaration* childDraw = Slotted("draw", 0);
    grand->AddMethod(grandDraw);
    child->AddMethod(childDraw);
    EXPECT_EQ(Found(child->FindMethods(Q("DRAW"), 0)), std::vector<const MethodDeclaration*>{childDraw});
    EXPECT_EQ(Found(parent->FindMethods(Q("Draw"), 0)), std::vector<const MethodDeclaration*>{grandDraw});
}

// Here the child's Draw shares slot 0 with the inherited one but is private, so both are returned,
// the nearest class first.
TEST_F(Family, APrivateMethodNeitherHidesNorIsInherited) {
    MethodDeclaration* grandDraw = Slotted("Draw", 0);
    MethodDeclaration* childDraw = Slotted("Draw", 0, Declaration::kPrivate);
    MethodDeclaration* helper = Slotted("Helper", 1, Declaration::kPrivate);
    grand->AddMethod(grandDraw);
    child->AddMethod(childDraw);
    parent->AddMethod(helper);
    EXPECT_EQ(Found(child->FindMethods(Q("Draw"), 0)),
              (std::vector<const MethodDeclaration*>{childDraw, grandDraw}));
    // This checks that the list reference is null, not merely that the list is empty.
    EXPECT_FALSE(child->FindMethods(Q("Helper"), 0));
    EXPECT_EQ(Found(parent->FindMethods(Q("Helper"), 0)), std::vector<const MethodDeclaration*>{helper});
}

// The second argument filters by kind of call. With one assigning and one plain Level on the
// chain, 1 returns the plain method, 3 the assigning one and 0 both.
TEST_F(Family, CallKindFilterAcrossTheChain) {
    const DataType int32(kSInt32Type);
    MethodDeclaration* setter = Slotted("Level", 2, Declaration::kPublic, {Param("v", int32, P::kAssigns)});
    MethodDeclaration* plain = Slotted("Level", 3);
    child->AddMethod(setter);
    // A name that exists but has no method of the wanted kind gives a list of size 0. A name that
    // nobody declares gives a null list, as the last check shows, so callers can tell the two
    // cases apart.
    MethodListRef none = child->FindMethods(Q("Level"), 1);
    ASSERT_TRUE(none);
    EXPECT_EQ(none->size(), 0u);
    // Added after a lookup of the same name, to show that the next lookup sees the change.
    grand->AddMethod(plain);
    EXPECT_EQ(Found(child->FindMethods(Q("Level"), 1)), std::vector<const MethodDeclaration*>{plain});
    EXPECT_EQ(Found(child->FindMethods(Q("Level"), 3)), std::vector<const MethodDeclaration*>{setter});
    EXPECT_EQ(Found(child->FindMethods(Q("level"), 0)),
              (std::vector<const MethodDeclaration*>{setter, plain}));
    EXPECT_FALSE(child->FindMethods(Q("Missing"), 0));
}

// A refused link is reported as a failed assertion and leaves the old state in place. The capture
// collects these reports so that their texts and order can be compared.
TEST_F(Family, SuperclassIsSetOnceAndNeverInACycle) {
    AssertionCapture capture;
    child->SetSuperclass(grand);
    EXPECT_EQ(child->GetSuperclass(), parent);
    // The chain already runs child, parent, grand, so this link would close a loop and make any
    // walk up the superclasses endless.
    grand->SetSuperclass(child);
    EXPECT_EQ(grand->GetSuperclass(), nullptr);
    EXPECT_EQ(capture.Messages(),
              (std::vector<std::string>{"not parent or not mSuperclass", "cycleSearch != this"}));
    capture.Clear();

    ClassDeclaration* other = new ClassDeclaration;
    module.AddType(other);
    // The declared name is Nobody but the class offered is Grand, so the name comparison refuses
    // the link.
    other->SetSuperclassName(Q("Nobody"));
    other->SetSuperclass(grand);
    EXPECT_EQ(other->GetSuperclass(), nullptr);
    EXPECT_EQ(capture.Messages(),
              std::vector<std::string>{"0 == parent->GetName().Compare(mSuperclassName)"});
    child->SetSuperclass(nullptr);
}

// Only the interface list counts, not the methods. Printable has no methods, so every class would
// match it by shape, yet the answer is false because it is not listed.
TEST(ClassDeclarationTest, ImplementsOnlyListedInterfaces) {
    ClassDeclaration shape;
    InterfaceDeclaration drawable, printable;
    drawable.AddMethod(Method("Print", {}));
    shape.AddMethod(Method("Print", {}));
    shape.mInterfaces.Append(drawable.GetDataType());
    EXPECT_TRUE(shape.Implements(&drawable));
    EXPECT_FALSE(shape.Implements(&printable));
    EXPECT_FALSE(shape.Implements(&shape));
    EXPECT_EQ(shape.GetInterfaceType(0).Declaration(), &drawable);
}

TEST(ClassDeclarationTest, EventsAndHandlers) {
    ClassDeclaration shape;
    MethodDeclaration* changed = Method("Changed", {});
    changed->mDispatch = MethodDeclaration::Event;
    shape.AddEvent(changed);
    MethodDeclaration* handler = Method("#Changed", {});
    shape.AddMethod(handler);
    shape.AddEventHandler(new EventHandlerBinding(Q("Changed"), handler));
    EXPECT_EQ(shape.FindEvent(Q("CHANGED")), changed);
    EXPECT_EQ(shape.FindEvent(Q("Other")), nullptr);
    ASSERT_NE(shape.FindEventHandler(Q("changed")), nullptr);
    EXPECT_EQ(shape.FindEventHandler(Q("changed"))->Handler(), handler);
    // The handler is referred to twice, by the method list and by the binding.
    EXPECT_EQ(handler->GetLockCount(), 2u);
}

// The block shows what printing leaves out: the class's own private scope and its private Helper
// method. The Inherits line comes from the superclass name alone, as no superclass is linked here.
TEST(ClassDeclarationTest, PrintedBlock) {
    ModuleDeclaration module;
    ClassDeclaration* shape = new ClassDeclaration;
    module.AddType(shape);
    InterfaceDeclaration drawable;
    drawable.SetName(Q("Drawable"));
    shape->SetName(Q("Shape"));
    shape->mScope = Declaration::kPrivate;
    shape->SetSuperclassName(Q("Base"));
    shape->mInterfaces.Append(drawable.GetDataType());
    shape->AddConstant(Constant("Sides", 4));
    MethodDeclaration* hidden = Method("Helper", {P::MakeSelf()});
    hidden->mScope = Declaration::kPrivate;
    shape->AddMethod(hidden);
    EXPECT_EQ(Str(shape->Print(&module)),
              "Class Shape\nInherits Base\nImplements Drawable\nPublic Const Sides = 4\nEnd Class\n");

    // Members added after the first print must show up in the second. The self parameter is not
    // printed, so Changed and Draw appear with empty parentheses.
    shape->AddProperty(Property("Width"));
    MethodDeclaration* changed = Method("Changed", {P::MakeSelf()});
    changed->mDispatch = MethodDeclaration::Event;
    shape->AddEvent(changed);
    shape->AddMethod(Method("Draw", {P::MakeSelf()}));
    EXPECT_EQ(Str(shape->Print(&module)),
              "Class Shape\nInherits Base\nImplements Drawable\n"
              "Public Const Sides = 4\n"
              "Public Dim Width As Int32\n"
              "Event Changed()\n"
              "Public Sub Draw()\nEnd Sub\n"
              "End Class\n");
}

// A clone that kept the original's method pointers would run accessors and handlers of the wrong
// class. The test therefore checks identity, not just names.
TEST(ClassDeclarationTest, CloneRebindsAccessorsAndHandlersToItsOwnMethods) {
    ModuleDeclaration module;
    ClassDeclaration* shape = new ClassDeclaration;
    module.AddType(shape);
    shape->SetName(Q("Shape"));
    shape->SetSuperclassName(Q("Base"));
    // The counters are set to nonzero values so that one the clone forgets to copy shows up as a
    // mismatch.
    shape->mFieldBytes = 16;
    shape->mVirtualMethodCount = 2;
    shape->mNonVirtualMethodCount = 1;
    shape->mPropertyCount = 3;
    shape->mEventSlotCount = 1;
    shape->mNoNew = 1;
    MethodDeclaration* getter = Method("Size.Get", {P::MakeSelf()}, DataType(kSInt32Type));
    getter->mScope = Declaration::kPrivate;
    MethodDeclaration* handler = Method("#Changed", {P::MakeSelf()});
    shape->AddMethod(getter);
    shape->AddMethod(handler);
    PropertyDeclaration* size = Property("Size");
    size->mCustomAccessors = true;
    size->SetGetter(getter);
    shape->AddProperty(size);
    MethodDeclaration* changed = Method("Changed", {P::MakeSelf()});
    changed->mDispatch = MethodDeclaration::Event;
    shape->AddEvent(changed);
    shape->AddEventHandler(new EventHandlerBinding(Q("Changed"), handler));
    shape->AddConstant(Constant("Sides", 4));

    ClassDeclaration* copy = shape->Clone();
    module.AddType(copy);
    // Has to stop the test on failure, since the lines below index the method list.
    ASSERT_EQ(copy->Methods().size(), 2u);
    EXPECT_NE(copy->Methods()[0], getter);
    // The getter was added first and the handler second, so the copy's entries 0 and 1 are their
    // counterparts.
    EXPECT_EQ(copy->FindProperty(Q("Size"))->Getter(), copy->Methods()[0]);
    EXPECT_EQ(copy->FindProperty(Q("Size"))->Setter(), nullptr);
    EXPECT_EQ(copy->FindEventHandler(Q("Changed"))->Handler(), copy->Methods()[1]);
    EXPECT_NE(copy->FindEvent(Q("Changed")), changed);
    EXPECT_NE(copy->FindConstant(Q("Sides")), nullptr);
    EXPECT_EQ(copy->mFieldBytes, 16u);
    EXPECT_EQ(copy->mVirtualMethodCount, 2u);
    EXPECT_EQ(copy->mNonVirtualMethodCount, 1u);
    EXPECT_EQ(copy->mPropertyCount, 3u);
    EXPECT_EQ(copy->mEventSlotCount, 1u);
    EXPECT_EQ(copy->mNoNew, 1);
    // The superclass is carried over as a name. The original never had its link set, so the copy's
    // is null too.
    EXPECT_EQ(Str(copy->GetSuperclassName()), "Base");
    EXPECT_EQ(copy->GetSuperclass(), nullptr);
    // Comparing the printed text also covers member order and spelling, but private members do not
    // appear in it, which is why the getter is checked above.
    EXPECT_EQ(Str(copy->Print(&module)), Str(shape->Print(&module)));
}

// The type leads back to the very declaration it came from.
TEST(ClassDeclarationTest, TypeIsAnObjectOfTheClass) {
    ClassDeclaration shape;
    DataType type = shape.GetDataType();
    EXPECT_EQ(type.GetMainType(), kObjectType);
    EXPECT_EQ(type.Declaration(), &shape);
}

}  // namespace
