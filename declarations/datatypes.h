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

// What the queries asked of nearly every operand need of a main type code,
// from TypeCodes.def; read inline.
namespace type_code_facts {
enum Flag : uint8_t { kInt = 1, kNum = 2, kSgn = 4, kFlt = 8, kRc = 16, kExt = 32 };
constexpr uint32_t kSizeUnknown = 0xFFFFFFFFu;
constexpr uint32_t kSizeOfStructure = 0xFFFFFFFEu;
struct Facts {
    uint32_t size;  // bytes, or kSizeUnknown / kSizeOfStructure
    uint8_t flags;
};
}  // namespace type_code_facts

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
    bool RefCounted() const { return HasFlag(type_code_facts::kRc); }
    bool IsInteger() const { return HasFlag(type_code_facts::kInt); }
    bool IsFloat() const { return HasFlag(type_code_facts::kFlt); }
    bool IsNumeric() const { return HasFlag(type_code_facts::kNum); }
    bool IsSigned() const { return HasFlag(type_code_facts::kSgn); }
    bool IsExternalString() const { return HasFlag(type_code_facts::kExt); }

    uint32_t StorageSize() const {
        uint32_t size = mMainType < kQtyMainTypes ? kFacts[mMainType].size : type_code_facts::kSizeUnknown;
        return size < type_code_facts::kSizeOfStructure ? size : UnlistedStorageSize(size);
    }
    uint32_t AlignOffset(uint32_t offset) const;

    bool operator==(const DataType& other) const {
        if (mMainType != other.mMainType) return false;
        if (mMainType != kNamedType && mMainType != kReferenceType && mMainType != kArrayType)
            return mDecl == other.mDecl;
        return SameComposite(other);
    }
    bool operator!=(const DataType& other) const { return !(*this == other); }

    DataType MakeArray(uint8_t dimensions) const;
    DataType MakeReference() const;
    DataType GetElementDataType() const;

    static DataType FromName(const QUORstring& name);

private:
    static const type_code_facts::Facts kFacts[kQtyMainTypes];

    bool HasFlag(uint8_t flag) const {
        return mMainType < kQtyMainTypes && (kFacts[mMainType].flags & flag) != 0;
    }
    // A structure's size, or the report for a code without a size.
    uint32_t UnlistedStorageSize(uint32_t listed) const;
    // The same named, reference or array type.
    bool SameComposite(const DataType& other) const;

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
