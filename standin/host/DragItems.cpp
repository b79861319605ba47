// Drag items: host objects that carry the rectangle they were made with.
#include "standin/host/DragItems.h"

#include "standin/host/HostState.h"

#include <cstring>

namespace standin {
namespace {

// Adds the DragItem class and finds the control method that makes its instances, which stores the
// given rectangle in the new instance's data.
constexpr char kDragItemClass[] = "DragItem";
constexpr char kNewDragItem[] =
    "NewDragItem(x as Integer,y as Integer,width as Integer,height as Integer) as DragItem";

void* NewDragItem(void* control, int32_t x, int32_t y, int32_t width, int32_t height) {
  // A control that is no longer live gets null, and no item is made.
  if (!Host::Current().state().objects.IsLive(control)) return nullptr;
  void* item = Host::Current().NewInstance(kDragItemClass);
  if (item) *static_cast<DragItemRect*>(Host::Current().InstanceData(item, kDragItemClass)) = {x, y, width, height};
  return item;
}

}  // namespace

void AddDragItemClass(ClassRegistry& classes) {
  // The data size must be that of DragItemRect, since NewDragItem writes a whole one into the
  // instance's data.
  classes.AddBuiltIn(BuiltInClass{kDragItemClass, nullptr, sizeof(DragItemRect), nullptr, nullptr, {}});
}

PluginCode FindControlHostMethod(const char* declaration) {
  return declaration && std::strcmp(declaration, kNewDragItem) == 0 ? AsPluginCode(&NewDragItem)
                                                                      : nullptr;
}

}  // namespace standin
