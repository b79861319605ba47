// Device contexts: clipping, recording, and the user32/gdi32 drawing calls
// (DrawEdge, DrawFrameControl, ExcludeClipRect, SelectClipRgn, SetTextAlign).
#include "standin/win32/DeviceContext.h"

#include "standin/win32/Window.h"

#include <atomic>
#include <map>
#include <memory>

namespace win32standin {
namespace {

// Keeps each live context in one map keyed by its own address, and that map decides whether a
// handle is valid: the drawing calls look the handle up before reading through it and return their
// failure value when it is not there. A valid call is recorded with its arguments and a sequence
// number, then takes effect. Pixels travel from Fill through Plot, which tests the excluded
// rectangles, to the surface. A context holds only a reference to its surface, so the surface must
// outlive it.
std::atomic<uint64_t> drawSequence{0};

std::map<HDC, std::unique_ptr<Win32DeviceContext>>& Contexts() {
  static std::map<HDC, std::unique_ptr<Win32DeviceContext>> contexts;
  return contexts;
}

}  // namespace

// The increment comes first, so the first number handed out is 1, and being atomic it gives no two
// calls the same number.
uint64_t NextDrawSequence() { return ++drawSequence; }

HDC CreateSurfaceDC(Surface& surface, HWND window) {
  auto context = std::make_unique<Win32DeviceContext>(surface, window);
  // The address is taken before ownership moves into the map; moving the unique_ptr leaves the
  // object where it is, so the handle stays good until the entry is erased.
  HDC dc = context.get();
  Contexts()[dc] = std::move(context);
  return dc;
}

void DeleteSurfaceDC(HDC dc) { Contexts().erase(dc); }

bool IsDeviceContext(HDC dc) { return dc != nullptr && Contexts().count(dc) != 0; }

const std::vector<DrawCall>& DcCalls(HDC dc) {
  static const std::vector<DrawCall> none;
  // A valid handle yields the live list, which later calls extend and DeleteSurfaceDC destroys;
  // copy it to keep a snapshot.
  return IsDeviceContext(dc) ? dc->calls : none;
}

void ClearDcCalls(HDC dc) {
  if (IsDeviceContext(dc)) dc->calls.clear();
}

// Edge 0x05 with flags 0x0F gives 0x50050F; higher bits of either word are cut off and do not
// change the colour.
uint32_t EdgeFill(UINT edge, UINT flags) { return 0x500000 | (edge & 0xFF) << 8 | (flags & 0xFF); }
// Type 4 with state 0x10 gives 0x604010.
uint32_t FrameControlFill(UINT type, UINT state) {
  return 0x600000 | (type & 0xF) << 12 | (state & 0xFFF);
}

}  // namespace win32standin

bool Win32DeviceContext::Clipped(int x, int y) const {
  for (const RECT& r : excluded)
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
  return false;
}

void Win32DeviceContext::Plot(int x, int y, uint32_t colour) {
  if (!Clipped(x, y)) surface.SetPixel(x, y, colour);
}

void Win32DeviceContext::Fill(const RECT& rect, uint32_t colour) {
  for (int y = rect.top; y < rect.bottom; ++y)
    for (int x = rect.left; x < rect.right; ++x) Plot(x, y, colour);
}

void Win32DeviceContext::Record(const char* name, std::vector<int32_t> args, std::string text) {
  calls.push_back({name, std::move(args), std::move(text), win32standin::NextDrawSequence()});
}

using win32standin::IsDeviceContext;

int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom) {
  if (!IsDeviceContext(dc)) return ERROR_REGION;
  dc->Record("ExcludeClipRect", {left, top, right, bottom});
  // Exclusions add up until SelectClipRgn clears them; an empty or inverted rectangle excludes
  // nothing.
  dc->excluded.push_back(RECT{left, top, right, bottom});
  return COMPLEXREGION;
}

int SelectClipRgn(HDC dc, HRGN region) {
  if (!IsDeviceContext(dc) || region != nullptr) return ERROR_REGION;
  dc->Record("SelectClipRgn", {0});
  dc->excluded.clear();
  return SIMPLEREGION;
}

UINT SetTextAlign(HDC dc, UINT align) {
  if (!IsDeviceContext(dc)) return 0xFFFFFFFF;  // GDI_ERROR
  dc->Record("SetTextAlign", {static_cast<int32_t>(align)});
  UINT old = dc->textAlign;
  dc->textAlign = align;
  return old;
}

namespace {

// Records the call and fills the rectangle with the colour of its two style
// words.
BOOL DrawStyledRect(HDC dc, const RECT* rect, const char* name, UINT first, UINT second,
                    uint32_t (*fill)(UINT, UINT)) {
  if (!IsDeviceContext(dc) || rect == nullptr) return FALSE;
  dc->Record(name, {rect->left, rect->top, rect->right, rect->bottom, static_cast<int32_t>(first),
                    static_cast<int32_t>(second)});
  // The fill obeys the clip but the record does not, so a fully clipped call still appears in the
  // log.
  dc->Fill(*rect, fill(first, second));
  return TRUE;
}

}  // namespace

BOOL DrawEdge(HDC dc, RECT* rect, UINT edge, UINT flags) {
  return DrawStyledRect(dc, rect, "DrawEdge", edge, flags, win32standin::EdgeFill);
}

BOOL DrawFrameControl(HDC dc, RECT* rect, UINT type, UINT state) {
  return DrawStyledRect(dc, rect, "DrawFrameControl", type, state, win32standin::FrameControlFill);
}

HWND WindowFromDC(HDC dc) { return IsDeviceContext(dc) ? dc->window : nullptr; }

namespace win32standin {
void ResetDeviceContexts() { Contexts().clear(); }
}  // namespace win32standin
