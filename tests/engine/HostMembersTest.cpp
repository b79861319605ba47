// The host's functions and the context object's members as methods of the
// script's built-in module: called through their host addresses, with the
// object and a property's parameter word as hidden arguments, and without
// what scripts cannot hand to the host.
#include "ScriptTestPrograms.h"
#include "declarations/ModuleDeclaration.h"
#include "frontend/ParseStart.h"
#include "support/AssertionCapture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using ::testing::ElementsAre;

namespace {

int gEntry = 0;
int gGetter = 0;
int gSetter = 0;
int gContextObject = 0;

class HostMembers : public ::testing::Test {
 protected:
  void SetUp() override {
    // Held through Lock and given back through Unlock in TearDown, so the fixture never deletes
    // it.
    module = new ModuleDeclaration();
    module->Lock();
  }
  void TearDown() override { module->Unlock(); }

  // Turns everything registered with the engine so far into methods of the module, so a test must
  // add its declarations and set the context object first.
  void Declare() {
    engine.DeclareHostMembers(module);
    EXPECT_EQ(gContext, nullptr);
  }
  std::vector<std::string> MethodNames() {
    std::vector<std::string> names;
    for (uint32_t i = 0; i < module->Methods().size(); ++i) names.push_back(module->Methods()[i]->GetName().CString());
    return names;
  }
  MethodDeclaration* Method(uint32_t index) { return module->Methods()[index]; }
  static void ExpectHidden(const ParameterDeclaration* parameter, const char* name, uint32_t value) {
    EXPECT_STREQ(parameter->GetName().CString(), name);
    EXPECT_EQ(parameter->mType.GetMainType(), kSInt32Type);
    EXPECT_EQ(parameter->mDefaultState, ParameterDeclaration::kHiddenArgument);
    // The stored value is signed. Casting it back lets an address of 0x80000000 or above compare
    // equal.
    EXPECT_EQ(static_cast<uint32_t>(parameter->GetDefaultValue().value.uSInt32), value);
  }

  RecordingEngine engine;
  ModuleDeclaration* module = nullptr;
};

TEST_F(HostMembers, BuiltinsAreCalledThroughTheirAddressUnlessATypeIsUnsupported) {
  engine.AddDeclaration(&gEntry, 0, "Function Twice(n As Integer) As Integer");
  engine.AddDeclaration(&gEntry, 0, "Function Named(o As Object) As Integer");
  engine.AddDeclaration(&gEntry, 0, "Sub Scale(ByRef d As Double)");
  engine.AddDeclaration(&gEntry, 0, "Function Objects() As Object()");
  engine.AddDeclaration(&gEntry, 0, "Function Split(source As String, delimiter As String=) As String()");
  engine.AddDeclaration(&gEntry, 0, "this is no declaration");
  Declare();
  // Named and Objects drop out because of their Object types, the last entry because it does not
  // parse. An array of strings, a ByRef Double and an empty default value are all accepted.
  EXPECT_THAT(MethodNames(), ElementsAre("Twice", "Scale", "Split"));
  for (uint32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(Method(i)->GetDispatchMethod(), MethodDeclaration::FunctionPointer);
    EXPECT_EQ(Method(i)->mSlot, reinterpret_cast<uint32_t>(&gEntry));
  }
}

TEST_F(HostMembers, EveryDeclarationOfTheBuiltinTableIsOffered) {
  // The table is included with a macro that keeps only the declaration text, so each entry becomes
  // one string of this array.
  const char* const declarations[] = {
#define HOST_BUILTIN(linkName, declaration) declaration,
#include "engine/HostBuiltins.def"
  };
  for (const char* declaration : declarations) engine.AddDeclaration(&gEntry, 0, declaration);
  Declare();
  // Has to change along with the number of entries in the table; a lower count means that a
  // declaration was refused.
  EXPECT_EQ(module->Methods().size(), 93u);
}

TEST_F(HostMembers, AContextMethodPassesTheObjectAsItsHiddenFirstArgument) {
  engine.SetContextObject(&gContextObject);
  engine.AddDeclaration(&gEntry, 1, "Function Add(self As Counter, n As Integer) As Integer");
  // Left out because a script has no Counter to pass for the second parameter. Lonely is left out
  // as well: it has no first parameter to take the object.
  engine.AddDeclaration(&gEntry, 1, "Function Other(self As Counter, c As Counter) As Integer");
  engine.AddDeclaration(&gEntry, 1, "Sub Lonely()");
  Declare();
  ASSERT_THAT(MethodNames(), ElementsAre("Add"));
  ASSERT_EQ(Method(0)->ParameterCount(), 2u);
  ExpectHidden(Method(0)->GetParameter(0), "self", reinterpret_cast<uint32_t>(&gContextObject));
  // An ordinary parameter stays visible, so the script itself has to supply n.
  EXPECT_EQ(Method(0)->GetParameter(1)->mDefaultState, ParameterDeclaration::kNoDefault);
}

TEST_F(HostMembers, APropertyBecomesAGetterAndASetterSharingTheirHiddenArguments) {
  engine.SetContextObject(&gContextObject);
  // The accessors given decide the methods: Count gets both, Label only a getter, Nothing none at
  // all. Owner has both accessors but is dropped for its Object type, which leaves three methods.
  engine.AddContextProperty(&gGetter, &gSetter, 12, "Count As Integer");
  engine.AddContextProperty(&gGetter, nullptr, 16, "Label As String");
  engine.AddContextProperty(nullptr, nullptr, 20, "Nothing As Integer");
  engine.AddContextProperty(&gGetter, &gSetter, 24, "Owner As Object");
  Declare();
  ASSERT_THAT(MethodNames(), ElementsAre("Count", "Count", "Label"));
  MethodDeclaration* getter = Method(0);
  MethodDeclaration* setter = Method(1);
  EXPECT_EQ(getter->mSlot, reinterpret_cast<uint32_t>(&gGetter));
  EXPECT_EQ(getter->mReturnType.GetMainType(), kSInt32Type);
  ASSERT_EQ(getter->ParameterCount(), 2u);
  ExpectHidden(getter->GetParameter(0), "self", reinterpret_cast<uint32_t>(&gContextObject));
  // The number registered with the property, 12 here, travels as a hidden argument after the
  // object.
  ExpectHidden(getter->GetParameter(1), "param", 12);
  EXPECT_EQ(setter->mSlot, reinterpret_cast<uint32_t>(&gSetter));
  EXPECT_EQ(setter->mReturnType.GetMainType(), kNoType);
  ASSERT_EQ(setter->ParameterCount(), 3u);
  // Compares pointers: both methods hold the very same parameter declaration, not equal copies, so
  // changing it for one changes it for the other.
  EXPECT_EQ(setter->GetParameter(0), getter->GetParameter(0));
  EXPECT_STREQ(setter->GetParameter(2)->GetName().CString(), "value");
  // The setter's only visible parameter takes the assigned value, behind the two hidden ones, and
  // has the type of the property.
  EXPECT_EQ(setter->GetParameter(2)->mRole, ParameterDeclaration::kAssigns);
  EXPECT_EQ(setter->GetParameter(2)->mType.GetMainType(), kSInt32Type);
  EXPECT_EQ(Method(2)->mReturnType.GetMainType(), kStringType);
}

}  // namespace
