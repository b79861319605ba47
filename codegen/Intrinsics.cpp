// The intrinsic link-name table and the shared intrinsic operands.
#include "codegen/Intrinsics.h"

#include <cstdio>

#include "codegen/InterRep.h"
#include "engine/EngineAssert.h"
#include "engine/utility.h"

namespace {

// Every number must stand where its row says, so a row left out or moved
// fails the build instead of shifting the numbers behind it.
#define INTRINSIC(number, linkName) \
  static_assert(kIntrinsic##linkName == number, #linkName " is out of place");
#include "codegen/Intrinsics.def"

const char* const kLinkNames[kQtyIntrinsics] = {
    "",
#define INTRINSIC(number, linkName) #linkName,
#include "codegen/Intrinsics.def"
};

TacAddr* sIntrinsicOperands[kQtyIntrinsics];
TacAddr* sRuntimeLibraryOperand = nullptr;

// Made on first use, they go when the library is unloaded.
struct IntrinsicOperandsOwner {
  ~IntrinsicOperandsOwner() {
    for (TacAddr*& operand : sIntrinsicOperands) {
      delete operand;
      operand = nullptr;
    }
    delete sRuntimeLibraryOperand;
    sRuntimeLibraryOperand = nullptr;
  }
} sIntrinsicOperandsOwner;

SimpleVector<QUORstring> MakeLinkMap() {
  SimpleVector<QUORstring> linkMap;
  for (const char* name : kLinkNames) linkMap.Append(QUORstring(name));
  return linkMap;
}

}  // namespace

TacAddr* GetIntrinsic(int32_t intrinsicEnum) {
  if (!ENGINE_ASSERT(intrinsicEnum >= 0 and intrinsicEnum < kQtyIntrinsics)) return nullptr;
  TacAddr*& operand = sIntrinsicOperands[intrinsicEnum];
  if (operand == nullptr) operand = new TacConstant(DataType(kSInt32Type), ConstantValue(intrinsicEnum));
  return operand;
}

TacAddr* RuntimeLibraryOperand() {
  if (sRuntimeLibraryOperand == nullptr) sRuntimeLibraryOperand = new TacConstant(DataType(kStringType), ConstantValue());
  return sRuntimeLibraryOperand;
}

bool IsArrayCreationIntrinsic(int32_t intrinsicEnum) {
  return intrinsicEnum == kIntrinsicCreateArray or intrinsicEnum == kIntrinsicRuntimeCreateStructureArray;
}

// The names come from one list whose rows are checked at compile time, so
// no entry can be empty and the table needs no check when it is built.
const SimpleVector<QUORstring>& InitIntrinsicNames() {
  static const SimpleVector<QUORstring> sLinkMap = MakeLinkMap();
  return sLinkMap;
}

QUORstring ArrayTableLinkName(int32_t kind) {
  char name[32];
  snprintf(name, sizeof name, "RuntimeArrayTable%d", static_cast<int>(kind));
  return QUORstring(name);
}
