// The debugger's view of a compile's routine scopes: one table per scope
// with the variables it shows, each with its type name, storage and size.
#pragma once

#include <memory>

#include "codegen/DebuggerSymbols.h"
#include "declarations/datatypes.h"
#include "engine/QUORstring.h"

class SrcContext;
class SymbolTable;

// One table per routine scope of the compile that lists any variable.
void WriteDebugSymbols(const QUORstring& unitName, const SrcContext& context, DebuggerSymbols& debug);
std::unique_ptr<DebugSymbolList> MakeScopeDebugTable(const QUORstring& unitName, const SymbolTable& scope);
// Structures and enums by qualified name, arrays with their brackets,
// references as what they refer to.
QUORstring DebugTypeName(const DataType& type);
