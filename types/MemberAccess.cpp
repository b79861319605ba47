// Which members of a class the code being compiled may reach: Public ones
// always, others only inside the class named by the target, and Protected
// ones also inside subclasses of the class that owns the member as seen
// from the target. Classes are the same when their names are.
#include "declarations/ClassDeclaration.h"
#include "declarations/ConstantDeclaration.h"
#include "declarations/MethodDeclaration.h"
#include "declarations/PropertyDeclaration.h"
#include "engine/EngineAssert.h"
#include "frontend/ParseStart.h"
#include "frontend/SrcContext.h"
#include "semantics/CompilerServices.h"
#include "semantics/SemanticsEntryPoints.h"

namespace {

bool SameClass(const ClassDeclaration* a, const ClassDeclaration* b) { return a->GetName().Compare(b->GetName()) == 0; }

bool OwnsSlot(const ClassDeclaration* candidate, const MethodDeclaration* method) {
  const LockedList<MethodDeclaration>& own = candidate->Methods();
  for (uint32_t i = 0; i < own.size(); ++i) {
    if (own[i]->mSlot == method->mSlot) return true;
  }
  return false;
}

// Climbs from first while the superclass still has the member.
template <class HasMember>
ClassDeclaration* ClimbToOwner(ClassDeclaration* first, HasMember superclassHas) {
  ClassDeclaration* owner = first;
  while (owner->GetSuperclass() != nullptr && superclassHas(owner->GetSuperclass())) owner = owner->GetSuperclass();
  return owner;
}

// Whether a superclass of the current class, up to the top of its chain
// or back to the current class, has the owner's name.
bool OwnerIsAncestorOf(const ClassDeclaration* current, const ClassDeclaration* owner) {
  for (const ClassDeclaration* c = current->GetSuperclass(); c != nullptr && c != current; c = c->GetSuperclass()) {
    if (SameClass(c, owner)) return true;
  }
  return false;
}

ClassDeclaration* FindMethodOwner(ClassDeclaration* first, MethodDeclaration* method) {
  return ClimbToOwner(first, [&](const ClassDeclaration* c) { return OwnsSlot(c, method); });
}

ClassDeclaration* FindPropertyOwner(ClassDeclaration* first, PropertyDeclaration* property) {
  QUORstring name = property->GetName();
  return ClimbToOwner(first, [&](const ClassDeclaration* c) { return c->FindProperty(name) != nullptr; });
}

ClassDeclaration* FindConstantOwner(ClassDeclaration* first, ConstantDeclaration* constant) {
  QUORstring name = constant->GetName();
  return ClimbToOwner(first, [&](const ClassDeclaration* c) { return c->FindConstant(name) != nullptr; });
}

template <class FindOwner>
bool IsAccessible(ClassDeclaration* target, uint8_t scope, FindOwner findOwner) {
  if (scope == Declaration::kPublic) return true;
  auto* current = static_cast<ClassDeclaration*>(gContext->blocks.CurrentClass());
  if (current == nullptr) return false;
  if (SameClass(target, current)) return true;
  if (scope == Declaration::kPrivate) return false;
  return OwnerIsAncestorOf(current, findOwner());
}

}  // namespace

bool IsMethodAccessible(ClassDeclaration* target, MethodDeclaration* method) {
  if (!ENGINE_ASSERT(target) || !ENGINE_ASSERT(method)) return false;
  return IsAccessible(target, method->GetScope(), [&]() { return FindMethodOwner(target, method); });
}

bool IsPropertyAccessible(ClassDeclaration* target, PropertyDeclaration* property) {
  if (!ENGINE_ASSERT(target) || !ENGINE_ASSERT(property)) return false;
  return IsAccessible(target, property->GetScope(), [&]() { return FindPropertyOwner(target, property); });
}

bool IsConstantAccessible(ClassDeclaration* target, ConstantDeclaration* constant) {
  if (!ENGINE_ASSERT(target) || !ENGINE_ASSERT(constant)) return false;
  return IsAccessible(target, constant->GetScope(), [&]() { return FindConstantOwner(target, constant); });
}
