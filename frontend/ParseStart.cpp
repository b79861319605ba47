// The parse start and the process-wide shared operands.
#include "frontend/ParseStart.h"

#include "codegen/InterRep.h"
#include "frontend/SrcContext.h"

#include <initializer_list>

SrcContext* gContext = nullptr;
TacAddr* gIntOne = nullptr;
TacAddr* gIntZero = nullptr;
TacAddr* gTrue = nullptr;
TacAddr* gFalse = nullptr;
TacAddr* gDoubleZero = nullptr;

namespace {

void MakeOnce(TacAddr*& operand, MainType mainType, const ConstantValue& value) {
  if (operand == nullptr) operand = new TacConstant(DataType(mainType), value);
}

// The operands live as long as the library: they go when it is unloaded,
// after every table made while it ran.
struct SharedOperandsOwner {
  ~SharedOperandsOwner() {
    for (TacAddr** operand : {&gIntOne, &gIntZero, &gTrue, &gFalse, &gDoubleZero, &nilTacAddr}) {
      delete *operand;
      *operand = nullptr;
    }
  }
} sSharedOperandsOwner;

}  // namespace

void MakeSharedOperands() {
  MakeOnce(gIntOne, kSInt32Type, ConstantValue(1));
  MakeOnce(gIntZero, kSInt32Type, ConstantValue(0));
  MakeOnce(gTrue, kBooleanType, ConstantValue(1));
  MakeOnce(gFalse, kBooleanType, ConstantValue(0));
  MakeOnce(gDoubleZero, kReal64Type, ConstantValue(0u, 0u));
  MakeOnce(nilTacAddr, kNoType, ConstantValue(0));
}

void BeginParse(SrcContext* context) {
  gContext = context;
  MakeSharedOperands();
}

TacConstant* Int32Constant(int32_t value) { return gContext->Int32Constant(value); }
