// UTF-8 to and from UTF-16, with the replacements Windows makes.
#pragma once

#include <cstddef>
#include <string>

namespace win32standin {

// Each maximal invalid subsequence becomes one U+FFFD.
std::u16string DecodeUtf8(const unsigned char* bytes, size_t length);

// A lone surrogate becomes U+FFFD.
std::string EncodeUtf8(const char16_t* units, size_t length);

}  // namespace win32standin
