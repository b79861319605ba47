// The stand-in host's objects: blocks whose word 0 is the reference count
// and word 1 the class definition, with each class's plug-in data at the
// offset the registry gave it. Constructors run on creation (superclass
// first), destructors when the count reaches 0 (subclass first). Event
// handlers attached to an instance go with it.
#pragma once

#include "standin/host/ClassRegistry.h"

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <utility>

namespace standin {

class ObjectStore {
 public:
  explicit ObjectStore(const ClassRegistry& classes) : mClasses(classes) {}
  ObjectStore(const ObjectStore&) = delete;
  ObjectStore& operator=(const ObjectStore&) = delete;
  ~ObjectStore();

  void* New(const ClassInfo& info);
  void Lock(void* object);
  void Unlock(void* object);
  // Destroys every object still alive, whatever its count.
  void DestroyAll();

  bool IsLive(const void* object) const { return mLive.count(const_cast<void*>(object)) != 0; }
  int32_t RefCount(const void* object) const;
  size_t LiveCount() const { return mLive.size(); }
  const ClassInfo* ClassOf(const void* object) const;

  // Runs after an object's destructors, before its memory is freed.
  void SetDestroyHook(std::function<void(void*)> hook) { mDestroyHook = std::move(hook); }

  void SetHandler(void* object, uint32_t eventWord, PluginCode handler);
  PluginCode Handler(void* object, uint32_t eventWord) const;

 private:
  void Destroy(void* object);

  const ClassRegistry& mClasses;
  std::set<void*> mLive;
  std::map<std::pair<void*, uint32_t>, PluginCode> mHandlers;
  std::function<void(void*)> mDestroyHook;
};

}  // namespace standin
