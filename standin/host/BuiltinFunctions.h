// The host's built-in functions that scripts call by link name, the ones
// the stand-in implements itself: string functions and conversions, ticks.
// Character-wise functions count UTF-8 characters and compare letters
// case-blind; their byte-wise forms (the names without "DBCS", or ending in
// B) count bytes and compare bytes. Positions count from 1. Arrays are the
// script engine's records: Join and the ParamArray of Max and Min read
// them, Split makes its String array with the engine's CreateArray.
#pragma once

namespace standin {

// The function of that link name; null when the stand-in has none.
void* FindBuiltinFunction(const char* linkName);

}  // namespace standin
