// Statement wrappers: the debugger hook in front of a statement, the
// release of the temporaries a statement left behind, and the closing of a
// block that opened its own scope.
#pragma once

#include "frontend/ParseStart.h"
#include "frontend/SrcContext.h"
#include "semantics/SemBase.h"

// The caller's handle becomes a code value that calls the debugger hook
// for the statement's first line, then runs it.
SemRef PrependDebuggerHook(SemRef& statement);
// That, with the Debug switch on. Inline: every statement asks, and the
// switch is mostly off.
inline SemRef AddDebuggerHook(SemRef& statement) {
  return gContext->mOptions.mDebug ? PrependDebuggerHook(statement) : statement;
}
// The same value, or a code value whose result it is, followed by the
// release of its temporaries.
SemRef ReleaseTemporaries(const SemRef& statement);
// The block's statements between the initialisation and the finalisation
// of the current scope's variables; closes that scope.
SemRef CompileScopedBlock(const SemRef& statements);
