// The script's own built-in declarations: Print and Input with the engine
// as their hidden first argument, and the seven exception classes with
// their record lookups.
#include "declarations/NameMangler.h"
#include "engine/ScriptBuiltins.h"
#include "support/AssertionCapture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using ::testing::ElementsAre;

namespace {

// The fixture declares the built-ins into a module, and the tests inspect those declarations
// without compiling or running a script. The module is locked for the length of each test and
// unlocked in TearDown. The engine is a made-up address, 0x1234, which serves only as a value to
// find again in the hidden argument.
class ScriptBuiltins : public ::testing::Test {
 protected:
  void SetUp() override {
    module = DeclareScriptBuiltins(reinterpret_cast<ScriptRunCallbacks*>(0x1234));
    module->Lock();
  }
  void TearDown() override { module->Unlock(); }

  MethodDeclaration* Method(const char* name) {
    MethodListRef found = module->FindMethods(QUORstring(name), 0);
    // A name that is missing or has several overloads gives null, so a test that checks the result
    // also checks that the name is unique.
    return found.Get() != nullptr && found->size() == 1 ? (*found)[0] : nullptr;
  }

  ModuleDeclaration* module = nullptr;
};

TEST_F(ScriptBuiltins, PrintAndInputPassTheEngineAsAHiddenFirstArgument) {
  for (const char* name : {"Print", "Input"}) {
    MethodDeclaration* method = Method(name);
    ASSERT_NE(method, nullptr) << name;
    EXPECT_TRUE(method->External());
    // The owner's name is passed in but does not appear in the result: these external methods link
    // under their bare names.
    EXPECT_STREQ(MangleMethodName(method, QUORstring("Owner")).CString(), name);
    ASSERT_EQ(method->ParameterCount(), 2u);
    ParameterDeclaration* engine = method->GetParameter(0);
    EXPECT_STREQ(engine->GetName().CString(), "Parameter1");
    EXPECT_EQ(engine->mType.GetMainType(), kSInt32Type);
    EXPECT_EQ(engine->mDefaultState, ParameterDeclaration::kHiddenArgument);
    // The engine's address is fixed in the declaration as the hidden argument's default, so the
    // declarations fit only the engine they were made for.
    EXPECT_EQ(engine->GetDefaultValue().value.uSInt32, 0x1234);
    EXPECT_STREQ(method->GetParameter(1)->GetName().CString(), "Parameter2");
    EXPECT_EQ(method->GetParameter(1)->mType.GetMainType(), kStringType);
  }
  EXPECT_EQ(Method("Input")->mReturnType.GetMainType(), kStringType);
  EXPECT_EQ(Method("Print")->mReturnType.GetMainType(), kNoType);
}

TEST_F(ScriptBuiltins, TheSevenExceptionClassesDeriveFromRuntimeException) {
  std::vector<std::string> names;
  const LockedList<TypeDeclaration>& types = module->Types();
  // The first type is the root, and the others must point to this same declaration, not merely to
  // one of the same name.
  auto* root = static_cast<ClassDeclaration*>(types[0]);
  for (uint32_t i = 0; i < types.size(); ++i) {
    auto* exception = static_cast<ClassDeclaration*>(types[i]);
    names.push_back(exception->GetName().CString());
    EXPECT_EQ(exception->GetSuperclass(), i == 0 ? nullptr : root);
    MethodListRef lookup = exception->FindMethods(QUORstring("__Lookup"), 0);
    ASSERT_NE(lookup.Get(), nullptr);
    MethodDeclaration* method = (*lookup)[0];
    EXPECT_TRUE(method->External());
    EXPECT_EQ(method->ParameterCount(), 0u);
    EXPECT_EQ(method->mReturnType.GetMainType(), kClassType);
    // Every class declares the same method name, __Lookup, and the link name comes from the class:
    // OutOfMemoryException gives OutOfMemoryExceptionLookup. The run-time link table has to hold
    // an entry under exactly that name.
    EXPECT_EQ(std::string(MangleMethodName(method, exception->GetName()).CString()), names.back() + "Lookup");
  }
  EXPECT_THAT(names, ElementsAre("RuntimeException", "OutOfMemoryException", "NilObjectException",
                                 "IllegalCastException", "TypeMismatchException", "OutOfBoundsException",
                                 "StackOverflowException"));
  EXPECT_STREQ(static_cast<ClassDeclaration*>(types[2])->GetSuperclassName().CString(), "RuntimeException");
}

}  // namespace
