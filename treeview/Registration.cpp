// What the plug-in does when the host loads it: checks the host version and
// binds the host services.
#include "host/HostServices.h"
#include "treeview/Drawing.h"
#include "treeview/HostCollections.h"
#include "treeview/HostTable.h"
#include "treeview/InstanceData.h"

namespace {

constexpr double kOldestHost = 5.5;

}  // namespace

// Filled in with the control's tables when they are registered.
PluginControlDefinition gTreeViewDefinition{};

void RegisterTreeViewPlugin() {
  hostarray::ForgetMethods();
  double version = host::QUORGetQVVersion();
  if (version < kOldestHost) return;
  ResetThemeState();
  treehost::KeepDoubleClickTime();
  treehost::BindHostTable(version);
}
