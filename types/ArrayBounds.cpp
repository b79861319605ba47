// Redim, UBound and the index list that every per-dimension call of an
// array operation passes.
#include "engine/EngineAssert.h"
#include "frontend/CompileErrorReport.h"
#include "frontend/ParseStart.h"
#include "semantics/ArgumentPairing.h"
#include "semantics/SemanticsEntryPoints.h"
#include "types/ArrayCompiler.h"
#include "types/ArraySlotCall.h"
#include "types/TypesEntryPoints.h"

// Compiles Redim and UBound into calls through the array's own function table. Both convert the
// array operand first, nil test included, then load the slot, pass the arguments and emit the
// call. EmitIndexArguments supplies the arguments of calls that take one index per dimension: it
// converts every index before passing the first argument, so conversion lines do not fall between
// arguments, then passes the leading operands and the indexes in order. It reports a wrong count
// only after that.
void EmitIndexArguments(const SemRef& array, const SimpleVector<TacAddr*>& leading, const SemRef& indexes,
                        const SemRef& code) {
  if (!ENGINE_ASSERT(array) || !ENGINE_ASSERT(code)) return;
  uint8_t dimensions = LookThroughReference(array->GetType()).GetDimensions();
  if (!ENGINE_ASSERT(dimensions >= 1)) return;
  if (!indexes) {
    ReportErrorAt(kErrorTooFewIndexes, array->Range());
    return;
  }
  SimpleVector<SemRef> converted = ArgumentVector(indexes);
  for (uint32_t i = 0; i < converted.size(); ++i) {
    converted[i] = ConvertOperandToType(converted[i], DataType(kSInt32Type), code);
  }
  for (uint32_t i = 0; i < leading.size(); ++i) AppendArguments(code, {leading[i]});
  for (uint32_t i = 0; i < converted.size(); ++i) AppendArguments(code, {converted[i]->GetAddr()});
  if (converted.size() < dimensions) ReportErrorAt(kErrorTooFewIndexes, indexes->Range());
  if (converted.size() > dimensions) ReportErrorAt(kErrorTooManyIndexes, indexes->Range());
}

// A nil array is stopped by the nil test (NilObjectChecking on) before the
// table word is read.
SemRef CompileRedim(const SemRef& array, const SemRef& bounds) {
  SemRef code = NewSemCode(DataType(kNoType));
  if (!array) return code;
  DataType type = LookThroughReference(array->GetType());
  if (type.GetMainType() != kArrayType) {
    ReportErrorAt(kErrorNotAnArray, array->Range());
    return code;
  }
  SemRef converted = ConvertCheckedArray(array, type, code);
  uint32_t count = ArgumentVector(bounds).size();
  // Checked before the slot is loaded, so a wrong count emits no call and EmitIndexArguments
  // cannot report it a second time.
  if (count != type.GetDimensions()) {
    ReportErrorAt(count < type.GetDimensions() ? kErrorTooFewIndexes : kErrorTooManyIndexes, array->Range());
    return code;
  }
  TacAddr* fn = LoadArraySlot(code, converted->GetAddr(), kSlotRedim);
  SimpleVector<TacAddr*> leading;
  leading.Append(converted->GetAddr());
  EmitIndexArguments(converted, leading, bounds, code);
  // Redim yields no value, hence nil as the result operand.
  code->AddLine(CallIndirectNative, fn, nilTacAddr, nilTacAddr);
  return code;
}

SemRef CompileArrayUBound(SemRef args) {
  TacAddr* arrayOperand = nilTacAddr;
  // Dimensions count from one, and UBound without a second argument asks for the first.
  TacAddr* dimension = gIntOne;
  SemRef code = NewSemCode(DataType(kSInt32Type));
  SemRef first = args && args->IsList() ? args->Head() : args;
  if (!first) {
    ReportError(kErrorTooFewArguments);
  } else {
    DataType type = LookThroughReference(first->GetType());
    if (type.GetMainType() != kArrayType) {
      ReportErrorAt(kErrorArgumentMismatch, first->Range());
      // The answer keeps the operand's own type and contains no call.
      return NewSemCode(first->GetType());
    }
    SemRef second = first->Next();
    arrayOperand = ConvertCheckedArray(first, type, code)->GetAddr();
    if (second) {
      if (second->Next()) ReportErrorAt(kErrorTooManyArguments, second->Next()->Range());
      dimension = ConvertOperandToType(second, DataType(kSInt32Type), code)->GetAddr();
    }
  }
  // A missing argument has been reported by now, yet the call is still built on nilTacAddr, so the
  // caller gets an Int32 result all the same.
  TacAddr* fn = LoadArraySlot(code, arrayOperand, kSlotUBound);
  AppendArguments(code, {arrayOperand, dimension});
  code->AddLine(CallIndirect, fn, nilTacAddr, code->GetAddr());
  return code;
}
