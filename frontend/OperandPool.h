// The operand pool: makes and owns the constant operands of a compilation,
// sharing one operand per Int32 value, per UInt32 value and per string text
// so that operands compare by identity.
#pragma once

#include <cstdint>

#include "codegen/InterRep.h"
#include "engine/SimpleVector.h"
#include "engine/stringmap.h"

class OperandPool {
 public:
  OperandPool() = default;
  virtual ~OperandPool();
  OperandPool(const OperandPool&) = delete;
  OperandPool& operator=(const OperandPool&) = delete;

  // A 64-bit integer given as its two words, of an integer main type 6 to 9;
  // Int32 and UInt32 constants are shared, 64-bit ones are made anew.
  TacConstant* IntegerConstant(uint32_t lowWord, uint32_t highWord, uint8_t mainType);
  // Inline: a literal's value is nearly always one the index holds.
  TacConstant* Int32Constant(int32_t value) {
    uint32_t index = static_cast<uint32_t>(value);
    if (index < mDenseInt32Constants.size() && mDenseInt32Constants[index] != nullptr) {
      return mDenseInt32Constants[index];
    }
    return IntegerConstant(index, value < 0 ? ~0u : 0u, kSInt32Type);
  }
  TacConstant* StringConstant(const QUORstring& text);
  // Built-in Int32, String and Boolean constants are shared (Booleans are
  // the process-wide gTrue and gFalse); every other constant is made anew.
  TacAddr* Constant(const ConstantValue& value, const DataType& type);

 protected:
  template <class Operand>
  Operand* Keep(Operand* operand) {
    mPooledOperands.Append(operand);
    return operand;
  }

 private:
  // Most literals are small: Int32 values up to a little past the indexed
  // ones extend the index; a value far beyond them (a large literal) goes to
  // the map and moves into the index once the index reaches it, so each
  // value keeps one operand.
  static constexpr uint32_t kDenseInt32Reach = 4096;

  TacConstant* NewWordConstant(uint32_t value, uint8_t mainType);
  TacConstant* SharedWordConstant(PointerMap<TacConstant*>& cache, uint32_t value, uint8_t mainType);
  TacConstant* SharedInt32Constant(uint32_t value);

  SimpleVector<TacAddr*> mPooledOperands;
  SimpleVector<TacConstant*> mDenseInt32Constants;  // index = value; null until made
  PointerMap<TacConstant*> mInt32Constants;         // values the index did not reach when made
  PointerMap<TacConstant*> mUInt32Constants;
  NameMap<TacConstant*> mStringConstants{256};
};
