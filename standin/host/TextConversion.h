// Text conversion between the host's string encodings, through the Windows
// stand-in's code-page conversions with UTF-16 in between. Encodings that
// name no code page keep their bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace standin {

std::string ConvertText(std::string_view bytes, uint32_t fromEncoding, uint32_t toEncoding);

}  // namespace standin
