// Text utilities of the engine: C texts, case-blind comparison of byte
// runs, numbers formatted into engine strings, and memory copy and fill.
#pragma once

#include <cstdint>

#include "engine/QUORstring.h"

// Bytes before the NUL; 0 for a null text.
uint32_t CStringLength(const char* text);

// Byte comparison; a null text sorts before any text, two nulls are equal.
int CStringCompare(const char* a, const char* b);

// As CStringCompare with the ASCII letters folded; -1, 0 or 1.
int CStringCompareNoCase(const char* a, const char* b);

// Case-blind three-way comparison of two byte runs: -1, 0 or 1. Runs of
// different lengths are never equal.
int CompareTextNoCase(const void* a, uint32_t lengthA, const void* b, uint32_t lengthB);
// Whether CompareTextNoCase finds two runs of this one length equal.
bool EqualTextNoCase(const void* a, const void* b, uint32_t length);

// The byte that case-blind comparison of runs of different lengths uses for
// a byte: ASCII and 8-bit Roman lower-case letters give their capitals.
uint8_t UpperCaseByte(uint8_t byte);

// Decimal text of the value, marked ASCII.
QUORstring IntegerToString(int32_t value);

// "%e" when exponent is set, "%g" otherwise; a zero prints as positive
// zero; at most 63 characters; marked ASCII.
QUORstring DoubleToString(double value, bool exponent);

// Eight upper-case hexadecimal digits, marked ASCII.
QUORstring HexString8(uint32_t value);
// The same digits written into text, unterminated.
void FormatHex8(uint32_t value, char text[8]);

void ZeroBytes(void* address, uint32_t count);
// Overlapping ranges are copied as if through a temporary buffer.
void CopyBytes(void* destination, const void* source, uint32_t count);
void FillBytes(void* address, uint8_t value, uint32_t count);
