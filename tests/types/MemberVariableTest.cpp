// First values of member variables: an instance field's code stays with
// the class body, a shared or module member's becomes a start-up routine.
#include "MemberFixture.h"
#include "statements/StatementsEntryPoints.h"

namespace {

// Compiles Dim lines for members of a module or a class and checks both the emitted code and the
// start-up and exit routines recorded for it. Member must declare the property first; Dim then
// compiles the line by name and finds that declaration. Routines that have to run at program start
// or end are entered in the context's two maps, from the member's link name to the routine's,
// which Initializers and Finalizers turn into text.
class MemberVariableTest : public MemberTest {
 protected:
  PropertyDeclaration* Member(Declaration* owner, const char* name, const DataType& type, bool shared = false) {
    PropertyDeclaration* p = d.Property(name, type);
    p->mShared = shared;
    // The link name is set by hand so that the tests can spell out the routine names made from it,
    // such as Q.total.__Init.
    p->mLinkName = QUORstring("Q.") + QUORstring(name);
    if (owner->IsA(Declaration::kClass)) {
      static_cast<ClassDeclaration*>(owner)->AddProperty(p);
    } else {
      static_cast<ModuleDeclaration*>(owner)->AddProperty(p);
    }
    return p;
  }
  SemRef Dim(const char* name, SemRef bounds, const DataType& type, SemRef value) {
    // The type travels on the identifier node itself, so no type called T has to be declared.
    SemRef typeName = Ident("T");
    typeName->SetType(type);
    return CompileMemberDim(Ident(name), bounds, typeName, value, SemRef());
  }
  static std::vector<std::string> Entries(const stringmap<QUORstring>& map) {
    std::vector<std::string> entries;
    // The entries keep the iterator's order, so comparing the whole list also checks the order in
    // which members were recorded.
    for (NameMapIterator<QUORstring> it(map); it.Next();) {
      entries.push_back(std::string(it.Key().CString()) + "=" + it.Value().CString());
    }
    return entries;
  }
  std::vector<std::string> Initializers() { return Entries(mContext.mInitializerMap); }
  std::vector<std::string> Finalizers() { return Entries(mContext.mFinalizerMap); }
};

TEST_F(MemberVariableTest, ModuleMembersWithAValueGetARoutineRecordedInOrder) {
  DataType integer(kSInt32Type);
  Member(mModule, "total", integer);
  Member(mModule, "names", DataType(kStringType).MakeArray(1));
  Member(mModule, "bare", integer);
  // Kept to show at the end that each routine's scope was closed and the module's own scope is
  // current again.
  SymbolTable* scope = mContext.mSymbols;
  // The number of scopes before the compile is the number the routine's new scope will get, so the
  // expected text does not depend on how many the fixture opened.
  std::string routineScope = std::to_string(mContext.mAllScopes->size());
  SemRef total = Dim("total", SemRef(), integer, Int(5));
  EXPECT_TRUE(BlockIsFunction(total));
  EXPECT_EQ(Golden(total), "FunctionEntry str \"Q.total.__Init\", i32 " + routineScope +
                               " -> -\nMove i32 5, - -> g:Q.total\nFunctionBody -, - -> -\n");
  // Bounds win over a value beside them.
  SemRef names = Dim("names", Int(2), DataType(kStringType), Str("ignored"));
  EXPECT_EQ(Golden(names).find("ignored"), std::string::npos);
  // The bound 2 leads to a call of intrinsic 101 in place of a store of the string.
  EXPECT_NE(Golden(names).find("CallIntrinsic i32 101"), std::string::npos);
  EXPECT_EQ(names->Temporaries()->size(), 0u);
  // Nothing to run, nothing recorded; the routine's scope is closed again.
  EXPECT_EQ(Golden(Dim("bare", SemRef(), integer, SemRef())), "");
  EXPECT_EQ(mContext.mSymbols, scope);
  // "bare" is missing here because it has neither a value nor bounds.
  EXPECT_EQ(Initializers(), (std::vector<std::string>{"Q.total=Q.total.__Init", "Q.names=Q.names.__Init"}));
  // Only the String array needs releasing at the end; the Integer members have no exit routine.
  EXPECT_EQ(Finalizers(), (std::vector<std::string>{"Q.names=Q.names.__Exit"}));
  EXPECT_TRUE(Errors().empty());
}

TEST_F(MemberVariableTest, ClassFieldsKeepTheirCodeAndSharedOnesGetARoutine) {
  ClassDeclaration* c = d.Class("C");
  DataType integer(kSInt32Type);
  PropertyDeclaration* count = Member(c, "count", integer);
  count->mFieldOffset = 4;
  Member(c, "plain", integer);
  Member(c, "total", integer, true);
  Member(c, "label", DataType(kStringType), true);
  Open(c);
  // A bare Move with no FunctionEntry, since this line becomes part of the class body's code. The
  // target prints as o:, where shared and module members print as g:.
  EXPECT_EQ(Golden(Dim("count", SemRef(), integer, Int(5))), "Move i32 5, - -> o:Q.count\n");
  EXPECT_EQ(Golden(Dim("plain", SemRef(), integer, SemRef())), "");
  EXPECT_TRUE(BlockIsFunction(Dim("total", SemRef(), integer, Int(7))));
  // A counted one is released when the program ends, with or without a
  // first value.
  // Its scope comes after the start-up routine's, opened and closed empty.
  std::string releaseScope = std::to_string(mContext.mAllScopes->size() + 1);
  EXPECT_EQ(Golden(Dim("label", SemRef(), DataType(kStringType), SemRef())),
            "FunctionEntry str \"Q.label.__Exit\", i32 " + releaseScope +
                " -> -\nUnlock g:Q.label, - -> -\nFunctionBody -, - -> -\n");
  // "label" has no first value, so its start-up routine came out empty and was not recorded;
  // "count" is an instance field and never gets one.
  EXPECT_EQ(Initializers(), (std::vector<std::string>{"Q.total=Q.total.__Init"}));
  // The reverse of the list above: the String needs a release, while the shared Integer does not.
  EXPECT_EQ(Finalizers(), (std::vector<std::string>{"Q.label=Q.label.__Exit"}));
  EXPECT_TRUE(Errors().empty());
}

}  // namespace
