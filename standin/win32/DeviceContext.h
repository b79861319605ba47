// Device contexts of the Windows stand-in.
//
// Coordinate model. A device context draws onto one Surface in the
// surface's own pixels: for a window's context that is window coordinates,
// for a picture's context picture coordinates; nothing the host does to its
// graphics objects moves it. The host's graphics objects sit on top of a
// context and add their origin (see standin/host/Graphics.h): a control's
// graphics has origin (-left, -top), so the control draws in its own
// coordinates and lands at its place in the window, while the frame it
// draws through the context uses window coordinates, as the control's bounds
// are given. Child windows (the scrollbar) are placed in their parent's
// coordinates and are only recorded, never rasterised.
//
// Every drawing call made through a context is recorded with its
// arguments; the clip (ExcludeClipRect until SelectClipRgn(dc, null))
// applies to every pixel written through the context, the host's drawing
// included.
#pragma once

#include "standin/win32/Surface.h"
#include "standin/win32/Win32.h"

#include <string>
#include <vector>

namespace win32standin {

// One recorded call. Sequence numbers are shared with the host graphics'
// log, so tests can order calls across both.
struct DrawCall {
  std::string name;           // "DrawEdge", "DrawThemeBackground", ...
  std::vector<int32_t> args;  // in the call's order; rectangles as left, top, right, bottom
  std::string text;           // the theme class, where there is one
  uint64_t sequence;
};

WIN32_API uint64_t NextDrawSequence();

}  // namespace win32standin

struct WIN32_API Win32DeviceContext {
  Win32DeviceContext(win32standin::Surface& surface, HWND window)
      : surface(surface), window(window) {}

  // Writes a pixel unless the clip excludes it or it lies outside the surface.
  void Plot(int x, int y, uint32_t colour);
  bool Clipped(int x, int y) const;
  // Fills left <= x < right, top <= y < bottom.
  void Fill(const RECT& rect, uint32_t colour);
  void Record(const char* name, std::vector<int32_t> args, std::string text = {});

  win32standin::Surface& surface;
  HWND window;
  std::vector<RECT> excluded;
  UINT textAlign = 0;
  std::vector<win32standin::DrawCall> calls;
};
