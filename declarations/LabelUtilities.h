// Code labels: label numbers handed out by the compile context, as Int32
// constant operands of their own.
#pragma once

class TacConstant;

// The operand of a new label number of the compilation under way.
TacConstant* NewLabel();
