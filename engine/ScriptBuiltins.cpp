// The script's own built-in declarations. The exception classes are the run
// time's list of built-in exceptions, so the two never differ.
#include "engine/ScriptBuiltins.h"

#include "engine/EngineAssert.h"
#include "runtime/BuiltinExceptions.h"

namespace {

// Builds the declarations that let scripts name Print, Input and the built-in exception classes.
// DeclareScriptBuiltins makes a module of them for each compile, whose members are then merged
// into the declarations mined from the source. They have no bodies: each method carries a link ID
// that must equal a name in the run-time link table, or its calls would not reach the engine's
// code.
constexpr char kLookupMethodName[] = "__Lookup";

// Input or Print: the hidden first argument is the engine's pointer, fixed
// when the program is compiled.
MethodDeclaration* MakeEngineRoutine(const char* name, const DataType& result,
                                     ScriptRunCallbacks* callbacks) {
  MethodDeclaration* method = MakeBuiltinMethod(QUORstring(name), QUORstring(name), result,
                                                DataType(kSInt32Type), DataType(kStringType), DataType(kNoType));
  // Parameter 0 is the Int32 one, and the string the script passes comes second. Changing the
  // order above would put the engine's pointer in the wrong slot.
  ParameterDeclaration* engine = method->GetParameter(0);
  // The pointer must fit in 32 bits. An address such as 0x80001000 becomes the negative number
  // -2147479552, but its bits are unchanged. It stays valid for the program's life because the
  // engine owns the program.
  engine->SetDefaultValue(ConstantValue(static_cast<int32_t>(reinterpret_cast<uintptr_t>(callbacks))),
                          DataType(kSInt32Type));
  engine->mDefaultState = ParameterDeclaration::kHiddenArgument;
  return method;
}

// Private like a script class's own, so a subclass finds only its own.
MethodDeclaration* MakeLookupMethod(const QUORstring& lookupID) {
  // All classes use the same method name, while the link ID differs for each, such as
  // "RuntimeExceptionLookup", so each call links to its own class's record.
  MethodDeclaration* lookup = MakeBuiltinMethod(lookupID, QUORstring(kLookupMethodName), DataType(kClassType),
                                                DataType(kNoType), DataType(kNoType), DataType(kNoType));
  lookup->mScope = Declaration::kPrivate;
  return lookup;
}

}  // namespace

MethodDeclaration* MakeBuiltinMethod(const QUORstring& linkID, const QUORstring& name,
                                     const DataType& result, const DataType& first,
                                     const DataType& second, const DataType& third) {
  auto* method = new MethodDeclaration();
  method->mDispatch = MethodDeclaration::Normal;
  method->SetID(linkID);
  method->SetExternal(true);
  method->SetName(name);
  method->mReturnType = result;
  const DataType* types[] = {&first, &second, &third};
  const char* names[] = {"Parameter1", "Parameter2", "Parameter3"};
  for (int i = 0; i < 3; ++i) {
    // A skipped type leaves no gap in the list, but the names keep their slot: with only the
    // second type given, the sole parameter has index 0 and is called "Parameter2".
    if (types[i]->GetMainType() == kNoType) continue;
    auto* parameter = new ParameterDeclaration();
    parameter->SetName(QUORstring(names[i]));
    parameter->mType = *types[i];
    method->AddParameter(parameter);
  }
  return method;
}

ClassDeclaration* MakeRuntimeExceptionClass() {
  auto* runtimeException = new ClassDeclaration();
  runtimeException->SetName(QUORstring("RuntimeException"));
  runtimeException->AddMethod(MakeLookupMethod(QUORstring("RuntimeExceptionLookup")));
  return runtimeException;
}

ClassDeclaration* MakeBuiltinExceptionClass(ClassDeclaration* superclass, const QUORstring& name,
                                            const QUORstring& lookupID) {
  auto* exception = new ClassDeclaration();
  exception->SetName(name);
  // Without a superclass the class is still made, but it stands alone and keeps its default field
  // size.
  if (ENGINE_ASSERT(superclass)) {
    exception->SetSuperclassName(superclass->GetName());
    exception->SetSuperclass(superclass);
    // The inherited size is copied once, so the superclass must have its final mFieldBytes before
    // a subclass is made from it.
    exception->mFieldBytes = superclass->mFieldBytes;
  }
  exception->AddMethod(MakeLookupMethod(lookupID));
  return exception;
}

ModuleDeclaration* DeclareScriptBuiltins(ScriptRunCallbacks* callbacks) {
  auto* module = new ModuleDeclaration();
  module->AddMethod(MakeEngineRoutine("Input", DataType(kStringType), callbacks));
  module->AddMethod(MakeEngineRoutine("Print", DataType(kNoType), callbacks));
  // Made before the others, since each of them needs its pointer as superclass.
  ClassDeclaration* runtimeException = MakeRuntimeExceptionClass();
  module->AddType(runtimeException);
// The list contains RuntimeException itself, which the test skips because it was added above. The
// link ID is the class name with "Lookup" appended, built the same way in the link table, so a
// class added to the list gets matching names in both.
#define DECLARE_SUBCLASS(name)                                                                 \
  if (BuiltinException::name != BuiltinException::RuntimeException)                           \
    module->AddType(MakeBuiltinExceptionClass(runtimeException, QUORstring(#name), QUORstring(#name "Lookup")));
  BUILTIN_EXCEPTION_CLASSES(DECLARE_SUBCLASS)
#undef DECLARE_SUBCLASS
  return module;
}
