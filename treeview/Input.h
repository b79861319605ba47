// Mouse, keyboard and focus behaviours, the standard MouseMove and MouseExit
// event handlers, and the hit tests every input path uses.
#pragma once

#include <cstdint>

// Hit areas, beside the row parts of RowPainting.h.
constexpr int32_t kAreaScrollbar = 6;
constexpr int32_t kAreaRows = 7;
constexpr int32_t kAreaHeader = 8;

// Modifier bits of the mouse-down and key-down behaviours.
constexpr int32_t kShiftKey = 0x200;
constexpr int32_t kControlKey = 0x1000;

namespace TreeView {

bool HandleMouseDown(void* control, int32_t x, int32_t y, int32_t modifiers);
void HandleMouseDrag(void* control, int32_t x, int32_t y);
void HandleMouseUp(void* control, int32_t x, int32_t y);
bool HandleKeyDown(void* control, int32_t charCode, int32_t keyCode, int32_t modifiers);
void HandleGotFocus(void* control);
void HandleLostFocus(void* control);

void MouseMoveHandler(void* control, int32_t x, int32_t y);
void MouseExitHandler(void* control);

// The node under a control-local point, locked for the caller, or nil.
void* NodeFromPoint(void* control, int32_t x, int32_t y, int32_t* nodeIndex, int32_t* part);

}  // namespace TreeView

// A control-local point: the header column (area 8) or the visible row
// (area 7) under it, else -1 with area unchanged.
int32_t TreeViewHitArea(void* control, int32_t x, int32_t y, int32_t* area);
void SelectNextRow(void* control, bool extend);
void SelectPreviousRow(void* control, bool extend);
