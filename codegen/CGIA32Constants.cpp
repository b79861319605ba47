// CGIA32 floating-point constants: each value the code reads lies once in
// the unit's static data, so the x87 takes it by its absolute address
// instead of from words pushed and popped around every use.
#include "codegen/CGIA32.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/EngineAssert.h"

namespace {

// The bits of the Single that holds the Double exactly, if one does.
bool SingleImage(const ConstantValue& value, uint32_t& bits) {
  double wide = value.AsReal64();
  if (!std::isfinite(wide) || std::fabs(wide) > FLT_MAX || static_cast<double>(static_cast<float>(wide)) != wide)
    return false;
  float narrow = static_cast<float>(wide);
  std::memcpy(&bits, &narrow, sizeof bits);
  return true;
}

}  // namespace

// The block's name cannot be a script's: it holds a space.
QUORstring CGIA32::FloatConstantDatum(uint32_t low, uint32_t high, bool isDouble) {
  char name[32];
  if (isDouble) {
    std::snprintf(name, sizeof name, "%%Real64 %08X%08X", high, low);
  } else {
    std::snprintf(name, sizeof name, "%%Real32 %08X", low);
  }
  QUORstring datum(name);
  if (mMadeDataBlocks.insert(name).second) {
    auto* block = new DataBlock(false);
    block->mName = datum;
    block->Append32(low);
    if (isDouble) block->Append32(high);
    mCode->mDataBlocks.Append(block);
  }
  return datum;
}

// A Double that a Single holds exactly is read as the Single: the x87
// widens either exactly, and the word is half the size.
void CGIA32::EmitFloatConstant(DigitMemDispForm single, DigitMemDispForm dbl, const ConstantValue& value,
                               bool isDouble) {
  uint32_t low = static_cast<uint32_t>(value.uSInt32);
  uint32_t high = isDouble ? value.uHighWord : 0;
  if (isDouble && SingleImage(value, low)) isDouble = false;
  (this->*(isDouble ? dbl : single))(kModIndirect, kRmAbsolute, 0);
  AddLocalImport(kLinkDataAddress, FloatConstantDatum(low, high, isDouble), -4);
}

void CGIA32::EmitDoubleConstant(RegMemDispForm form, int32_t reg, const ConstantValue& value) {
  (this->*form)(kModIndirect, reg, kRmAbsolute, 0);
  AddLocalImport(kLinkDataAddress,
                 FloatConstantDatum(static_cast<uint32_t>(value.uSInt32), value.uHighWord, true), -4);
}
