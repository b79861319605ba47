// The compiler's knowledge of run-time arrays: element kinds, creation,
// the nil test, Redim and UBound, element access, the eight array methods
// and literals (the entries that name resolution calls are declared with
// the semantics' compiler services, those of the grammar with the types'
// entry points). Every operation becomes a call through the array's own
// function table, so no code here depends on an element kind's routines.
#pragma once

#include <cstdint>

#include "declarations/datatypes.h"
#include "engine/QUORstring.h"
#include "engine/SimpleVector.h"
#include "semantics/CompilerServices.h"
#include "semantics/SemBase.h"

class TacAddr;

// The run-time element kind that stores a main type; false from
// HasArrayElementKind for the types no table stores (structures have their
// own creation entry).
bool HasArrayElementKind(uint8_t mainType);
int32_t ArrayElementKindOf(uint8_t mainType);
// The element types that Sort and SortWith accept.
bool IsSortableElementType(const DataType& elementType);
// One declared upper bound: an integer constant of at least -1.
bool CheckArrayBound(const SemRef& bound);
// With NilObjectChecking on: a code value whose lines convert the array
// (a ByRef array is read through) and call RuntimeNilObject when it is nil;
// array then holds the converted operand. Off: the array unchanged.
SemRef EmitArrayNilCheck(SemRef& array);
// The array's code and conversion to type into code, with the nil test
// when NilObjectChecking is on; the converted value.
SemRef ConvertCheckedArray(SemRef array, const DataType& type, const SemRef& code);

// Converts the indexes to Int32 into code and passes the leading operands,
// then the indexes; reports 17 or 18 when the count differs from the
// array's dimensions.
void EmitIndexArguments(const SemRef& array, const SimpleVector<TacAddr*>& leading, const SemRef& indexes,
                        const SemRef& code);

// LoadArrayElement without the nil test, for a caller that has tested the
// array itself; and without the bounds test when it has tested the index.
SemRef LoadElementOfNonNilArray(SemRef array, SemRef indexes, bool indexTested);
// The element type of an array, or of the array a reference refers to.
bool FindArrayElementType(const SemRef& expr, DataType* outType);
// The value converted to the element type into code, as Set and Insert
// take it: a structure by its address (the run time copies its bytes).
TacAddr* PassElementValue(const SemRef& value, const DataType& element, const SemRef& code);
// What a handler answers when it declines: an empty result and the number.
SemRef& DeclineArrayMethod(SemRef& result, uint8_t& whyFailed, uint8_t number);
// The array converted into code to the one-dimensional array of its
// element type; its operand.
TacAddr* OneDimensionalArray(const SemRef& array, const DataType& elementType, const SemRef& code);

// The array methods. A handler leaves result empty and sets whyFailed when
// it declines; it reports nothing itself.
using ArrayMethodHandlerFunction = SemRef&(SemRef& result, SemRef array, SemRef args, const DataType& elementType,
                                           uint8_t& whyFailed);
using ArrayMethodHandler = ArrayMethodHandlerFunction*;
ArrayMethodHandlerFunction CompileArrayAppend, CompileArrayInsert, CompileArrayRemove, CompileArrayPop;
ArrayMethodHandlerFunction CompileArraySort, CompileArraySortWith, CompileArrayIndexOf, CompileArrayShuffle;
