// Class-record lookup: the "__Lookup" routine of a class or interface,
// which builds the record on first use when records are made at run time,
// and the code that yields a type's record by calling that routine.
#include "declarations/ClassDeclaration.h"
#include "declarations/InterfaceDeclaration.h"
#include "declarations/LabelUtilities.h"
#include "declarations/ModuleDeclaration.h"
#include "declarations/NameMangler.h"
#include "engine/EngineAssert.h"
#include "frontend/ParseStart.h"
#include "frontend/SrcContext.h"
#include "semantics/SemanticsEntryPoints.h"
#include "types/ClassCompiler.h"

namespace {

constexpr uint8_t kPlainCall = 1;
const char kLookupName[] = "__Lookup";

SemRef CallLookupMethod(const MethodListRef& getters) {
  if (!ENGINE_ASSERT(getters) || !ENGINE_ASSERT(1 == getters->size())) return NewSemCode(DataType(kClassType));
  MethodDeclaration* getter = (*getters)[0];
  if (!ENGINE_ASSERT(getter)) return NewSemCode(DataType(kClassType));
  return BuildCall(getter, SemRef(), SemRef());
}

}  // namespace

// The routine's name is the link ID that the declaration pass gave the
// type's private "__Lookup" method, so the loaders' calls reach it.
SemRef CompileClassLookupRoutine(const SemRef& name, const SemRef& classRecord) {
  Declaration* module = gContext->blocks.CurrentModule();
  QUORstring owner = module != nullptr ? static_cast<ModuleDeclaration*>(module)->mQualifiedName : QUORstring();
  QUORstring qualified = JoinQualifiedName(owner, name->toString());
  QUORstring lookupName =
      InsertResultTypeCode(JoinQualifiedName(qualified, QUORstring(kLookupName)), DataType(kClassType));
  SemRef routine = BeginGeneratedRoutine(lookupName, kLookupName);
  TacAddr* record = classRecord->GetAddr();
  if (!StaticClassTables()) {
    TacConstant* made = NewLabel();
    routine->AddLine(IfNEI, record, gIntZero, made);
    QUORstring initName = JoinQualifiedName(qualified, QUORstring("__ctblinit"));
    routine->AddLine(CallByName, gContext->StringConstant(initName), nilTacAddr, nilTacAddr);
    routine->AddLine(Label, made, nilTacAddr, nilTacAddr);
  }
  EndGeneratedRoutine(routine, record);
  return routine;
}

SemRef LoadClassRecord(ClassDeclaration* decl) {
  if (!ENGINE_ASSERT(decl)) return NewSemCode(DataType(kClassType));
  return CallLookupMethod(decl->FindMethods(QUORstring(kLookupName), kPlainCall));
}

SemRef LoadInterfaceRecord(InterfaceDeclaration* decl) {
  if (!ENGINE_ASSERT(decl)) return NewSemCode(DataType(kClassType));
  return CallLookupMethod(decl->MethodContainer::FindMethods(QUORstring(kLookupName), kPlainCall));
}
