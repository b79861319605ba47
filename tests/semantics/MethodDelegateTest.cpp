// AddressOf: the lookup of the bare and the qualified forms, the two loads
// through the method table for a virtual method of an object, the link
// name for every other script method, and the errors, each of which still
// yields a Ptr.
#include <functional>

#include "ModuleFixture.h"

namespace {

class MethodDelegateTest : public ModuleTest {
 protected:
  MethodDelegateTest() { mContext.mOptions.mNilObjectChecking = 0; }

  SemRef Name(const char* text) { return NewSemIdentifierAt(QUORstring(text), SourceRange{0, 20, 0, 24}); }
  MethodDeclaration* Routine(const char* name, const char* link, std::initializer_list<ParameterDeclaration*> params,
                             uint8_t dispatch = MethodDeclaration::Normal) {
    MethodDeclaration* m = d.Method(link, DataType(kNoType), params, dispatch);
    m->SetName(QUORstring(name));
    return m;
  }
  // A class with an instance method Speak in slot 3 and a shared Count.
  ClassDeclaration* Animal() {
    ClassDeclaration* c = d.Class("Animal");
    MethodDeclaration* speak = Routine("Speak", "Animal.Speak", {d.Self(c->GetDataType())}, MethodDeclaration::Virtual);
    speak->mSlot = 3;
    c->AddMethod(speak);
    c->AddMethod(Routine("Count", "Animal.Count", {}));
    c->AddMethod(Routine("Hidden", "Animal.Hidden", {d.Self(c->GetDataType())}));
    return c;
  }
  // Every error path still hands back a Ptr, so what encloses it is checked.
  std::vector<int> ErrorsOf(const SemRef& value) {
    EXPECT_EQ(value->GetType().GetMainType(), kPtrType);
    EXPECT_EQ(Golden(value), "");
    return Numbers();
  }
};

TEST_F(MethodDelegateTest, AVirtualMethodOfAnObjectIsReadFromItsMethodTable) {
  ClassDeclaration* c = Animal();
  SemRef object = Var("o", c->GetDataType());
  EXPECT_EQ(Golden(ExprAddressOfMember(object, Name("speak"))), "Peek o, i32 0 -> t1\nPeek t1, i32 24 -> t1\n");
  // A ByRef parameter of the class stands for the object it refers to.
  std::string byRef = Golden(ExprAddressOfMember(Var("r", c->GetDataType().MakeReference()), Name("Speak")));
  EXPECT_EQ(byRef.substr(byRef.find("Peek t1, i32 0")), "Peek t1, i32 0 -> t2\nPeek t2, i32 24 -> t2\n") << byRef;
  // Shared and non-virtual methods are taken by link name, objects or not.
  EXPECT_EQ(Golden(ExprAddressOfMember(object, Name("Count"))), "SymbolAddress str \"Animal.Count\", str \"\" -> t1\n");
  EXPECT_EQ(Golden(ExprAddressOfMember(object, Name("Hidden"))),
            "SymbolAddress str \"Animal.Hidden\", str \"\" -> t1\n");
  EXPECT_TRUE(Errors().empty());
}

TEST_F(MethodDelegateTest, TheObjectIsEvaluatedOnceBeforeTheLoads) {
  ClassDeclaration* c = Animal();
  MethodDeclaration* make = d.Method("Make", c->GetDataType(), {});
  SemRef call = BuildCall(make, SemRef(), SemRef());
  EXPECT_EQ(Golden(ExprAddressOfMember(call, Name("Speak"))),
            "Unlock t1, - -> -\nCallByName str \"Make\", - -> t1\nPeek t1, i32 0 -> t2\nPeek t2, i32 24 -> t2\n");
}

TEST_F(MethodDelegateTest, UnderNilObjectCheckingANilObjectIsTestedFirst) {
  mContext.mOptions.mNilObjectChecking = 1;
  ClassDeclaration* c = Animal();
  std::string lines = Golden(ExprAddressOfMember(Var("o", c->GetDataType()), Name("Speak")));
  EXPECT_EQ(lines.substr(0, lines.find("CallIntrinsic")), "IfNEI o, i32 0 -> L1\n") << lines;
  EXPECT_EQ(lines.substr(lines.find("Label")), "Label L1, - -> -\nPeek o, i32 0 -> t1\nPeek t1, i32 24 -> t1\n");
}

TEST_F(MethodDelegateTest, BareNamesAreLookedUpInTheOpenClassThenTheModule) {
  ClassDeclaration* c = Animal();
  mModule->AddMethod(Routine("Helper", "Helper", {}));
  EXPECT_EQ(Golden(ExprAddressOf(Name("Helper"))), "SymbolAddress str \"Helper\", str \"\" -> t1\n");
  Open(c);
  MethodDeclaration* instance = Routine("Talk", "Animal.Talk", {d.Self(c->GetDataType())});
  Open(instance);
  Var("self", c->GetDataType());
  // Inside an instance method Self is the object, so an override is taken.
  EXPECT_EQ(Golden(ExprAddressOf(Name("Speak"))), "Peek self, i32 0 -> t1\nPeek t1, i32 24 -> t1\n");
  Close();
  MethodDeclaration* shared = Routine("Census", "Animal.Census", {});
  Open(shared);
  EXPECT_EQ(Golden(ExprAddressOf(Name("Speak"))), "SymbolAddress str \"Animal.Speak\", str \"\" -> t1\n");
  EXPECT_TRUE(Errors().empty());
}

TEST_F(MethodDelegateTest, ClassAndModuleQualifiersOfferTheirSharedMethods) {
  ClassDeclaration* c = Animal();
  mModule->AddType(c);
  ModuleDeclaration* tools = d.Module("Tools");
  tools->AddMethod(Routine("Sort", "Tools.Sort", {}));
  mModule->AddModule(tools);
  EXPECT_EQ(Golden(ExprAddressOfMember(Name("Animal"), Name("Count"))),
            "SymbolAddress str \"Animal.Count\", str \"\" -> t1\n");
  EXPECT_EQ(Golden(ExprAddressOfMember(Name("tools"), Name("Sort"))),
            "SymbolAddress str \"Tools.Sort\", str \"\" -> t1\n");
  EXPECT_TRUE(Errors().empty());
  // Speak takes Self, so a class qualifier does not offer it.
  EXPECT_EQ(ErrorsOf(ExprAddressOfMember(Name("Animal"), Name("Speak"))), (std::vector<int>{11}));
  EXPECT_EQ(ErrorsOf(ExprAddressOfMember(Name("Nowhere"), Name("Speak"))), (std::vector<int>{1}));
}

TEST_F(MethodDelegateTest, OverloadsAreAmbiguousUnlessTheHeadRepeatsOneMethod) {
  MethodDeclaration* first = Routine("Twice", "Twice1", {d.Param("n", DataType(kSInt32Type))});
  MethodDeclaration* second = Routine("Twice", "Twice2", {d.Param("s", DataType(kStringType))});
  mModule->AddMethod(first);
  mModule->AddMethod(second);
  // Reported, and the first method is taken all the same.
  EXPECT_EQ(Golden(ExprAddressOf(Name("Twice"))), "SymbolAddress str \"Twice1\", str \"\" -> t1\n");
  EXPECT_EQ(Numbers(), (std::vector<int>{24}));
}

TEST_F(MethodDelegateTest, WhatHasNoScriptCodeOrNoClassIsReported) {
  ClassDeclaration* c = Animal();
  InterfaceDeclaration* face = d.Interface("Face");
  mModule->AddType(face);
  MethodDeclaration* external = Routine("strlen", "strlen", {}, MethodDeclaration::ExternalLibrary);
  external->SetLibrary(QUORstring("libc.so.6"));
  mModule->AddMethod(external);
  SemRef object = Var("o", c->GetDataType());
  SemRef integer = Var("n", DataType(kSInt32Type));
  SemRef viaFace = Var("f", face->GetDataType());
  struct Case {
    const char* what;
    std::function<SemRef()> compile;
    int error;
  } cases[] = {
      {"unknown name", [&] { return ExprAddressOf(Name("Missing")); }, 11},
      {"external routine", [&] { return ExprAddressOf(Name("strlen")); }, 12},
      {"unknown member", [&] { return ExprAddressOfMember(object, Name("Fly")); }, 11},
      {"Integer qualifier", [&] { return ExprAddressOfMember(integer, Name("Speak")); }, 1},
      {"interface object", [&] { return ExprAddressOfMember(viaFace, Name("Speak")); }, 1},
      {"interface name", [&] { return ExprAddressOfMember(Name("Face"), Name("Speak")); }, 1},
  };
  for (const Case& k : cases) EXPECT_EQ(ErrorsOf(k.compile()), (std::vector<int>{k.error})) << k.what;
}

}  // namespace
