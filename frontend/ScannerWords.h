// The scanner's words: the keyword table, and the names met during one
// scan, kept so that every use of a spelling shares one name string. A
// lookup of either allocates nothing.
#pragma once

#include <cstdint>

#include "engine/QUORstring.h"

// The token code of a keyword (letter case ignored), or 0.
int32_t KeywordCode(const char* text, uint32_t length);
// An identifier's name in UTF-8, made once per spelling and scan.
QUORstring SharedName(const char* text, uint32_t length);
// A new scan starts without names.
void ForgetNames();
