// Method caches of the host's ObjectArray and ObjectCollection. An unbound
// method is a call that does nothing and answers 0 (nil).
#include "treeview/HostCollections.h"

#include "host/HostServices.h"
#include "treeview/HostTable.h"

namespace {

template <typename Signature>
struct Method;

// Splits a signature such as void*(int32_t) into result and arguments, which give Call its
// parameters and Function an extra leading instance pointer. The cast in Bind is unchecked, so the
// signature and the declaration text must agree or the call goes through a wrong function type.
template <typename Result, typename... Args>
struct Method<Result(Args...)> {
  using Function = Result (*)(void*, Args...);
  const char* declaration;
  Function address = nullptr;

  void Bind(void* instance) {
    address = reinterpret_cast<Function>(treehost::QUORLoadObjectMethod(instance, declaration));
  }
  Result Call(void* instance, Args... args) const {
    // Result() gives 0, false or nil, and is also a valid return value when Result is void.
    if (!address || !instance) return Result();
    return address(instance, args...);
  }
};

// One table serves all arrays in the process: addresses bound from one instance are used for calls
// on the others.
struct ObjectArrayMethods {
  Method<void(void*)> append{"Append(item as Object)"};
  Method<int32_t()> count{"Count() as Integer"};
  Method<void*(int32_t)> getAt{"GetAt(n as Integer) as Object"};
  Method<void(int32_t, void*)> insert{"Insert(Where as Integer,item as Object)"};
  Method<void(int32_t)> removeAt{"RemoveAt(Where as Integer)"};
  Method<void(int32_t, int32_t)> swap{"Swap(indexA as Integer,indexB as Integer)"};
} sArray;

struct ObjectCollectionMethods {
  Method<int32_t()> count{"Count() as Integer"};
  Method<void()> moveFirst{"MoveFirst()"};
  Method<void*(int32_t)> item{"Item(Index as Integer) as Object"};
  // Two entries name Remove; the parameter list in the declaration is what tells the host which
  // one is meant.
  Method<void(int32_t)> removeIndex{"Remove(Index as Integer)"};
  Method<void(void*)> removeKey{"Remove(key as Object)"};
  Method<void(void*, void*)> add{"Add(item as Object,key as Object)"};
  Method<bool(void*)> exists{"Exists(key as Object) as Boolean"};
} sCollection;

}  // namespace

namespace hostarray {

// Registration clears the three that BindMethods tests.
void ForgetMethods() {
  // Clearing append is what makes BindMethods ask the host again; it then rebinds all six,
  // including the three not cleared here.
  sArray.append.address = nullptr;
  sArray.count.address = nullptr;
  sArray.getAt.address = nullptr;
}

void BindMethods(void* array) {
  // append stands for the whole table: once it is bound, later arrays no longer ask the host.
  if (sArray.append.address || !array) return;
  sArray.append.Bind(array);
  sArray.count.Bind(array);
  sArray.getAt.Bind(array);
  sArray.insert.Bind(array);
  sArray.removeAt.Bind(array);
  sArray.swap.Bind(array);
}

void* New() {
  void* array = host::PluginNewInstance("ObjectArray");
  BindMethods(array);
  return array;
}

// While the table is unbound, an array that did not come from New needs BindMethods first; until
// then Append does nothing and Count answers 0.
void Append(void* array, void* item) { sArray.append.Call(array, item); }
int32_t Count(void* array) { return sArray.count.Call(array); }
void* GetAt(void* array, int32_t index) { return sArray.getAt.Call(array, index); }
void Insert(void* array, int32_t where, void* item) { sArray.insert.Call(array, where, item); }
void RemoveAt(void* array, int32_t where) { sArray.removeAt.Call(array, where); }
void Swap(void* array, int32_t indexA, int32_t indexB) {
  sArray.swap.Call(array, indexA, indexB);
}

int32_t IndexOf(void* array, void* item) {
  int32_t count = Count(array);
  for (int32_t i = 0; i < count; ++i) {
    void* at = GetAt(array, i);
    // The lock from GetAt is given back at once, because only the pointer is compared and the
    // object itself is not touched. For an item held twice the lower index is answered.
    host::QUORUnlockObject(at);
    if (at == item) return i;
  }
  return -1;
}

}  // namespace hostarray

namespace hostcollection {

// Unlike the array table, this one has no test for an earlier binding: each collection passed in
// overwrites the shared addresses, so no forget step is needed. Nil leaves them as they are.
void BindMethods(void* collection) {
  if (!collection) return;
  sCollection.count.Bind(collection);
  sCollection.moveFirst.Bind(collection);
  sCollection.item.Bind(collection);
  sCollection.removeIndex.Bind(collection);
  sCollection.removeKey.Bind(collection);
  sCollection.add.Bind(collection);
  sCollection.exists.Bind(collection);
}

void* New() {
  void* collection = host::PluginNewInstance("ObjectCollection");
  BindMethods(collection);
  return collection;
}

int32_t Count(void* collection) { return sCollection.count.Call(collection); }
void MoveFirst(void* collection) { sCollection.moveFirst.Call(collection); }
void* Item(void* collection, int32_t index) { return sCollection.item.Call(collection, index); }
void RemoveIndex(void* collection, int32_t index) {
  sCollection.removeIndex.Call(collection, index);
}
void RemoveKey(void* collection, void* key) { sCollection.removeKey.Call(collection, key); }
void Add(void* collection, void* item, void* key) { sCollection.add.Call(collection, item, key); }
bool Exists(void* collection, void* key) { return sCollection.exists.Call(collection, key); }

}  // namespace hostcollection
