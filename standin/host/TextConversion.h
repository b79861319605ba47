// Text conversion between the host's string encodings, as far as the
// stand-in needs it: ASCII, UTF-8, UTF-16 (little-endian) and the Western
// single-byte code page, taken as Latin-1. Other encodings keep their bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace standin {

std::string ConvertText(std::string_view bytes, uint32_t fromEncoding, uint32_t toEncoding);

}  // namespace standin
