// The host classes ObjectArray and ObjectCollection, reached through the
// methods the host answers for their declarations. Indexes are 0-based; an
// object answered by GetAt or Item belongs to the caller, which unlocks it.
#pragma once

#include <cstdint>

namespace hostarray {

// Forgets the bound methods, so the next Bind asks the host again.
void ForgetMethods();
// Binds the six methods from any ObjectArray instance, once per load.
void BindMethods(void* array);
// A new, empty ObjectArray (one reference), its methods bound; nil when the
// host cannot make one.
void* New();

void Append(void* array, void* item);
int32_t Count(void* array);
void* GetAt(void* array, int32_t index);
void Insert(void* array, int32_t where, void* item);
void RemoveAt(void* array, int32_t where);
void Swap(void* array, int32_t indexA, int32_t indexB);

// The index of an item by identity, -1 when absent.
int32_t IndexOf(void* array, void* item);

}  // namespace hostarray

namespace hostcollection {

// Binds the seven methods from this instance, every time.
void BindMethods(void* collection);
void* New();

int32_t Count(void* collection);
void MoveFirst(void* collection);
void* Item(void* collection, int32_t index);
void RemoveIndex(void* collection, int32_t index);
void RemoveKey(void* collection, void* key);
void Add(void* collection, void* item, void* key);
bool Exists(void* collection, void* key);

}  // namespace hostcollection
