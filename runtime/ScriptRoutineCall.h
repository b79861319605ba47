// Calls a routine of generated code with one argument from run-time code
// (class initializers, destructors, finalizers). The call keeps the frame
// chain intact, so an exception raised inside reaches handlers further up,
// and survives routines that pop their own argument or use EBX, ESI, EDI.
#pragma once

extern "C" void CallScriptRoutine(const void* code, void* argument) noexcept;
