// MultiByteToWideChar, WideCharToMultiByte and IsValidCodePage: argument
// checks, the size-query form and the choice of codec.
#include "standin/win32/CodePageTables.h"
#include "standin/win32/TableCodec.h"
#include "standin/win32/Utf8Codec.h"
#include "standin/win32/Win32.h"

#include <new>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

namespace win32standin {
namespace {

// This page goes to the UTF-8 codec in both directions; the converters look up every other page
// number among the tables.
constexpr UINT kUtf8 = 65001;
constexpr UINT kUtf16LittleEndian = 1200;

// Windows' argument rules shared by both directions.
bool ValidArguments(DWORD flags, const void* in, int inLength, const void* out, int outLength) {
    // The only negative length let through is -1, so InputLength can cast any other length to
    // size_t without wrapping. A null output passes only together with capacity 0, which is the
    // size query.
    return flags == 0 && in != nullptr && inLength != 0 && inLength >= -1 && outLength >= 0 &&
           (out != nullptr || outLength == 0);
}

// With -1 the terminator is counted and converted: "ab" gives 3, so the output ends in a NUL as
// well. An explicit length is used as it stands, so embedded NULs are converted and no terminator
// is added.
size_t InputLength(const char* text, int length) {
    return length == -1 ? std::strlen(text) + 1 : static_cast<size_t>(length);
}

size_t InputLength(const char16_t* text, int length) {
    return length == -1 ? std::char_traits<char16_t>::length(text) + 1 : static_cast<size_t>(length);
}

// A zero capacity asks for the size; a result that does not fit fails.
template <typename String>
int Deliver(const String& result, typename String::value_type* out, int capacity) {
    // Tested before the cast, since a size beyond INT_MAX could not be returned as an int.
    if (result.size() > static_cast<size_t>(INT_MAX)) return 0;
    const int size = static_cast<int>(result.size());
    if (capacity == 0) return size;
    // This comes before the copy, so a buffer that is too small stays untouched: a result of 5
    // units with capacity 4 gives 0.
    if (size > capacity) return 0;
    std::copy(result.begin(), result.end(), out);
    return size;
}

}  // namespace
}  // namespace win32standin

using namespace win32standin;

namespace {

// The system functions fail with 0 when memory runs out; they never throw.
template <typename Conversion>
int ZeroWhenMemoryRunsOut(Conversion conversion) noexcept {
    // Only bad_alloc is turned into 0. As the function is noexcept, any other exception would end
    // the process.
    try {
        return conversion();
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

int ConvertToWide(UINT codePage, DWORD flags, const char* multiByte, int multiByteLength,
                  char16_t* wide, int wideLength) {
    // This has to come first, because InputLength reads the text when the length is -1 and so
    // needs a non-null pointer.
    if (!ValidArguments(flags, multiByte, multiByteLength, wide, wideLength)) return 0;
    // Through unsigned char, bytes from 0x80 up keep their values of 128 to 255 even where plain
    // char is signed.
    const auto* bytes = reinterpret_cast<const unsigned char*>(multiByte);
    const size_t length = InputLength(multiByte, multiByteLength);
    if (codePage == kUtf8) return Deliver(DecodeUtf8(bytes, length), wide, wideLength);
    const CodePageTable* table = FindCodePageTable(codePage);
    if (table == nullptr) return 0;
    return Deliver(DecodeWithTable(*table, bytes, length), wide, wideLength);
}

int ConvertFromWide(UINT codePage, DWORD flags, const char16_t* wide, int wideLength,
                    char* multiByte, int multiByteLength, const char* defaultChar,
                    BOOL* usedDefaultChar) {
    if (!ValidArguments(flags, wide, wideLength, multiByte, multiByteLength)) return 0;
    const size_t length = InputLength(wide, wideLength);
    if (codePage == kUtf8) {
        // UTF-8 has no default character; Windows refuses one.
        if (defaultChar != nullptr || usedDefaultChar != nullptr) return 0;
        return Deliver(EncodeUtf8(wide, length), multiByte, multiByteLength);
    }
    const CodePageTable* table = FindCodePageTable(codePage);
    if (table == nullptr) return 0;
    bool used = false;
    std::string result = EncodeWithTable(*table, wide, length, defaultChar, used);
    // Written before Deliver, so a size query and a result that does not fit report the flag too.
    // It is set to false when no default was used; the earlier returns of 0 leave the caller's
    // variable alone.
    if (usedDefaultChar != nullptr) *usedDefaultChar = used;
    return Deliver(result, multiByte, multiByteLength);
}

}  // namespace

int MultiByteToWideChar(UINT codePage, DWORD flags, const char* multiByte, int multiByteLength,
                        char16_t* wide, int wideLength) {
    return ZeroWhenMemoryRunsOut(
        [&] { return ConvertToWide(codePage, flags, multiByte, multiByteLength, wide, wideLength); });
}

int WideCharToMultiByte(UINT codePage, DWORD flags, const char16_t* wide, int wideLength,
                        char* multiByte, int multiByteLength, const char* defaultChar,
                        BOOL* usedDefaultChar) {
    return ZeroWhenMemoryRunsOut([&] {
        return ConvertFromWide(codePage, flags, wide, wideLength, multiByte, multiByteLength, defaultChar,
                               usedDefaultChar);
    });
}

// The two fixed numbers are accepted without a lookup; any other is valid exactly when a table is
// found for it.
BOOL IsValidCodePage(UINT codePage) {
    return codePage == kUtf8 || codePage == kUtf16LittleEndian || FindCodePageTable(codePage) != nullptr;
}
