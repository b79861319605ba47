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

// The list's bounds as one value for the array allocation.
SemRef BoundsValue(const SimpleVector<SemRef>& bounds) {
  SemRef list;
  for (uint32_t i = 0; i < bounds.size(); ++i) list = AppendToList(list, bounds[i]->Clone());
  return list;
}

// Evaluated once: a value with code is replaced by a plain value of its
// result, its code going to the group first.
SemRef SharedInitialValue(const SemRef& initial, const SemRef& group) {
  if (!initial || initial->GetAddr() == nilTacAddr) return initial;
  if (initial->Code() != nullptr && initial->GetAddr()->IsConstant()) return initial;
  return MaterializeExpression(initial, group);
}

}  // namespace

SemRef DeclareVariableGroup(const SemRef& names, const SemRef& type, const SemRef& initial) {
  SemRef group = NewSemCode(DataType(kNoType));
  SemRef value = SharedInitialValue(initial, group);
  SemRef element = names && names->IsList() ? names->Head() : names;
  SemRef name;
  SimpleVector<SemRef> bounds;
  auto declareCurrent = [&]() {
    if (!name) return;
    SemRef result = DeclareLocalVariable(name, bounds, type, value);
    if (result && result->Code() != nullptr) group->Append(result);
  };
  for (; element; element = element->Next()) {
    if (element->IsIdentifier()) {
      declareCurrent();
      name = element;
      bounds = SimpleVector<SemRef>();
    } else if (name) {
      bounds.Append(element);
    }
  }
  declareCurrent();
  return group;
}

SemRef DeclareLocalVariable(const SemRef& name, const SimpleVector<SemRef>& bounds, const SemRef& type,
                            const SemRef& initial) {
  DataType declared = type ? type->GetType() : DataType(kNoType);
  uint8_t rank = static_cast<uint8_t>(bounds.size());
  name->SetType(rank == 0 ? declared : declared.MakeArray(rank));
  Symbol* symbol = DeclareVariableSymbol(name);
  SemRef value = initial;
  if (rank > 0 && !value) value = CompileArrayAllocation(BoundsValue(bounds), declared);
  if (!value) return SemRef();
  SemRef variable = DeclaredVariableValue(symbol, name);
  if (!variable) variable = ResolveIdentifier(name, SemRef(), SemRef(), kAllowFunctionResult, kErrorNotFound, false);
  SemRef code = NewSemCodeWithResult(variable, &name->Range());
  CompileAssignment(variable ? variable->GetAddr() : nilTacAddr, value, code);
  return code;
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
