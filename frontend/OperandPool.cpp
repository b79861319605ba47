// Constant operands made and shared by the operand pool.
#include "frontend/OperandPool.h"

#include "engine/EngineAssert.h"
#include "frontend/ParseStart.h"

// Hands out constant operands and reuses them, so that equal Int32, UInt32 and string constants
// share one object. Constant picks the route by type, and each newly made operand goes through
// Keep. The destructor deletes the operands in mPooledOperands, so those must not be used after
// the pool is gone. A shared operand may have many users and must not be changed for one of them.
OperandPool::~OperandPool() {
  for (uint32_t i = 0; i < mPooledOperands.size(); ++i) delete mPooledOperands[i];
}

TacConstant* OperandPool::NewWordConstant(uint32_t value, uint8_t mainType) {
  return Keep(new TacConstant(DataType(static_cast<MainType>(mainType)), ConstantValue(static_cast<int32_t>(value))));
}

TacConstant* OperandPool::SharedWordConstant(PointerMap<TacConstant*>& cache, uint32_t value,
                                             uint8_t mainType) {
  TacConstant* operand = nullptr;
  // The key is the bare value, so each type needs its own cache: 5 as Int32 and 5 as UInt32 are
  // different operands.
  if (cache.Get(value, &operand)) return operand;
  operand = NewWordConstant(value, mainType);
  cache.Set(value, operand);
  return operand;
}

TacConstant* OperandPool::SharedInt32Constant(uint32_t value) {
  // Values far past the vector's end go to the map, so one large constant does not fill the vector
  // with nulls. Negative values count as large too: -1 arrives as 4294967295.
  if (value >= mDenseInt32Constants.size() + kDenseInt32Reach) {
    return SharedWordConstant(mInt32Constants, value, kSInt32Type);
  }
  while (mDenseInt32Constants.size() <= value) mDenseInt32Constants.Append(nullptr);
  TacConstant*& operand = mDenseInt32Constants[value];
  // As the vector grows, it can reach a value that was first stored in the map. Looking there
  // before making a new operand keeps one operand per value.
  if (operand == nullptr && !mInt32Constants.Get(value, &operand)) operand = NewWordConstant(value, kSInt32Type);
  return operand;
}

TacConstant* OperandPool::IntegerConstant(uint32_t lowWord, uint32_t highWord, uint8_t mainType) {
  switch (mainType) {
    case kSInt32Type:
      return SharedInt32Constant(lowWord);
    case kUInt32Type:
      return SharedWordConstant(mUInt32Constants, lowWord, mainType);
    case kSInt64Type:
    case kUInt64Type:
      // 64-bit constants are not cached; each call makes a new operand.
      return Keep(new TacConstant(DataType(static_cast<MainType>(mainType)), ConstantValue(lowWord, highWord)));
    default:
      ReportAssertion("failed assertion: \runknown integer type", __FILE__, __LINE__);
      return nullptr;
  }
}

TacConstant* OperandPool::StringConstant(const QUORstring& text) {
  TacConstant* operand = nullptr;
  if (mStringConstants.GetEntry(text, &operand)) return operand;
  ConstantValue value;
  value.uString = text;
  operand = Keep(new TacConstant(DataType(kStringType), value));
  mStringConstants.SetEntry(text, operand);
  return operand;
}

TacAddr* OperandPool::Constant(const ConstantValue& value, const DataType& type) {
  // A type with a declaration must keep it, and the shared operands carry only the plain type, so
  // such a constant gets its own operand.
  if (type.Declaration() == nullptr) {
    switch (type.GetMainType()) {
      case kSInt32Type:
        return Int32Constant(value.uSInt32);
      case kStringType:
        return StringConstant(value.uString);
      case kBooleanType:
        // Any nonzero value maps to the one true operand, and nothing is allocated.
        return value.uSInt32 != 0 ? gTrue : gFalse;
      default:
        break;
    }
  }
  return Keep(new TacConstant(type, value));
}
