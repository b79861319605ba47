// New: the allocation of an object of a class (through a visible "__New"
// routine or the run time) and the call of its constructor.
#include "codegen/Intrinsics.h"
#include "declarations/ClassDeclaration.h"
#include "declarations/ModuleDeclaration.h"
#include "engine/EngineAssert.h"
#include "frontend/CompileErrorReport.h"
#include "frontend/ParseStart.h"
#include "frontend/SrcContext.h"
#include "semantics/SemanticsEntryPoints.h"

namespace {

// Compiles New into one code object: the result is released, the class record loaded, the object
// allocated and its constructor called. The lines run in the order they are appended, so
// allocation must be emitted before the constructor call, which uses the object's address. The
// result is set before the type is checked, so a refused type still gives the caller code of the
// type it named.
constexpr uint8_t kPlainCall = 1;

bool HasCandidates(const MethodListRef& candidates) { return candidates && candidates->size() > 0; }

// The number that New of a type other than a class reports.
void ReportNotAClass(const SemRef& classtype, const Declaration* decl) {
  // kErrorUnknownType also marks that no special case applied; it is reported without arguments,
  // the other numbers with the type's name.
  uint8_t number = kErrorUnknownType;
  if (decl != nullptr && decl->IsA(Declaration::kInterface)) number = kErrorNewOfInterface;
  if (decl != nullptr && decl->IsA(Declaration::kStructure)) number = kErrorNewOfStructure;
  if (decl != nullptr && decl->IsA(Declaration::kEnum)) number = kErrorNewOfEnum;
  if (number == kErrorUnknownType) {
    ReportErrorAt(number, classtype->mRange);
    return;
  }
  SimpleVector<QUORstring> args;
  args.Append(classtype->toString());
  ReportErrorWithArgs(number, classtype->mRange, args);
}

// The "__New" candidates of the current class when there is a current
// object (the base is then Self), else of the current module.
MethodListRef AllocationCandidates(SemRef* base) {
  static const QUORstring kNewName("__New");
  auto* currentClass = static_cast<ClassDeclaration*>(gContext->blocks.Current(Declaration::kClass));
  if (currentClass != nullptr && IsInstanceContext()) {
    // With a current object the class's list is final, even when empty: the module's routines are
    // not searched, and the run time allocates instead.
    MethodListRef candidates = currentClass->FindMethods(kNewName, kPlainCall);
    ExprSelf(*base);
    return candidates;
  }
  auto* module = static_cast<ModuleDeclaration*>(gContext->blocks.Current(Declaration::kModule));
  return module != nullptr ? module->FindMethodsInScope(kNewName, kPlainCall) : MethodListRef();
}

void EmitAllocation(const SemRef& code, const SemRef& classRec) {
  TacAddr* object = code->GetAddr();
  SemRef base;
  MethodListRef candidates = AllocationCandidates(&base);
  // The class record is the only argument. No error number is collected, because a __New that does
  // not fit is no error: allocation falls back to the run time.
  MethodDeclaration* chosen = HasCandidates(candidates) ? ResolveOverload(candidates, base, classRec, false, nullptr)
                                                        : nullptr;
  if (chosen != nullptr) {
    SemRef allocCode = BuildCall(chosen, base, classRec);
    if (!ENGINE_ASSERT(allocCode)) return;
    if (allocCode->Code() != nullptr) code->Append(allocCode);
    TacAddr* returned = allocCode->GetAddr();
    code->AddLine(Move, returned, nilTacAddr, object);
    // The object's address now lies in two operands; zeroing the call's own leaves a single
    // holder, so the object is not released twice.
    code->AddLine(Move, gIntZero, nilTacAddr, returned);
    return;
  }
  // Only this path appends the record's code itself; above, BuildCall receives the record as an
  // argument.
  if (classRec->Code() != nullptr) code->Append(classRec);
  code->AddLine(Argument, classRec->GetAddr(), nilTacAddr, nilTacAddr);
  code->AddLine(CallIntrinsic, GetIntrinsic(kIntrinsicRuntimeNewObject), nilTacAddr, object);
}

}  // namespace

SemRef& ExprNew(SemRef& result, SemRef classtype, SemRef args, bool callConstructor) {
  if (!ENGINE_ASSERT(classtype) || !ENGINE_ASSERT(gContext)) return result = NewSemCode(DataType(kNoType));
  SemRef code = NewSemCode(classtype->GetType());
  result = code;
  // Releases what the result still holds before a new address overwrites it, as when New runs
  // again in a loop.
  EmitUnlockIfRefCounted(code->GetAddr(), code);
  Declaration* decl = classtype->GetType().Declaration();
  if (decl == nullptr || !decl->IsA(Declaration::kClass)) {
    ReportNotAClass(classtype, decl);
    return result;
  }
  auto* newClass = static_cast<ClassDeclaration*>(decl);
  SemRef classRec = LoadClassRecord(newClass);
  if (!ENGINE_ASSERT(classRec)) return result;
  EmitAllocation(code, classRec);
  if (callConstructor) {
    SourceRange range = args ? MergeSourceRanges(classtype->mRange, args->mRange) : classtype->mRange;
    // The constructor gets a plain value for the object's address, not the code object, to which
    // the call's own lines are about to be appended.
    CallNewObjectConstructor(newClass, NewSemValue(code->GetAddr()), args, range, code);
  } else if (args) {
    ReportAssertion("failed assertion: \rmakes no sense to pass arguments in but not call a constructor", __FILE__,
                    __LINE__);
  }
  return result;
}

// Looks for methods named "Constructor" first, then for methods named like the class, climbing the
// superclasses until an overload fits. For class B derived from A the order is Constructor, B's
// methods named B, A's methods named A. Candidates that do not fit do not stop the climb, but
// their error number is kept for the report.
void CallNewObjectConstructor(ClassDeclaration* newObjClass, SemRef newObj, SemRef args, const SourceRange& range,
                              SemRef code) {
  if (!ENGINE_ASSERT(newObjClass) || !ENGINE_ASSERT(newObj) || !ENGINE_ASSERT(code)) return;
  bool tried = false;
  uint8_t error = 0;
  MethodDeclaration* chosen = nullptr;
  MethodListRef candidates = newObjClass->FindMethods(QUORstring("Constructor"), kPlainCall);
  if (HasCandidates(candidates)) {
    tried = true;
    chosen = ResolveOverload(candidates, newObj, args, true, &error);
  }
  for (ClassDeclaration* c = newObjClass; c != nullptr && chosen == nullptr; c = c->GetSuperclass()) {
    candidates = c->FindMethods(c->GetName(), kPlainCall);
    if (!HasCandidates(candidates)) continue;
    tried = true;
    chosen = ResolveOverload(candidates, newObj, args, true, &error);
  }
  if (chosen == nullptr) {
    // A class without any constructor is valid when no arguments are given, so that case stays
    // silent. Arguments with nothing to take them are reported as kErrorArgumentMismatch.
    if (tried || args) ReportErrorAt(error != 0 ? error : uint8_t{kErrorArgumentMismatch}, range);
    return;
  }
  // Access is judged from the class being created, even when a superclass supplied the
  // constructor. The refusal is only reported; the call is still built.
  if (!IsMethodAccessible(newObjClass, chosen)) ReportErrorAt(kErrorConstructorNotAccessible, range);
  SemRef call = BuildCall(chosen, newObj, args);
  if (call && call->Code() != nullptr) code->Append(call);
}
