// The function table of arrays of fixed-size structures, for every number
// of dimensions; an element value is the address of a structure's bytes.
#pragma once

#include "runtime/ArrayRecord.h"

extern const ArrayFunctionTable kStructureArrayTable;
