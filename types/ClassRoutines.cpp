// What the class compiler's routine builders share: the choice between
// run-time and static records, the class-record operand, the frame of a
// compiler-made routine, its stores, the typed name of a property and the
// event a handler binding names.
#include "declarations/ClassDeclaration.h"
#include "declarations/NameMangler.h"
#include "declarations/PropertyDeclaration.h"
#include "declarations/SymbolTable.h"
#include "declarations/SymbolUtilities.h"
#include "engine/EngineAssert.h"
#include "frontend/ParseStart.h"
#include "frontend/SrcContext.h"
#include "semantics/SemanticsEntryPoints.h"
#include "types/ClassCompiler.h"

namespace {

constexpr char kClassRecordSuffix[] = "__ctbl";

}  // namespace

// The compile set-up marks only a PowerPC compile without TargetMachO.
bool StaticClassTables() { return gContext != nullptr && gContext->mTargetNotMachO != 0; }

SemRef ClassRecordOperand(const QUORstring& qualifiedName) {
  QUORstring name = JoinQualifiedName(qualifiedName, QUORstring(kClassRecordSuffix));
  return NewSemValue(gContext->GlobalAddr(DataType(kClassType), name));
}

SemRef BeginGeneratedRoutine(const QUORstring& linkName, const char* scopeName, int32_t* scopeNumber) {
  int32_t scope = PushScope(new MethodScopeTable(QUORstring(scopeName)));
  if (scopeNumber != nullptr) *scopeNumber = scope;
  SemRef routine = NewSemCode(DataType(kNoType));
  routine->AddLine(FunctionEntry, gContext->StringConstant(linkName),
                   Int32Constant(scope), nilTacAddr);
  return routine;
}

void EndGeneratedRoutine(const SemRef& routine, TacAddr* result) {
  routine->AddLine(FunctionBody, result, nilTacAddr, nilTacAddr);
  PopScope();
  routine->Temporaries()->Clear();
}

QUORstring PropertyTypedName(const PropertyDeclaration* property) {
  if (!ENGINE_ASSERT(property)) return QUORstring();
  return InsertResultTypeCode(property->GetName(), property->mType);
}

void PokeWord(const SemRef& code, TacAddr* value, TacAddr* address, uint32_t offset) {
  code->AddLine(Poke, value, Int32Constant(offset), address);
}

void AddCodeAddress(const SemRef& code, const QUORstring& linkID, const QUORstring& library, TacAddr* result) {
  TacAddr* from = library.Length() != 0 ? gContext->StringConstant(library) : nilTacAddr;
  code->AddLine(SymbolAddress, gContext->StringConstant(linkID), from, result);
}

MethodDeclaration* FindHandledEvent(ClassDeclaration* classDecl, const QUORstring& name) {
  for (ClassDeclaration* c = classDecl->GetSuperclass(); c != nullptr && c != classDecl; c = c->GetSuperclass()) {
    if (MethodDeclaration* event = c->FindEvent(name)) return event;
  }
  return nullptr;
}
