// The names every script can use that the engine declares itself: Print
// and Input, whose compiled calls pass the compiling engine first, and the
// class RuntimeException with the six built-in exception classes derived
// from it, each with the "__Lookup" method that gives its run-time record.
// All are external: no code is generated for them.
#pragma once

#include "declarations/ClassDeclaration.h"
#include "declarations/MethodDeclaration.h"
#include "declarations/ModuleDeclaration.h"
#include "engine/ScriptRunCallbacks.h"

// A new module, the caller's, made afresh for every compile.
ModuleDeclaration* DeclareScriptBuiltins(ScriptRunCallbacks* callbacks);

// An external method whose link name is its link ID, with parameters
// "Parameter1" to "Parameter3" for the types that are not kNoType.
MethodDeclaration* MakeBuiltinMethod(const QUORstring& linkID, const QUORstring& name,
                                     const DataType& result, const DataType& first,
                                     const DataType& second, const DataType& third);
ClassDeclaration* MakeRuntimeExceptionClass();
ClassDeclaration* MakeBuiltinExceptionClass(ClassDeclaration* superclass, const QUORstring& name,
                                            const QUORstring& lookupID);
