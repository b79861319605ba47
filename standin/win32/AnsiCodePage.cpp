// GetACP and its setting.
#include "standin/win32/Win32Control.h"

#include <atomic>

namespace win32standin {
namespace {
std::atomic<UINT> ansiCodePage{1252};
}  // namespace

void SetAnsiCodePage(UINT codePage) { ansiCodePage = codePage; }

}  // namespace win32standin

UINT GetACP() { return win32standin::ansiCodePage; }
