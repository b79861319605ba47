// The scanner's words: the keyword table, and the names met during one
// scan, kept so that every use of a spelling shares one name string. A
// lookup of either allocates nothing.
#pragma once

#include <array>
#include <cstdint>

#include "engine/QUORstring.h"

// Every byte with ASCII lower-case letters made upper-case, as a table:
// the scanner folds each byte of every word it reads.
constexpr std::array<uint8_t, 256> MakeFoldedBytes() {
  std::array<uint8_t, 256> folded{};
  for (uint32_t c = 0; c < 256; ++c) folded[c] = static_cast<uint8_t>(c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c);
  return folded;
}
inline constexpr std::array<uint8_t, 256> kFoldedBytes = MakeFoldedBytes();
constexpr uint8_t FoldASCIILetter(uint8_t c) { return kFoldedBytes[c]; }
// The hash both tables file a word under, taken once per word read: each
// byte in turn, ASCII letters folded, so the scanner takes it as it reads.
constexpr uint32_t WordHashStep(uint32_t hash, uint8_t c) { return hash * 31 + FoldASCIILetter(c); }
// Equal bytes, ASCII letters folded: the letter-case rule of keywords and
// directive words, which are ASCII.
inline bool SameWordFolded(const char* a, const char* b, uint32_t length) {
  for (uint32_t i = 0; i < length; ++i) {
    if (FoldASCIILetter(static_cast<uint8_t>(a[i])) != FoldASCIILetter(static_cast<uint8_t>(b[i]))) return false;
  }
  return true;
}
// The token code of a keyword (letter case ignored), or 0.
int32_t KeywordCode(const char* text, uint32_t length, uint32_t hash);
// An identifier's name in UTF-8, made once per spelling and scan.
QUORstring SharedName(const char* text, uint32_t length, uint32_t hash);
// A new scan starts without names.
void ForgetNames();
