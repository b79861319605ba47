// Handlers of the standard drag events DragOver, DragExit and DropObject.
#pragma once

#include <cstdint>

namespace TreeView {

bool DragOverHandler(void* control, int32_t x, int32_t y, void* dragItem);
void DragExitHandler(void* control, void* dragItem);
void DropObjectHandler(void* control, void* dragItem);

}  // namespace TreeView
