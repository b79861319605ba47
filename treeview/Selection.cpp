// Selecting rows in single and multiple selection.
#include "treeview/Selection.h"

#include "host/HostServices.h"
#include "treeview/HostCollections.h"
#include "treeview/InstanceData.h"
#include "treeview/NodeTree.h"
#include "treeview/TreeViewControl.h"
#include "treeview/TreeViewEvents.h"

namespace {

// Keeps the records of the selection in step: the Selected mark of a node, the row in
// SelectedIndex and, in multiple selection, the SelectedNodes collection. Rows are turned into
// nodes with NodeOfRow, and SelectRowNode and DeselectRowNode then change the records for that one
// node. The control methods and the index setter check the row first, call these two directly or
// through SelectRow, and raise SelectionChanged last, when the records already agree. A node
// obtained from NodeOfRow is unlocked after use unless it is handed to the caller.
bool IsRow(void* control, int32_t row) { return row >= 0 && row < RowCount(control); }

// Clears the Selected mark of the node of a row, when there is one.
void UnmarkRow(void* control, int32_t row) {
  void* node = NodeOfRow(control, row);
  if (node) NodeData(node)->Selected = 0;
  host::QUORUnlockObject(node);
}

}  // namespace

void SelectRowNode(void* control, void* node, int32_t row, bool extend) {
  TreeViewData* data = PluginControlData(control);
  if (!data->MultiSelection) {
    // Single selection ignores extend: the old row always loses its mark before the new one gets
    // it.
    if (data->SelectedIndex >= 0) UnmarkRow(control, data->SelectedIndex);
  } else {
    void* selection = data->SelectedNodes;
    if (!extend && data->SelectedIndex >= 0) {
      void* previous = NodeOfRow(control, data->SelectedIndex);
      if (previous) {
        NodeData(previous)->Selected = 0;
        // The mark and the collection entry go together, while the reference from NodeOfRow still
        // holds the node.
        hostcollection::RemoveKey(selection, previous);
      }
      host::QUORUnlockObject(previous);
      if (hostcollection::Exists(selection, node)) hostcollection::RemoveKey(selection, node);
    }
    // One entry per node, so the collection holds exactly the marked nodes.
    if (!hostcollection::Exists(selection, node)) hostcollection::Add(selection, node, node);
  }
  // Written last, because the steps above still need the previous row.
  data->SelectedIndex = row;
  NodeData(node)->Selected = 1;
}

void SelectRow(void* control, int32_t row) {
  void* node = NodeOfRow(control, row);
  if (node) SelectRowNode(control, node, row, false);
  host::QUORUnlockObject(node);
}

void DeselectRowNode(void* control, void* node, int32_t row) {
  TreeViewData* data = PluginControlData(control);
  NodeData(node)->Selected = 0;
  if (!data->MultiSelection) {
    data->SelectedIndex = -1;
    return;
  }
  // Removing another row of a multiple selection keeps the current index: with SelectedIndex 4,
  // deselecting row 2 leaves 4.
  if (data->SelectedIndex == row) data->SelectedIndex = -1;
  hostcollection::RemoveKey(data->SelectedNodes, node);
}

void ClearSelection(void* control) {
  void* selection = PluginControlData(control)->SelectedNodes;
  hostcollection::MoveFirst(selection);
  for (int32_t count = hostcollection::Count(selection); count > 0;) {
    // Takes the first entry each time, since removing index 0 moves the next one up. SelectedIndex
    // is not touched here; SetSelectedIndex resets it itself.
    void* node = hostcollection::Item(selection, 0);
    if (node) NodeData(node)->Selected = 0;
    hostcollection::RemoveIndex(selection, 0);
    host::QUORUnlockObject(node);
    int32_t left = hostcollection::Count(selection);
    if (left >= count) break;  // a collection that does not shrink would never end
    count = left;
  }
}

void SelectRowRange(void* control, int32_t from, int32_t to) {
  bool changed = false;
  for (int32_t row = from; row <= to; ++row) {
    void* node = NodeOfRow(control, row);
    // Rows already marked are skipped, so a range of marked rows raises no event. With from
    // greater than to, the loop does not run.
    if (node && !NodeData(node)->Selected) {
      SelectRowNode(control, node, row, true);
      changed = true;
    }
    host::QUORUnlockObject(node);
  }
  if (!changed) return;
  RedrawUnlessLocked(control);
  RaiseSelectionChanged(control);
}

void* TreeSelectedNode(void* control) {
  int32_t row = PluginControlData(control)->SelectedIndex;
  return row < 0 ? nullptr : NodeOfRow(control, row);
}

void* TreeSelectedNodes(void* control) {
  void* selection = PluginControlData(control)->SelectedNodes;
  // The caller gets its own reference to the live collection, not a copy.
  host::QUORLockObject(selection);
  return selection;
}

void TreeAddToSelection(void* control, int32_t index) {
  if (!IsRow(control, index)) return;
  void* node = NodeOfRow(control, index);
  if (!node) return;
  SelectRowNode(control, node, index, true);
  host::QUORUnlockObject(node);
  RaiseSelectionChanged(control);
}

void TreeRemoveFromSelection(void* control, int32_t index) {
  if (!IsRow(control, index)) return;
  void* node = NodeOfRow(control, index);
  if (!node) return;
  DeselectRowNode(control, node, index);
  host::QUORUnlockObject(node);
  RaiseSelectionChanged(control);
}

void SetSelectedIndex(void* control, uint32_t, int32_t value) {
  TreeViewData* data = PluginControlData(control);
  // Accepts -1 for no selection up to the last row; setting the current value again raises
  // nothing.
  if (value < -1 || value >= RowCount(control) || value == data->SelectedIndex) return;
  if (value == -1) {
    if (data->MultiSelection)
      ClearSelection(control);
    else
      UnmarkRow(control, data->SelectedIndex);
    data->SelectedIndex = -1;
  } else {
    SelectRow(control, value);
  }
  // The event handler runs before the redraw, so the paint shows what the handler changed.
  RaiseSelectionChanged(control);
  RedrawUnlessLocked(control);
}
