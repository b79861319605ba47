// GetVersion, GetSysColor and GetDoubleClickTime: fixed answers that tests
// may change.
#include "standin/win32/Win32Control.h"

#include <atomic>

namespace win32standin {
namespace {

// Answers the system queries from atomics, so a setter and a getter may run on different threads
// without a lock. A static object fills the colour array during static initialisation, and
// ResetSystemColors refills it later without touching the version or the double-click time.
constexpr DWORD kNotNTBit = 0x80000000u;
constexpr int kColorCount = 31;
constexpr UINT kDefaultDoubleClickTime = 500;

// The major version sits in the low byte and the minor in the next, so 5.1 is 0x0105.
std::atomic<DWORD> gVersion{5 | (1 << 8)};
std::atomic<UINT> gDoubleClickTime{kDefaultDoubleClickTime};
std::atomic<DWORD> gColors[kColorCount];

DWORD DefaultColor(int index) {
  switch (index) {
    case COLOR_ACTIVEBORDER: return 0x00B4B4B4;
    case COLOR_HIGHLIGHT: return 0x00D77800;
    case COLOR_HIGHLIGHTTEXT: return 0x00FFFFFF;
    case COLOR_BTNFACE: return 0x00F0F0F0;
    default: return 0;
  }
}

struct DefaultColors {
  DefaultColors() { ResetSystemColors(); }
} gDefaultColors;

}  // namespace

void SetWindowsVersion(unsigned major, unsigned minor, bool isNT) {
  // Version 4.10 with isNT false gives 0x80000A04.
  gVersion = (major & 0xFF) | ((minor & 0xFF) << 8) | (isNT ? 0 : kNotNTBit);
}

void SetSysColor(int index, DWORD colour) {
  // An index outside 0 to 30 is ignored here and reads as 0 in GetSysColor.
  if (index >= 0 && index < kColorCount) gColors[index] = colour;
}

void ResetSystemColors() {
  for (int i = 0; i < kColorCount; ++i) gColors[i] = DefaultColor(i);
}

void SetDoubleClickTime(UINT milliseconds) { gDoubleClickTime = milliseconds; }

}  // namespace win32standin

DWORD GetVersion() { return win32standin::gVersion; }

DWORD GetSysColor(int index) {
  if (index < 0 || index >= win32standin::kColorCount) return 0;
  return win32standin::gColors[index];
}

UINT GetDoubleClickTime() { return win32standin::gDoubleClickTime; }
