// ObjectArray and ObjectCollection. Each instance's data is one pointer to
// its C++ container. A reference is dropped only after the container no
// longer holds the object, because dropping it may run a destructor that
// comes back to the container.
#include "standin/host/ObjectContainers.h"

#include "standin/host/HostState.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace standin {
namespace {

using Items = std::vector<void*>;
// Item and key each hold one reference. Either may be nil, since Lock and Unlock pass over
// whatever is not live.
struct Entry {
  void* item;
  void* key;
};
using Entries = std::vector<Entry>;

ObjectStore& Objects() { return Host::Current().state().objects; }

// The object must be live, because ClassOf answers null otherwise and info is used unchecked.
// Destructors may still call this: the store keeps an object live until they have run.
template <typename Container>
Container*& Slot(void* object) {
  const ClassInfo* info = Objects().ClassOf(object);
  return *reinterpret_cast<Container**>(static_cast<uint8_t*>(object) + info->dataOffset);
}

// The container of a live instance, or null.
template <typename Container>
Container* Of(void* object) {
  // The answer is also null while the container's own destructor runs, since that clears the slot
  // first. Each method below therefore treats a null container as empty.
  return object && Objects().IsLive(object) ? Slot<Container>(object) : nullptr;
}

// An object for the caller: one more reference, nil when it has gone.
void* Answer(void* object) {
  // A kept pointer can be nil, or belong to an object that DestroyAll destroyed in spite of its
  // references.
  if (!Objects().IsLive(object)) return nullptr;
  Objects().Lock(object);
  return object;
}

bool InRange(int32_t index, size_t size) { return index >= 0 && static_cast<size_t>(index) < size; }

template <typename Container>
void Construct(void* object) {
  Slot<Container>(object) = new Container();
}

// The slot is cleared before any Unlock. A destructor that runs in the loop and calls back into
// this array then finds no container and cannot change the vector being walked.
void DestructArray(void* object) {
  Items* items = Slot<Items>(object);
  Slot<Items>(object) = nullptr;
  for (void* item : *items) Objects().Unlock(item);
  delete items;
}

// Clears the slot first for the same reason as DestructArray, then drops both references of each
// entry.
void DestructCollection(void* object) {
  Entries* entries = Slot<Entries>(object);
  Slot<Entries>(object) = nullptr;
  for (const Entry& entry : *entries) {
    Objects().Unlock(entry.item);
    Objects().Unlock(entry.key);
  }
  delete entries;
}

void ArrayAppend(void* array, void* item) {
  if (Items* items = Of<Items>(array)) {
    // The reference is taken only once the array is known to be live, so a call on a dead array
    // leaves the item's count alone.
    Objects().Lock(item);
    items->push_back(item);
  }
}

int32_t ArrayCount(void* array) {
  Items* items = Of<Items>(array);
  return items ? static_cast<int32_t>(items->size()) : 0;
}

// The caller owns the added reference and has to unlock it; the array keeps its own.
void* ArrayGetAt(void* array, int32_t n) {
  Items* items = Of<Items>(array);
  return items && InRange(n, items->size()) ? Answer((*items)[n]) : nullptr;
}

void ArrayInsert(void* array, int32_t where, void* item) {
  Items* items = Of<Items>(array);
  if (!items) return;
  // Negative positions are raised to 0 before the cast, which would turn them into huge ones and
  // so append. With 3 items, -2 inserts at 0 and 10 inserts at 3, the end.
  size_t at = std::min(static_cast<size_t>(std::max(where, 0)), items->size());
  Objects().Lock(item);
  items->insert(items->begin() + at, item);
}

void ArrayRemoveAt(void* array, int32_t where) {
  Items* items = Of<Items>(array);
  if (!items || !InRange(where, items->size())) return;
  // The pointer is copied out because erase overwrites its place, and it is needed for the Unlock
  // that follows.
  void* item = (*items)[where];
  items->erase(items->begin() + where);
  Objects().Unlock(item);
}

// Both objects stay in the array, so no reference count changes.
void ArraySwap(void* array, int32_t indexA, int32_t indexB) {
  Items* items = Of<Items>(array);
  if (items && InRange(indexA, items->size()) && InRange(indexB, items->size()))
    std::swap((*items)[indexA], (*items)[indexB]);
}

int32_t CollectionCount(void* collection) {
  Entries* entries = Of<Entries>(collection);
  return entries ? static_cast<int32_t>(entries->size()) : 0;
}

// The collection keeps no enumeration state, so there is nothing to reset.
void CollectionMoveFirst(void*) {}

// The index follows the order of adding; removing an entry moves the later ones down by one.
void* CollectionItem(void* collection, int32_t index) {
  Entries* entries = Of<Entries>(collection);
  return entries && InRange(index, entries->size()) ? Answer((*entries)[index].item) : nullptr;
}

// Works from a copy of the entry. Once the first Unlock has run, the vector may have been changed
// or deleted by a destructor, so it must not be touched after the erase.
void RemoveEntry(Entries& entries, size_t index) {
  Entry entry = entries[index];
  entries.erase(entries.begin() + index);
  Objects().Unlock(entry.item);
  Objects().Unlock(entry.key);
}

void CollectionRemoveIndex(void* collection, int32_t index) {
  Entries* entries = Of<Entries>(collection);
  if (entries && InRange(index, entries->size())) RemoveEntry(*entries, index);
}

// Keys match by identity, not content: two distinct objects with equal contents are different
// keys. The search is linear and finds the earliest entry.
Entries::iterator FindKey(Entries& entries, void* key) {
  return std::find_if(entries.begin(), entries.end(),
                      [key](const Entry& entry) { return entry.key == key; });
}

// Removes one entry per call. When a key was added twice, the later entry stays and is found next
// time.
void CollectionRemoveKey(void* collection, void* key) {
  Entries* entries = Of<Entries>(collection);
  if (!entries) return;
  auto found = FindKey(*entries, key);
  if (found != entries->end()) RemoveEntry(*entries, found - entries->begin());
}

// The key is not checked for duplicates. An object passed as both item and key gets two
// references, which RemoveEntry drops one by one.
void CollectionAdd(void* collection, void* item, void* key) {
  Entries* entries = Of<Entries>(collection);
  if (!entries) return;
  Objects().Lock(item);
  Objects().Lock(key);
  entries->push_back(Entry{item, key});
}

bool CollectionExists(void* collection, void* key) {
  Entries* entries = Of<Entries>(collection);
  return entries && FindKey(*entries, key) != entries->end();
}

// The cast discards the function's type, so nothing checks it against the declaration. Each
// function takes the instance first, then the declared parameters in order.
template <typename Function>
MethodView Method(const char* declaration, Function function) {
  return MethodView{reinterpret_cast<PluginCode>(function), nullptr, declaration, 0};
}

}  // namespace

// The instance data is a single pointer, which the constructor fills with a new container and the
// destructor deletes.
void AddContainerClasses(ClassRegistry& classes) {
  classes.AddBuiltIn(BuiltInClass{
      "ObjectArray", nullptr, sizeof(Items*), &Construct<Items>, &DestructArray,
      {
          Method("Append(item as Object)", &ArrayAppend),
          Method("Count() as Integer", &ArrayCount),
          Method("GetAt(n as Integer) as Object", &ArrayGetAt),
          Method("Insert(Where as Integer,item as Object)", &ArrayInsert),
          Method("RemoveAt(Where as Integer)", &ArrayRemoveAt),
          Method("Swap(indexA as Integer,indexB as Integer)", &ArraySwap),
      }});
  // The two Remove methods differ only in their parameter, so the full declaration is what tells
  // them apart.
  classes.AddBuiltIn(BuiltInClass{
      "ObjectCollection", nullptr, sizeof(Entries*), &Construct<Entries>, &DestructCollection,
      {
          Method("Count() as Integer", &CollectionCount),
          Method("MoveFirst()", &CollectionMoveFirst),
          Method("Item(Index as Integer) as Object", &CollectionItem),
          Method("Remove(Index as Integer)", &CollectionRemoveIndex),
          Method("Remove(key as Object)", &CollectionRemoveKey),
          Method("Add(item as Object,key as Object)", &CollectionAdd),
          Method("Exists(key as Object) as Boolean", &CollectionExists),
      }});
}

}  // namespace standin
