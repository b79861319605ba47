// Event declarations of a class: the declaration pass has made the event;
// what is left is refusing a name that the class chain declares twice.
#include "declarations/ClassDeclaration.h"
#include "engine/EngineAssert.h"
#include "frontend/CompileErrorReport.h"
#include "frontend/ParseStart.h"
#include "frontend/SrcContext.h"
#include "types/TypesEntryPoints.h"

namespace {

uint32_t OwnEventsNamed(const ClassDeclaration* owner, const QUORstring& name) {
  // Each event asks: a walk of them all would make a class's events cost
  // the square of their number.
  if (owner->EventNamesDistinct()) return owner->FindEvent(name) != nullptr ? 1 : 0;
  const LockedList<MethodDeclaration>& events = owner->Events();
  uint32_t count = 0;
  for (uint32_t i = 0; i < events.size(); ++i) {
    if (events[i]->GetName().Compare(name) == 0) ++count;
  }
  return count;
}

// The events of that name along the chain, up to the first class that
// binds a handler to it: above that class an event of the name is its
// own, not a second one.
uint32_t ChainEventsNamed(const ClassDeclaration* current, const QUORstring& name) {
  uint32_t count = 0;
  const ClassDeclaration* c = current;
  do {
    count += OwnEventsNamed(c, name);
    if (c->FindEventHandler(name) != nullptr) break;
    c = c->GetSuperclass();
  } while (c != nullptr && c != current);
  return count;
}

}  // namespace

SemRef CompileEventDeclaration(const SemRef& name, const SemRef&, const SemRef&, const SemRef&) {
  if (!ENGINE_ASSERT(gContext) || !ENGINE_ASSERT(name)) return SemRef();
  auto* current = static_cast<const ClassDeclaration*>(gContext->blocks.CurrentClass());
  // Only a class whose head was refused leaves its events without a class.
  if (current == nullptr) return SemRef();
  if (ChainEventsNamed(current, name->toString()) > 1) ReportErrorAt(kErrorNameIsEvent, name->Range());
  return SemRef();
}
