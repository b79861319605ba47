// How generated code reaches an array operation: the function table from
// the array record, the slot's code address from the table, the arguments
// with the array first, and an indirect call. The offsets come from the
// run time's own record and table layouts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "runtime/ArrayRecord.h"
#include "semantics/SemBase.h"

class TacAddr;

#define ARRAY_SLOT(field) static_cast<int32_t>(offsetof(ArrayFunctionTable, field))
constexpr int32_t kSlotGet = ARRAY_SLOT(get);
constexpr int32_t kSlotSet = ARRAY_SLOT(set);
constexpr int32_t kSlotGetUnchecked = ARRAY_SLOT(getUnchecked);
constexpr int32_t kSlotSetUnchecked = ARRAY_SLOT(setUnchecked);
constexpr int32_t kSlotRedim = ARRAY_SLOT(redim);
constexpr int32_t kSlotInsert = ARRAY_SLOT(insert);
constexpr int32_t kSlotRemove = ARRAY_SLOT(remove);
constexpr int32_t kSlotSort = ARRAY_SLOT(sort);
constexpr int32_t kSlotSortWith = ARRAY_SLOT(sortWith);
constexpr int32_t kSlotIndexOf = ARRAY_SLOT(indexOf);
constexpr int32_t kSlotShuffle = ARRAY_SLOT(shuffle);
constexpr int32_t kSlotUBound = ARRAY_SLOT(uBound);
#undef ARRAY_SLOT

// A new Ptr temporary of code.
TacAddr* NewPtrTemp(const SemRef& code);
// Peek of the array's function table into table.
void LoadFunctionTable(const SemRef& code, TacAddr* array, TacAddr* table);
// Peek of a slot's code address from table into target.
void LoadSlot(const SemRef& code, TacAddr* table, int32_t slot, TacAddr* target);
// Both Peeks into one new Ptr temporary, which is answered.
TacAddr* LoadArraySlot(const SemRef& code, TacAddr* array, int32_t slot);
void AppendArguments(const SemRef& code, std::initializer_list<TacAddr*> arguments);
// Both Peeks into fn, the arguments (the array first) and the call.
void EmitSlotCall(const SemRef& code, TacAddr* fn, TacAddr* array, int32_t slot, std::initializer_list<TacAddr*> rest,
                  TacAddr* result, uint8_t callOp);
// A value's code moved into code once; the plain value of its result.
SemRef EvaluatedOnce(const SemRef& value, const SemRef& code);
