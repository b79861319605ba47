// The host class DragItem, and the control method that makes one:
// "NewDragItem(x as Integer,y as Integer,width as Integer,height as Integer)
// as DragItem", answered by "QUORLoadObjectMethod" for every control.
#pragma once

#include "host/PluginRecords.h"

#include <cstdint>

namespace standin {

class ClassRegistry;

void AddDragItemClass(ClassRegistry& classes);

// A host method that every control has, by its declaration; null for others.
PluginCode FindControlHostMethod(const char* declaration);

// The rectangle a drag item was made with, in host-window coordinates.
struct DragItemRect {
  int32_t x, y, width, height;
};

}  // namespace standin
