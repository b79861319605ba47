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

// Each main type code's row of TypeCodes.def. The queries are asked of
// nearly every operand, so they read it inline.
namespace datatype_detail {
enum TypeFlag : uint8_t {
    kInt = 1, kNum = 2, kSgn = 4, kFlt = 8, kRc = 16, kExt = 32
};
constexpr uint32_t kSizeUnknown = 0xFFFFFFFFu;
constexpr uint32_t kSizeOfStructure = 0xFFFFFFFEu;
struct TypeCodeInfo {
    const char* printed;
    uint32_t size;
    uint8_t flags;
};
extern const TypeCodeInfo kTypeCodes[kQtyMainTypes];
}  // namespace datatype_detail

class DataType {
public:
    // Inline: operands, temporaries and conversions make them by the million.
    DataType()
        : mMainType(kNoType), mElementType(kNoType), mSubType(kNoType), mDimensions(0), mTypeName(nullptr),
          mDecl(nullptr) {}
    DataType(MainType mainType)  // also the conversion from a bare code
        : mMainType(mainType), mElementType(kNoType), mSubType(kNoType), mDimensions(0), mTypeName(nullptr),
          mDecl(nullptr) {}
    DataType(MainType mainType, ::Declaration* decl);
    explicit DataType(const QUORstring& typeName);

    MainType GetMainType() const { return mMainType; }
    MainType GetElementType() const {
        return kArrayType == mMainType || kReferenceType == mMainType ? mElementType : mMainType;
    }
    ::Declaration* Declaration() const { return mDecl; }
    uint8_t GetDimensions() const { return IsArray() ? mDimensions : 0; }
    const QUORstring& GetTypeName() const { return mTypeName != nullptr ? *mTypeName : NoTypeName(); }

    bool IsArray() const {
        return kArrayType == mMainType || (kReferenceType == mMainType && kArrayType == mElementType);
    }
    bool RefCounted() const { return HasFlag(datatype_detail::kRc); }
    bool IsInteger() const { return HasFlag(datatype_detail::kInt); }
    bool IsFloat() const { return HasFlag(datatype_detail::kFlt); }
    bool IsNumeric() const { return HasFlag(datatype_detail::kNum); }
    bool IsSigned() const { return HasFlag(datatype_detail::kSgn); }
    bool IsExternalString() const { return HasFlag(datatype_detail::kExt); }

    uint32_t StorageSize() const {
        uint32_t size = mMainType < kQtyMainTypes ? datatype_detail::kTypeCodes[mMainType].size
                                                  : datatype_detail::kSizeUnknown;
        return size < datatype_detail::kSizeOfStructure ? size : StructureOrUnknownSize();
    }
    // Inline: every variable and temporary of a routine takes a slot.
    uint32_t AlignOffset(uint32_t offset) const { return AlignOffsetFor(offset, StorageSize()); }
    // As AlignOffset, for a type whose storage size is already read.
    static uint32_t AlignOffsetFor(uint32_t offset, uint32_t size) {
        if (0 == size) return offset;
        uint32_t alignment = size < 8 ? size : 8;
        // Plain types align to a power of two: a mask, not a division.
        if ((alignment & (alignment - 1)) == 0) return (offset + alignment - 1) & ~(alignment - 1);
        return ((offset + alignment - 1) / alignment) * alignment;
    }

    // Types without a name, element or dimensions are equal by code and declaration.
    bool operator==(const DataType& other) const {
        if (mMainType != other.mMainType) return false;
        if (kNamedType != mMainType && kReferenceType != mMainType && kArrayType != mMainType) {
            return mDecl == other.mDecl;
        }
        return ComposedEqual(other);
    }
    bool operator!=(const DataType& other) const { return !(*this == other); }

    DataType MakeArray(uint8_t dimensions) const;
    DataType MakeReference() const;
    DataType GetElementDataType() const;

    static DataType FromName(const QUORstring& name);

private:
    bool HasFlag(uint8_t flag) const {
        return mMainType < kQtyMainTypes && (datatype_detail::kTypeCodes[mMainType].flags & flag) != 0;
    }
    static const QUORstring& NoTypeName();
    uint32_t StructureOrUnknownSize() const;
    bool ComposedEqual(const DataType& other) const;

    MainType mMainType;
    MainType mElementType;
    MainType mSubType;
    uint8_t mDimensions;
    // A named type's name, kept once per spelling for the life of the
    // process, so a type copies as plain bytes; null for no name.
    const QUORstring* mTypeName;
    ::Declaration* mDecl;  // not owned, not locked
};

// The source name of a type, as declarations print it.
QUORstring TypeToName(const DataType& type);

// The brackets after an array's name: "()", "(,)", "(,,)" ...
QUORstring DimensionBrackets(uint8_t dimensions);
