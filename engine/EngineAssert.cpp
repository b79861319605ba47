// The assertion report: composes its text and shows it through the
// platform's message box.
#include "engine/EngineAssert.h"

#include <cstdio>
#include <cstring>

#include "standin/win32/Win32.h"

namespace {

constexpr uint32_t kReportLimit = 1022;
// Room a line number needs before it is appended.
constexpr uint32_t kLineNumberRoom = 10;

AssertionHook gAssertionHook = nullptr;

// Appends as much of piece as fits within the limit.
void AppendClipped(char* text, uint32_t& used, const char* piece) {
  if (piece == nullptr) return;
  uint32_t room = kReportLimit - used;
  uint32_t length = static_cast<uint32_t>(std::strlen(piece));
  if (length > room) length = room;
  std::memcpy(text + used, piece, length);
  used += length;
  text[used] = 0;
}

void ComposeReport(char* text, const char* message, const char* file, int32_t line) {
  uint32_t used = 0;
  text[0] = 0;
  AppendClipped(text, used, message);
  AppendClipped(text, used, "\r");
  AppendClipped(text, used, file);
  AppendClipped(text, used, " line ");
  if (kReportLimit - used >= kLineNumberRoom) {
    char number[16];
    std::snprintf(number, sizeof number, "%d", static_cast<int>(line));
    AppendClipped(text, used, number);
  }
}

}  // namespace

void ReportAssertion(const char* message, const char* file, int32_t line) {
  char text[kReportLimit + 1];
  ComposeReport(text, message, file, line);
  if (gAssertionHook != nullptr) gAssertionHook(AssertionReport{message, file, line, text});
  MessageBoxA(nullptr, text, "Assertion failed", 0);
}

AssertionHook SetAssertionHook(AssertionHook hook) {
  AssertionHook previous = gAssertionHook;
  gAssertionHook = hook;
  return previous;
}
