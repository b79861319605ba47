// The structure compiler's own interface: the builders of the routines that
// every structure and its array and sized-string fields get, the member
// code that calls them, and the one way all those routines are put
// together. The grammar's entry points are with the types' entry points,
// the member resolution with the semantics' compiler services.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "codegen/InterRep.h"
#include "declarations/datatypes.h"
#include "engine/QUORstring.h"
#include "semantics/SemBase.h"

class StructureDeclaration;
class StructureFieldDeclaration;

// One compiler-made routine in a code value of its own, in the frame the
// class compiler's routines share: construction opens the method scope and
// writes FunctionEntry, Finish writes FunctionBody and closes the scope.
// Temporaries made in between belong to the routine's scope.
class CompilerMadeRoutine {
 public:
  CompilerMadeRoutine(const QUORstring& scopeName, const QUORstring& linkName);
  TacAddr* Temp(const DataType& type);
  // A Parameter line: the last one received is the call's first argument.
  void Receive(TacAddr* parameter);
  // Argument lines for the next call, first argument first.
  void Pass(std::initializer_list<TacAddr*> arguments);
  void Line(uint8_t op, TacAddr* opA = nilTacAddr, TacAddr* opB = nilTacAddr, TacAddr* result = nilTacAddr);
  void Call(const QUORstring& linkName, TacAddr* result = nilTacAddr);
  void CallRuntime(int32_t intrinsic, TacAddr* result = nilTacAddr);
  SemRef Finish(TacAddr* returned = nilTacAddr);

 private:
  SemRef mCode;
};

// Suffixes of the compiler-made link names.
extern const char kEndianSwapName[];
extern const char kGetName[];
extern const char kSetName[];
extern const char kStringValueName[];
extern const char kSizeName[];

TacAddr* StringOperand(const QUORstring& text);
// The structure a structure type, or a reference to one, names.
StructureDeclaration* StructureOfType(const DataType& type);
// Whether an array field of these elements has an EndianSwap routine.
bool ArrayElementsAreSwapped(const DataType& elementType);
bool IsReservedMemberName(const QUORstring& name);

// The whole-structure routines.
SemRef MakeEndianSwapper(StructureDeclaration* decl);
SemRef MakeStringValueGetter(StructureDeclaration* decl);
SemRef MakeStringValueSetter(StructureDeclaration* decl);

// Array fields: Get, Set and, when the elements are swapped, EndianSwap.
SemRef MakeArrayFieldAccessors(StructureFieldDeclaration* fieldDecl, const SemRef& ubound, const SemRef& stringSize);
SemRef MakeArrayFieldGetter(StructureFieldDeclaration* fieldDecl, const SemRef& ubound, int32_t stringBytes);
SemRef MakeArrayFieldSetter(StructureFieldDeclaration* fieldDecl, const SemRef& ubound, int32_t stringBytes);
SemRef MakeArrayFieldEndianSwapper(StructureFieldDeclaration* fieldDecl, const SemRef& ubound);

// Sized-string fields: a getter and a setter each.
SemRef MakeStringFieldAccessors(StructureFieldDeclaration* fieldDecl, int32_t size);
SemRef MakePStringFieldAccessors(StructureFieldDeclaration* fieldDecl, int32_t size);
SemRef MakeCStringFieldAccessors(StructureFieldDeclaration* fieldDecl, int32_t size);
SemRef MakeWStringFieldAccessors(StructureFieldDeclaration* fieldDecl, int32_t size);

// Member code on a reference to the structure: null with *errorCode set
// when the member does not apply.
SemRef ResolveSizedStringField(SemRef expr, StructureFieldDeclaration* fieldDecl, SemRef args, SemRef value,
                               uint8_t* errorCode);
SemRef ResolveArrayField(SemRef expr, StructureFieldDeclaration* fieldDecl, SemRef args, SemRef value,
                         uint8_t* errorCode);

bool StructureContainsStructure(StructureDeclaration* structure, StructureFieldDeclaration* field);
