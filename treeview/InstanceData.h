// The three definitions the plug-in registers, and the way from an instance
// to its data through the offset the host wrote into each definition.
#pragma once

#include "host/HostBinding.h"
#include "treeview/TreeViewRecords.h"

extern PluginClassDefinition gTreeViewNodeDefinition;
extern PluginClassDefinition gTreeViewCheckboxNodeDefinition;
extern PluginControlDefinition gTreeViewDefinition;

// Whether the TreeView definition offers its drag events and the drag event
// instances (hosts from 2006 on, and version 100).
void OfferTreeViewDragEvents(bool offered);

inline TreeViewData* PluginControlData(void* control) {
  return static_cast<TreeViewData*>(PluginControlData(control, &gTreeViewDefinition));
}

inline TreeViewNodeData* NodeData(void* node) {
  return static_cast<TreeViewNodeData*>(PluginClassData(node, &gTreeViewNodeDefinition));
}

// Only for nodes whose IsCheckboxNode is set.
inline TreeViewCheckboxNodeData* CheckboxData(void* node) {
  return static_cast<TreeViewCheckboxNodeData*>(
      PluginClassData(node, &gTreeViewCheckboxNodeDefinition));
}
