// How each main type is held and moved by the code generators: one
// classification that both instruction sets read.
#pragma once

#include "declarations/datatypes.h"

enum class OperandCategory { kFloat, kEightByte, kStructure, kByte, kHalf, kWord, kOther };

namespace operand_category {

constexpr OperandCategory Classify(MainType type) {
  switch (type) {
    case kReal32Type:
    case kReal64Type:
      return OperandCategory::kFloat;
    case kSInt64Type:
    case kUInt64Type:
    case kCurrencyType:
      return OperandCategory::kEightByte;
    case kStructureType:
      return OperandCategory::kStructure;
    case kBooleanType:
    case kSInt8Type:
    case kUInt8Type:
      return OperandCategory::kByte;
    case kSInt16Type:
    case kUInt16Type:
      return OperandCategory::kHalf;
    case kSInt32Type:
    case kUInt32Type:
    case kStringType:
    case kColorType:
    case kVariantType:
    case kObjectType:
    case kReferenceType:
    case kArrayType:
    case kClassType:
    case kPtrType:
    case kExternalCStringType:
    case kExternalPStringType:
    case kWindowPtrType:
    case kOSTypeType:
    case kExternalWStringType:
    case kCFStringRefType:
      return OperandCategory::kWord;
    default:
      return OperandCategory::kOther;
  }
}

struct Table {
  OperandCategory of[kQtyMainTypes] = {};
  constexpr Table() {
    for (int code = 0; code < kQtyMainTypes; ++code) of[code] = Classify(static_cast<MainType>(code));
  }
};
inline constexpr Table kTable;

}  // namespace operand_category

// Inline, from a table: the generators classify every operand of every line.
inline OperandCategory OperandCategoryOf(MainType type) {
  return type < kQtyMainTypes ? operand_category::kTable.of[type] : OperandCategory::kOther;
}

// Main types held whole in one 32-bit general register.
inline bool IsWordOperandType(MainType type) { return OperandCategoryOf(type) == OperandCategory::kWord; }
