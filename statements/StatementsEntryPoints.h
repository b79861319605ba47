// The operations of statements, methods and modules that grammar actions
// and the parser's wrappers call: loops, If, Select, Try, Exit and Continue,
// labels, methods and parameters, modules, enums and Declare. The
// initialisation and finalisation of scopes are in Initialization.h.
#pragma once

#include <cstdint>

#include "semantics/SemBase.h"

SemRef BeginDoLoop(const SemRef& topCondition);
SemRef CompileDoLoop(const SemRef& topCondition, const SemRef& start, const SemRef& body, const SemRef& bottomCondition);
SemRef BeginEnum(const SemRef& name, const SemRef& baseType);
SemRef EndEnum(const SemRef& name);
SemRef BeginForEach(const SemRef& variable, const SemRef& collection);
SemRef CompileForEach(const SemRef& variable, const SemRef& collection, const SemRef& start, const SemRef& body,
                      const SemRef& nextName);
SemRef BeginForLoop(const SemRef& variable, const SemRef& startValue);
// direction: 0 To, 1 DownTo; an empty step means 1.
SemRef CompileForNext(const SemRef& variable, const SemRef& start, int32_t direction, const SemRef& limit,
                      const SemRef& step, const SemRef& body, const SemRef& nextName);
SemRef BeginModule(const SemRef& name);
SemRef EndModule(const SemRef& start, const SemRef& body);
SemRef BeginSelectCase(const SemRef& subject);
SemRef CompileSelectCase(const SemRef& head, const SemRef& clauses);
SemRef BeginWhileLoop(const SemRef& condition);
SemRef CompileWhileLoop(const SemRef& condition, const SemRef& start, const SemRef& body);
// A method body: code whose first line is the function-block line.
bool BlockIsFunction(const SemRef& code);
SemRef CompileCaseClause(const SemRef& test, const SemRef& start, const SemRef& block);
SemRef CompileCaseElse(const SemRef& start, const SemRef& block);
SemRef CompileCatch(const SemRef& block, const SemRef& variable, const SemRef& caughtType);
SemRef CompileDeclareAlias(const SemRef& keyword, const SemRef& text);
SemRef CompileElseIfClause(const SemRef& condition, const SemRef& block);
SemRef CompileEnumMember(const SemRef& name, const SemRef& value);
// kind: 0 no word, 1 Sub, 2 Function, 3 For, 4 Do, 5 While.
SemRef CompileExit(int32_t kind, const SemRef& loopVariable);
SemRef CompileContinue(int32_t kind, const SemRef& loopVariable);
SemRef CompileExternalDeclaration(const SemRef& name, const SemRef& library, const SemRef& alias,
                                  const SemRef& parameters, const SemRef& returnType);
SemRef CompileIf(const SemRef& condition, const SemRef& start, const SemRef& thenPart, const SemRef& elseIfs,
                 const SemRef& elsePart);
SemRef CompileLabel(const SemRef& name);
SemRef CompileGoTo(const SemRef& name);
// Closes the method's scope, which the grammar opened before its parameters.
SemRef CompileMethod(const SemRef& name, const SemRef& scope, const SemRef& parameters, const SemRef& handles,
                     const SemRef& body);
SemRef CompileMethodExceptionHandler(const SemRef& finallyBlock);
SemRef CompileMethodHeader(const SemRef& name, const SemRef& alias, const SemRef& parameters,
                           const SemRef& returnType, const SemRef& handles, const SemRef& shared);
SemRef CompileParameter(const SemRef& modifiers, const SemRef& name, const SemRef& type, const SemRef& defaultValue);
SemRef CompileRaise(const SemRef& exception);
SemRef CompileReturn(const SemRef& value);
SemRef CompileTryBegin();
SemRef CompileTryEnd(const SemRef& start, const SemRef& body);
SemRef CurrentSelectCaseTemp();
void DeclareImplicitSelf(const SemRef& shared);
// An empty code value at the current line; the value is ignored.
SemRef EmptyStatement(const SemRef& ignored);
SemRef NewMeIdentifier();
SemRef ResolveLibConstant(const SemRef& library);
