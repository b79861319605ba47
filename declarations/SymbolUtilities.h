// What the grammar actions and the compilers call to manage scopes and
// variables of the compilation under way: open and close scopes, declare a
// variable after checking its name, find a variable as a value, and turn an
// expression into a plain value of its result.
#pragma once

#include <cstdint>

#include "semantics/SemBase.h"

class PropertyDeclaration;
class Symbol;
class SymbolTable;

// Opens the table under the current scope; answers its scope number.
int32_t PushScope(SymbolTable* table);
void PopScope();
Symbol* AddVariableSymbol(const SemRef& ident);
// Checks the name is free, then adds the variable; answers its symbol.
Symbol* DeclareVariableSymbol(const SemRef& ident);
SemRef DeclareVariable(const SemRef& ident);
// The operand of the variable just declared, the one resolving its name
// gives; null where resolution may give something else (the name declared
// twice in one scope, a variable outside routines and their blocks).
TacVariable* DeclaredVariableOperand(Symbol* symbol);
void CheckNameNotInUse(const SemRef& ident);
// The same for a member variable or computed property of a class or module
// body, member being the declaration its name finds (or null): a member met
// a second time is a name declared twice in the body.
void CheckMemberNameNotInUse(const SemRef& ident, PropertyDeclaration* member);
// Null unless the variable lives in a routine's scope or in a block of the
// top-level code.
SemRef LookupVariableValue(const SemRef& ident);
void ClearNeedsInitialization(const SemRef& ident);
void ClearNeedsFinalization(const SemRef& ident);
SemRef MaterializeExpression(const SemRef& expr, const SemRef& code);
