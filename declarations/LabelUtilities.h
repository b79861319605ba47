// Code labels: label numbers handed out by the compile context, as Int32
// constant operands of their own.
#pragma once

#include <cstdint>

class TacConstant;

// The operand of a new label number of the compilation under way.
TacConstant* NewLabel();

class CodeList;
class TacAddr;

// Every Jump of the list whose target is still the placeholder number
// gets the label instead; other lines are left alone.
void PatchJumpTargets(CodeList* code, int32_t placeholder, TacAddr* label);
// The end of the statement whose clauses are compiled (-1).
void PatchForwardJumps(CodeList* code, TacAddr* label);
