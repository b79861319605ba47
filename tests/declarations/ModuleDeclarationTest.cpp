// Modules: scoped lookups through enclosing and sibling modules, method
// overloads from all scopes, printing, deep copy and merging.
#include <gtest/gtest.h>

#include "declarations/ClassDeclaration.h"
#include "declarations/ModuleDeclaration.h"
#include "DeclarationFixtures.h"
#include "support/AssertionCapture.h"

namespace {

// Returns the pointer it was given, with its own type, so that it can be wrapped round a new
// expression. It always sets the scope, to public unless told otherwise.
template <class T>
T* Named(T* declaration, const char* name, uint8_t scope = Declaration::kPublic) {
    declaration->SetName(Q(name));
    declaration->mScope = scope;
    return declaration;
}

PropertyDeclaration* Variable(const char* name, uint8_t scope = Declaration::kPublic) {
    PropertyDeclaration* p = Named(new PropertyDeclaration, name, scope);
    p->mType = DataType(kSInt32Type);
    return p;
}

ConstantDeclaration* Constant(const char* name, int32_t value, uint8_t scope = Declaration::kPublic) {
    ConstantDeclaration* c = Named(new ConstantDeclaration, name, scope);
    c->mType = DataType(kSInt32Type);
    c->SetValue(IntValue(value));
    return c;
}

// A lookup that finds nothing gives a null list, which becomes an empty vector here. Order and
// duplicates are kept, because the tests compare both.
std::vector<const MethodDeclaration*> Found(const MethodListRef& list) {
    std::vector<const MethodDeclaration*> out;
    for (uint32_t i = 0; list && i < list->size(); ++i) out.push_back((*list)[i]);
    return out;
}

// The top-level module holds A and B; A holds C.
struct Tree : ::testing::Test {
    Tree() {
        // The one lock the fixture holds on the tree, given back in the destructor.
        top->Lock();
        a->SetName(Q("A"));
        b->SetName(Q("B"));
        c->SetName(Q("C"));
        top->AddModule(a);
        top->AddModule(b);
        a->AddModule(c);
        // Adding a module does not tell it its parent. The link is a step of its own, and the
        // outward lookups depend on it.
        a->SetParent(top);
        b->SetParent(top);
        c->SetParent(a);
    }
    // Releases the top module and, through it, the modules and members the tests have added.
    ~Tree() override { top->Unlock(); }
    // The member initialisers run before the constructor's body, so all four modules exist by the
    // time it links them.
    ModuleDeclaration* top = new ModuleDeclaration;
    ModuleDeclaration* a = new ModuleDeclaration;
    ModuleDeclaration* b = new ModuleDeclaration;
    ModuleDeclaration* c = new ModuleDeclaration;
};

TEST_F(Tree, OwnEnclosingThenPublicMembersOfTheTopLevelModules) {
    PropertyDeclaration* total = Variable("Total");
    PropertyDeclaration* secret = Variable("Secret", Declaration::kPrivate);
    PropertyDeclaration* deep = Variable("Deep");
    a->AddProperty(total);
    a->AddProperty(secret);
    c->AddProperty(deep);
    // B has no Total and neither does the top module, so it is found in the last step, among the
    // public members of the modules directly under the top.
    EXPECT_EQ(b->FindProperty(Q("TOTAL")), total);
    EXPECT_EQ(a->FindProperty(Q("secret")), secret);
    // The same path reaches A's Secret, but from a sibling a private member does not count.
    EXPECT_EQ(b->FindProperty(Q("Secret")), nullptr);
    // C lies inside A, so the search passes through A as an enclosing module, where private
    // members are visible.
    EXPECT_EQ(c->FindProperty(Q("Secret")), secret);
    EXPECT_EQ(top->FindProperty(Q("Deep")), nullptr);
    // The search goes outward and never down: A does not see a variable of its own nested module
    // C, although it is public.
    EXPECT_EQ(a->FindProperty(Q("Deep")), nullptr);
    EXPECT_EQ(c->FindProperty(Q("deep")), deep);
}

TEST_F(Tree, TheTopLevelWalkSkipsPrivateMatches) {
    ConstantDeclaration* hidden = Constant("Limit", 1, Declaration::kPrivate);
    ConstantDeclaration* shown = Constant("Limit", 2);
    a->AddConstant(hidden);
    b->AddConstant(shown);
    // A comes before B and has a private match. The walk must pass over it and go on to B, not
    // stop there with nothing.
    EXPECT_EQ(top->FindConstant(Q("limit")), shown);
    // From inside A the private constant is its own member and is found before the walk begins.
    EXPECT_EQ(a->FindConstant(Q("limit")), hidden);

    ClassDeclaration* shape = Named(new ClassDeclaration, "Shape", Declaration::kPrivate);
    b->AddType(shape);
    EXPECT_EQ(a->FindType(Q("Shape")), nullptr);
    EXPECT_EQ(b->FindType(Q("SHAPE")), shape);
}

TEST_F(Tree, NestedModulesAreFoundInwardThenOutward) {
    EXPECT_EQ(a->FindModule(Q("c")), c);
    EXPECT_EQ(a->FindModule(Q("B")), b);
    // A is not nested in itself; it is found one step outward, among the modules of the top.
    EXPECT_EQ(a->FindModule(Q("A")), a);
    // C sits in A, and neither B nor the top module looks inside a sibling or child for it.
    EXPECT_EQ(b->FindModule(Q("C")), nullptr);
    EXPECT_EQ(top->FindModule(Q("C")), nullptr);
}

TEST_F(Tree, MethodOverloadsFromEveryScope) {
    MethodDeclaration* topGo = Method("Go", {});
    MethodDeclaration* aGo = Method("go", {Param("x", DataType(kSInt32Type))});
    MethodDeclaration* bGo = Named(Method("Go", {}), "Go", Declaration::kPrivate);
    MethodDeclaration* cGo = Method("Go", {});
    top->AddMethod(topGo);
    a->AddMethod(aGo);
    b->AddMethod(bGo);
    c->AddMethod(cGo);
    // Own methods come first, then those of the enclosing modules, then the public ones of the
    // top's modules. For A that is aGo, topGo and aGo again, so one method can appear twice and
    // callers must allow for it. B's private bGo is left out.
    EXPECT_EQ(Found(a->FindMethodsInScope(Q("GO"), 0)),
              (std::vector<const MethodDeclaration*>{aGo, topGo, aGo}));
    EXPECT_EQ(Found(b->FindMethodsInScope(Q("Go"), 0)),
              (std::vector<const MethodDeclaration*>{bGo, topGo, aGo}));
    // C has one more enclosing step: cGo, then A's aGo, then topGo, and aGo once more from the
    // final walk.
    EXPECT_EQ(Found(c->FindMethodsInScope(Q("Go"), 0)),
              (std::vector<const MethodDeclaration*>{cGo, aGo, topGo, aGo}));
    // FindMethods stays within the module itself and does not search other scopes.
    EXPECT_EQ(Found(a->FindMethods(Q("Go"), 0)), std::vector<const MethodDeclaration*>{aGo});
    EXPECT_FALSE(a->FindMethodsInScope(Q("Stop"), 0));
    // With 3 in place of 0 no overload named Go qualifies, and the result is again a null list.
    EXPECT_FALSE(a->FindMethodsInScope(Q("Go"), 3));
}

TEST_F(Tree, LookupsSeeWhatTheModulesGainedSinceTheLastOne) {
    // The three failed lookups come first on purpose: if a miss were remembered, the same names
    // would still be missing after they are added below.
    EXPECT_EQ(top->FindConstant(Q("Late")), nullptr);
    EXPECT_FALSE(top->FindMethodsInScope(Q("Run"), 0));
    EXPECT_EQ(top->FindModule(Q("D")), nullptr);
    ConstantDeclaration* late = Constant("Late", 3);
    b->AddConstant(late);
    EXPECT_EQ(top->FindConstant(Q("late")), late);
    MethodDeclaration* run = Method("Run", {});
    b->AddMethod(run);
    EXPECT_EQ(Found(top->FindMethodsInScope(Q("RUN"), 0)), std::vector<const MethodDeclaration*>{run});
    ModuleDeclaration* d = new ModuleDeclaration;
    d->SetName(Q("D"));
    top->AddModule(d);
    EXPECT_EQ(a->FindModule(Q("d")), d);
    ModuleDeclaration* again = new ModuleDeclaration;
    again->SetName(Q("d"));
    // A second module of the same name, added after a lookup has already found the first, must not
    // displace it.
    top->AddModule(again);
    EXPECT_EQ(top->FindModule(Q("D")), d) << "the first module of a name";
}

TEST_F(Tree, PrintsMembersGroupByGroupAndNestedModulesAsBlocks) {
    top->AddConstant(Constant("Limit", 1));
    // A repeated name is kept, not replaced: both constants are printed, and the lookup below
    // gives the later value, 2.
    top->AddConstant(Constant("Limit", 2));
    top->AddProperty(Variable("Count"));
    top->AddMethod(Method("Main", {}));
    ClassDeclaration* shape = Named(new ClassDeclaration, "Shape");
    top->AddType(shape);
    // A private variable is printed with its scope word, unlike a private method, which a module
    // leaves out.
    a->AddProperty(Variable("Total", Declaration::kPrivate));
    EXPECT_EQ(top->FindConstant(Q("Limit"))->GetValue().uSInt32, 2);
    // The groups have a fixed order, whatever order the members were added in: Count follows the
    // constants above but is printed before them. Within a group the order of adding is kept.
    EXPECT_EQ(Str(top->PrintMembers()),
              "Public Dim Count As Int32\n"
              "Public Const Limit = 1\n"
              "Public Const Limit = 2\n"
              "Public Sub Main()\nEnd Sub\n"
              "Class Shape\nEnd Class\n"
              "Module A\nPrivate Dim Total As Int32\nModule C\nEnd Module\nEnd Module\n"
              "Module B\nEnd Module\n");
}

TEST_F(Tree, TheTopLevelModuleIsPrintedOnlyThroughItsMembers) {
    AssertionCapture capture;
    // The top module has no name to put into a Module line, so Print reports that and returns
    // nothing; PrintMembers is the call for it.
    EXPECT_EQ(Str(top->Print(a)), "");
    EXPECT_EQ(capture.Messages(), std::vector<std::string>{"mDeclarationName.Length()"});
}

TEST_F(Tree, AResolvedTreeCannotBeCopied) {
    AssertionCapture capture;
    Held<ModuleDeclaration> copy(top->Clone());
    // One report each for A and B, which already have a parent. C raises none, because the copying
    // of A stops before its nested modules.
    EXPECT_EQ(capture.Messages(), (std::vector<std::string>{"not mParent", "not mParent"}));
    ASSERT_EQ(copy->Modules().size(), 2u);
    // Both modules exist in the copy, but A's is left without its C, so such a copy must not be
    // taken for a full one.
    EXPECT_EQ(copy->Modules()[0]->Modules().size(), 0u);
}

TEST_F(Tree, ParentIsSetOnce) {
    AssertionCapture capture;
    a->SetParent(b);
    // The second call is reported and ignored, so the first parent stays.
    EXPECT_EQ(a->GetParent(), top);
    EXPECT_EQ(capture.Messages(), std::vector<std::string>{"not mParent or not it"});
}

TEST(ModuleDeclarationTest, MethodByLinkIDIsTheFirstMatchIgnoringCase) {
    ModuleDeclaration module;
    MethodDeclaration* first = Method("Sum", {});
    MethodDeclaration* second = Method("Sum", {});
    first->SetID(Q("M.Sum%i4%i4i4"));
    second->SetID(Q("m.sum%I4%I4I4"));
    module.AddMethod(first);
    module.AddMethod(second);
    // Both IDs match when case is ignored, and the earlier method is returned. Constants of one
    // name behave the other way round, with the last one found.
    EXPECT_EQ(module.FindMethodByLinkID(Q("m.SUM%i4%i4i4")), first);
    EXPECT_EQ(module.FindMethodByLinkID(Q("M.Sum%%")), nullptr);
}

TEST(ModuleDeclarationTest, DeepCopyRelinksAccessorsAndSuperclasses) {
    Held<ModuleDeclaration> source(new ModuleDeclaration);
    MethodDeclaration* getter = Named(Method("Size.Get", {}, DataType(kSInt32Type)), "Size.Get",
                                      Declaration::kPrivate);
    source->AddMethod(getter);
    PropertyDeclaration* size = Variable("Size");
    size->mCustomAccessors = true;
    // The property points straight at a method of the source, so a plain copy of the pointer would
    // leave the clone using the source's getter.
    size->SetGetter(getter);
    source->AddProperty(size);
    ClassDeclaration* base = Named(new ClassDeclaration, "Base");
    ClassDeclaration* derived = Named(new ClassDeclaration, "Derived");
    derived->SetSuperclassName(Q("Base"));
    source->AddType(base);
    source->AddType(derived);
    // The superclass is held both as a name and as a pointer; the copy has to end up with a
    // pointer to its own Base.
    derived->SetSuperclass(base);
    ModuleDeclaration* inner = new ModuleDeclaration;
    inner->SetName(Q("Inner"));
    inner->AddConstant(Constant("Depth", 3));
    source->AddModule(inner);
    source->AddConstant(Constant("Limit", 9));

    Held<ModuleDeclaration> copy(source->Clone());
    EXPECT_NE(copy->Methods()[0], getter);
    // The getter is private, so relinking must also find private methods of the copied module.
    EXPECT_EQ(copy->FindProperty(Q("Size"))->Getter(), copy->Methods()[0]);
    ClassDeclaration* copiedDerived = static_cast<ClassDeclaration*>(copy->FindType(Q("Derived")));
    ASSERT_NE(copiedDerived, nullptr);
    EXPECT_NE(copiedDerived, derived);
    EXPECT_EQ(copiedDerived->GetSuperclass(), copy->FindType(Q("Base")));
    ASSERT_EQ(copy->Modules().size(), 1u);
    EXPECT_NE(copy->Modules()[0], inner);
    // The nested copy has no parent yet; whoever uses it has to link it before lookups can go
    // outward from it.
    EXPECT_EQ(copy->Modules()[0]->GetParent(), nullptr);
    EXPECT_EQ(copy->Modules()[0]->mQualifiedName.Length(), 0u);
    // Comparing the printed text covers the remaining members, such as Limit and Inner's Depth,
    // without naming each.
    EXPECT_EQ(Str(copy->PrintMembers()), Str(source->PrintMembers()));
}

TEST(ModuleDeclarationTest, DeepCopyNeedsOneMethodOfTheAccessorsName) {
    Held<ModuleDeclaration> source(new ModuleDeclaration);
    MethodDeclaration* getter = Method("Size.Get", {});
    source->AddMethod(getter);
    // Makes the accessor's name ambiguous. The copy finds accessors by name, and two methods
    // called "Size.Get" leave it no way to tell which one was meant.
    source->AddMethod(Method("Size.Get", {Param("i", DataType(kSInt32Type))}));
    PropertyDeclaration* size = Variable("Size");
    size->SetGetter(getter);
    source->AddProperty(size);
    AssertionCapture capture;
    Held<ModuleDeclaration> copy(source->Clone());
    EXPECT_EQ(capture.Messages(), std::vector<std::string>{"accessors->size() == 1"});
    // After the report the property is still copied, but without a getter instead of with a
    // guessed one.
    EXPECT_EQ(copy->FindProperty(Q("Size"))->Getter(), nullptr);
}

TEST(ModuleDeclarationTest, MergedMembersAreSharedAndOutliveEitherModule) {
    ModuleDeclaration* builtins = new ModuleDeclaration;
    // Locked by hand and not through Held, because the module has to be destroyed in the middle of
    // the test.
    builtins->Lock();
    MethodDeclaration* print = Method("Print", {Param("msg", DataType(kStringType))});
    builtins->AddMethod(print);
    ConstantDeclaration* limit = Constant("Limit", 1);
    builtins->AddConstant(limit);
    Held<ModuleDeclaration> mined(new ModuleDeclaration);
    mined->AddConstant(Constant("Limit", 2));
    mined->AddMembersFrom(*builtins);
    // The merged method is the same object in both modules, with one lock from each.
    EXPECT_EQ(print->GetLockCount(), 2u);
    // Drops the last lock on the source module. Its destruction gives back its lock on Print,
    // taking the count from 2 to 1, and the method lives on in the other module.
    builtins->Unlock();
    EXPECT_EQ(print->GetLockCount(), 1u);
    EXPECT_EQ(Found(mined->FindMethodsInScope(Q("print"), 0)), std::vector<const MethodDeclaration*>{print});
    // The module already had a Limit of 2. The merged constant was added after it, and the lookup
    // prefers the later one.
    EXPECT_EQ(mined->FindConstant(Q("Limit")), limit);
}

}  // namespace
