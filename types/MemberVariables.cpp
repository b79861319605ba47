// Member variables of classes and modules: the code that gives a member its
// first value. An instance field's code goes to the class's "__Init"; a
// shared or module member gets a start-up routine of its own, recorded for
// the program's "% initialize", and, when its value is counted, a routine
// that releases it, recorded for "% finalize".
#include "declarations/ClassDeclaration.h"
#include "declarations/ModuleDeclaration.h"
#include "declarations/NameMangler.h"
#include "declarations/PropertyDeclaration.h"
#include "declarations/SymbolTable.h"
#include "declarations/SymbolUtilities.h"
#include "engine/EngineAssert.h"
#include "frontend/CompileErrorReport.h"
#include "frontend/ParseStart.h"
#include "frontend/SrcContext.h"
#include "frontend/StatementWrappers.h"
#include "semantics/SemanticsEntryPoints.h"
#include "types/ArraySlotCall.h"
#include "types/ClassCompiler.h"
#include "types/TypesEntryPoints.h"

namespace {

const char kInitSuffix[] = "__Init";
const char kExitSuffix[] = "__Exit";

// The member's declaration, found as the name resolution of its body finds
// it: a class's own properties first, then inherited non-private ones.
PropertyDeclaration* FindMember(const QUORstring& name) {
  if (auto* owner = static_cast<ClassDeclaration*>(gContext->blocks.CurrentClass())) return owner->FindProperty(name);
  if (auto* module = static_cast<ModuleDeclaration*>(gContext->blocks.CurrentModule())) {
    return module->FindProperty(name);
  }
  return nullptr;
}

// Every module member lives in a global; a class member only when Shared.
bool LivesInGlobal(const PropertyDeclaration* member) {
  if (member == nullptr) return false;
  return gContext->blocks.CurrentClass() == nullptr || member->mShared;
}

// name = value, compiled as a statement; no code when there is no value.
SemRef FirstValueCode(const SemRef& name, const SemRef& bounds, const SemRef& type, const SemRef& initialValue) {
  // Bounds win: an initial value written beside them is not compiled.
  SemRef value = bounds ? CompileArrayAllocation(bounds, type->GetType()) : initialValue;
  if (!value) return SemRef();
  return ResolveIdentifier(name, SemRef(), value, kProhibitFunctionResult, kErrorNotFound, false);
}

// The member's start-up routine around code, recorded under the member's
// global; nothing when there is no code.
SemRef StartupRoutine(const PropertyDeclaration* member, int32_t scope, const SemRef& code) {
  SemRef routine = NewSemCode(DataType(kNoType));
  if (!code || code->Code() == nullptr) return routine;
  QUORstring linkName = JoinQualifiedName(member->mLinkName, QUORstring(kInitSuffix));
  routine->AddLine(FunctionEntry, gContext->StringConstant(linkName), Int32Constant(scope), nilTacAddr);
  routine->Append(ReleaseTemporaries(code));
  routine->AddLine(FunctionBody, nilTacAddr, nilTacAddr, nilTacAddr);
  gContext->mInitializerMap.SetEntry(member->mLinkName, linkName);
  return routine;
}

// The release of a counted member's value when the program ends, recorded
// for "% finalize": whatever the run left in the global would otherwise
// outlive the run.
void AddReleaseRoutine(const PropertyDeclaration* member, const QUORstring& name, const SemRef& routines) {
  if (!member->mType.RefCounted()) return;
  QUORstring linkName = JoinQualifiedName(member->mLinkName, QUORstring(kExitSuffix));
  QUORstring scopeName = JoinQualifiedName(name, QUORstring(kExitSuffix));
  SemRef routine = BeginGeneratedRoutine(linkName, scopeName.CString());
  routine->AddLine(Unlock, gContext->GlobalAddr(member->mType, member->mLinkName), nilTacAddr, nilTacAddr);
  EndGeneratedRoutine(routine, nilTacAddr);
  routines->Append(routine);
  gContext->mFinalizerMap.SetEntry(member->mLinkName, linkName);
}

}  // namespace

SemRef CompileMemberDim(const SemRef& name, const SemRef& bounds, const SemRef& type, const SemRef& initialValue,
                        const SemRef&) {
  if (!ENGINE_ASSERT(gContext) || !ENGINE_ASSERT(name) || !ENGINE_ASSERT(type)) return NewSemCode(DataType(kNoType));
  PropertyDeclaration* member = FindMember(name->toString());
  CheckMemberNameNotInUse(name, member);
  if (!LivesInGlobal(member)) {
    SemRef code = FirstValueCode(name, bounds, type, initialValue);
    return code ? code : NewSemCode(DataType(kNoType));
  }
  int32_t scope = PushScope(new MethodScopeTable(JoinQualifiedName(name->toString(), QUORstring(kInitSuffix))));
  SemRef routines = StartupRoutine(member, scope, FirstValueCode(name, bounds, type, initialValue));
  PopScope();
  AddReleaseRoutine(member, name->toString(), routines);
  return routines;
}
