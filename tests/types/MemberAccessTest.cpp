// Access rules for methods, properties and constants; duplicate events;
// nil-object checks.
#include "MemberFixture.h"

namespace {

using MemberAccessTest = MemberTest;

// Builds small class trees, enters a class with Open, leaves it with Close, and checks what the
// compile routines decide about its members. The class that is open is state the access predicates
// read for themselves; their arguments name only the target and the member. Members are added
// before their class is opened. The event test judges by error numbers, since the return value
// does not tell the cases apart, and the nil-check test compares the emitted lines with expected
// text.
TEST_F(MemberAccessTest, MethodRulesFollowTheOwnerSeenFromTheTarget) {
  using M = MethodDeclaration;
  ClassDeclaration* a = d.Class("A");
  ClassDeclaration* b = d.Class("B", a);
  ClassDeclaration* c = d.Class("C", b);
  ClassDeclaration* dd = d.Class("D", c);
  ClassDeclaration* b2 = d.Class("B2", a);
  ClassDeclaration* x = d.Class("X");
  // A second declaration object whose name differs from "A" only in case. The case {otherA, a,
  // priv, true} can hold only if classes are matched by name, ignoring case, and not by pointer.
  ClassDeclaration* otherA = d.Class("a");  // the same name in another module
  MethodDeclaration* pub = Method("Pub", M::Virtual, Declaration::kPublic, 1);
  MethodDeclaration* prot = Method("Prot", M::Virtual, Declaration::kProtected, 2);
  MethodDeclaration* priv = Method("Priv", M::Virtual, Declaration::kPrivate, 3);
  MethodDeclaration* plain = Method("Plain", M::Normal, Declaration::kProtected, 0);
  // All four are declared in A alone, so when the target is B or C the owner has to be worked out
  // by climbing from the target.
  for (MethodDeclaration* m : {pub, prot, priv, plain}) a->AddMethod(m);
  struct Case {
    ClassDeclaration* current;  // null: module code
    ClassDeclaration* target;
    MethodDeclaration* method;
    bool accessible;
  } cases[] = {
      {nullptr, a, pub, true},   {nullptr, a, prot, false}, {nullptr, a, priv, false},
      {a, a, priv, true},        {otherA, a, priv, true},   {b, a, priv, false},
      {b, a, prot, true},        {c, a, prot, true},        {x, a, prot, false},
      // Inside A, through a subclass: the owner is A, which is not among
      // A's own superclasses.
      {a, b, prot, false},
      // Not overridden below A: seen from C the owner is C itself.
      {dd, c, prot, true},       {b2, c, prot, false},
      // Without a slot the climb goes on while a superclass declares any
      // method without one, as every class's own "__Lookup" is.
      {b2, c, plain, true},
  };
  // For Prot, slot 2, seen from C: D descends from C and gets in, while B2 descends from A only
  // and is refused. Plain has slot 0, so the climb from C reaches A, which is a superclass of B2,
  // and the same caller is let in.
  for (const Case& k : cases) {
    // A null current class opens nothing, so the predicate runs as module code, where only the
    // public method is reachable.
    if (k.current != nullptr) Open(k.current);
    EXPECT_EQ(IsMethodAccessible(k.target, k.method), k.accessible)
        << (k.current ? k.current->GetName().CString() : "module") << " " << k.target->GetName().CString() << "."
        << k.method->GetName().CString();
    // Each Open needs its Close before the next case, or a module-code case would be judged from
    // inside the class left open.
    if (k.current != nullptr) Close();
  }
}

TEST_F(MemberAccessTest, PropertiesAndConstantsFollowTheSameRule) {
  ClassDeclaration* a = d.Class("A");
  ClassDeclaration* b = d.Class("B", a);
  ClassDeclaration* c = d.Class("C", b);
  PropertyDeclaration* prot = d.Property("Prot", DataType(kSInt32Type));
  prot->mScope = Declaration::kProtected;
  PropertyDeclaration* priv = d.Property("Priv", DataType(kSInt32Type));
  priv->mScope = Declaration::kPrivate;
  a->AddProperty(prot);
  a->AddProperty(priv);
  ConstantDeclaration* limit = d.Constant("Limit", DataType(kSInt32Type), ConstantValue(1));
  limit->mScope = Declaration::kProtected;
  a->AddConstant(limit);
  // No class is open yet, so protected members are refused even when the target is the class that
  // declares them.
  EXPECT_FALSE(IsPropertyAccessible(b, prot));
  EXPECT_FALSE(IsConstantAccessible(a, limit));
  // C descends from both B and A, so the protected property and constant are reachable through B,
  // but A's private property stays closed to it.
  Open(c);
  EXPECT_TRUE(IsPropertyAccessible(b, prot));
  EXPECT_TRUE(IsConstantAccessible(b, limit));
  EXPECT_FALSE(IsPropertyAccessible(a, priv));
  Close();
  Open(a);
  EXPECT_TRUE(IsPropertyAccessible(a, priv));
  // The owner seen from C is C itself, which is not a superclass of A, so even the class that
  // declares the constant is refused.
  EXPECT_FALSE(IsConstantAccessible(c, limit));
}

TEST_F(MemberAccessTest, AnEventNameTwiceAlongTheChainIsReported) {
  ClassDeclaration* base = d.Class("Base");
  base->AddEvent(d.Method("Changed", DataType(kNoType), {}, MethodDeclaration::Event));
  ClassDeclaration* redeclares = d.Class("Redeclares", base);
  // Differs from the base's "Changed" only in case and still counts as the same name, giving error
  // 58.
  redeclares->AddEvent(d.Method("changed", DataType(kNoType), {}, MethodDeclaration::Event));
  ClassDeclaration* handles = d.Class("Handles", base);
  handles->AddEvent(d.Method("Changed", DataType(kNoType), {}, MethodDeclaration::Event));
  // The handler binding is what sets this class apart from Redeclares: the same event name is
  // repeated, but with a handler for it, again matched in any case, no error is expected.
  handles->AddEventHandler(new EventHandlerBinding(QUORstring("CHANGED"), d.Method("OnChanged", DataType(kNoType), {})));
  ClassDeclaration* twice = d.Class("Twice");
  // This class has no superclass, so the duplicate lies within its own list of events.
  for (int i = 0; i < 2; ++i) twice->AddEvent(d.Method("Tick", DataType(kNoType), {}, MethodDeclaration::Event));
  struct Case {
    ClassDeclaration* current;
    const char* name;
    std::vector<int> errors;
  } cases[] = {
      {base, "Changed", {}},
      {redeclares, "Changed", {58}},
      {handles, "Changed", {}},
      {twice, "Tick", {58}},
  };
  for (const Case& k : cases) {
    Open(k.current);
    // The result tests false with or without a duplicate, so the error numbers below carry the
    // verdict.
    EXPECT_FALSE(CompileEventDeclaration(Ident(k.name), SemRef(), SemRef(), SemRef()));
    // Each case has to start with no errors left over: Handles expects none straight after
    // Redeclares gave 58.
    EXPECT_EQ(Numbers(), k.errors) << k.current->GetName().CString();
    Close();
  }
}

TEST_F(MemberAccessTest, NilChecksTestObjectsOnlyAndPassTheValueOn) {
  ClassDeclaration* c = d.Class("C");
  SemRef object = Var("o", c->GetDataType());
  SemRef checked = EmitNilObjectCheck(object);
  // A non-zero object jumps to L1 and skips the intrinsic; a nil one falls through into the call.
  EXPECT_EQ(Golden(checked), "IfNEI o, i32 0 -> L1\nCallIntrinsic i32 104, - -> -\nLabel L1, - -> -\n");
  EXPECT_EQ(checked->GetAddr(), object->GetAddr());
  // A ByRef object is tested after it is read; the reference goes on.
  SemRef byRef = Var("r", c->GetDataType().MakeReference());
  SemRef checkedRef = EmitNilObjectCheck(byRef);
  // The label is L2 because label numbers run on from the first check in this test. The value read
  // through r lives in t1, and the test is made on t1.
  EXPECT_EQ(Golden(checkedRef),
            "Unlock t1, - -> -\nPeek r, - -> t1\nLock t1, - -> -\nIfNEI t1, i32 0 -> L2\n"
            "CallIntrinsic i32 104, - -> -\nLabel L2, - -> -\n");
  // Handing on t1 instead would lose the reference, and later code could no longer write through
  // r.
  EXPECT_EQ(checkedRef->GetAddr(), byRef->GetAddr());
  // A string, an Integer, an array and the nil constant are not checked. Comparing the node
  // pointers shows that the very same node comes back, with no copy and no added lines.
  for (SemRef other : {Var("s", DataType(kStringType)), Int(3), Var("a", DataType(kSInt32Type).MakeArray(1)),
                       Const(kEmptyConstantValue, DataType(kNilType))}) {
    EXPECT_EQ(EmitNilObjectCheck(other).Get(), other.Get());
  }
  // Switched off last because the checks above need it on. The same object that got a test before
  // now comes back untouched.
  mContext.mOptions.mNilObjectChecking = 0;
  EXPECT_EQ(EmitNilObjectCheck(object).Get(), object.Get());
}

}  // namespace
