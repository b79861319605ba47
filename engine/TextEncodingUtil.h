// Text encodings: which encoding a join of two strings takes, conversion of
// strings between encodings through the system's code pages, the code page
// of an encoding number, and the system encoding.
#pragma once

#include <cstdint>

#include "engine/QUORstring.h"

// The encoding of the ANSI code page, worked out once.
uint32_t SystemTextEncoding();
// The encoding of the ANSI code page, for every name.
uint32_t EncodingFromName(const char* name);

// The Windows code page of an encoding; false when it has none or the
// system does not know it.
bool EncodingToCodePage(uint32_t* codePage, uint32_t encoding);

// The encoding of a join of texts in a and b, converting nothing;
// kEncodingUnset when no single encoding fits both.
uint32_t CombineEncodings(uint32_t a, uint32_t b);

// Whether texts in encodings a and b (both non-empty) join byte for byte,
// with *joined the encoding of the join; false when one must be converted.
bool JoinsAsTheyStand(uint32_t a, uint32_t b, uint32_t* joined);

// Converts both strings in place to one encoding and returns it;
// kEncodingUnset, with both strings unchanged, when that fails.
uint32_t MakeCommonEncoding(QUORstring* s1, QUORstring* s2);

// s in the target encoding (shared when nothing needs converting); the
// empty string when the conversion fails.
QUORstring ConvertStringEncoding(const QUORstring& s, uint32_t target);

// A new record (one reference for the caller) with the text of record
// converted from one encoding to another; null when that fails.
QUORstringRecord* ConvertRecord(QUORstringRecord* record, uint32_t from, uint32_t to);

class TextValidator {
 public:
  virtual ~TextValidator() = default;
  virtual bool IsValid(const uint8_t* bytes, uint32_t length) const = 0;
};

// Accepts text whose bytes are all below 0x80.
class ASCIIValidator : public TextValidator {
 public:
  static const ASCIIValidator& Instance();
  bool IsValid(const uint8_t* bytes, uint32_t length) const override;
};

// The byte at *position (0 to 255), advancing the position; -1 at the end
// of the text or for a null record.
int32_t NextByte(const QUORstringRecord* record, uint32_t* position);
