// Script strings as the stand-in's own functions take and give them:
// arguments are the script's records, borrowed; results are new records
// with one reference, which the script's run time releases (so they are
// not the host's own strings and the string store does not keep them).
#pragma once

#include "host/QUORstringRecord.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace standin {

// The text of a script string in UTF-8; "" for null.
std::string ScriptTextUtf8(const QUORstringRecord* string);
// A new record of the bytes; null (the empty string) for no bytes. Throws
// std::bad_alloc when there is no memory for the record, so that a guarded
// entry raises instead of handing the script an empty string.
QUORstringRecord* NewScriptString(std::string_view bytes, uint32_t encoding = kEncodingUTF8);

// Byte offsets of the characters of UTF-8 text, one past the last at the end
// (a stray byte counts as one character).
std::basic_string<uint32_t> CharacterStarts(std::string_view utf8);
// The number of those characters, without building their offsets.
uint32_t CharacterCount(std::string_view utf8);
// The characters of a script string, read in place when its text is
// already UTF-8; 0 for null.
uint32_t ScriptCharacterCount(const QUORstringRecord* string);

// ASCII and Latin-1 letters folded; other characters unchanged.
std::string FoldCase(std::string_view utf8, bool upper);
// Three-way comparison: -1, 0 or 1.
int32_t CompareText(std::string_view a, std::string_view b, bool ignoreCase);

}  // namespace standin
