// Everything the grammar's actions call: the compilers of expressions,
// statements and types, the parser's own support actions, and the small
// steps that the grammar takes itself (opening scopes, Case tests, the
// check that a construct was closed by its own end word).
#pragma once

#include <utility>

#include "declarations/SymbolTable.h"
#include "declarations/SymbolUtilities.h"
#include "frontend/CompileErrorReport.h"
#include "frontend/ConditionalDirectives.h"
#include "frontend/LabelStack.h"
#include "frontend/LocalDeclarations.h"
#include "frontend/MainProgram.h"
#include "frontend/ParseStart.h"
#include "frontend/Parser.h"
#include "frontend/Pragmas.h"
#include "frontend/Scanner.h"
#include "frontend/ScannerValues.h"
#include "frontend/SrcContext.h"
#include "frontend/StatementWrappers.h"
#include "frontend/TypeNames.h"
#include "semantics/SemBase.h"
#include "semantics/SemanticsEntryPoints.h"
#include "statements/Initialization.h"
#include "statements/StatementsEntryPoints.h"
#include "types/TypesEntryPoints.h"

// A method's scope opened before its parameters; the value holds the
// scope's number. An instance method of a class declares "self" in it.
SemRef OpenMethodScope(const SemRef& methodName, const SemRef& shared);
// The parameter scope of a Declare, Event or interface method.
void PushMethodScope(const SemRef& routineName);
// A catch clause's scope with its exception variable of the given type.
SemRef DeclareCatchVariable(const SemRef& variable, const SemRef& typeName);
// A property accessor's scope and method; the value holds the scope's number.
SemRef OpenPropertyAccessor(const SemRef& word, const SemRef& propertyName);
SemRef NilValue();
// A name as an operand, with its arguments or none: a variable, a call, a
// constant. Inline: most operands of a parse are names.
inline SemRef NameOperand(const SemRef& name, const SemRef& arguments) {
  return ResolveIdentifier(name, arguments, SemRef(), kRequireFunctionResult, kErrorNotFound, false);
}
// A name given a value, with its arguments or none; the value is handed
// over, so a store into a variable may take its code as its own.
inline SemRef AssignToName(const SemRef& name, const SemRef& arguments, SemRef&& value) {
  return ResolveIdentifier(name, arguments, std::move(value), kProhibitFunctionResult, kErrorNotFound, false);
}
// The value of a word that closes a construct (End If, Next, Wend, Loop):
// present, where a foreign or missing closer has none. Words carry no value
// of their own.
inline const SemRef& ClosingWord() {
  if (!gPlaceholderValue) RenewPlaceholderValue();
  return gPlaceholderValue;
}
// The debugger hook of a Case, Case Else or Else line.
SemRef CaseLineHook();
// subject >= low And subject <= high.
SemRef CaseRangeTest(const SemRef& low, const SemRef& high);
// A construct closed by a foreign End word reports the number at the line
// of its start value.
void ReportUnlessClosed(const SemRef& endClause, uint8_t number, const SemRef& start);
