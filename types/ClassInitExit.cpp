// The compiler-made initialiser and finaliser of a class: "__Init" runs the
// initialisation code of the member declarations on each new object,
// "__Exit" releases the counted fields that the class itself declares.
#include "declarations/ClassDeclaration.h"
#include "declarations/NameMangler.h"
#include "declarations/SymbolUtilities.h"
#include "engine/EngineAssert.h"
#include "frontend/ParseStart.h"
#include "frontend/SrcContext.h"
#include "frontend/StatementWrappers.h"
#include "runtime/ObjectHeader.h"
#include "semantics/SemanticsEntryPoints.h"
#include "statements/Initialization.h"
#include "statements/StatementsEntryPoints.h"
#include "types/ClassCompiler.h"

namespace {

// A value may have no code list at all or an empty one; both count as nothing to run.
bool HasLines(const SemRef& value) {
  CodeList* lines = value ? value->Code() : nullptr;
  return lines != nullptr && lines->Head() != nullptr;
}

// Fields are addressed from the object past its header.
void AddSelfParameter(const SemRef& routine, const SemRef& self) {
  routine->AddLine(Parameter, nilTacAddr, nilTacAddr, self->GetAddr());
  routine->AddLine(SetObjectBase, self->GetAddr(), Int32Constant(sizeof(ObjectHeader)), nilTacAddr);
}

}  // namespace

QUORstring MakeInitMethod(ClassDeclaration* classDecl, int32_t scopeNumber, const SemRef& items, const SemRef& code) {
  if (!ENGINE_ASSERT(classDecl) || !ENGINE_ASSERT(code)) return QUORstring();
  SemRef collector = NewSemCode(DataType(kNoType));
  ForEachElement(items, [&](const SemRef& item) {
    // Items without code add nothing, and an item that is itself a function is left out of the
    // initialiser's body.
    if (HasLines(item) && !BlockIsFunction(item)) collector->Append(item);
  });
  // The empty name tells the caller that no routine was made; nothing has been appended to code by
  // then.
  if (!HasLines(collector)) return QUORstring();
  QUORstring linkName = JoinQualifiedName(classDecl->mQualifiedName, QUORstring("__Init"));
  SemRef routine = NewSemCode(DataType(kNoType));
  // The frame is written by hand around the scope number that the caller passes in, so no scope is
  // pushed here and, unlike in MakeExitMethod, none is popped.
  routine->AddLine(FunctionEntry, gContext->StringConstant(linkName),
                   Int32Constant(scopeNumber), nilTacAddr);
  AddSelfParameter(routine, routine->NewTemp(DataType(kObjectType), nullptr));
  routine->Append(ReleaseTemporaries(collector));
  routine->AddLine(FunctionBody, nilTacAddr, nilTacAddr, nilTacAddr);
  routine->Temporaries()->Clear();
  code->Append(routine);
  return linkName;
}

QUORstring MakeExitMethod(ClassDeclaration* classDecl, const SemRef& code) {
  if (!ENGINE_ASSERT(classDecl) || !ENGINE_ASSERT(code)) return QUORstring();
  QUORstring linkName = JoinQualifiedName(classDecl->mQualifiedName, QUORstring("__Exit"));
  SemRef routine = BeginGeneratedRoutine(linkName, "__Exit");
  SemRef self = routine->NewTemp(classDecl->GetDataType(), nullptr);
  SemRef fields = NewSemCode(DataType(kNoType));
  FinalizeClassFields(classDecl, fields);
  // BeginGeneratedRoutine has already pushed a scope, so the early return must pop it to keep
  // pushes and pops paired. The lines of the routine are dropped with it, since they were not yet
  // appended to code.
  if (!HasLines(fields)) {
    PopScope();
    return QUORstring();
  }
  // The parameter lines go ahead of the field code, so the object base is set before the fields
  // are released.
  AddSelfParameter(routine, self);
  routine->Append(fields);
  EndGeneratedRoutine(routine, nilTacAddr);
  code->Append(routine);
  return linkName;
}
