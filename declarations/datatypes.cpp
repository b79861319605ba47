// DataType queries, derivations, names and sizes, all driven by the one
// table of type codes in TypeCodes.def.
#include "declarations/datatypes.h"

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>
#include <unordered_map>

#include "declarations/Declaration.h"
#include "declarations/StructureDeclaration.h"
#include "engine/EngineAssert.h"
#include "engine/stringmap.h"

namespace datatype_detail {

const TypeCodeInfo kTypeCodes[kQtyMainTypes] = {
#define QUOR_TYPE(code, constant, printed, size, flags, ...) {printed, size, flags},
#include "declarations/TypeCodes.def"
};

constexpr uint32_t kTypeCodeRows = 0
#define QUOR_TYPE(...) +1
#include "declarations/TypeCodes.def"
    ;
static_assert(kTypeCodeRows == kQtyMainTypes, "one row per main type code");

}  // namespace datatype_detail

namespace {

using namespace datatype_detail;

const TypeCodeInfo* InfoOf(uint8_t code) {
    return code < kQtyMainTypes ? &kTypeCodes[code] : nullptr;
}

QUORstring AsciiText(const char* text) {
    return QUORstring(text);
}

// Type names written in the programs compiled, each spelling and encoding
// once, each in a record of its own that no other string shares.
const QUORstring* KeptTypeName(const QUORstring& name) {
    if (name.Length() == 0) return nullptr;
    static std::unordered_map<std::string, std::unique_ptr<QUORstring>> kept;
    uint32_t encoding = name.Encoding();
    std::string key(reinterpret_cast<const char*>(&encoding), sizeof encoding);
    key.append(name.CString(), name.Length());
    std::unique_ptr<QUORstring>& held = kept[key];
    if (!held) {
        held.reset(new QUORstring);
        held->SetBytes(name.CString(), name.Length());
        held->SetEncoding(encoding);
    }
    return held.get();
}

// Process-wide, case-blind: source type name to main type code. Every type
// written and many names are looked up here: with a prime bin count no two
// built-in names share a bin, so a lookup compares one name at most.
stringmap<uint8_t>& TypeNameTable() {
    static stringmap<uint8_t> table(257);
    static bool filled = false;
    if (!filled) {
        filled = true;
#define QUOR_SOURCE_NAME(name, constant) table.SetEntry(AsciiText(name), constant);
#include "declarations/TypeCodes.def"
    }
    return table;
}

// The source type names again, for names written in plain ASCII: for them
// the table's case-blind comparison is ASCII letter folding. Nearly every
// type written is looked up here: no two built-in names share their
// length, first and last letter, so those pick the one slot the name can
// be in, and one comparison ends the search.
namespace source_names {

struct SourceTypeName {
    const char* text;
    uint32_t length;
    uint8_t code;
};

constexpr SourceTypeName kTexts[] = {
#define QUOR_SOURCE_NAME(name, constant) {name, sizeof(name) - 1, constant},
#include "declarations/TypeCodes.def"
};

constexpr char FoldASCII(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

constexpr uint32_t kLongest = 11;
constexpr uint32_t kSlotBits = 6;
constexpr uint32_t kSlots = 1u << kSlotBits;

// A name matches its slot where each byte, with the slot's mask bit set
// (0x20 over letters, nothing over digits), is the slot's byte: letters
// match in either case, and bytes above 0x7F never.
struct Slot {
    uint32_t length = 0;  // 0: empty
    char lower[kLongest] = {};
    char mask[kLongest] = {};
    uint8_t code = 0;
};

constexpr uint32_t SlotOf(uint32_t multiplier, uint32_t length, char first, char last) {
    uint32_t key = (static_cast<uint8_t>(FoldASCII(first)) << 16) | (static_cast<uint8_t>(FoldASCII(last)) << 8) | length;
    return (key * multiplier) >> (32 - kSlotBits);
}

constexpr bool SpreadsApart(uint32_t multiplier) {
    bool taken[kSlots] = {};
    for (const SourceTypeName& name : kTexts) {
        uint32_t at = SlotOf(multiplier, name.length, name.text[0], name.text[name.length - 1]);
        if (taken[at]) return false;
        taken[at] = true;
    }
    return true;
}

// The first odd multiplier from the golden ratio's that gives every name a
// slot of its own.
constexpr uint32_t FindMultiplier() {
    for (uint32_t multiplier = 0x9E3779B1u, tries = 0; tries < 100000; multiplier += 2, ++tries) {
        if (SpreadsApart(multiplier)) return multiplier;
    }
    return 0;
}

constexpr uint32_t kMultiplier = FindMultiplier();
static_assert(kMultiplier != 0, "two source type names share length, first and last letter: widen the slot table");

constexpr bool FitsSlots() {
    for (const SourceTypeName& name : kTexts) {
        if (name.length == 0 || name.length > kLongest) return false;
    }
    return true;
}
static_assert(FitsSlots(), "source type name longer than its slot");

constexpr std::array<Slot, kSlots> MakeSlots() {
    std::array<Slot, kSlots> slots{};
    for (const SourceTypeName& name : kTexts) {
        Slot& slot = slots[SlotOf(kMultiplier, name.length, name.text[0], name.text[name.length - 1])];
        slot.length = name.length;
        for (uint32_t i = 0; i < name.length; ++i) {
            char c = FoldASCII(name.text[i]);
            bool letter = c >= 'A' && c <= 'Z';
            slot.lower[i] = letter ? static_cast<char>(c | 0x20) : c;
            slot.mask[i] = letter ? 0x20 : 0;
        }
        slot.code = name.code;
    }
    return slots;
}

constexpr std::array<Slot, kSlots> kSlotTable = MakeSlots();

uint32_t WordAt(const char* bytes, uint32_t at) {
    uint32_t word;
    std::memcpy(&word, bytes + at, sizeof word);
    return word;
}

bool MatchesWordAt(const Slot& slot, const char* text, uint32_t at) {
    return (WordAt(text, at) | WordAt(slot.mask, at)) == WordAt(slot.lower, at);
}

// Four bytes at a time, the last word overlapping the one before it: every
// read lies inside the name and inside the slot.
bool MatchesSlot(const Slot& slot, const char* text, uint32_t length) {
    if (slot.length != length) return false;
    if (length < 4) {
        for (uint32_t i = 0; i < length; ++i) {
            if ((text[i] | slot.mask[i]) != slot.lower[i]) return false;
        }
        return true;
    }
    return MatchesWordAt(slot, text, 0) && MatchesWordAt(slot, text, length - 4) &&
           (length <= 8 || MatchesWordAt(slot, text, 4));
}

bool AllASCII(const char* text, uint32_t length) {
    for (uint32_t i = 0; i < length; ++i) {
        if (static_cast<uint8_t>(text[i]) > 0x7F) return false;
    }
    return true;
}

}  // namespace source_names

enum class PlainNameMatch : uint8_t { kFound, kAbsent, kNotPlain };

// kNotPlain for names the table must judge: other encodings, and bytes
// above 0x7F (some of which fold to ASCII letters).
PlainNameMatch MatchPlainSourceName(const QUORstring& name, uint8_t* code) {
    using namespace source_names;
    const QUORstringRecord* record = name.Record();
    uint32_t encoding = record != nullptr ? record->encoding : kEncodingASCII;
    if (encoding != kEncodingASCII && encoding != kEncodingUTF8) return PlainNameMatch::kNotPlain;
    const char* text = name.CString();
    uint32_t length = name.Length();
    if (length != 0 && length <= kLongest) {
        const Slot& slot = kSlotTable[SlotOf(kMultiplier, length, text[0], text[length - 1])];
        if (MatchesSlot(slot, text, length)) {
            *code = slot.code;
            return PlainNameMatch::kFound;
        }
    }
    return AllASCII(text, length) ? PlainNameMatch::kAbsent : PlainNameMatch::kNotPlain;
}

}  // namespace

DataType::DataType(MainType mainType, ::Declaration* decl)
    : mMainType(mainType), mElementType(kNoType), mSubType(kNoType), mDimensions(0), mDecl(decl) {
    if (!ENGINE_ASSERT(decl)) return;
    if (kObjectType == mainType) {
        ENGINE_ASSERT(decl->IsA( Declaration::kClass ) or decl->IsA( Declaration::kInterface ));
    } else if (kStructureType == mainType) {
        ENGINE_ASSERT(decl->IsA( Declaration::kStructure ));
    } else {
        ENGINE_ASSERT(decl->IsA( Declaration::kEnum ));
    }
}

static_assert(std::is_trivially_copyable<DataType>::value, "types are copied by the million: plain bytes");

DataType::DataType(const QUORstring& typeName)
    : mMainType(kNamedType), mElementType(kNoType), mSubType(kNoType), mDimensions(0),
      mTypeName(KeptTypeName(typeName)), mDecl(nullptr) {}

const QUORstring& DataType::NoTypeName() {
    static const QUORstring none;
    return none;
}

uint32_t DataType::StructureOrUnknownSize() const {
    const TypeCodeInfo* info = InfoOf(mMainType);
    if (info && kSizeOfStructure == info->size) {
        if (!ENGINE_ASSERT(mDecl)) return 0;
        if (!ENGINE_ASSERT(mDecl->IsA( Declaration::kStructure ))) return 0;
        return static_cast<StructureDeclaration*>(mDecl)->GetSize();
    }
    QUORstring message = AsciiText("failed assertion: \rStorageSize of unknown type (");
    message += TypeToName(*this);
    message += ")";
    ReportAssertion(message.CString(), "datatypes", __LINE__);
    return 4;
}

bool DataType::ComposedEqual(const DataType& other) const {
    switch (mMainType) {
    case kNamedType:
        return mTypeName == other.mTypeName || 0 == GetTypeName().Compare(other.GetTypeName());
    case kReferenceType:
        return GetElementDataType() == other.GetElementDataType();
    case kArrayType:
        return mDimensions == other.mDimensions && GetElementDataType() == other.GetElementDataType();
    default:
        return mDecl == other.mDecl;
    }
}

DataType DataType::MakeArray(uint8_t dimensions) const {
    ENGINE_ASSERT(dimensions > 0);
    ENGINE_ASSERT(kArrayType != mMainType);
    ENGINE_ASSERT(0 == mDimensions);
    ENGINE_ASSERT(kReferenceType != mMainType);
    DataType array(*this);
    array.mMainType = kArrayType;
    array.mElementType = mMainType;
    array.mSubType = kNoType;
    array.mDimensions = dimensions;
    return array;
}

DataType DataType::MakeReference() const {
    ENGINE_ASSERT(kReferenceType != mMainType);
    ENGINE_ASSERT(kNoType == mSubType);
    DataType reference(*this);
    reference.mMainType = kReferenceType;
    reference.mElementType = mMainType;
    reference.mSubType = mElementType;
    return reference;
}

DataType DataType::GetElementDataType() const {
    DataType element(*this);
    if (kArrayType == mMainType) {
        element.mMainType = mElementType;
        element.mElementType = mSubType;
        element.mSubType = kNoType;
        element.mDimensions = 0;
    } else if (kReferenceType == mMainType) {
        element.mMainType = mElementType;
        element.mElementType = mSubType;
        element.mSubType = kNoType;
    } else {
        ENGINE_ASSERT(0);
        return DataType();
    }
    return element;
}

DataType DataType::FromName(const QUORstring& name) {
    uint8_t code = kNoType;
    PlainNameMatch match = MatchPlainSourceName(name, &code);
    if (match == PlainNameMatch::kFound) return DataType(MainType(code));
    if (match == PlainNameMatch::kNotPlain && TypeNameTable().GetEntry(name, &code)) return DataType(MainType(code));
    return DataType(name);
}

QUORstring TypeToName(const DataType& type) {
    if (kReferenceType == type.GetMainType()) return TypeToName(type.GetElementDataType());
    if (kArrayType == type.GetMainType()) {
        return TypeToName(type.GetElementDataType()) + DimensionBrackets(type.GetDimensions());
    }
    if (type.Declaration()) return type.Declaration()->GetName();
    if (kNamedType == type.GetMainType()) return type.GetTypeName();
    const TypeCodeInfo* info = InfoOf(type.GetMainType());
    return AsciiText(info ? info->printed : "Unknown Type");
}

QUORstring DimensionBrackets(uint8_t dimensions) {
    QUORstring brackets("(");
    for (uint8_t i = 1; i < dimensions; ++i) brackets += ",";
    brackets += ")";
    return brackets;
}
