// Assignment of a value to a whole variable: converted to the variable's
// type, the new counted value locked before the old one is released, then
// a Move, or a Poke through the address a ByRef parameter holds. A String
// variable assigned the join of itself and more takes the run-time append
// entry instead, so that building a string piece by piece stays linear.
#include "codegen/Intrinsics.h"
#include "declarations/SymbolTable.h"
#include "engine/EngineAssert.h"
#include "frontend/CompileErrorReport.h"
#include "frontend/ParseStart.h"
#include "frontend/SrcContext.h"
#include "semantics/SemanticsEntryPoints.h"

namespace {

// The last three lines of a code list; false when it has fewer.
bool LastThreeLines(const CodeList& code, TacLine* last[3]) {
  last[0] = last[1] = last[2] = nullptr;
  for (TacLine* line = code.Head(); line != nullptr; line = line->next) {
    last[0] = last[1];
    last[1] = last[2];
    last[2] = line;
  }
  return last[0] != nullptr;
}

bool IsArgument(const TacLine* line, TacAddr* operand) {
  return line->op == Argument && (operand == nullptr || line->opA == operand);
}

// A local or global String variable that holds its own reference (a
// parameter holds one only while parameters are locked).
bool OwnsItsString(const TacAddr* variable) {
  if (variable->IsConstant() || variable->mType.GetMainType() != kStringType) return false;
  uint8_t storage = variable->GetStorageClass();
  bool plain = storage == kGlobalDataStorage || storage == kStackDataStorage;
  return plain && gContext->mOptions.mLockRefCountedParameters;
}

// The join's result temporary is never set now: nothing is to release.
void DropJoinResult(TacAddr* result, const SemRef& code) {
  for (TacLine* line = code->Code()->Head(); line != nullptr; line = line->next) {
    if (line->op == Unlock && line->opA == result) line->op = NoCode;
  }
  SimpleVector<Symbol*>& temporaries = *code->Temporaries();
  for (uint32_t i = 0; i < temporaries.size(); ++i) {
    if (&temporaries[i]->mVariable == result) temporaries[i]->mNeedsFinalization = 0;
  }
}

// v = v + e, whose code ends "Argument v; Argument e; CallIntrinsic join
// -> t", becomes "AddressOf v -> p; Argument p; Argument v; Argument e;
// CallIntrinsic append". False, with the code unchanged, for anything else.
bool CompileStringAppend(TacAddr* target, TacAddr* value, const SemRef& code) {
  if (!OwnsItsString(target)) return false;
  TacLine* last[3];
  if (!LastThreeLines(*code->Code(), last)) return false;
  TacLine* join = last[2];
  if (join->op != CallIntrinsic || join->opA != GetIntrinsic(kIntrinsicRuntimeAddString) || join->result != value ||
      !IsArgument(last[0], target) || !IsArgument(last[1], nullptr)) {
    return false;
  }
  TacAddr* appended = last[1]->opA;
  TacAddr* slot = code->NewTemp(DataType(kStringType).MakeReference(), nullptr)->GetAddr();
  *last[0] = TacLine{AddressOf, target, nilTacAddr, slot, last[0]->sourceLine, last[0]->next};
  *last[1] = TacLine{Argument, slot, nilTacAddr, nilTacAddr, last[1]->sourceLine, last[1]->next};
  *join = TacLine{Argument, target, nilTacAddr, nilTacAddr, join->sourceLine, join->next};
  code->AddLine(Argument, appended, nilTacAddr, nilTacAddr);
  code->AddLine(CallIntrinsic, GetIntrinsic(kIntrinsicRuntimeAppendString), nilTacAddr, nilTacAddr);
  DropJoinResult(value, code);
  return true;
}

}  // namespace

void CompileAssignment(TacAddr* lhs, SemRef rhs, SemRef code) {
  if (!ENGINE_ASSERT(lhs) || !ENGINE_ASSERT(rhs) || !ENGINE_ASSERT(code)) return;
  // A target that did not resolve has been reported where it failed.
  if (lhs == nilTacAddr) return;
  if (lhs->IsConstant()) {
    ReportError(kErrorNotAssignable);
    return;
  }
  bool byRef = lhs->mType.GetMainType() == kReferenceType;
  DataType target = byRef ? lhs->mType.GetElementDataType() : lhs->mType;
  TacAddr* newValue = ConvertOperandToType(rhs, target, code)->GetAddr();
  if (newValue == lhs) return;
  if (byRef) {
    if (target.RefCounted()) {
      TacAddr* old = code->NewTemp(target, nullptr)->GetAddr();
      code->AddLine(Peek, lhs, nilTacAddr, old);
      code->AddLine(SwapLocks, newValue, old, nilTacAddr);
    }
    code->AddLine(Poke, newValue, nilTacAddr, lhs);
    return;
  }
  if (CompileStringAppend(lhs, newValue, code)) return;
  if (lhs->mType.RefCounted()) code->AddLine(SwapLocks, newValue, lhs, nilTacAddr);
  code->AddLine(Move, newValue, nilTacAddr, lhs);
}
