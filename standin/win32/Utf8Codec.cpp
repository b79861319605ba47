// UTF-8 to and from UTF-16, with the replacements Windows makes.
#include "standin/win32/Utf8Codec.h"

#include "standin/win32/Utf16Units.h"

#include <cstdint>

namespace win32standin {
namespace {

constexpr char16_t kReplacement = 0xFFFD;

// Values above 0xFFFF become a surrogate pair: U+1F600 less 0x10000 is 0xF600, whose upper bits
// 0x3D and lower ten bits 0x200 give D83D DE00.
void AppendCodePoint(std::u16string& out, uint32_t codePoint) {
    if (codePoint < 0x10000) {
        out += static_cast<char16_t>(codePoint);
    } else {
        codePoint -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (codePoint >> 10));
        out += static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF));
    }
}

// The lead byte takes the top bits and each further byte six more: U+20AC becomes E2 82 AC.
// Surrogates are not checked here; EncodeUtf8 pairs or replaces them first.
void AppendUtf8(std::string& out, uint32_t codePoint) {
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (codePoint >> 18));
        out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

// What a lead byte promises: the number of continuation bytes, the bits it
// carries and the allowed range of the first continuation byte (which rules
// out overlong forms, surrogates and values beyond U+10FFFF).
struct LeadByte {
    int continuations;
    uint32_t bits;
    unsigned char firstLow, firstHigh;
};

// False for bytes that cannot start a sequence: continuation bytes 80 to BF, C0 and C1, which
// could only begin overlong forms, and F5 upwards. In that case lead is left unset.
bool ReadLeadByte(unsigned char byte, LeadByte& lead) {
    if (byte >= 0xC2 && byte <= 0xDF) {
        lead = {1, byte & 0x1Fu, 0x80, 0xBF};
    } else if (byte >= 0xE0 && byte <= 0xEF) {
        // E0 needs at least A0 next, or the value would be below 0x800; ED stops at 9F, just short
        // of U+D800.
        lead = {2, byte & 0x0Fu, static_cast<unsigned char>(byte == 0xE0 ? 0xA0 : 0x80),
                static_cast<unsigned char>(byte == 0xED ? 0x9F : 0xBF)};
    } else if (byte >= 0xF0 && byte <= 0xF4) {
        // F0 needs at least 90 next to reach U+10000; F4 stops at 8F, which ends the range at
        // U+10FFFF.
        lead = {3, byte & 0x07u, static_cast<unsigned char>(byte == 0xF0 ? 0x90 : 0x80),
                static_cast<unsigned char>(byte == 0xF4 ? 0x8F : 0xBF)};
    } else {
        return false;
    }
    return true;
}

}  // namespace

std::u16string DecodeUtf8(const unsigned char* bytes, size_t length) {
    std::u16string out;
    // Enough for any input, as no sequence yields more units than it has bytes: four bytes make
    // two units.
    out.reserve(length);
    size_t i = 0;
    while (i < length) {
        unsigned char byte = bytes[i++];
        LeadByte lead;
        if (byte < 0x80) {
            out += byte;
            continue;
        }
        if (!ReadLeadByte(byte, lead)) {
            out += kReplacement;
            continue;
        }
        uint32_t codePoint = lead.bits;
        unsigned char low = lead.firstLow, high = lead.firstHigh;
        int read = 0;
        // A byte out of range is not consumed, so the outer loop reads it afresh: E2 82 41 gives
        // one U+FFFD and then 'A'.
        while (read < lead.continuations && i < length && bytes[i] >= low && bytes[i] <= high) {
            codePoint = (codePoint << 6) | (bytes[i++] & 0x3Fu);
            // The narrowed range applies to the first continuation byte only; later ones may be
            // anything from 80 to BF.
            low = 0x80;
            high = 0xBF;
            ++read;
        }
        // Input that ends in the middle of a sequence also falls short here and gives a single
        // replacement.
        if (read == lead.continuations) {
            AppendCodePoint(out, codePoint);
        } else {
            out += kReplacement;
        }
    }
    return out;
}

std::string EncodeUtf8(const char16_t* units, size_t length) {
    std::string out;
    // Only a starting size: a single unit can need three bytes, and the string grows as required.
    out.reserve(length);
    for (size_t i = 0; i < length; ++i) {
        char16_t unit = units[i];
        // The bounds test precedes the look at the next unit, so a high surrogate at the very end
        // counts as lone.
        if (IsHighSurrogate(unit) && i + 1 < length && IsLowSurrogate(units[i + 1])) {
            // The increment consumes the low surrogate, so the loop does not meet it again as a
            // lone one. D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
            AppendUtf8(out, 0x10000 + ((unit - 0xD800u) << 10) + (units[++i] - 0xDC00u));
        } else if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) {
            AppendUtf8(out, kReplacement);
        } else {
            AppendUtf8(out, unit);
        }
    }
    return out;
}

}  // namespace win32standin
