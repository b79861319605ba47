// The operations of statements, methods and modules that grammar actions
// and the parser's wrappers call: loops, If, Select, Try, Exit and Continue,
// labels, methods and parameters, modules, enums and Declare.
// The initialisation and finalisation of scopes are in Initialization.h;
// what the expression semantics call (module properties, enum members, Ptr
// access) is in semantics/CompilerServices.h.
#pragma once

#include <cstdint>

#include "frontend/SourceRange.h"
#include "semantics/SemBase.h"

class LabelStack;
class MethodDeclaration;
class SymbolTable;

SemRef BeginDoLoop(const SemRef& topCondition);
SemRef CompileDoLoop(const SemRef& topCondition, const SemRef& start, const SemRef& body, const SemRef& bottomCondition);
SemRef BeginEnum(const SemRef& name, const SemRef& baseType);
SemRef CompileEnumMember(const SemRef& name, const SemRef& value);
SemRef EndEnum(const SemRef& name);
SemRef BeginForEach(const SemRef& variable, const SemRef& collection);
SemRef CompileForEach(const SemRef& variable, const SemRef& collection, const SemRef& start, const SemRef& body,
                      const SemRef& nextName);
SemRef BeginForLoop(const SemRef& variable, const SemRef& startValue);
// direction: 0 To, 1 DownTo; an empty step means 1.
SemRef CompileForNext(const SemRef& variable, const SemRef& start, int32_t direction, const SemRef& limit,
                      const SemRef& step, const SemRef& body, const SemRef& nextName);
void CheckNextVariableName(const SemRef& nextName, const SemRef& loopVariable);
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
// kind: 0 no word, 1 Sub, 2 Function, 3 For, 4 Do, 5 While.
SemRef CompileExit(int32_t kind, const SemRef& loopVariable);
SemRef CompileContinue(int32_t kind, const SemRef& loopVariable);
// A Jump to the label of the innermost entry of that kind (and loop
// variable); no line when none: *errorType is then 103 or 104, else 0.
SemRef FindLoopLabel(const LabelStack& stack, int32_t kind, const SemRef& name, uint8_t* errorType);
SemRef CompileExternalDeclaration(const SemRef& name, const SemRef& library, const SemRef& alias,
                                  const SemRef& parameters, const SemRef& returnType);
// Errors 49 to 51 for a type that a library other than a plug-in cannot take.
void CheckExternalType(const DataType& type);
SemRef CompileIf(const SemRef& condition, const SemRef& start, const SemRef& thenPart, const SemRef& elseIfs,
                 const SemRef& elsePart);
SemRef CompileLabel(const SemRef& name);
SemRef CompileGoTo(const SemRef& name);
// Closes the method's scope, which the grammar opened before its parameters.
SemRef CompileMethod(const SemRef& name, const SemRef& scope, const SemRef& parameters, const SemRef& handles,
                     const SemRef& body);
// The entry code of a routine: parameters, zeroing of its variables, locks,
// stack check and wait cursor. With the body, a return value that every
// way out assigns is not zeroed.
SemRef CompileMethodPrologue(const SemRef& scope, const SemRef& parameters, const SemRef& body = SemRef());
SemRef CompileMethodExceptionHandler(const SemRef& finallyBlock);
// The same handler around lines made aside, which it takes: the bare one
// when there are none.
SemRef CompilePassOnHandler(CodeList& lines);
SemRef CompileMethodHeader(const SemRef& name, const SemRef& alias, const SemRef& parameters,
                           const SemRef& returnType, const SemRef& handles, const SemRef& shared);
// Errors 36 and 37 for a result type that does not stand in for the one of
// the method it overrides or implements.
void CheckOverrideReturnTypes(MethodDeclaration* method, const SourceRange& range);
bool ReturnTypeIsCompatible(const DataType& inherited, const DataType& overriding);
SemRef CompileParameter(const SemRef& modifiers, const SemRef& name, const SemRef& type, const SemRef& defaultValue);
// False when two of the parameter's modifier words exclude each other.
bool CheckParameterModifiers(const SemRef& modifiers, const SemRef& defaultValue);
// The link name with the parameter list's markers and type codes and the
// result's code.
QUORstring MangleMethodHeader(QUORstring linkName, const SemRef& parameters, const SemRef& result);
SemRef CompileRaise(const SemRef& exception);
SemRef CompileReturn(const SemRef& value);
SemRef CompileTryBegin();
SemRef CompileTryEnd(const SemRef& start, const SemRef& body);
SemRef CurrentSelectCaseTemp();
void DeclareImplicitSelf(const SemRef& shared);
// The head of a block If at the current line; takes the If's end label.
SemRef BeginBlockIf();
SemRef NewMeIdentifier();
SemRef ResolveLibConstant(const SemRef& library);
// The frame of the top-level code: the stack slots that its handlers store
// exceptions into. Made on first use; its scope number, 0 while none exists.
SymbolTable* MainBodyFrame();
int32_t MainBodyFrameNumber();
