// The declaration miner: a quick pass over a whole source that collects its
// declarations (modules, classes, interfaces, structures, enums, methods,
// properties, constants, Declare routines) before any statement is
// compiled, skipping method bodies. It reports no compile errors: text it
// cannot read only sets the caller's failure flag, and the parser rejects it.
#pragma once

#include "engine/QUORstring.h"

class MethodDeclaration;
class ModuleDeclaration;
class ClassDeclaration;
class PropertyDeclaration;

// The declarations of a NUL-terminated source text, in a new unnamed module
// that the caller owns. *failed is only ever set.
ModuleDeclaration* MineDeclarations(const char* text, bool* failed);
// Top-level items of the scanner's text, up to its end, into the module.
void MineTopLevel(ModuleDeclaration* module, bool* failed);

// One declaration line each, belonging to nothing yet; null when the line
// declares no method, respectively no variable.
MethodDeclaration* MineMethodDeclaration(const QUORstring& text, ClassDeclaration* owner);
PropertyDeclaration* MineVariableDeclaration(const QUORstring& text);
