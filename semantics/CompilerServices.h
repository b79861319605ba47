// What the expression semantics call of the statement, class, structure
// and array compilers and of the Variant type: module accessors, enum and
// pointer members, class and interface records, nil checks, member access
// tests, property fields and accessors, structure members, array elements,
// literals and methods.
#pragma once

#include <cstdint>

#include "engine/QUORstring.h"
#include "semantics/SemBase.h"

class ClassDeclaration;
class ConstantDeclaration;
class Declaration;
class MethodDeclaration;
class PropertyDeclaration;

// Modules, enums and pointers.
SemRef CompileModulePropertyGet(PropertyDeclaration* property);
SemRef CompileModulePropertySet(PropertyDeclaration* property, SemRef value);
SemRef& ResolveEnumMember(SemRef& result, SemRef base, SemRef ident, SemRef args, SemRef value,
                          uint8_t shouldHaveResult);
// ident's type names the type read or written at the pointer.
SemRef& CompilePtrAccess(SemRef& result, SemRef expr, SemRef ident, SemRef args, SemRef value,
                         uint8_t shouldHaveResult);

// Classes and interfaces.
// With NilObjectChecking on and an object (or a reference to one): code
// that tests it and whose result is the value given; else the value.
SemRef EmitNilObjectCheck(SemRef value);
// The lines that call RuntimeNilObject when the operand is nil.
void EmitNilTest(const SemRef& code, TacAddr* object);
bool IsPropertyAccessible(ClassDeclaration* target, PropertyDeclaration* property);
bool IsConstantAccessible(ClassDeclaration* target, ConstantDeclaration* constant);
SemRef LoadPropertyField(SemRef base, PropertyDeclaration* property);
SemRef CallPropertyGetter(SemRef base, PropertyDeclaration* property);
SemRef CallPropertySetter(SemRef base, PropertyDeclaration* property, SemRef value);
// The call line of a property accessor by its link ID (and library);
// without an accessor (an error reported) a line naming none.
void AddAccessorCall(const SemRef& code, const MethodDeclaration* accessor, TacAddr* result);
SemRef& ResolveClassValueMember(SemRef& result, SemRef expr, SemRef ident, SemRef args, SemRef value,
                                uint8_t shouldHaveResult);

// Structures.
SemRef& ResolveStructureMember(SemRef& result, SemRef expr, SemRef ident, SemRef args, SemRef value,
                               uint8_t shouldHaveResult);
SemRef& ResolveStructureTypeMember(SemRef& result, SemRef base, SemRef ident, SemRef args, SemRef value,
                                   uint8_t shouldHaveResult);

// Arrays (the array literal is among the grammar's array actions).
SemRef LoadArrayElement(SemRef array, SemRef indexes);
void StoreArrayElement(SemRef array, SemRef indexes, SemRef value, SemRef code);
SemRef CompileArrayUBound(SemRef args);
bool IsArrayMethodName(const QUORstring& name);
SemRef& CompileArrayMethod(SemRef& result, SemRef array, SemRef ident, SemRef args, uint8_t shouldHaveResult);

// Members of Variant values and of the type name Variant; the lookups
// answer whether a name is a value member (with its run-time entry) or a
// VarType constant (with its value).
bool LookupVariantMember(const QUORstring& name, int32_t* intrinsic);
bool LookupVarTypeConstant(const QUORstring& name, int32_t* value);
SemRef& ResolveVariantMember(SemRef& result, SemRef expr, SemRef ident, SemRef args, SemRef value,
                             uint8_t shouldHaveResult);
SemRef& ResolveVariantTypeMember(SemRef& result, SemRef base, SemRef ident, SemRef args, SemRef value,
                                 uint8_t shouldHaveResult);
