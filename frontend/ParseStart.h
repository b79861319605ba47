// The start of a parse: the current compile context and the constant
// operands that the whole compiler shares and compares by identity.
#pragma once

#include <cstdint>

class SrcContext;
class TacAddr;
class TacConstant;

// The compile context of the compilation under way, or null.
extern SrcContext* gContext;

// Made once per process and never freed; null until the first parse start
// (or the first literal scanned outside a compilation).
extern TacAddr* gIntOne;
extern TacAddr* gIntZero;
extern TacAddr* gTrue;
extern TacAddr* gFalse;
extern TacAddr* gDoubleZero;
// nilTacAddr, the empty operand, is declared with the intermediate code.

// The current context's shared operand of an Int32 value.
TacConstant* Int32Constant(int32_t value);

// Makes the context current and the shared operands exist.
void BeginParse(SrcContext* context);
// Makes each shared operand that does not exist yet.
void MakeSharedOperands();
