// What the declaration miner reads from a token: its text and its literal
// value, and the literal forms that constants and parameter defaults share.
#pragma once

#include <cstdint>
#include <functional>

#include "codegen/InterRep.h"
#include "declarations/datatypes.h"
#include "engine/QUORstring.h"

// The text of the current literal's value (a string literal's text); empty
// for every other token, identifiers included.
QUORstring MinedLiteralText();
// An identifier spelled so in any letter case.
bool IsMinedWord(int32_t token, const char* word);
// Both forms of "=" that the scanner hands out.
bool IsEqualsToken(int32_t token);

// A literal of a constant or a default value, with the type it keeps.
struct MinedLiteral {
  bool isLiteral = false;
  ConstantValue value;
  DataType type;
};

// The literal that the token (already read) starts: True, False, Nil, an
// integer, real, string or colour literal; "-" before a number negates it.
// Integers keep their own size, so 64-bit values are not cut to 32 bits.
MinedLiteral MineLiteral(int32_t token, bool negate);

// The rest of the line is passed over, unless the last token read ended it
// (an End that closes nothing, a member line read in part).
void SkipLineUnlessEnded(int32_t word);

// The lines of an enum or structure block, up to End followed by the ender
// or the end of input: a line that starts with an identifier is handed to
// mineMember with the identifier as current token; other lines are passed
// over.
void MineIdentifierLines(int32_t ender, const std::function<void()>& mineMember);
