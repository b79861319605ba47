// The common operand type: the one type both operands of a two-operand
// operation are converted to, or no type when the two have none.
#include "semantics/SemanticsEntryPoints.h"

namespace {

bool IsStringKind(const DataType& type) { return type.GetMainType() == kStringType || type.IsExternalString(); }

DataType CommonOfReferenced(const DataType& left, const DataType& right) {
  if (left == right) return left;
  // Whole numbers first: no such type is Nil, a Variant or an array.
  if (left.IsInteger() && right.IsInteger()) {
    bool isSigned = left.IsSigned() || right.IsSigned();
    if (left.StorageSize() <= 4 && right.StorageSize() <= 4) return DataType(isSigned ? kSInt32Type : kUInt32Type);
    return DataType(isSigned ? kSInt64Type : kUInt64Type);
  }
  if (IsNilOrVariantType(left)) return right;
  if (IsNilOrVariantType(right)) return left;
  if (left.GetMainType() == kArrayType || right.GetMainType() == kArrayType) return DataType(kNoType);
  if ((left.IsInteger() && right.GetMainType() == kPtrType) || (right.IsInteger() && left.GetMainType() == kPtrType)) {
    return DataType(kPtrType);
  }
  if (left.IsNumeric() && right.IsNumeric()) return DataType(kReal64Type);
  if (IsStringKind(left) && IsStringKind(right)) return DataType(kStringType);
  return DataType(kNoType);
}

}  // namespace

// A ByRef operand stands for its referenced type: only then is a type made.
DataType CommonOperandType(const DataType& left, const DataType& right) {
  if (left.GetMainType() != kReferenceType && right.GetMainType() != kReferenceType) {
    return CommonOfReferenced(left, right);
  }
  return CommonOfReferenced(LookThroughReference(left), LookThroughReference(right));
}
