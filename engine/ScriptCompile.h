// The compile of a script's source into a linked program: the script's own
// built-in declarations and the engine's host members beside the mined
// declarations, the compile driver and the link.
#pragma once

#include "engine/CompileOptions.h"
#include "engine/MiniLinker.h"

class ScriptEngine;

// The unit of the source's code, or empty when it did not compile; the
// errors reach the options' listener as they are found.
SmartRef<CompiledUnit> CompileScriptUnit(const CompileOptions& options, const char* source,
                                         ScriptEngine& engine);
// The linked program, or null when the source did not compile.
MiniLinker* CompileScriptProgram(const CompileOptions& options, const char* source, ScriptEngine& engine);
