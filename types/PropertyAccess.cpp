// Reads and writes of an object's instance properties: a plain field
// becomes a reference to its bytes past the object header, a computed
// property a call of its getter or setter, which receive the object and
// the property's field offset.
#include "declarations/MethodDeclaration.h"
#include "declarations/PropertyDeclaration.h"
#include "engine/EngineAssert.h"
#include "frontend/CompileErrorReport.h"
#include "frontend/ParseStart.h"
#include "frontend/SrcContext.h"
#include "semantics/CompilerServices.h"
#include "semantics/SemanticsEntryPoints.h"

namespace {

constexpr int32_t kObjectHeaderSize = 24;

// The base's lines into code; a reference base is read through, so the
// object itself is what the call receives.
SemRef ObjectOperand(const SemRef& base, const SemRef& code) {
  if (base->GetType().GetMainType() == kReferenceType) {
    return ConvertOperandToType(base, base->GetType().GetElementDataType(), code);
  }
  if (base->Code() != nullptr) code->Append(base);
  return base;
}

// Argument lines of the object and the field offset.
void PassObjectAndSelector(const SemRef& code, const SemRef& object, const PropertyDeclaration* property) {
  code->AddLine(Argument, object->GetAddr(), nilTacAddr, nilTacAddr);
  code->AddLine(Argument, Int32Constant(static_cast<uint32_t>(property->mFieldOffset)), nilTacAddr, nilTacAddr);
}

}  // namespace

void AddAccessorCall(const SemRef& code, const MethodDeclaration* accessor, TacAddr* result) {
  TacAddr* name = nilTacAddr;
  TacAddr* library = nilTacAddr;
  if (accessor != nullptr) {
    name = gContext->StringConstant(accessor->GetLinkID());
    if (accessor->GetLibrary().Length() != 0) library = gContext->StringConstant(accessor->GetLibrary());
  }
  code->AddLine(CallByName, name, library, result);
}

SemRef LoadPropertyField(SemRef base, PropertyDeclaration* property) {
  if (!ENGINE_ASSERT(base) || !ENGINE_ASSERT(property) || !ENGINE_ASSERT(!property->mCustomAccessors)) {
    return NewSemCode(DataType(kNoType));
  }
  SemRef code = NewSemCode(property->mType.MakeReference(), &base->mRange);
  if (base->Code() != nullptr) code->Append(base);
  TacAddr* object = base->GetAddr();
  if (base->GetType().GetMainType() == kReferenceType) {
    TacAddr* loaded = code->NewTemp(DataType(kReferenceType), nullptr)->GetAddr();
    code->AddLine(Peek, object, nilTacAddr, loaded);
    object = loaded;
  }
  uint32_t offset = static_cast<uint32_t>(property->mFieldOffset + kObjectHeaderSize);
  code->AddLine(Add, object, Int32Constant(offset), code->GetAddr());
  return code;
}

SemRef CallPropertyGetter(SemRef base, PropertyDeclaration* property) {
  if (!ENGINE_ASSERT(base) || !ENGINE_ASSERT(property) || !ENGINE_ASSERT(property->mCustomAccessors)) {
    return NewSemCode(DataType(kNoType));
  }
  SemRef code = NewSemCode(property->mType, &base->mRange);
  SemRef object = ObjectOperand(base, code);
  if (property->Getter() == nullptr) ReportErrorAt(kErrorNoGetter, base->mRange);
  PassObjectAndSelector(code, object, property);
  AddAccessorCall(code, property->Getter(), code->GetAddr());
  return code;
}

SemRef CallPropertySetter(SemRef base, PropertyDeclaration* property, SemRef value) {
  if (!ENGINE_ASSERT(base) || !ENGINE_ASSERT(property) || !ENGINE_ASSERT(property->mCustomAccessors)) {
    return NewSemCode(DataType(kNoType));
  }
  SemRef code = NewSemCode(DataType(kNoType), &base->mRange);
  SemRef object = ObjectOperand(base, code);
  if (property->Setter() == nullptr) ReportErrorAt(kErrorNoSetter, base->mRange);
  SemRef converted = value ? ConvertOperandToType(value, property->mType, code) : value;
  PassObjectAndSelector(code, object, property);
  code->AddLine(Argument, converted ? converted->GetAddr() : nilTacAddr, nilTacAddr, nilTacAddr);
  AddAccessorCall(code, property->Setter(), nilTacAddr);
  return code;
}
