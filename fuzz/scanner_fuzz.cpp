// Fuzz target: any byte string scanned to its end, with the directive
// skips and the look-ahead mixed in, must end, never report an internal
// assertion and keep the line counter within the text's line ends.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine/EngineAssert.h"
#include "frontend/ParseStart.h"
#include "frontend/Scanner.h"
#include "frontend/SrcContext.h"

namespace {

void AbortOnAssertion(const AssertionReport& report) {
  std::fprintf(stderr, "assertion: %s\n", report.text);
  std::abort();
}

bool IsTokenCode(int32_t token) {
  return (token >= -1 && token <= 255 && token != 0) || (token >= kIfKeyword && token <= kXorKeyword) ||
         token == kOverlongToken || (token >= kIdentifierToken && token <= kNotEqualToken) ||
         (token >= kRealToken && token <= kLineContinuationToken);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SetAssertionHook(&AbortOnAssertion);
  std::vector<char> text(data, data + size);
  text.push_back(0);
  int32_t lineEnds = 0;
  for (char c : text) lineEnds += c == '\n' || c == '\r';

  SrcContext context;
  BeginParse(&context);
  StartScanning(text.data());
  size_t steps = 0;
  for (int32_t token = NextToken(); token != kEndOfTextToken; token = NextToken()) {
    if (!IsTokenCode(token) || CurrentLine() > lineEnds || ++steps > 2 * size + 8) std::abort();
    if (token == kIfDirective) SkipConditionalText(steps % 2 == 0);
    if (token == ',') PeekEndOfLine();
    if (token == kPragmaDirective) SkipRestOfLine();
  }
  return 0;
}
