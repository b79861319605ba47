// The scanner's words: the keyword table, and the names met during one
// scan, kept so that every use of a spelling shares one name string. A
// lookup of either allocates nothing.
#pragma once

#include <cstdint>

#include "engine/QUORstring.h"

// The hash both tables file a word under, taken once per word read: each
// byte in turn, ASCII letters folded, so the scanner takes it as it reads.
inline uint32_t WordHashStep(uint32_t hash, uint8_t c) {
  return hash * 31 + (c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - ('a' - 'A')) : c);
}
// The token code of a keyword (letter case ignored), or 0.
int32_t KeywordCode(const char* text, uint32_t length, uint32_t hash);
// An identifier's name in UTF-8, made once per spelling and scan.
QUORstring SharedName(const char* text, uint32_t length, uint32_t hash);
// A new scan starts without names.
void ForgetNames();
