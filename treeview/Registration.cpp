// What the plug-in does when the host loads it: checks the host version,
// binds the host services and registers the two node classes and the
// control, in that order.
#include "host/HostServices.h"
#include "treeview/Drawing.h"
#include "treeview/HostCollections.h"
#include "treeview/HostTable.h"
#include "treeview/InstanceData.h"

namespace {

constexpr double kOldestHost = 5.5;
constexpr double kDragEventsHost = 2006;
// A development build of the host that offers the drag events early.
constexpr double kPreviewHost = 100;

bool HostOffersDragEvents(double version) {
  return version >= kDragEventsHost || version == kPreviewHost;
}

}  // namespace

void RegisterTreeViewPlugin() {
  hostarray::ForgetMethods();
  double version = host::QUORGetQVVersion();
  if (version < kOldestHost) return;
  ResetThemeState();
  treehost::KeepDoubleClickTime();
  treehost::BindHostTable(version);
  OfferTreeViewDragEvents(HostOffersDragEvents(version));
  host::PluginRegisterClass(&gTreeViewNodeDefinition);
  host::PluginRegisterClass(&gTreeViewCheckboxNodeDefinition);
  host::PluginRegisterControl(&gTreeViewDefinition);
}
