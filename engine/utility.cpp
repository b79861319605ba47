// Text utilities: C texts, case-blind comparison, number formatting, and
// memory copy and fill.
#include "engine/utility.h"

#include <array>
#include <cstdio>
#include <cstring>

namespace {

// Lower-case letters of the 8-bit Roman character set above 0x7F and their
// capitals; everything else above 0x7F maps to itself.
constexpr uint8_t kRomanCapitals[][2] = {
    {0x87, 0xE7}, {0x88, 0xCB}, {0x89, 0xE5}, {0x8A, 0x80}, {0x8B, 0xCC}, {0x8C, 0x81},
    {0x8D, 0x82}, {0x8E, 0x83}, {0x8F, 0xE9}, {0x90, 0xE6}, {0x91, 0xE8}, {0x92, 0xEA},
    {0x93, 0xED}, {0x94, 0xEB}, {0x95, 0xEC}, {0x96, 0x84}, {0x97, 0xEE}, {0x98, 0xF1},
    {0x99, 0xEF}, {0x9A, 0x85}, {0x9B, 0xCD}, {0x9C, 0xF2}, {0x9D, 0xF4}, {0x9E, 0xF3},
    {0x9F, 0x86}, {0xBE, 0xAE}, {0xBF, 0xAF}, {0xCF, 0xCE}, {0xD8, 0xD9}, {0xF5, 0x49},
};

constexpr std::array<uint8_t, 256> MakeUpperCaseTable() {
  std::array<uint8_t, 256> table{};
  for (int i = 0; i < 256; ++i) table[i] = static_cast<uint8_t>(i);
  for (int c = 'a'; c <= 'z'; ++c) table[c] = static_cast<uint8_t>(c - 'a' + 'A');
  for (const auto& pair : kRomanCapitals) table[pair[0]] = pair[1];
  return table;
}

constexpr std::array<uint8_t, 256> kUpperCaseTable = MakeUpperCaseTable();

uint8_t LowerASCII(uint8_t byte) {
  return (byte >= 'A' && byte <= 'Z') ? static_cast<uint8_t>(byte + ('a' - 'A')) : byte;
}

int Sign(int value) { return (value > 0) - (value < 0); }

// Folded bytes are compared as signed 8-bit values.
int CompareSigned(uint8_t a, uint8_t b) {
  return Sign(static_cast<int8_t>(a) - static_cast<int8_t>(b));
}

// Runs of equal length: lower-case folding, up to a NUL present in both.
int CompareEqualLengths(const uint8_t* a, const uint8_t* b, uint32_t length) {
  if (a == nullptr) return b == nullptr ? 0 : -1;
  if (b == nullptr) return 1;
  for (uint32_t i = 0; i < length; ++i) {
    uint8_t ca = LowerASCII(a[i]);
    uint8_t cb = LowerASCII(b[i]);
    if (ca != cb) return CompareSigned(ca, cb);
    if (ca == 0) return 0;
  }
  return 0;
}

// Runs of different lengths: upper-case table, then the longer is greater.
int CompareDifferentLengths(const uint8_t* a, uint32_t lengthA, const uint8_t* b,
                            uint32_t lengthB) {
  uint32_t shorter = lengthA < lengthB ? lengthA : lengthB;
  if (a == nullptr || b == nullptr) shorter = 0;
  for (uint32_t i = 0; i < shorter; ++i) {
    int order = CompareSigned(kUpperCaseTable[a[i]], kUpperCaseTable[b[i]]);
    if (order != 0) return order;
  }
  return lengthA > lengthB ? 1 : -1;
}

QUORstring ASCIIString(const char* text, uint32_t length) {
  QUORstring result;
  result.SetBytes(text, length);
  result.SetEncoding(kEncodingASCII);
  return result;
}

}  // namespace

uint32_t CStringLength(const char* text) {
  return text == nullptr ? 0 : static_cast<uint32_t>(std::strlen(text));
}

int CStringCompare(const char* a, const char* b) {
  if (a == nullptr) return b == nullptr ? 0 : -1;
  if (b == nullptr) return 1;
  return std::strcmp(a, b);
}

int CStringCompareNoCase(const char* a, const char* b) {
  if (a == nullptr) return b == nullptr ? 0 : -1;
  if (b == nullptr) return 1;
  const auto* pa = reinterpret_cast<const uint8_t*>(a);
  const auto* pb = reinterpret_cast<const uint8_t*>(b);
  for (;; ++pa, ++pb) {
    uint8_t ca = LowerASCII(*pa);
    uint8_t cb = LowerASCII(*pb);
    if (ca != cb) return ca < cb ? -1 : 1;
    if (ca == 0) return 0;
  }
}

int CompareTextNoCase(const void* a, uint32_t lengthA, const void* b, uint32_t lengthB) {
  const auto* pa = static_cast<const uint8_t*>(a);
  const auto* pb = static_cast<const uint8_t*>(b);
  if (lengthA == lengthB) return CompareEqualLengths(pa, pb, lengthA);
  return CompareDifferentLengths(pa, lengthA, pb, lengthB);
}

// Equal bytes need no folding; a NUL that both hold ends the comparison.
// Four equal bytes without a NUL are passed at once.
bool EqualTextNoCase(const void* a, const void* b, uint32_t length) {
  const auto* pa = static_cast<const uint8_t*>(a);
  const auto* pb = static_cast<const uint8_t*>(b);
  uint32_t i = 0;
  for (; length - i >= 4; i += 4) {
    uint32_t wordA, wordB;
    std::memcpy(&wordA, pa + i, 4);
    std::memcpy(&wordB, pb + i, 4);
    if (wordA != wordB || ((wordA - 0x01010101u) & ~wordA & 0x80808080u) != 0) break;
  }
  for (; i < length; ++i) {
    if (pa[i] == pb[i]) {
      if (pa[i] == 0) return true;
    } else if (LowerASCII(pa[i]) != LowerASCII(pb[i])) {
      return false;
    }
  }
  return true;
}

uint8_t UpperCaseByte(uint8_t byte) { return kUpperCaseTable[byte]; }

QUORstring IntegerToString(int32_t value) {
  char text[16];
  int length = std::snprintf(text, sizeof text, "%ld", static_cast<long>(value));
  return ASCIIString(text, static_cast<uint32_t>(length));
}

QUORstring DoubleToString(double value, bool exponent) {
  if (value == 0) value = 0.0;  // negative zero prints as "0"
  char text[64];
  std::snprintf(text, sizeof text, exponent ? "%e" : "%g", value);
  return ASCIIString(text, CStringLength(text));
}

// Every temporary of a compile is named by it: formatted by hand, not
// through the C library's format parser.
void FormatHex8(uint32_t value, char text[8]) {
  static const char kDigits[] = "0123456789ABCDEF";
  for (int i = 7; i >= 0; --i, value >>= 4) text[i] = kDigits[value & 0xF];
}

QUORstring HexString8(uint32_t value) {
  char text[8];
  FormatHex8(value, text);
  return ASCIIString(text, 8);
}

void ZeroBytes(void* address, uint32_t count) {
  if (count != 0) std::memset(address, 0, count);
}

void CopyBytes(void* destination, const void* source, uint32_t count) {
  if (count != 0) std::memmove(destination, source, count);
}

void FillBytes(void* address, uint8_t value, uint32_t count) {
  if (count != 0) std::memset(address, value, count);
}
