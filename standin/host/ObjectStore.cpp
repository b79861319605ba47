// Host objects: creation, reference counts and destruction.
#include "standin/host/ObjectStore.h"

#include <cstdlib>
#include <vector>

namespace standin {
namespace {

// The stand-in keeps an object's reference count in the head's host word.
HostObjectHead* Head(void* object) { return static_cast<HostObjectHead*>(object); }
const HostObjectHead* Head(const void* object) { return static_cast<const HostObjectHead*>(object); }

using ControlCallback = void (*)(void* instance);

void CallControlCallback(PluginCode callback, void* object) {
  if (callback) reinterpret_cast<ControlCallback>(callback)(object);
}

// The class and its superclasses, the root first.
std::vector<const ClassInfo*> Lineage(const ClassInfo& info) {
  std::vector<const ClassInfo*> lineage;
  // Inserting at the front turns the walk from class to superclass round: for C derived from B
  // derived from A the result is A, B, C.
  for (const ClassInfo* c = &info; c; c = c->super) lineage.insert(lineage.begin(), c);
  return lineage;
}

}  // namespace

// Destruction looks up classes in the registry, so the registry must outlive the store.
// Host::State ensures this by declaring classes before objects.
ObjectStore::~ObjectStore() { DestroyAll(); }

void* ObjectStore::New(const ClassInfo& info) {
  // One zeroed block holds the head and the data of the whole lineage. It ends with the data of
  // the object's own class, so superclass data must lie below that.
  void* object = std::calloc(1, info.dataOffset + info.dataSize);
  if (!object) return nullptr;
  // The first reference belongs to the caller. Count, definition and live entry are all set before
  // any constructor runs, because constructors such as those of the containers find their data
  // through ClassOf.
  Head(object)->hostWord0 = 1;
  Head(object)->definition = info.definition;
  mLive.insert(object);
  // A control gets one callback, from its own class, in place of the constructor chain.
  if (info.isControl) {
    CallControlCallback(info.behaviour ? info.behaviour->created : nullptr, object);
    return object;
  }
  for (const ClassInfo* c : Lineage(info))
    if (c->constructor) c->constructor(object);
  return object;
}

void ObjectStore::Lock(void* object) {
  if (IsLive(object)) ++Head(object)->hostWord0;
}

void ObjectStore::Unlock(void* object) {
  // The live test must come first: the count of a freed object may not be read.
  if (IsLive(object) && --Head(object)->hostWord0 == 0) Destroy(object);
}

void ObjectStore::Destroy(void* object) {
  if (const ClassInfo* info = ClassOf(object)) {
    if (info->isControl) {
      CallControlCallback(info->behaviour ? info->behaviour->destroyed : nullptr, object);
    } else {
      for (const ClassInfo* c = info; c; c = c->super)
        if (c->destructor) c->destructor(object);
    }
  }
  // The object leaves the live set only after its destructors, which still need ClassOf. The hook
  // then sees an object that Lock and Unlock ignore.
  mLive.erase(object);
  if (mDestroyHook) mDestroyHook(object);
  // Handlers are keyed by address, and a later object may be given the same address; left in
  // place, they would answer for it.
  for (auto it = mHandlers.begin(); it != mHandlers.end();)
    it = it->first.first == object ? mHandlers.erase(it) : std::next(it);
  std::free(object);
}

// Starts again from the first live object each time, because one destruction can release others
// and invalidate an iterator.
void ObjectStore::DestroyAll() {
  while (!mLive.empty()) Destroy(*mLive.begin());
}

int32_t ObjectStore::RefCount(const void* object) const {
  return IsLive(object) ? static_cast<int32_t>(Head(object)->hostWord0) : 0;
}

const ClassInfo* ObjectStore::ClassOf(const void* object) const {
  if (!IsLive(object)) return nullptr;
  return mClasses.FindByDefinition(Head(object)->definition);
}

// A null handler detaches the current one; any other replaces it.
void ObjectStore::SetHandler(void* object, uint32_t eventWord, PluginCode handler) {
  if (handler)
    mHandlers[{object, eventWord}] = handler;
  else
    mHandlers.erase({object, eventWord});
}

PluginCode ObjectStore::Handler(void* object, uint32_t eventWord) const {
  auto found = mHandlers.find({object, eventWord});
  return found == mHandlers.end() ? nullptr : found->second;
}

}  // namespace standin
