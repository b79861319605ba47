// DataType: the compiler's type of every expression, variable, parameter,
// field, constant and operand; a small value copied freely. Composite types
// are flat: an array or a reference keeps its element's code, name and
// declaration beside its own code.
#pragma once

#include <cstdint>

#include "engine/QUORstring.h"

class Declaration;

enum MainType : uint8_t {
#define QUOR_TYPE(code, constant, ...) constant = code,
#include "declarations/TypeCodes.def"
    kQtyMainTypes
};

class DataType {
public:
    DataType();
    DataType(MainType mainType);  // also the conversion from a bare code
    DataType(MainType mainType, ::Declaration* decl);
    explicit DataType(const QUORstring& typeName);

    MainType GetMainType() const { return mMainType; }
    MainType GetElementType() const;
    ::Declaration* Declaration() const { return mDecl; }
    uint8_t GetDimensions() const;
    const QUORstring& GetTypeName() const { return mTypeName; }

    bool IsArray() const;
    bool RefCounted() const;
    bool IsInteger() const;
    bool IsFloat() const;
    bool IsNumeric() const;
    bool IsSigned() const;
    bool IsExternalString() const;

    uint32_t StorageSize() const;
    uint32_t AlignOffset(uint32_t offset) const;

    bool operator==(const DataType& other) const;
    bool operator!=(const DataType& other) const { return !(*this == other); }

    DataType MakeArray(uint8_t dimensions) const;
    DataType MakeReference() const;
    DataType GetElementDataType() const;

    static DataType FromName(const QUORstring& name);

private:
    bool HasFlag(uint8_t flag) const;

    MainType mMainType;
    MainType mElementType;
    MainType mSubType;
    uint8_t mDimensions;
    QUORstring mTypeName;
    ::Declaration* mDecl;  // not owned, not locked
};

// The source name of a type, as declarations print it.
QUORstring TypeToName(const DataType& type);

// The brackets after an array's name: "()", "(,)", "(,,)" ...
QUORstring DimensionBrackets(uint8_t dimensions);
