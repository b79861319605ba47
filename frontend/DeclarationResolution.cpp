// Resolution of a declaration table: its order of steps, the links of
// modules to their enclosing modules and the replacement of named types.
#include "frontend/DeclarationResolution.h"

#include "declarations/ClassDeclaration.h"
#include "declarations/EnumDeclaration.h"
#include "declarations/InterfaceDeclaration.h"
#include "declarations/ModuleDeclaration.h"
#include "declarations/StructureDeclaration.h"
#include "engine/EngineAssert.h"

namespace {

// A reference or array around a name keeps its shape around the
// declaration's own type; a name nothing answers to stays a name.
DataType ResolveNamedType(const ModuleDeclaration* module, const DataType& type) {
  // The wrappers are peeled from the outside in, the reference first and then the array. A
  // reference to a two-dimensional array of a named type is looked up by the bare name, then
  // rebuilt with MakeArray(2) and MakeReference, in that order.
  DataType inner = type;
  bool reference = inner.GetMainType() == kReferenceType;
  if (reference) inner = inner.GetElementDataType();
  // 0 doubles as the mark for "not an array", both here and when the type is rebuilt.
  uint8_t dimensions = inner.GetMainType() == kArrayType ? inner.GetDimensions() : 0;
  if (dimensions != 0) inner = inner.GetElementDataType();
  // Both early exits return the type as passed in, with its wrappers, not the peeled one.
  if (inner.GetMainType() != kNamedType) return type;
  const TypeDeclaration* found = module->FindType(inner.GetTypeName());
  if (found == nullptr) return type;
  DataType resolved = found->GetDataType();
  if (dimensions != 0) resolved = resolved.MakeArray(dimensions);
  if (reference) resolved = resolved.MakeReference();
  return resolved;
}

void ResolveParameterTypes(const ModuleDeclaration* module, ParameterDeclaration* parameter) {
  parameter->mType = ResolveNamedType(module, parameter->mType);
  // Without a default there is no constant whose type would need resolving.
  if (parameter->mDefaultState == ParameterDeclaration::kNoDefault) return;
  TypedConstant defaultValue = parameter->GetDefaultValue();
  // The default carries a type of its own beside the parameter's, so it is resolved separately;
  // the value is handed back unchanged.
  parameter->SetDefaultValue(defaultValue.value, ResolveNamedType(module, defaultValue.type));
}

void ResolveMethodTypes(const ModuleDeclaration* module, const TypeDeclaration* owner, MethodDeclaration* method) {
  // A method without result passes through unchanged, since its type is not a name.
  method->mReturnType = ResolveNamedType(module, method->mReturnType);
  for (uint32_t i = 0; i < method->ParameterCount(); ++i) {
    ParameterDeclaration* parameter = method->GetParameter(i);
    // The type of self is not looked up by name but taken from the type that owns the method.
    // Module methods come with a null owner, so an implicit self among them fails the assertion
    // and keeps its type.
    if (parameter->mRole != ParameterDeclaration::kImplicitSelf) {
      ResolveParameterTypes(module, parameter);
    } else if (ENGINE_ASSERT(owner)) {
      parameter->mType = owner->GetDataType();
    }
  }
}

void ResolveMethodListTypes(const ModuleDeclaration* module, const TypeDeclaration* owner,
                            const LockedList<MethodDeclaration>& methods) {
  for (uint32_t i = 0; i < methods.size(); ++i) ResolveMethodTypes(module, owner, methods[i]);
}

void ResolvePropertyTypes(const ModuleDeclaration* module, const LockedList<PropertyDeclaration>& properties) {
  for (uint32_t i = 0; i < properties.size(); ++i) {
    properties[i]->mType = ResolveNamedType(module, properties[i]->mType);
  }
}

void ResolveConstantTypes(const ModuleDeclaration* module, const LockedList<ConstantDeclaration>& constants) {
  for (uint32_t i = 0; i < constants.size(); ++i) {
    constants[i]->mType = ResolveNamedType(module, constants[i]->mType);
  }
}

void ResolveClassTypes(const ModuleDeclaration* module, ClassDeclaration* owner) {
  ResolveMethodListTypes(module, owner, owner->Methods());
  ResolvePropertyTypes(module, owner->Properties());
  // Events are method declarations too, so their parameters and self are resolved in the same way
  // as those of methods.
  ResolveMethodListTypes(module, owner, owner->Events());
  ResolveConstantTypes(module, owner->Constants());
  for (uint32_t i = 0; i < owner->mInterfaces.size(); ++i) {
    // Layout later copies a parent's interface list into its subclasses, so these entries have to
    // be resolved before then. The superclass is not handled here: it stays a name until layout
    // links it.
    owner->mInterfaces[i] = ResolveNamedType(module, owner->mInterfaces[i]);
  }
}

void ResolveStructureTypes(const ModuleDeclaration* module, StructureDeclaration* structure) {
  for (uint32_t i = 0; i < structure->Fields().size(); ++i) {
    StructureFieldDeclaration* field = structure->Fields()[i];
    // Layout recognises a nested structure by its resolved type; a field whose name found nothing
    // stays named and takes no bytes.
    field->mType = ResolveNamedType(module, field->mType);
  }
}

void ResolveEnumMemberTypes(EnumDeclaration* enumDecl) {
  // Members need no lookup: each gets the type of the enum that holds it.
  for (uint32_t i = 0; i < enumDecl->Members().size(); ++i) enumDecl->Members()[i]->mType = enumDecl->GetDataType();
}

void ResolveTypeDeclaration(const ModuleDeclaration* module, TypeDeclaration* type) {
  if (type->IsA(Declaration::kClass)) {
    ResolveClassTypes(module, static_cast<ClassDeclaration*>(type));
  } else if (type->IsA(Declaration::kInterface)) {
    InterfaceDeclaration* face = static_cast<InterfaceDeclaration*>(type);
    ResolveMethodListTypes(module, face, face->Methods());
  } else if (type->IsA(Declaration::kStructure)) {
    ResolveStructureTypes(module, static_cast<StructureDeclaration*>(type));
  } else if (type->IsA(Declaration::kEnum)) {
    ResolveEnumMemberTypes(static_cast<EnumDeclaration*>(type));
  } else {
    // An unknown kind is reported as an assertion and left unresolved; the walk goes on with the
    // next type.
    ReportAssertion("failed assertion: \runknown type of type", __FILE__, __LINE__);
  }
}

}  // namespace

void SetModuleParents(ModuleDeclaration* module) {
  for (uint32_t i = 0; i < module->Modules().size(); ++i) {
    ModuleDeclaration* nested = module->Modules()[i];
    // The link is set on the way down, so a nested module knows its parent before its own children
    // are visited. The root's parent is not touched.
    nested->SetParent(module);
    SetModuleParents(nested);
  }
}

void ResolveModuleTypes(ModuleDeclaration* module) {
  // The null owner says that these methods belong to no type.
  ResolveMethodListTypes(module, nullptr, module->Methods());
  ResolvePropertyTypes(module, module->Properties());
  ResolveConstantTypes(module, module->Constants());
  // Names used inside a type are looked up from the module that directly holds the type.
  for (uint32_t i = 0; i < module->Types().size(); ++i) ResolveTypeDeclaration(module, module->Types()[i]);
  for (uint32_t i = 0; i < module->Modules().size(); ++i) ResolveModuleTypes(module->Modules()[i]);
}

void ResolveDeclarations(ModuleDeclaration* decls) {
  // A null table fails the assertion and ends here, because the steps below use the pointer
  // unchecked.
  if (!ENGINE_ASSERT(decls)) return;
  SetModuleParents(decls);
  // Types are resolved for the whole tree before any layout, because laying out one class or
  // structure can reach others that stand later in the table.
  ResolveModuleTypes(decls);
  AssignLinkNames(decls);
  LayoutModuleTypes(decls);
}
