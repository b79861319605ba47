// Link names of a declaration table: qualified names of modules, types,
// properties and structure fields, link identifiers of methods and events.
#include "declarations/ClassDeclaration.h"
#include "declarations/InterfaceDeclaration.h"
#include "declarations/ModuleDeclaration.h"
#include "declarations/NameMangler.h"
#include "declarations/StructureDeclaration.h"
#include "engine/EngineAssert.h"
#include "frontend/DeclarationResolution.h"

namespace {

// A method without a name at the top level has no link name; the parser
// reports its line.
void AssignMethodLinkName(const QUORstring& prefix, MethodDeclaration* method) {
  if (!ENGINE_ASSERT(method)) return;
  QUORstring id = MangleMethodName(method, prefix);
  // An empty identifier is not stored, so the method's ID stays as it was.
  if (id.Length() != 0) method->SetID(id);
}

void AssignMethodLinkNames(const QUORstring& prefix, const LockedList<MethodDeclaration>& methods) {
  for (uint32_t i = 0; i < methods.size(); ++i) AssignMethodLinkName(prefix, methods[i]);
}

void AssignPropertyLinkNames(const QUORstring& prefix, const LockedList<PropertyDeclaration>& properties) {
  for (uint32_t i = 0; i < properties.size(); ++i) {
    // Properties of modules and of classes both come through here; the prefix is the qualified
    // name of whichever owns them.
    properties[i]->mLinkName = JoinQualifiedName(prefix, properties[i]->GetName());
  }
}

void AssignClassLinkNames(const QUORstring& prefix, ClassDeclaration* owner) {
  AssignMethodLinkNames(prefix, owner->Methods());
  AssignPropertyLinkNames(prefix, owner->Properties());
  for (uint32_t i = 0; i < owner->Events().size(); ++i) {
    MethodDeclaration* event = owner->Events()[i];
    // Events take the joined name directly, where methods go through MangleMethodName, so an
    // event's identifier is built from its name and prefix alone.
    QUORstring id = JoinQualifiedName(prefix, event->GetName());
    if (id.Length() != 0) event->SetID(id);
  }
}

void AssignTypeLinkNames(const QUORstring& prefix, TypeDeclaration* type) {
  if (!ENGINE_ASSERT(type)) return;
  QUORstring qualified = JoinQualifiedName(prefix, type->GetName());
  // The type's qualified name is stored and also serves as the prefix for its members, so it has
  // to be built before they are visited.
  type->mQualifiedName = qualified;
  if (type->IsA(Declaration::kClass)) {
    AssignClassLinkNames(qualified, static_cast<ClassDeclaration*>(type));
  } else if (type->IsA(Declaration::kInterface)) {
    AssignMethodLinkNames(qualified, static_cast<InterfaceDeclaration*>(type)->Methods());
  } else if (type->IsA(Declaration::kStructure)) {
    const StructureDeclaration* structure = static_cast<StructureDeclaration*>(type);
    for (uint32_t i = 0; i < structure->Fields().size(); ++i) {
      StructureFieldDeclaration* field = structure->Fields()[i];
      // Fields take one more joining step: field X of structure Point in module Shapes is named
      // from Shapes, Point and X, in that order.
      field->mQualifiedName = JoinQualifiedName(qualified, field->GetName());
    }
  } else if (!type->IsA(Declaration::kEnum)) {
    ReportAssertion("failed assertion: \runknown type declaration type", __FILE__, __LINE__);
  }
}

void AssignModuleLinkNames(const QUORstring& prefix, ModuleDeclaration* module) {
  if (!ENGINE_ASSERT(module)) return;
  QUORstring qualified = JoinQualifiedName(prefix, module->GetName());
  module->mQualifiedName = qualified;
  // Nested modules receive this module's full name as prefix, so a name grows by one part at each
  // level of nesting.
  for (uint32_t i = 0; i < module->Modules().size(); ++i) AssignModuleLinkNames(qualified, module->Modules()[i]);
  for (uint32_t i = 0; i < module->Types().size(); ++i) AssignTypeLinkNames(qualified, module->Types()[i]);
  AssignPropertyLinkNames(qualified, module->Properties());
  AssignMethodLinkNames(qualified, module->Methods());
}

}  // namespace

// The root of the table has no enclosing module, so the walk starts without a prefix.
void AssignLinkNames(ModuleDeclaration* decls) { AssignModuleLinkNames(QUORstring(), decls); }
