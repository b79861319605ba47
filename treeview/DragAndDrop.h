// Dragging a node out of the control, and taking drops: the handlers of the
// standard drag events DragOver, DragExit and DropObject.
#pragma once

#include <cstdint>

namespace TreeView {

bool DragOverHandler(void* control, int32_t x, int32_t y, void* dragItem);
void DragExitHandler(void* control, void* dragItem);
void DropObjectHandler(void* control, void* dragItem);

}  // namespace TreeView

// The node-drag step of a mouse drag, at the control-local point.
void DragNodeFromMouse(void* control, int32_t x, int32_t y);
