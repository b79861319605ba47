// Variable initialisation and finalisation: the lines that zero a scope's
// variables where the scope's code starts and release its reference-counted
// variables (and a class's fields) where it ends.
#pragma once

#include "semantics/SemBase.h"

class ClassDeclaration;
class CodeList;
class PropertyDeclaration;
class Symbol;
class SymbolList;
class SymbolTable;

void InitializeVariable(Symbol* oneVar, const SemRef& code);
// Nothing for a null table; only the given table is walked.
void InitializeVariables(SymbolTable* table, const SemRef& code);
// InitializeVariables' lines for the table in front of code's lines, under
// startLine, and FinalizeSymbolTable's after them, under endLine.
void EncloseInScope(SymbolTable* table, CodeList& code, uint32_t startLine, uint32_t endLine);
void FinalizeSymbol(Symbol* oneSym, const SemRef& code);
void FinalizeSymbolTable(SymbolTable* table, const SemRef& code);
// The same lines onto a list, under the given source line.
void FinalizeSymbolTable(SymbolTable* table, CodeList& lines, uint32_t line);
// The counted Static variables of every routine among the scopes, with the
// static temporaries of their one-time initialisation: no routine releases
// them, since they keep their values from call to call, so the program's
// end does.
void FinalizeStatics(const OwningVector<SymbolTable>& scopes, const SemRef& code);
// Each of the list's symbols, in order (a statement's temporaries), onto
// a code's list under the given source line.
void FinalizeSymbols(const SymbolList& symbols, CodeList& lines, uint32_t line);
// The class's own stored, non-shared, reference-counted fields.
void FinalizeClassFields(ClassDeclaration* classDecl, const SemRef& code);
void FinalizeClassField(PropertyDeclaration* item, const SemRef& code);
