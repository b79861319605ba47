// Drag and drop: starting a drag of a row's node, and the drop target of a
// drag over the control, chosen by the row under the pointer and by how far
// left the pointer is, confirmed or refused by the program.
//
// The drop targets are kept without a lock, so a target is only used while
// its node still has a row in this control: a node removed (and perhaps
// freed) during the drag is never touched again.
#include "treeview/DragAndDrop.h"

#include "host/HostServices.h"
#include "treeview/HostTable.h"
#include "treeview/Input.h"
#include "treeview/InstanceData.h"
#include "treeview/NodeTree.h"
#include "treeview/RowPainting.h"
#include "treeview/TreeNode.h"
#include "treeview/TreeViewControl.h"
#include "treeview/TreeViewEvents.h"

namespace {

constexpr int32_t kDragThreshold = 3;
constexpr char kNewDragItem[] =
    "NewDragItem(x as Integer,y as Integer,width as Integer,height as Integer) as DragItem";

using NewDragItemMethod = void* (*)(void* control, int32_t x, int32_t y, int32_t width,
                                    int32_t height);

void* KeptTarget(void* control, void* node) {
  return node && RowOfNode(control, node) >= 0 ? node : nullptr;
}

bool NearMouseDown(const TreeViewData& data, int32_t x, int32_t y) {
  return data.MouseDownX - kDragThreshold < x && x < data.MouseDownX + kDragThreshold &&
         data.MouseDownY - kDragThreshold < y && y < data.MouseDownY + kDragThreshold;
}

// A node and its row, holding one lock on the node.
struct Candidate {
  void* node = nullptr;
  int32_t row = -1;
  int32_t depth = 1;

  void Take(void* lockedNode, int32_t nodeRow) {
    host::QUORUnlockObject(node);
    node = lockedNode;
    row = nodeRow;
    depth = NodeDepth(lockedNode);
  }
};

// The first row above `from` whose node satisfies the test, locked, or nil.
template <typename Test>
void* RowAbove(void* control, int32_t from, int32_t* row, Test test) {
  for (int32_t i = from - 1; i >= 0; --i) {
    void* node = NodeOfRow(control, i);
    if (node && test(node)) {
      *row = i;
      return node;
    }
    host::QUORUnlockObject(node);
  }
  return nullptr;
}

Candidate DropCandidate(void* control, void* node, int32_t index, int32_t part, int32_t x) {
  const TreeViewData& data = *PluginControlData(control);
  Candidate candidate;
  if (part == kAreaHeader) return candidate;
  if (node && NodeData(node)->Children) {
    host::QUORLockObject(node);
    candidate.Take(node, index);
  } else if (node && index != -1) {
    void* parent = NodeData(node)->Parent;
    int32_t row = -1;
    if (void* found = RowAbove(control, index, &row, [&](void* n) { return n == parent; }))
      candidate.Take(found, row);
  }
  // The pointer left of the candidate's indent aims at a shallower row.
  const int32_t level = (x - data.RowsLeft) / kIndentPerLevel;
  if (candidate.node && level < candidate.depth) {
    int32_t row = -1;
    if (void* found = RowAbove(control, candidate.row, &row,
                               [&](void* n) { return NodeDepth(n) == level; }))
      candidate.Take(found, row);
  }
  return candidate;
}

void SetDropTarget(void* control, void* node) {
  TreeViewData& data = *PluginControlData(control);
  if (node == data.DropTargetNode) return;
  data.DropTargetNode = node;
  RedrawUnlessLocked(control);
}

}  // namespace

void DragNodeFromMouse(void* control, int32_t x, int32_t y) {
  TreeViewData& data = *PluginControlData(control);
  if (NearMouseDown(data, x, y) || data.DragStarted) return;
  data.DragStarted = 1;
  int32_t index = -1, part = kPartNone;
  void* node = TreeView::NodeFromPoint(control, data.MouseDownX, data.MouseDownY, &index, &part);
  if (part == kPartRow && HasEventHandler(control, TreeViewEvent::BeginDragNode)) {
    auto newDragItem =
        reinterpret_cast<NewDragItemMethod>(treehost::QUORLoadObjectMethod(control, kNewDragItem));
    HostRect16 bounds;
    treehost::GetControlBounds(control, &bounds);
    const int32_t rowTop = bounds.top + data.RowsTop + index * data.NodeHeight - data.ScrollOffset;
    void* drag = newDragItem ? newDragItem(control, bounds.left + data.RowsLeft, rowTop,
                                           data.RowsWidth, data.NodeHeight)
                             : nullptr;
    RaiseTreeViewEvent(control, TreeViewEvent::BeginDragNode, node, index, drag);
    host::QUORUnlockObject(drag);
  }
  host::QUORUnlockObject(node);
}

namespace TreeView {

bool DragOverHandler(void* control, int32_t x, int32_t y, void* dragItem) {
  TreeViewData& data = *PluginControlData(control);
  int32_t index = -1, part = kPartNone;
  void* node = NodeFromPoint(control, x, y, &index, &part);
  data.LastDropTargetNode = nullptr;
  bool answer = false;
  if (RaiseCancellable(control, TreeViewEvent::DragOver, &answer, x, y, part, dragItem)) {
    host::QUORUnlockObject(node);
    return answer;
  }
  Candidate candidate = DropCandidate(control, node, index, part, x);
  if (!RaiseCancellableNotice(control, TreeViewEvent::DragOverNode, candidate.node, candidate.row, dragItem))
    SetDropTarget(control, KeptTarget(control, candidate.node));
  else
    SetDropTarget(control, nullptr);
  host::QUORUnlockObject(candidate.node);
  host::QUORUnlockObject(node);
  return data.CancelEventAction != 0;
}

void DragExitHandler(void* control, void* dragItem) {
  TreeViewData& data = *PluginControlData(control);
  if (void* target = KeptTarget(control, data.DropTargetNode)) {
    data.LastDropTargetNode = target;
    data.DropTargetNode = nullptr;
    RedrawUnlessLocked(control);
  } else {
    data.DropTargetNode = data.LastDropTargetNode = nullptr;
  }
  RaiseTreeViewEvent(control, TreeViewEvent::DragExit, dragItem);
}

void DropObjectHandler(void* control, void* dragItem) {
  TreeViewData& data = *PluginControlData(control);
  if (HasEventHandler(control, TreeViewEvent::DropObject)) {
    void* target = KeptTarget(control, data.DropTargetNode);
    if (!target) target = KeptTarget(control, data.LastDropTargetNode);
    host::QUORLockObject(target);
    RaiseTreeViewEvent(control, TreeViewEvent::DropObject, target, dragItem);
    host::QUORUnlockObject(target);
  }
  if (data.DropTargetNode || data.LastDropTargetNode) {
    data.DropTargetNode = data.LastDropTargetNode = nullptr;
    RedrawUnlessLocked(control);
  }
}

}  // namespace TreeView
