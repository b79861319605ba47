// Class records and objects: the class list, the live-object list, object
// creation, reference counts, destruction and the class tests.
#include "runtime/RuntimeObjects.h"

#include <cstdlib>
#include <cstring>

#include "engine/EngineAssert.h"
#include "runtime/HandlerTable.h"
#include "runtime/RuntimeExceptions.h"
#include "runtime/RuntimeStrings.h"
#include "runtime/ScriptRoutineCall.h"

namespace {

ClassRecord* sClassListHead = nullptr;

ObjectHeader* sLiveObjects = nullptr;
int32_t sLiveObjectCount = 0;

// Records made by RuntimeNewClass sit behind a link word that chains them,
// so the engine can tell them from static records without a side table.
struct MadeClass {
  MadeClass* next;
  ClassRecord* Record() { return reinterpret_cast<ClassRecord*>(this + 1); }
};
static_assert(sizeof(MadeClass) == 4, "link word before a made class record");
MadeClass* sMadeClasses = nullptr;

MadeClass* MadeClassOf(const ClassRecord* record) {
  for (MadeClass* made = sMadeClasses; made != nullptr; made = made->next) {
    if (made->Record() == record) return made;
  }
  return nullptr;
}

// Tables made by RuntimeNewVtable sit behind a header of their own. A
// subclass's record starts with copies of its superclass's interface
// entries, so one table may be named by several records; whichever of them
// is freed first frees it, and the chain tells the others it is gone.
struct MadeVtable {
  MadeVtable* next;
  int32_t count;
  MethodTableEntry* Entries() { return reinterpret_cast<MethodTableEntry*>(this + 1); }
};
static_assert(sizeof(MadeVtable) == 8, "header before a made method table");
MadeVtable* sMadeVtables = nullptr;

// Unlinks the table from the chain; null when it was not made here or
// was freed already.
MadeVtable* TakeMadeVtable(const MethodTableEntry* table) {
  for (MadeVtable** link = &sMadeVtables; *link != nullptr; link = &(*link)->next) {
    MadeVtable* made = *link;
    if (made->Entries() != table) continue;
    *link = made->next;
    return made;
  }
  return nullptr;
}

// Every name a class or method table holds carries one reference of its own.
template <class Entry>
void ReleaseEntryNames(Entry* entries, int32_t count) {
  for (int32_t i = 0; i < count; ++i) QUORstringRecord::Release(entries[i].name);
}

template <class Entry>
void LockEntryNames(Entry* entries, int32_t count) {
  for (int32_t i = 0; i < count; ++i) RuntimeLockString(entries[i].name);
}

void FreeInterfaceTables(ClassRecord* record) {
  for (int32_t i = 0; i < record->interfaceCount; ++i) {
    MadeVtable* made = TakeMadeVtable(record->Interfaces()[i].itable);
    if (made == nullptr) continue;
    ReleaseEntryNames(made->Entries(), made->count);
    std::free(made);
  }
}

// A list of objects, taken last in first out. Grown with realloc, so
// running out of memory never throws.
class ObjectList {
 public:
  ObjectList() = default;
  ObjectList(const ObjectList&) = delete;
  ObjectList& operator=(const ObjectList&) = delete;
  ~ObjectList() { std::free(mItems); }

  // False when there is no room and none can be had.
  bool Push(ObjectHeader* object) noexcept {
    if (mCount == mCapacity) {
      uint32_t capacity = mCapacity < 16 ? 16 : mCapacity * 2;
      void* items = std::realloc(mItems, capacity * sizeof(ObjectHeader*));
      if (items == nullptr) return false;
      mItems = static_cast<ObjectHeader**>(items);
      mCapacity = capacity;
    }
    mItems[mCount++] = object;
    return true;
  }
  bool IsEmpty() const noexcept { return mCount == 0; }
  ObjectHeader* Pop() noexcept { return mItems[--mCount]; }
  // False when the object is not in the list.
  bool Remove(const ObjectHeader* object) noexcept {
    for (uint32_t i = 0; i < mCount; ++i) {
      if (mItems[i] != object) continue;
      mItems[i] = mItems[--mCount];
      return true;
    }
    return false;
  }

 private:
  ObjectHeader** mItems = nullptr;
  uint32_t mCount = 0;
  uint32_t mCapacity = 0;
};

// Objects that reached count 0 while a finalization loop ran.
ObjectList sPending;
bool sFinalizing = false;
// Objects whose destructor a raise left while generated code gave back
// their last reference: that code returns into a handler without clearing
// its copy, and the handler gives the reference back once more. They live
// until then and are freed without running their destructors again.
ObjectList sRaisedOutOfDestructor;

void LinkClass(ClassRecord* record) {
  record->next = sClassListHead;
  sClassListHead = record;
}

// Lays out the five tables behind the fixed part and the interface entries.
void LayOutTables(ClassRecord* out, int32_t m, int32_t i, int32_t e, int32_t s, int32_t p) {
  auto* cursor = reinterpret_cast<uint8_t*>(out->Interfaces() + i);
  out->interfaceCount = i;
  out->methodCount = m;
  out->methods = reinterpret_cast<MethodTableEntry*>(cursor);
  cursor += m * sizeof(MethodTableEntry);
  out->eventCount = e;
  out->events = reinterpret_cast<EventTableEntry*>(cursor);
  cursor += e * sizeof(EventTableEntry);
  out->sharedMethodCount = s;
  out->sharedMethods = reinterpret_cast<SharedMethodEntry*>(cursor);
  cursor += s * sizeof(SharedMethodEntry);
  out->propertyCount = p;
  out->properties = reinterpret_cast<PropertyTableEntry*>(cursor);
}

// Copies the superclass's entries to the start of each table; false (and
// nothing copied) when a count is below the superclass's.
bool InheritTables(ClassRecord* out, const ClassRecord* base) {
  if (!ENGINE_ASSERT(out->methodCount >= base->methodCount) ||
      !ENGINE_ASSERT(out->interfaceCount >= base->interfaceCount) ||
      !ENGINE_ASSERT(out->eventCount >= base->eventCount) ||
      !ENGINE_ASSERT(out->propertyCount >= base->propertyCount)) {
    return false;
  }
  std::memcpy(out->methods, base->methods, base->methodCount * sizeof(MethodTableEntry));
  std::memcpy(out->Interfaces(), base->Interfaces(),
              base->interfaceCount * sizeof(InterfaceEntry));
  std::memcpy(out->events, base->events, base->eventCount * sizeof(EventTableEntry));
  // The init code names only the class's own events; every method slot,
  // inherited ones included, it stores and locks again.
  LockEntryNames(out->events, base->eventCount);
  int32_t shared = out->sharedMethodCount < base->sharedMethodCount ? out->sharedMethodCount
                                                                     : base->sharedMethodCount;
  std::memcpy(out->sharedMethods, base->sharedMethods, shared * sizeof(SharedMethodEntry));
  std::memcpy(out->properties, base->properties, base->propertyCount * sizeof(PropertyTableEntry));
  return true;
}

void AddLiveObject(ObjectHeader* objToAdd) {
  if (!ENGINE_ASSERT(objToAdd)) return;
  objToAdd->previous = nullptr;
  objToAdd->next = sLiveObjects;
  if (sLiveObjects != nullptr) sLiveObjects->previous = objToAdd;
  sLiveObjects = objToAdd;
}

void RemoveLiveObject(ObjectHeader* objToRemove) {
  if (!ENGINE_ASSERT(objToRemove)) return;
  if (objToRemove->previous != nullptr) {
    objToRemove->previous->next = objToRemove->next;
  } else {
    sLiveObjects = objToRemove->next;
  }
  if (objToRemove->next != nullptr) objToRemove->next->previous = objToRemove->previous;
}

void RunClassInitializers(ClassRecord* classRecord, ObjectHeader* object) {
  if (classRecord == nullptr) return;
  RunClassInitializers(classRecord->superclass, object);
  if (classRecord->initializer != nullptr) CallScriptRoutine(classRecord->initializer, object);
}

// Whether generated code called the run-time entry whose frame this is.
bool CalledFromGeneratedCode(const void* frame) {
  if (frame == nullptr) return false;
  return IsInRegisteredRoutine(static_cast<const void* const*>(frame)[1]);
}

enum class DestructorsEnd { kDone, kRevived, kLeftForHandler };

// Runs the destructors from the object's class up. One of them may keep a
// reference, which revives the object. A raise may leave them while
// generated code releases the object through the run-time entry whose
// frame is releaseFrame: that code then returns into a handler without
// clearing its copy, and the object lives on, with that reference, until
// the handler gives it back.
DestructorsEnd RunDestructors(ObjectHeader* object, const void* releaseFrame) {
  if (sRaisedOutOfDestructor.Remove(object)) return DestructorsEnd::kDone;
  object->refCount = 1;
  bool raisedIntoCaller = false;
  for (ClassRecord* c = object->classRecord; c != nullptr; c = c->superclass) {
    if (c->destructor == nullptr) continue;
    const uint32_t handOvers = RaiseHandOverCount();
    CallScriptRoutine(c->destructor, object);
    if (object->refCount > 1) {
      object->refCount -= 1;
      return DestructorsEnd::kRevived;
    }
    raisedIntoCaller = raisedIntoCaller || RaiseRedirected(handOvers, releaseFrame);
  }
  if (raisedIntoCaller && CalledFromGeneratedCode(releaseFrame) && sRaisedOutOfDestructor.Push(object)) {
    return DestructorsEnd::kLeftForHandler;
  }
  object->refCount = 0;
  return DestructorsEnd::kDone;
}

void FinalizeAndFree(ObjectHeader* object) {
  ClassRecord* classRecord = object->classRecord;
  for (ClassRecord* c = classRecord; c != nullptr; c = c->superclass) {
    if (c->finalizer != nullptr) CallScriptRoutine(c->finalizer, object);
  }
  if (object->events != classRecord->events) std::free(object->events);
  RemoveLiveObject(object);
  std::free(object);
  sLiveObjectCount -= 1;
}

// Destructors run at once; finalization never nests: an object released
// inside a finalizer waits in the queue until the running loop takes it.
// True when the object was left for a handler.
bool DestroyObject(ObjectHeader* object, const void* releaseFrame) {
  DestructorsEnd end = RunDestructors(object, releaseFrame);
  if (end != DestructorsEnd::kDone) return end == DestructorsEnd::kLeftForHandler;
  if (sFinalizing && sPending.Push(object)) return false;
  bool outermost = !sFinalizing;
  sFinalizing = true;
  FinalizeAndFree(object);
  if (!outermost) return false;
  while (!sPending.IsEmpty()) FinalizeAndFree(sPending.Pop());
  sFinalizing = false;
  return false;
}

bool IsOnClassChain(const ObjectHeader* object, const ClassRecord* classRecord) {
  for (const ClassRecord* c = object->classRecord; c != nullptr; c = c->superclass) {
    if (c == classRecord) return true;
  }
  return false;
}

const InterfaceEntry* FindInterface(const ObjectHeader* object, const ClassRecord* interfaceRecord) {
  const ClassRecord* c = object->classRecord;
  for (int32_t i = 0; i < c->interfaceCount; ++i) {
    if (c->Interfaces()[i].interfaceRecord == interfaceRecord) return &c->Interfaces()[i];
  }
  return nullptr;
}

bool IsA(const ObjectHeader* object, const ClassRecord* classRecord) {
  if (classRecord->isAnInterface != 0) return FindInterface(object, classRecord) != nullptr;
  return IsOnClassChain(object, classRecord);
}

// Any table larger than this cannot be allocated in a 32-bit process.
constexpr uint64_t kLargestBlock = 0x7FFFFFFF;

}  // namespace

void RuntimeRegisterClass(ClassRecord* it) noexcept {
  if (!ENGINE_ASSERT(it)) return;
  LinkClass(it);
}

ClassRecord* RuntimeNewClass(ClassRecord* superclass, int32_t methodCount, int32_t interfaceCount,
                             int32_t eventCount, int32_t sharedMethodCount,
                             int32_t propertyCount) noexcept {
  if (!ENGINE_ASSERT(methodCount >= 0 && interfaceCount >= 0 && eventCount >= 0 &&
                     sharedMethodCount >= 0 && propertyCount >= 0)) {
    return nullptr;
  }
  uint64_t size = sizeof(MadeClass) + kClassRecordFixedSize +
                  uint64_t(interfaceCount) * sizeof(InterfaceEntry) +
                  uint64_t(methodCount) * sizeof(MethodTableEntry) +
                  uint64_t(eventCount) * sizeof(EventTableEntry) +
                  uint64_t(sharedMethodCount) * sizeof(SharedMethodEntry) +
                  uint64_t(propertyCount) * sizeof(PropertyTableEntry);
  auto* made = size <= kLargestBlock ? static_cast<MadeClass*>(std::calloc(1, size)) : nullptr;
  if (made == nullptr) {
    RaiseOutOfMemoryException();
    return nullptr;
  }
  ClassRecord* out = made->Record();
  LayOutTables(out, methodCount, interfaceCount, eventCount, sharedMethodCount, propertyCount);
  if (superclass != nullptr && !InheritTables(out, superclass)) {
    std::free(made);
    return nullptr;
  }
  out->superclass = superclass;
  made->next = sMadeClasses;
  sMadeClasses = made;
  LinkClass(out);
  return out;
}

// Zeroed, so that a slot its caller leaves unfilled names no string to
// release when the table is freed.
MethodTableEntry* RuntimeNewVtable(int32_t count) noexcept {
  if (count < 1) return nullptr;
  uint64_t size = sizeof(MadeVtable) + uint64_t(count) * sizeof(MethodTableEntry);
  auto* made = size <= kLargestBlock ? static_cast<MadeVtable*>(std::calloc(1, size)) : nullptr;
  if (made == nullptr) {
    RaiseOutOfMemoryException();
    return nullptr;
  }
  made->count = count;
  made->next = sMadeVtables;
  sMadeVtables = made;
  return made->Entries();
}

ObjectHeader* NewObjectOrNull(ClassRecord* parent) noexcept {
  if (!ENGINE_ASSERT(parent->instanceSize >= int32_t(kObjectHeaderSize))) return nullptr;
  auto* object = static_cast<ObjectHeader*>(std::calloc(1, parent->instanceSize));
  if (object == nullptr) return nullptr;
  sLiveObjectCount += 1;
  AddLiveObject(object);
  object->classRecord = parent;
  object->methods = parent->methods;
  object->events = parent->events;
  object->refCount = 1;
  RunClassInitializers(parent, object);
  return object;
}

ObjectHeader* RuntimeNewObject(ClassRecord* parent) noexcept {
  if (parent == nullptr) {
    RaiseNilObjectException();
    return nullptr;
  }
  if (!ENGINE_ASSERT(!parent->isAnInterface)) return nullptr;
  ObjectHeader* object = NewObjectOrNull(parent);
  if (object == nullptr && parent->instanceSize >= int32_t(kObjectHeaderSize)) {
    RaiseOutOfMemoryException();
  }
  return object;
}

void RuntimeLockObject(ObjectHeader* object) noexcept {
  if (object != nullptr && object->refCount != 0) object->refCount += 1;
}

namespace {

// releaseFrame: the frame of the run-time entry that releases it. True
// when the object was left for a handler.
bool ReleaseObject(ObjectHeader* object, const void* releaseFrame) {
  if (object == nullptr || object->refCount <= 0) return false;
  object->refCount -= 1;
  return object->refCount == 0 && DestroyObject(object, releaseFrame);
}

}  // namespace

void RuntimeUnlockObject(ObjectHeader* object) noexcept {
  ReleaseObject(object, __builtin_frame_address(0));
}

void RuntimeLockUnlockObjects(ObjectHeader* newObject, ObjectHeader* oldObject) noexcept {
  if (newObject == oldObject) return;
  RuntimeLockObject(newObject);
  // The store of the new value that follows in the caller does not happen
  // when the old value's destructor raised into a handler.
  if (ReleaseObject(oldObject, __builtin_frame_address(0))) ReleaseObject(newObject, nullptr);
}

bool RuntimeObjectIsa(ObjectHeader* object, ClassRecord* classRecord) noexcept {
  if (object == nullptr) return false;
  if (classRecord == nullptr) return true;
  return IsA(object, classRecord);
}

// Casts are decided by the class chain and the interface entries alone: a
// class name proves nothing about the object's size or fields.
ObjectHeader* RuntimeCheckCast(ObjectHeader* object, ClassRecord* classRecord) noexcept {
  if (object == nullptr) return nullptr;
  if (classRecord == nullptr) return object;
  if (IsA(object, classRecord)) {
    RuntimeLockObject(object);
    return object;
  }
  RaiseIllegalCastException();
  return nullptr;
}

ClassRecord* RuntimeClassOf(ObjectHeader* object) noexcept {
  return object != nullptr ? object->classRecord : nullptr;
}

MethodTableEntry* RuntimeLookupInterfaceVtable(ObjectHeader* object,
                                               ClassRecord* interfaceRecord) noexcept {
  if (object == nullptr || interfaceRecord == nullptr) {
    RaiseNilObjectException();
    return nullptr;
  }
  const InterfaceEntry* entry =
      interfaceRecord->isAnInterface != 0 ? FindInterface(object, interfaceRecord) : nullptr;
  if (entry == nullptr) {
    RaiseIllegalCastException();
    return nullptr;
  }
  return entry->itable;
}

ClassRecord* GetClassListHead() noexcept { return sClassListHead; }

void SetClassListHead(ClassRecord* record) noexcept { sClassListHead = record; }

bool IsRuntimeNewClass(const ClassRecord* record) noexcept {
  return record != nullptr && MadeClassOf(record) != nullptr;
}

void FreeRuntimeClass(ClassRecord* record) noexcept {
  MadeClass* made = MadeClassOf(record);
  if (!ENGINE_ASSERT(made)) return;
  MadeClass** link = &sMadeClasses;
  while (*link != made) link = &(*link)->next;
  *link = made->next;
  QUORstringRecord::Release(record->name);
  ReleaseEntryNames(record->methods, record->methodCount);
  ReleaseEntryNames(record->events, record->eventCount);
  FreeInterfaceTables(record);
  std::free(made);
}

int32_t LiveObjectCount() noexcept { return sLiveObjectCount; }
