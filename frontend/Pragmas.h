// Pragmas: the "#pragma" lines by which a script sets its own compile
// switches, and the option stack that keeps a method's changes inside it.
#pragma once

#include "semantics/SemBase.h"

// The action of a "#pragma" line; the value is set when the line gives
// one (True or an identifier). Produces no code.
SemRef HandlePragma(const SemRef& name, const SemRef& value);
// Saves the switches in force (a method header does this).
void PushOptions();
// Restores the switches saved last and drops them (a method's end).
void PopOptions();
// Restores the switches saved last and keeps them on the stack.
void ResetOptions();
