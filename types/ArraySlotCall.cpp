// The slot call of array operations.
#include "types/ArraySlotCall.h"

#include "codegen/InterRep.h"
#include "declarations/SymbolUtilities.h"
#include "frontend/ParseStart.h"
#include "frontend/SrcContext.h"

namespace {

// Builds the lines that reach an array operation at run time: one Peek reads the function table
// from the array record, a second reads the slot's code address from the table, then come the
// arguments and the indirect call. LoadArraySlot stops after the Peeks for callers that add their
// own arguments, while EmitSlotCall does it all.
constexpr int32_t kFunctionTableOffset = static_cast<int32_t>(offsetof(ArrayHeader, functions));

}  // namespace

TacAddr* NewPtrTemp(const SemRef& code) { return code->NewTemp(DataType(kPtrType), nullptr)->GetAddr(); }

void LoadFunctionTable(const SemRef& code, TacAddr* array, TacAddr* table) {
  code->AddLine(Peek, array, Int32Constant(kFunctionTableOffset), table);
}

// slot is a byte offset from offsetof, one of the kSlot constants, not a position number.
void LoadSlot(const SemRef& code, TacAddr* table, int32_t slot, TacAddr* target) {
  code->AddLine(Peek, table, Int32Constant(slot), target);
}

TacAddr* LoadArraySlot(const SemRef& code, TacAddr* array, int32_t slot) {
  TacAddr* fn = NewPtrTemp(code);
  LoadFunctionTable(code, array, fn);
  // One temporary is enough, as the table address is read before the slot address replaces it.
  LoadSlot(code, fn, slot, fn);
  return fn;
}

void AppendArguments(const SemRef& code, std::initializer_list<TacAddr*> arguments) {
  for (TacAddr* argument : arguments) code->AddLine(Argument, argument, nilTacAddr, nilTacAddr);
}

// The code that computes the operands in rest must already be in code, since only Argument lines
// are added before the call.
void EmitSlotCall(const SemRef& code, TacAddr* fn, TacAddr* array, int32_t slot, std::initializer_list<TacAddr*> rest,
                  TacAddr* result, uint8_t callOp) {
  LoadFunctionTable(code, array, fn);
  LoadSlot(code, fn, slot, fn);
  AppendArguments(code, {array});
  AppendArguments(code, rest);
  code->AddLine(callOp, fn, nilTacAddr, result);
}

SemRef EvaluatedOnce(const SemRef& value, const SemRef& code) {
  if (!value || value->Code() == nullptr) return value;
  TacAddr* result = value->GetAddr();
  if (result != nilTacAddr && !result->IsConstant()) return MaterializeExpression(value, code);
  // A constant or absent result needs no temporary, but the code is still appended so that its
  // effects happen once.
  code->Append(value);
  return NewSemValue(result, &value->Range());
}
