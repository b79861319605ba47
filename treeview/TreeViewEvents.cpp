// Fetching the TreeView's event handlers when the control opens.
#include "treeview/TreeViewEvents.h"

#include "host/HostServices.h"

namespace {

// Fills the control's handler table by event index: hosts below 5.5 leave it untouched, and those
// from 5.5 to just under 2006 get null for BeginDragNode and every later event.
constexpr double kEventsHost = 5.5;
constexpr double kDragEventsHost = 2006;

}  // namespace

void FetchTreeViewEvents(void* control) {
  TreeViewData* data = PluginControlData(control);
  double version = host::QUORGetQVVersion();
  if (version < kEventsHost) return;
  for (int i = 0; i < kTreeViewEventCount; ++i) {
    bool offered = i < static_cast<int>(TreeViewEvent::BeginDragNode) || version >= kDragEventsHost;
    data->EventHandlers[i] =
        offered ? host::GetEventInstance(control, &gTreeViewDefinition.events[i]) : nullptr;
  }
}
