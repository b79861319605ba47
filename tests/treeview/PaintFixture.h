// A TreeView in a host window whose raster the tests read: the control's
// graphics, its row picture's graphics and their device contexts record
// every call, and the host behaviours are called as the host calls them.
#pragma once

#include "treeview/TreeViewFixture.h"

#include "standin/win32/Win32Control.h"

#include <initializer_list>
#include <string>

class PaintFixture : public TreeViewFixture {
 protected:
  static constexpr uint32_t kWindowFill = 0x123456;

  PaintFixture();

  // A control at (left, top) of the window, opened with recording handlers
  // on the named events.
  void* NewPaintedControl(int16_t width, int16_t height, std::initializer_list<const char*> events = {},
                          int16_t left = 0, int16_t top = 0);
  // Opens the control again with handlers on these events; the tree is reset.
  void Reopen(void* control, std::initializer_list<const char*> events);
  void* AddRoot(void* control, const std::string& text, bool expander = false);
  void* AddChild(void* parent, const std::string& text, bool expander = false);

  void Paint(void* control);  // the redraw behaviour without a graphics
  const win32standin::Surface& Screen() const { return *win32standin::WindowSurface(window); }
  standin::GraphicsRecord& ControlLog(void* control);
  standin::GraphicsRecord& RowLog(void* control);
  const std::vector<win32standin::DrawCall>& ControlDcCalls(void* control);
  const std::vector<win32standin::DrawCall>& RowDcCalls(void* control);
  void ClearLogs(void* control);

  bool MouseDown(void* control, int32_t x, int32_t y, int32_t modifiers = 0);
  void MouseDrag(void* control, int32_t x, int32_t y);
  void MouseUp(void* control, int32_t x, int32_t y);
  bool KeyDown(void* control, int32_t keyCode, int32_t modifiers = 0);
  void StateChanged(void* control, uint32_t flags);
  bool Wheel(void* control, int32_t delta);

  HWND window = nullptr;
};
