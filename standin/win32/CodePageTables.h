// Layout of the generated code-page tables (CodePageTables.inc) and their lookup.
#pragma once

#include "standin/win32/Win32.h"

#include <cstddef>
#include <cstdint>

namespace win32standin {

// Marks a byte or byte pair that the page leaves undefined.
constexpr char16_t kUndefinedUnit = 0xFFFD;

// A character that encodes to another code than the lowest one decoding to
// it, or that encodes without decoding back. Codes above 0xFF are byte pairs.
struct EncodeOverride {
    char16_t unicode;
    uint16_t code;
};

struct CodePageTable {
    UINT codePage;
    const char16_t* singleBytes;         // 256 units; undefined at lead bytes
    const char16_t* const* leadRows;     // 128 rows for leads 0x80..0xFF (null: none); null for single-byte pages
    uint8_t trailFirst, trailLast;       // trail bytes a row covers
    const EncodeOverride* overrides;
    size_t overrideCount;

    bool IsDoubleByte() const { return leadRows != nullptr; }
    const char16_t* LeadRow(uint8_t byte) const {
        return IsDoubleByte() && byte >= 0x80 ? leadRows[byte - 0x80] : nullptr;
    }
};

// The table of a code page, or null when the stand-in has none.
const CodePageTable* FindCodePageTable(UINT codePage);

}  // namespace win32standin
