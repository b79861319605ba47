// Link names: the names under which compiled routines, module variables and
// generated tables are defined and resolved. Overloads differ because the
// parameter and result types are coded into the name.
#pragma once

#include <string>

#include "declarations/datatypes.h"
#include "engine/QUORstring.h"

class MethodDeclaration;

// The link name of a method held by owner (a qualified name, empty for the
// top-level module); a method with a link ID or link text of its own keeps it.
QUORstring MangleMethodName(const MethodDeclaration* method, const QUORstring& owner);

// The self-delimiting code of a type ("i4", "o<Shape>", "&A1f8", ...).
QUORstring MangleType(const DataType& type);
// Appends the type's code to buf; returns the position after it.
size_t MangleTypeInto(std::string* buf, const DataType& type);

// Builders for the method-header code, which assembles the same link name
// piece by piece.
QUORstring AppendParameterTypeCode(const QUORstring& name, const DataType& type);
QUORstring InsertResultTypeCode(const QUORstring& name, const DataType& type);
QUORstring InsertAfterLastDot(const QUORstring& name, const QUORstring& text);
QUORstring InsertSetterMarker(const QUORstring& name);
QUORstring InsertParamArrayMarker(const QUORstring& name);
QUORstring InsertExtensionMarker(const QUORstring& name);
QUORstring InsertHashMarker(const QUORstring& name);

// owner.member, or member alone for an empty owner.
QUORstring JoinQualifiedName(const QUORstring& owner, const QUORstring& member);
// The link name of a compiler temporary: its number in eight hexadecimal
// digits, qualified by the owner; one record, made without the digits' own.
QUORstring TemporaryLinkName(const QUORstring& owner, uint32_t number);
// "~" + class name: the destructor's lookup name.
QUORstring MangleDestructorName(const QUORstring& name);
// class:interface, the prefix of a class's tables for one interface.
QUORstring JoinInterfaceName(const QUORstring& className, const QUORstring& interfaceName);
