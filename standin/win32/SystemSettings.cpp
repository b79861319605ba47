// The operating-system version, system colours and double-click time, each
// a setting that tests change.
#include "standin/win32/Window.h"

#include <cstring>
#include <map>

namespace win32standin {
namespace {

// Holds the settings in plain variables without a lock, so setters and getters must not run at the
// same time on different threads. The version is kept as separate fields and shaped only when
// asked for: GetVersion packs it into one word, GetVersionExA copies it into the caller's
// structure. ResetSystemSettings restores all of these and also passes null to SetTickSource.
struct OsVersion {
  DWORD platformId, major, minor;
};
constexpr OsVersion kDefaultOsVersion{VER_PLATFORM_WIN32_NT, 5, 1};
constexpr UINT kDefaultDoubleClickTime = 500;

OsVersion osVersion = kDefaultOsVersion;
UINT doubleClickTime = kDefaultDoubleClickTime;

// A few of the classic scheme's colours, as COLORREF (0x00BBGGRR).
std::map<int, COLORREF> DefaultSysColors() {
  return {{COLOR_ACTIVEBORDER, 0x00C8D0D4},
          {COLOR_HIGHLIGHT, 0x00C56A31},
          {COLOR_HIGHLIGHTTEXT, 0x00FFFFFF},
          {COLOR_BTNFACE, 0x00D8E9EC}};
}

std::map<int, COLORREF>& SysColors() {
  // Built on first use, so the colours are ready whichever of the functions below is called first.
  static std::map<int, COLORREF> colours = DefaultSysColors();
  return colours;
}

}  // namespace

void ResetSystemSettings() {
  osVersion = kDefaultOsVersion;
  doubleClickTime = kDefaultDoubleClickTime;
  ResetSystemColors();
  SetTickSource(nullptr);
}

void SetWindowsVersion(unsigned major, unsigned minor, bool isNT) {
  // The numbers are kept whole; GetVersion cuts each to 8 bits, while GetVersionExA reports them
  // in full.
  osVersion = OsVersion{isNT ? VER_PLATFORM_WIN32_NT : VER_PLATFORM_WIN32_WINDOWS, major, minor};
}

void SetSysColor(int index, COLORREF colour) { SysColors()[index] = colour; }
// Replacing the whole map also drops indexes that SetSysColor added beyond the defaults.
void ResetSystemColors() { SysColors() = DefaultSysColors(); }
void SetDoubleClickTime(UINT milliseconds) { doubleClickTime = milliseconds; }

}  // namespace win32standin

DWORD GetVersion() {
  const win32standin::OsVersion& v = win32standin::osVersion;
  // 5.1 on NT gives 0x0105; 4.10 on the other platform gives 0x80000A04 once the top bit is set.
  DWORD version = (v.major & 0xFF) | (v.minor & 0xFF) << 8;
  if (v.platformId != VER_PLATFORM_WIN32_NT) version |= 0x80000000u;
  return version;
}

BOOL GetVersionExA(OSVERSIONINFOA* info) {
  // The caller must fill in the size field beforehand; on a mismatch nothing is written.
  if (info == nullptr || info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOA)) return FALSE;
  const win32standin::OsVersion& v = win32standin::osVersion;
  info->dwMajorVersion = v.major;
  info->dwMinorVersion = v.minor;
  info->dwBuildNumber = 2600;
  info->dwPlatformId = v.platformId;
  std::memset(info->szCSDVersion, 0, sizeof info->szCSDVersion);
  return TRUE;
}

DWORD GetSysColor(int index) {
  // find is used instead of operator[] so that asking for an unknown colour does not add an entry
  // for it.
  auto found = win32standin::SysColors().find(index);
  return found == win32standin::SysColors().end() ? 0 : found->second;
}

UINT GetDoubleClickTime() { return win32standin::doubleClickTime; }
