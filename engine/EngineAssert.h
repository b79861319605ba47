// The engine's report of situations that must not occur, and the always-on
// assertion macro built on it. A report is shown and returns: the caller
// goes on with its own neutral result, so a fault never ends the host.
#pragma once

#include <cstdint>

// Shows "message CR file line N" (cut to 1022 characters) in a message box
// titled "Assertion failed", then returns.
void ReportAssertion(const char* message, const char* file, int32_t line);

// What a report consists of; the text is the one the message box shows.
struct AssertionReport {
  const char* message;
  const char* file;
  int32_t line;
  const char* text;
};

// Called on every report before the message box; tests install one to
// capture reports. Returns the hook it replaces.
using AssertionHook = void (*)(const AssertionReport& report);
AssertionHook SetAssertionHook(AssertionHook hook);

// Reports the condition text when it is false; the expression gives the
// condition's truth, so a caller can leave with its neutral result:
//   if (!ENGINE_ASSERT(index < count)) return 0;
// The report is made in a cold function of its own: the caller's usual
// path then computes none of its arguments, whose text addresses would
// need the GOT register in this position-independent build.
#define ENGINE_ASSERT(condition)                                   \
  ((condition) ? true                                              \
               : ([]() __attribute__((noinline, cold)) {           \
                   ReportAssertion(#condition, __FILE__, __LINE__); \
                 }(),                                              \
                  false))
