// Dim, Static and local Const.
#include "frontend/LocalDeclarations.h"

#include "declarations/ConstantDeclaration.h"
#include "declarations/LabelUtilities.h"
#include "declarations/SymbolTable.h"
#include "declarations/SymbolUtilities.h"
#include "frontend/CompileErrorReport.h"
#include "frontend/ParseStart.h"
#include "frontend/SrcContext.h"
#include "frontend/StatementWrappers.h"
#include "semantics/SemanticsEntryPoints.h"
#include "types/TypesEntryPoints.h"

namespace {

// The rank bounds that follow a name in the group's list, as one value for
// the array allocation: copies, as the list's own elements stay linked.
SemRef BoundsValue(const SemRef& name, uint32_t rank) {
  SemRef list;
  const SemRef* bound = &name->mNext;
  for (uint32_t i = 0; i < rank; ++i, bound = &(*bound)->mNext) list = AppendToList(list, (*bound)->Clone());
  return list;
}

bool IsName(const SemRef& element) { return element->mClass == kSemIdentifierTag; }

// Evaluated once: a value with code is replaced by a plain value of its
// result, its code going to the group first.
SemRef SharedInitialValue(const SemRef& initial, const SemRef& group) {
  if (!initial || initial->GetAddr() == nilTacAddr) return initial;
  if (initial->Code() != nullptr && initial->GetAddr()->IsConstant()) return initial;
  return MaterializeExpression(initial, group);
}

// Stores a name's initial value into the new variable when reading the name
// finds it: no earlier line of the group names that variable, so the store
// is compiled on the group itself. Any other target is what resolving the
// name gives, which the group's lines may already read (a global the value
// was computed from); its store sees only its own lines, so that no
// rewrite of it reaches into the shared value's code.
void StoreInitialValue(Symbol* symbol, const SemRef& name, const SemRef& value, const SemRef& group) {
  if (TacAddr* own = DeclaredVariableOperand(symbol)) {
    group->ExtendSourceRange(name->Range());
    CompileAssignment(own, value, group);
    return;
  }
  SemRef resolved = ResolveIdentifier(name, SemRef(), SemRef(), kAllowFunctionResult, kErrorNotFound, false);
  SemRef store = NewSemCode(DataType(kNoType), &name->Range());
  CompileAssignment(resolved ? resolved->GetAddr() : nilTacAddr, value, store);
  group->Append(store);
}

// One name of the group and the rank bounds after it; its initial value,
// or a new array of its bounds, is stored on the group's code.
void DeclareLocalVariable(const SemRef& name, uint32_t rank, const DataType& declared, const SemRef& initial,
                          const SemRef& group) {
  uint8_t dimensions = static_cast<uint8_t>(rank);
  name->SetType(dimensions == 0 ? declared : declared.MakeArray(dimensions));
  Symbol* symbol = DeclareVariableSymbol(name);
  SemRef array;
  if (dimensions > 0 && !initial) array = CompileArrayAllocation(BoundsValue(name, rank), declared);
  const SemRef& value = initial ? initial : array;
  if (value) StoreInitialValue(symbol, name, value, group);
}

}  // namespace

SemRef DeclareVariableGroup(const SemRef& names, const SemRef& type, const SemRef& initial) {
  SemRef group = NewSemCode(DataType(kNoType));
  SemRef value = SharedInitialValue(initial, group);
  DataType declared = type ? type->GetType() : DataType(kNoType);
  SemRef first = names && names->IsList() ? names->Head() : names;
  // The list's own links are followed: no handle is copied on the way.
  for (const SemRef* element = &first; *element;) {
    const SemRef* next = &(*element)->mNext;
    uint32_t rank = 0;
    for (; *next && !IsName(*next); next = &(*next)->mNext) ++rank;
    // Bounds before the first name belong to none.
    if (IsName(*element)) DeclareLocalVariable(*element, rank, declared, value, group);
    element = next;
  }
  return group;
}

SemRef CompileStaticDeclaration(const SemRef& groups) {
  SemRef result = groups;
  if (groups && groups->Code() != nullptr && groups->Code()->Head() != nullptr) {
    SemRef guarded = NewSemCode(DataType(kNoType));
    SemRef firstPass = guarded->NewTemp(DataType(kBooleanType), nullptr);
    TacConstant* done = NewLabel();
    guarded->AddLine(IfNEI, firstPass->GetAddr(), gFalse, done);
    guarded->AddLine(Move, gTrue, nilTacAddr, firstPass->GetAddr());
    guarded->Append(groups);
    guarded->AddLine(Label, done, nilTacAddr, nilTacAddr);
    result = guarded;
  }
  gContext->mSymbols->EndStatics();
  return AddDebuggerHook(result);
}

SemRef CompileLocalConst(const SemRef& name, const SemRef& value) {
  if (!value) {
    ReportError(kErrorNotFound);
    return SemRef();
  }
  if (!name || gContext->blocks.CurrentMethod() == nullptr) return SemRef();
  CheckNameNotInUse(name);
  ConstantDeclaration* constant = new ConstantDeclaration;
  constant->SetName(name->toString());
  constant->mType = value->GetType();
  if (value->IsConstant()) {
    constant->SetValue(value->GetValue());
  } else {
    constant->SetValue(ConstantValue(0));
    ReportErrorAt(kErrorNotAssignable, value->Range());
  }
  gContext->mSymbols->AddConstant(constant);
  return SemRef();
}
