// How each main type is held and moved by the code generators: one
// classification that both instruction sets read.
#pragma once

#include "declarations/datatypes.h"

enum class OperandCategory { kFloat, kEightByte, kStructure, kByte, kHalf, kWord, kOther };

OperandCategory OperandCategoryOf(MainType type);

// Main types held whole in one 32-bit general register.
inline bool IsWordOperandType(MainType type) { return OperandCategoryOf(type) == OperandCategory::kWord; }
