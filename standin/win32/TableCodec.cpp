// Conversion between a table-driven code page and UTF-16. The reverse
// (character to code) index of a page is built on its first encoding.
#include "standin/win32/TableCodec.h"

#include "standin/win32/Utf16Units.h"

#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace win32standin {
namespace {

// Decoding walks the bytes and reads the page's tables directly, while encoding needs the opposite
// direction and looks characters up in a 65,536-entry index made from the same tables. Indexes are
// cached by table address, so a table must stay in place and unchanged once it has been used for
// encoding. Gaps are marked by kUndefinedUnit on the way in and by kNoCode on the way out.
constexpr uint16_t kNoCode = 0xFFFF;  // no page has the trail byte 0xFF

// Code of every BMP character: a byte, or lead << 8 | trail.
using ReverseIndex = std::vector<uint16_t>;

std::unique_ptr<ReverseIndex> BuildReverseIndex(const CodePageTable& table) {
    auto index = std::make_unique<ReverseIndex>(0x10000, kNoCode);
    auto add = [&](char16_t unit, uint16_t code) {
        // The first code added wins. Single bytes go in before pairs and both in rising order, so
        // a character with several codes keeps the lowest.
        if (unit != kUndefinedUnit && (*index)[unit] == kNoCode) (*index)[unit] = code;
    };
    for (unsigned byte = 0; byte < 0x100; ++byte) add(table.singleBytes[byte], byte);
    for (unsigned lead = 0x80; lead < 0x100; ++lead) {
        const char16_t* row = table.LeadRow(lead);
        if (row == nullptr) continue;
        for (unsigned trail = table.trailFirst; trail <= table.trailLast; ++trail) {
            // Rows start at trailFirst, not at 0. Lead 0x81 with trail 0x40 becomes code 0x8140.
            add(row[trail - table.trailFirst], (lead << 8) | trail);
        }
    }
    // Overrides come last and overwrite without a test, because they must beat the lowest-code
    // rule above.
    for (size_t i = 0; i < table.overrideCount; ++i) {
        (*index)[table.overrides[i].unicode] = table.overrides[i].code;
    }
    return index;
}

const ReverseIndex& ReverseIndexOf(const CodePageTable& table) {
    static std::mutex mutex;
    static std::unordered_map<const CodePageTable*, std::unique_ptr<ReverseIndex>> indexes;
    // Held while the index is built, so threads encoding the same page for the first time build it
    // once. The returned reference outlives the lock because entries are never removed or replaced
    // and each index has its own heap block.
    std::lock_guard<std::mutex> lock(mutex);
    std::unique_ptr<ReverseIndex>& index = indexes[&table];
    if (!index) index = BuildReverseIndex(table);
    return *index;
}

void AppendCode(std::string& out, uint16_t code) {
    if (code > 0xFF) out += static_cast<char>(code >> 8);
    out += static_cast<char>(code & 0xFF);
}

char16_t DecodePair(const CodePageTable& table, const char16_t* row, unsigned char trail) {
    if (trail < table.trailFirst || trail > table.trailLast) return kUndefinedUnit;
    return row[trail - table.trailFirst];
}

}  // namespace

std::u16string DecodeWithTable(const CodePageTable& table, const unsigned char* bytes, size_t length) {
    std::u16string out;
    out.reserve(length);
    size_t i = 0;
    while (i < length) {
        unsigned char byte = bytes[i++];
        const char16_t* row = table.LeadRow(byte);
        if (row == nullptr) {
            out += table.singleBytes[byte];
            continue;
        }
        // A lead byte at the very end of the input has no partner and decodes as undefined.
        char16_t unit = i < length ? DecodePair(table, row, bytes[i]) : kUndefinedUnit;
        // The second byte is consumed only if the pair is defined. If 0x81 0x20 is not, the output
        // is U+FFFD followed by whatever 0x20 decodes to.
        if (unit != kUndefinedUnit) ++i;
        out += unit;
    }
    return out;
}

std::string EncodeWithTable(const CodePageTable& table, const char16_t* units, size_t length,
                            const char* defaultChar, bool& usedDefaultChar) {
    const ReverseIndex& index = ReverseIndexOf(table);
    // An empty defaultChar is not the same as null: its first byte is NUL, and that is what gets
    // written.
    const char replacement = defaultChar != nullptr ? *defaultChar : static_cast<char>(index[u'?']);
    std::string out;
    out.reserve(length);
    usedDefaultChar = false;
    for (size_t i = 0; i < length; ++i) {
        char16_t unit = units[i];
        uint16_t code = kNoCode;
        if (IsHighSurrogate(unit) && i + 1 < length && IsLowSurrogate(units[i + 1])) {
            // Skipping the low half while code stays kNoCode gives one replacement for the whole
            // pair. A lone surrogate matches neither branch and also gets one.
            ++i;
        } else if (!IsHighSurrogate(unit) && !IsLowSurrogate(unit)) {
            code = index[unit];
        }
        if (code == kNoCode) {
            out += replacement;
            usedDefaultChar = true;
        } else {
            AppendCode(out, code);
        }
    }
    return out;
}

}  // namespace win32standin
