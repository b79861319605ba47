// Mouse, keyboard and focus behaviours, the standard MouseMove and MouseExit
// event handlers, and the hit test method.
#pragma once

#include <cstdint>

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
