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
QUORstring InsertHashMarker(const QUORstring& name);

// A method header's link name made in one buffer: a header has tens of
// codes and markers, and a join per piece copies the whole name each time.
// The name is what the start text holds before its first "%" (markers go
// after its last dot, never into codes whose class names hold dots).
// Labelled as joining the pieces would: UTF-8 once a code by name went in,
// else ASCII, whatever the start text's own label.
class LinkNameBuilder {
public:
    // The start text's bytes up to a NUL.
    explicit LinkNameBuilder(const char* start);
    // marker is one of '=' (setter), '*' (ParamArray), '$' (extension).
    void InsertMarker(char marker);
    // "%%" first when the name has no codes yet.
    void AppendParameterCode(const DataType& type);
    // After the first "%" past the first byte, else "%code%" at the end.
    void InsertResultCode(const DataType& type);
    QUORstring Name() const;

private:
    std::string mBytes;
    size_t mNameEnd;
    bool mHasCodes;  // a "%" is in mBytes
    bool mCodedByName = false;
};

// owner.member, or member alone for an empty owner.
QUORstring JoinQualifiedName(const QUORstring& owner, const QUORstring& member);
// The link name of a compiler temporary: its number in eight hexadecimal
// digits, qualified by the owner; one record, made without the digits' own.
QUORstring TemporaryLinkName(const QUORstring& owner, uint32_t number);
// "~" + class name: the destructor's lookup name.
QUORstring MangleDestructorName(const QUORstring& name);
// class:interface, the prefix of a class's tables for one interface.
QUORstring JoinInterfaceName(const QUORstring& className, const QUORstring& interfaceName);
