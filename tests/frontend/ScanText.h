// Test helper: a source fragment's token stream as one line of text, so a
// table of cases reads as fragment and expected tokens side by side.
#pragma once

#include <string>

#include "frontend/Scanner.h"

// Identifiers as "id:name", keywords by their text, literals as "int",
// "real", "str", "color", "unterm", the tokens ":=" ">=" "<=" "<>", "EOL",
// "_" (continuation), "overlong", characters as themselves; ends at the
// end of the text.
inline std::string TokenName(int32_t token) {
  switch (token) {
#define KEYWORD(code, text, constant) \
  case code:                          \
    return text;
#include "frontend/Keywords.def"
    case kIdentifierToken:
      return std::string("id:") + CurrentTokenValue().Name().CString();
    case kIntegerToken: return "int";
    case kRealToken: return "real";
    case kStringToken: return "str";
    case kColorToken: return "color";
    case kUnterminatedStringToken: return "unterm";
    case kAssignToken: return ":=";
    case kGreaterEqualToken: return ">=";
    case kLessEqualToken: return "<=";
    case kNotEqualToken: return "<>";
    case kEndOfLineToken: return "EOL";
    case kLineContinuationToken: return "_";
    case kOverlongToken: return "overlong";
    default:
      return std::string(1, static_cast<char>(token));
  }
}

// The tokens from where the scanner stands to the end of the text.
inline std::string RestOfStream() {
  std::string stream;
  for (int32_t token = NextToken(); token != kEndOfTextToken; token = NextToken()) {
    if (!stream.empty()) stream += ' ';
    stream += TokenName(token);
  }
  return stream;
}

inline std::string ScanText(const char* text) {
  StartScanning(text);
  return RestOfStream();
}
