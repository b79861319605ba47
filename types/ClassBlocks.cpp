// Class blocks: the head opens the class scope and the scope of the
// class's initialiser, checks the name and the superclass chain; End Class
// turns the finished class into its routines (initialiser, finaliser,
// interface tables, lookup, record) and closes what the head opened.
#include "declarations/ClassDeclaration.h"
#include "declarations/InterfaceDeclaration.h"
#include "declarations/ModuleDeclaration.h"
#include "declarations/SymbolTable.h"
#include "declarations/SymbolUtilities.h"
#include "engine/EngineAssert.h"
#include "engine/stringmap.h"
#include "frontend/CompileErrorReport.h"
#include "frontend/ParseStart.h"
#include "frontend/SrcContext.h"
#include "frontend/TypeNames.h"
#include "semantics/SemanticsEntryPoints.h"
#include "statements/StatementsEntryPoints.h"
#include "types/ClassCompiler.h"
#include "types/TypesEntryPoints.h"

namespace {

constexpr uint8_t kPlainCall = 1;

ClassDeclaration* CurrentClass() { return static_cast<ClassDeclaration*>(gContext->blocks.CurrentClass()); }

// The declaration the head's name reaches: the class type it names, else
// (after error 62) the innermost module's type of that name.
Declaration* HeadDeclaration(const SemRef& ident) {
  DataType type = IdentName(ident)->GetType();
  if (type.GetMainType() == kObjectType) return type.Declaration();
  ReportErrorAt(kErrorReservedWordAsName, ident->Range());
  auto* module = static_cast<ModuleDeclaration*>(gContext->blocks.CurrentModule());
  return module != nullptr ? module->FindType(ident->toString()) : nullptr;
}

// A name met twice along the chain leaves the class without superclass.
void CheckSuperclassChain(ClassDeclaration* classDecl, const SemRef& ident) {
  if (classDecl->GetSuperclass() == nullptr) return;
  stringmap<uint8_t> names(256);
  for (ClassDeclaration* c = classDecl; c != nullptr; c = c->GetSuperclass()) {
    if (names.Contains(c->GetName())) {
      ReportErrorAt(kErrorCircularInheritance, ident->Range());
      classDecl->SetSuperclass(nullptr);
      return;
    }
    names.SetEntry(c->GetName(), 1);
  }
}

// The one method of that name the class writes itself, or null; a second
// one (or, for the initialiser, one that is not private) is a second
// definition of the compiler-made routine.
MethodDeclaration* OwnSpecialMethod(ClassDeclaration* classDecl, const char* name, bool mustBePrivate) {
  MethodListRef found = classDecl->FindMethods(QUORstring(name), kPlainCall);
  if (!found || found->size() == 0) return nullptr;
  for (uint32_t i = 0; i < found->size(); ++i) {
    MethodDeclaration* method = (*found)[i];
    if (i > 0 || (mustBePrivate && method->GetScope() != Declaration::kPrivate)) {
      ReportErrorAt(kErrorDuplicateName, LineRange(static_cast<uint32_t>(method->GetSourceLine())));
    }
  }
  return (*found)[0];
}

QUORstring InitializerName(ClassDeclaration* classDecl, const SemRef& symTabID, const SemRef& body,
                           const SemRef& result) {
  if (MethodDeclaration* own = OwnSpecialMethod(classDecl, "__Init", true)) return own->GetLinkID();
  return MakeInitMethod(classDecl, symTabID->GetValue().uSInt32, body, result);
}

QUORstring FinalizerName(ClassDeclaration* classDecl, const SemRef& result) {
  if (MethodDeclaration* own = OwnSpecialMethod(classDecl, "__Exit", false)) return own->GetLinkID();
  return MakeExitMethod(classDecl, result);
}

// Each interface the superclass implements gets a table of this class's
// own, so calls through it reach this class's overrides.
void BuildInheritedInterfaceTables(ClassDeclaration* classDecl, const SemRef& result) {
  ClassDeclaration* superclass = classDecl->GetSuperclass();
  if (superclass == nullptr) return;
  stringmap<uint8_t> built(256);
  for (uint32_t i = 0; i < superclass->mInterfaces.size(); ++i) {
    Declaration* decl = superclass->GetInterfaceType(i).Declaration();
    if (decl == nullptr) continue;
    if (!ENGINE_ASSERT(decl->IsA(Declaration::kInterface))) continue;
    auto* interfaceDecl = static_cast<InterfaceDeclaration*>(decl);
    if (built.Contains(interfaceDecl->GetName())) continue;
    built.SetEntry(interfaceDecl->GetName(), 1);
    if (StaticClassTables()) {
      EmitInterfaceVtable(interfaceDecl, true);
    } else {
      result->Append(CompileInterfaceVtableLookup(interfaceDecl, true));
    }
  }
}

void AppendClassRecord(const SemRef& ident, ClassDeclaration* classDecl, const SemRef& classRecord,
                       const QUORstring& initializer, const QUORstring& destructor, const QUORstring& finalizer,
                       const SemRef& result) {
  if (StaticClassTables()) {
    EmitClassRecord(classDecl, initializer, destructor, finalizer);
    result->Append(CompileClassRegistrationRoutine(classDecl->mQualifiedName, classRecord));
  } else {
    result->Append(EmitClassTableInit(ident, classDecl, classRecord, initializer, destructor, finalizer));
  }
}

}  // namespace

SemRef BeginClass(const SemRef& ident) {
  if (!ENGINE_ASSERT(ident) || !ENGINE_ASSERT(gContext)) return SemRef();
  PushScope(new ClassScopeTable(ident->toString()));
  int32_t initScope = PushScope(new MethodScopeTable(QUORstring("__Init")));
  SemRef result = NewSemValue(Int32Constant(initScope));
  Declaration* decl = HeadDeclaration(ident);
  // A head that reaches no class (a same-named interface, structure or enum
  // came first) opens no class block; End Class then only closes the scopes.
  if (decl == nullptr || !decl->IsA(Declaration::kClass)) {
    ReportErrorAt(kErrorDuplicateName, ident->Range());
    return result;
  }
  auto* classDecl = static_cast<ClassDeclaration*>(decl);
  gContext->blocks.Push(classDecl);
  if (classDecl->GetSourceLine() != static_cast<int32_t>(ident->Range().startLine)) {
    ReportErrorAt(kErrorDuplicateName, ident->Range());
  }
  CheckSuperclassChain(classDecl, ident);
  return result;
}

SemRef EndClass(const SemRef& ident, const SemRef& symTabID, const SemRef& members) {
  SemRef result = NewSemCode(DataType(kNoType));
  if (!ENGINE_ASSERT(ident) || !ENGINE_ASSERT(symTabID && symTabID->IsConstant())) return result;
  SemRef body = members && !members->IsList() ? NewSemList(members) : members;
  ClassDeclaration* classDecl = CurrentClass();
  if (classDecl == nullptr) {
    PopScope();
    PopScope();
    return result;
  }
  SemRef classRecord = ClassRecordOperand(classDecl->mQualifiedName);
  QUORstring initializer = InitializerName(classDecl, symTabID, body, result);
  PopScope();
  QUORstring finalizer = FinalizerName(classDecl, result);
  QUORstring destructor = FindClassDestructor(classDecl);
  BuildInheritedInterfaceTables(classDecl, result);
  result->Append(CompileClassLookupRoutine(ident, classRecord));
  AppendClassRecord(ident, classDecl, classRecord, initializer, destructor, finalizer, result);
  ForEachElement(body, [&](const SemRef& item) {
    if (BlockIsFunction(item)) result->Append(item);
  });
  gContext->blocks.Pop(classDecl);
  PopScope();
  return result;
}
