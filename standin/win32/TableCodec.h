// Conversion between a table-driven code page and UTF-16.
#pragma once

#include "standin/win32/CodePageTables.h"

#include <string>

namespace win32standin {

// Undefined bytes become U+FFFD; a lead byte whose pair is undefined becomes
// U+FFFD alone and the byte after it is read afresh.
std::u16string DecodeWithTable(const CodePageTable& table, const unsigned char* bytes, size_t length);

// Characters the page lacks (a surrogate pair counting as one) become
// defaultChar's first byte, or the page's '?' when defaultChar is null.
std::string EncodeWithTable(const CodePageTable& table, const char16_t* units, size_t length,
                            const char* defaultChar, bool& usedDefaultChar);

}  // namespace win32standin
