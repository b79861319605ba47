// Byte-wise converters between Shift-JIS and the two other Japanese
// encodings, EUC-JP and ISO-2022-JP, and the JIS pair arithmetic under them.
#pragma once

#include <cstdint>
#include <string>

struct BytePair {
  uint8_t first;
  uint8_t second;
};

// A JIS X 0208 pair (both bytes 0x21 to 0x7E) and its Shift-JIS form.
BytePair JisToShiftJis(BytePair jis);
// The inverse, for a Shift-JIS lead 0x81-0x9F or 0xE0-0xEF and a trail
// 0x40-0xFC other than 0x7F.
BytePair ShiftJisToJis(BytePair shiftJis);

// Bytes that form no character of the source are copied as they stand; a
// character the target lacks becomes '?'.
std::string EucJpToShiftJis(const std::string& eucJp);
std::string ShiftJisToEucJp(const std::string& shiftJis);
std::string Iso2022JpToShiftJis(const std::string& iso2022Jp);
std::string ShiftJisToIso2022Jp(const std::string& shiftJis);
