// The step of every compile that turns the engine's host declarations into
// methods of the script's built-in module: each is called through the host
// address it was given. A context member's object, and a property's
// parameter word, are hidden arguments fixed when the program is compiled.
#include "engine/ScriptEngine.h"

#include "declarations/ModuleDeclaration.h"
#include "frontend/Miner.h"
#include "frontend/ParseStart.h"
#include "frontend/SrcContext.h"

namespace {

// Objects, structures, class types and type names the host's classes leave
// unresolved, also behind one ByRef and one array level.
bool IsUnsupportedHostType(const DataType& type) {
  DataType inner = type;
  if (inner.GetMainType() == kReferenceType) inner = inner.GetElementDataType();
  if (inner.GetMainType() == kArrayType) inner = inner.GetElementDataType();
  switch (inner.GetMainType()) {
    case kObjectType:
    case kStructureType:
    case kNamedType:
    case kClassType:
      return true;
    default:
      return false;
  }
}

bool HasUnsupportedTypes(const MethodDeclaration& method, uint32_t firstExamined) {
  if (IsUnsupportedHostType(method.mReturnType)) return true;
  for (uint32_t i = firstExamined; i < method.ParameterCount(); ++i)
    if (IsUnsupportedHostType(method.GetParameter(i)->mType)) return true;
  return false;
}

void MakeHiddenInteger(ParameterDeclaration* parameter, const char* name, uint32_t value) {
  parameter->SetName(QUORstring(name));
  parameter->mType = DataType(kSInt32Type);
  parameter->SetDefaultValue(ConstantValue(static_cast<int32_t>(value)), DataType(kSInt32Type));
  parameter->mDefaultState = ParameterDeclaration::kHiddenArgument;
}

ParameterDeclaration* NewHiddenInteger(const char* name, uint32_t value) {
  auto* parameter = new ParameterDeclaration();
  MakeHiddenInteger(parameter, name, value);
  return parameter;
}

void CallThroughAddress(MethodDeclaration* method, const void* address) {
  method->mDispatch = MethodDeclaration::FunctionPointer;
  method->mSlot = reinterpret_cast<uint32_t>(address);
}

uint32_t AddressWord(const void* address) { return reinterpret_cast<uint32_t>(address); }

// An accessor method of a context property, named and identified like it.
MethodDeclaration* NewAccessor(const PropertyDeclaration& property, const void* address,
                               ParameterDeclaration* self, ParameterDeclaration* parameter) {
  auto* accessor = new MethodDeclaration();
  accessor->SetName(property.GetName());
  accessor->SetID(property.GetName());
  CallThroughAddress(accessor, address);
  accessor->AddParameter(self);
  accessor->AddParameter(parameter);
  return accessor;
}

}  // namespace

void ScriptEngine::DeclareHostMembers(ModuleDeclaration* module) const {
  auto* context = new SrcContext();
  BeginParse(context);
  for (uint32_t i = 0; i < mDeclarations.size(); ++i) {
    const HostDeclarationItem& item = mDeclarations[i];
    MethodDeclaration* method = MineMethodDeclaration(item.declaration, nullptr);
    if (method == nullptr) continue;
    method->Lock();
    bool contextMethod = item.contextFlag == 1;
    // A context method's first parameter stands for the object; its type
    // is the host's class, which is never examined.
    if (!HasUnsupportedTypes(*method, contextMethod ? 1 : 0) &&
        (!contextMethod || method->ParameterCount() > 0)) {
      CallThroughAddress(method, item.entry);
      if (contextMethod) MakeHiddenInteger(method->GetParameter(0), "self", AddressWord(mContextObject));
      module->AddMethod(method);
    }
    method->Unlock();
  }
  for (uint32_t i = 0; i < mProperties.size(); ++i) {
    const ContextPropertyItem& item = mProperties[i];
    PropertyDeclaration* property = MineVariableDeclaration(item.declaration);
    if (property == nullptr) continue;
    property->Lock();
    if (!IsUnsupportedHostType(property->mType) && (item.getter != nullptr || item.setter != nullptr)) {
      ParameterDeclaration* self = NewHiddenInteger("self", AddressWord(mContextObject));
      ParameterDeclaration* parameter = NewHiddenInteger("param", item.parameter);
      self->Lock();
      parameter->Lock();
      if (item.getter != nullptr) {
        MethodDeclaration* getter = NewAccessor(*property, item.getter, self, parameter);
        getter->mReturnType = property->mType;
        module->AddMethod(getter);
      }
      if (item.setter != nullptr) {
        MethodDeclaration* setter = NewAccessor(*property, item.setter, self, parameter);
        auto* value = new ParameterDeclaration();
        value->SetName(QUORstring("value"));
        value->mType = property->mType;
        value->mRole = ParameterDeclaration::kAssigns;
        setter->AddParameter(value);
        module->AddMethod(setter);
      }
      self->Unlock();
      parameter->Unlock();
    }
    property->Unlock();
  }
  delete context;
}
