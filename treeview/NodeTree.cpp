// The node tree and its visible rows. Event handlers run in the middle of
// these operations and may change the tree themselves, so rows are found
// again by identity wherever a handler may have run, and an operation
// during which a handler could run ends by checking the rows against the
// tree and rebuilding them when they differ.
#include "treeview/NodeTree.h"

#include "host/HostServices.h"
#include "treeview/HostCollections.h"
#include "treeview/InstanceData.h"
#include "treeview/Scrolling.h"
#include "treeview/Selection.h"
#include "treeview/TreeNode.h"
#include "treeview/TreeViewControl.h"
#include "treeview/TreeViewEvents.h"

#include <algorithm>
#include <map>
#include <vector>

namespace {

// Depth 0 marks a node that has no place in a tree, and Attach accepts no other. The hidden root
// has 1, so root nodes have 2 and their children 3.
constexpr int16_t kHiddenRootDepth = 1;

// Meaningful only for a node with an owner. SetNodeDepth numbers an unattached subtree from 0, so
// the direct children of a detached node carry depth 1 as well; callers here look at Owner first.
bool IsHiddenRoot(void* node) { return NodeData(node)->Depth == kHiddenRootDepth; }

void* Children(void* node) { return NodeData(node)->Children; }

// The nodes of the tree below the hidden root that should have rows, in
// display order; each is locked once.
void CollectVisible(void* node, std::vector<void*>& rows) {
  // Goes by the Expanded flags and child lists alone and never reads VisibleRows, so the result
  // can serve as the reference the rows are compared with. The locks taken by NodeChild stay on
  // the nodes until the caller passes the list to UnlockAll.
  int32_t count = NodeCount(node);
  for (int32_t i = 0; i < count; ++i) {
    void* child = NodeChild(node, i);
    if (!child) continue;
    rows.push_back(child);
    if (NodeData(child)->Expanded) CollectVisible(child, rows);
  }
}

// A snapshot of VisibleRows in which NodeOfRow has locked each node; the caller releases them with
// UnlockAll.
std::vector<void*> CurrentRows(void* control) {
  std::vector<void*> rows;
  int32_t count = RowCount(control);
  for (int32_t i = 0; i < count; ++i) rows.push_back(NodeOfRow(control, i));
  return rows;
}

void UnlockAll(const std::vector<void*>& nodes) {
  for (void* node : nodes) host::QUORUnlockObject(node);
}

// Nodes that lost their rows leave the selection.
void UnselectHidden(void* control, const std::vector<void*>& before,
                    const std::vector<void*>& after) {
  // Works on the flag and on SelectedNodes only. SelectedIndex is set by RebuildRowsFromTree
  // afterwards, and no event is raised here, so no handler can run during the repair.
  TreeViewData* data = PluginControlData(control);
  for (void* node : before) {
    if (!node || std::find(after.begin(), after.end(), node) != after.end()) continue;
    if (!NodeData(node)->Selected) continue;
    NodeData(node)->Selected = 0;
    if (data->MultiSelection && hostcollection::Exists(data->SelectedNodes, node))
      hostcollection::RemoveKey(data->SelectedNodes, node);
  }
}

// Compares the rows with a fresh walk of the tree and replaces them only when a node or its
// position differs. Both lists keep their nodes locked until the end, so nodes can still be
// examined after they have left VisibleRows.
void RebuildRowsFromTree(void* control) {
  TreeViewData* data = PluginControlData(control);
  if (!data->HiddenRoot || !data->VisibleRows) return;
  std::vector<void*> expected;
  CollectVisible(data->HiddenRoot, expected);
  std::vector<void*> rows = CurrentRows(control);
  if (rows != expected) {
    // The selected node is remembered by identity because its index may change. With rows A, B, C,
    // SelectedIndex 2 and expected rows A, C, the index becomes 1; if C were gone too, it would
    // become -1.
    void* current = data->SelectedIndex >= 0 && data->SelectedIndex < static_cast<int32_t>(rows.size())
                        ? rows[data->SelectedIndex]
                        : nullptr;
    // Removing from the end keeps the indices still to be visited valid.
    for (int32_t i = static_cast<int32_t>(rows.size()) - 1; i >= 0; --i)
      hostarray::RemoveAt(data->VisibleRows, i);
    for (void* node : expected) hostarray::Append(data->VisibleRows, node);
    UnselectHidden(control, rows, expected);
    auto found = std::find(expected.begin(), expected.end(), current);
    data->SelectedIndex = current && found != expected.end()
                              ? static_cast<int32_t>(found - expected.begin())
                              : -1;
    data->LayoutDirty = 1;
  }
  UnlockAll(rows);
  UnlockAll(expected);
}

// Lists the events raised while rows are being inserted or removed. An event newly raised inside a
// TreeChange has to be added here, or changes made by its handler would not be checked.
bool HandlersMayChangeTree(void* control) {
  return HasEventHandler(control, TreeViewEvent::SelectionChanged) ||
         HasEventHandler(control, TreeViewEvent::BeforeNodeCollapsing) ||
         HasEventHandler(control, TreeViewEvent::BeforeNodeExpanding) ||
         HasEventHandler(control, TreeViewEvent::NodeCollapsed) ||
         HasEventHandler(control, TreeViewEvent::NodeExpanded);
}

// Marks an operation on a control's tree; the outermost one on a control
// checks its rows when a handler may have run.
class TreeChange {
 public:
  // Operations nest, for example SetExpanded around ExpandOrCollapseRows around the collapse of a
  // child. The count per control lets only the last destructor check the rows, when flags and rows
  // should agree again.
  explicit TreeChange(void* control) : mControl(control) {
    if (mControl) ++Depths()[mControl];
  }
  ~TreeChange() {
    if (!mControl) return;
    auto found = Depths().find(mControl);
    if (--found->second > 0) return;
    // The entry goes before the rebuild, so the map holds only controls with an operation in
    // progress.
    Depths().erase(found);
    if (HandlersMayChangeTree(mControl)) RebuildRowsFromTree(mControl);
  }
  TreeChange(const TreeChange&) = delete;
  TreeChange& operator=(const TreeChange&) = delete;

 private:
  // Shared by the TreeChange objects of every control, which is why the count is keyed by control.
  static std::map<void*, int>& Depths() {
    static std::map<void*, int> depths;
    return depths;
  }
  void* mControl;
};

// The row of a node, trying the expected row first.
int32_t RowNear(void* control, void* node, int32_t expected) {
  // The lock is released at once because only the pointer is compared. A wrong or outdated
  // expected row costs a search through the rows but still gives the right answer, and -1 means
  // the node has no row.
  void* at = NodeOfRow(control, expected);
  host::QUORUnlockObject(at);
  return at == node ? expected : RowOfNode(control, node);
}

// A node shows its children when expanded and either the hidden root or on
// a row.
bool ShowsChildren(void* node, int32_t row) {
  return NodeData(node)->Expanded && (IsHiddenRoot(node) || row >= 0);
}

// Whether making the node a child of parent would put it below itself.
bool WouldMakeCycle(void* parent, void* node) {
  // The walk starts at parent itself, so adding a node to itself is refused as well.
  for (void* n = parent; n; n = NodeData(n)->Parent)
    if (n == node) return true;
  return false;
}

// Called when a node loses its row, so that neither drop target field keeps pointing at a node
// that is no longer shown.
void ForgetDropTarget(void* control, void* node) {
  TreeViewData* data = PluginControlData(control);
  if (data->DropTargetNode == node) data->DropTargetNode = nullptr;
  if (data->LastDropTargetNode == node) data->LastDropTargetNode = nullptr;
}

// The node taken out of its tree: no parent, no owner, not attached.
void Detach(void* node) {
  // The owner is cleared through the whole subtree, while Parent is cleared on this node only: its
  // descendants stay attached to it. Depth 0 is what lets Attach accept the node again.
  ReleaseFromTree(node);
  NodeData(node)->Parent = nullptr;
  SetNodeDepth(node, 0);
}

// Drawing is locked while the handler runs, since rows and tree are about to change. The earlier
// value is put back rather than 0, so a control that was already locked stays locked.
void RaiseBeforeExpandOrCollapse(void* control, void* node, int32_t row, bool expanding) {
  TreeViewData* data = PluginControlData(control);
  uint8_t locked = data->LockDrawing;
  data->LockDrawing = 1;
  RaiseTreeViewEvent(control,
                     expanding ? TreeViewEvent::BeforeNodeExpanding
                               : TreeViewEvent::BeforeNodeCollapsing,
                     node, row);
  PluginControlData(control)->LockDrawing = locked;
}

void RaiseAfterExpandOrCollapse(void* control, void* node, int32_t row, bool redraw,
                                TreeViewEvent event) {
  // The layout is marked dirty after the handler returns, so the mark holds even if the handler
  // caused a layout of its own.
  RaiseTreeViewEvent(control, event, node, row);
  PluginControlData(control)->LayoutDirty = 1;
  if (redraw) RedrawUnlessLocked(control);
}

// Gives the children of a node their rows. The node's own Expanded flag is not touched: the
// callers store it after this returns, so it still has its old value during both events.
void ExpandRows(void* control, void* node, int32_t row, bool redraw) {
  RaiseBeforeExpandOrCollapse(control, node, row, true);
  // The handler of the first event may have added or removed rows above the node, or removed the
  // node itself. With no row left nothing is inserted, but the second event is still raised, with
  // row -1.
  row = RowNear(control, node, row);
  if (row >= 0) {
    for (int32_t i = 0; i < NodeCount(node); ++i) {
      void* child = NodeChild(node, i);
      if (!child) continue;
      // Children appear collapsed, so each takes exactly one row and child i belongs at row + 1 +
      // i. A node at row 4 with three children fills rows 5, 6 and 7.
      NodeData(child)->Expanded = 0;
      InsertRow(control, row + 1 + i, child);
      host::QUORUnlockObject(child);
    }
  }
  RaiseAfterExpandOrCollapse(control, node, row, redraw, TreeViewEvent::NodeExpanded);
}

// Removes the children from first to last, collapsing expanded ones first. With the node at row 2,
// an expanded child at 3 with its own children at 4 and 5, and a second child at 6, rows 4 and 5
// go, then 3, and the second child is then found at row 3.
void CollapseRows(void* control, void* node, int32_t row, bool redraw) {
  RaiseBeforeExpandOrCollapse(control, node, row, false);
  for (int32_t i = 0; i < NodeCount(node); ++i) {
    void* child = NodeChild(node, i);
    if (!child) continue;
    // Collapsing or removing the previous child may have raised events, so both rows are looked up
    // again for each child. Row + 1 is the usual place, as the earlier children are gone.
    row = RowNear(control, node, row);
    int32_t childRow = RowNear(control, child, row + 1);
    // Raises the child's own collapse events and clears its flag. A child without a row passes -1,
    // and then only the flag changes.
    if (NodeData(child)->Expanded) SetNodeExpanded(child, false, childRow);
    RemoveRow(control, child, childRow);
    host::QUORUnlockObject(child);
  }
  RaiseAfterExpandOrCollapse(control, node, RowNear(control, node, row), redraw,
                             TreeViewEvent::NodeCollapsed);
}

void* RootOf(void* control) { return PluginControlData(control)->HiddenRoot; }

// Rows run from 0 to RowCount - 1.
bool IsRow(void* control, int32_t row) { return row >= 0 && row < RowCount(control); }

}  // namespace

// Creates whatever the control lacks and sets the hidden root up again. Collections and a root
// that already exist are kept; RemoveAllNodes clears the fields first to get new ones.
void ResetTreeView(void* control) {
  TreeViewData* data = PluginControlData(control);
  // A single selection ends with its index; a multiple one stays with
  // SelectedNodes.
  if (!data->MultiSelection && data->SelectedIndex >= 0) {
    void* node = NodeOfRow(control, data->SelectedIndex);
    if (node) NodeData(node)->Selected = 0;
    host::QUORUnlockObject(node);
  }
  data->SelectedIndex = -1;
  if (!data->SelectedNodes) data->SelectedNodes = hostcollection::New();
  if (!data->VisibleRows) data->VisibleRows = hostarray::New();
  hostarray::BindMethods(data->VisibleRows);
  if (!data->HiddenRoot) data->HiddenRoot = host::PluginNewInstance("TreeViewNode");
  void* root = data->HiddenRoot;
  // Without a root there is no tree, so functions that start from HiddenRoot test it before use.
  if (!root) return;
  // Numbers the whole subtree, so nodes already below the root get the depths that belong to it.
  SetNodeDepth(root, kHiddenRootDepth);
  TreeViewNodeData* rootData = NodeData(root);
  rootData->Parent = nullptr;
  // ShowsChildren needs this flag for the root too; if it were 0, root nodes would get no rows.
  rootData->Expanded = 1;
  // JoinTree reads the owner from the parent and hands it down, so this is where nodes added to
  // the tree get their control from.
  rootData->Owner = control;
}

int32_t RowCount(void* control) { return hostarray::Count(PluginControlData(control)->VisibleRows); }

void* NodeOfRow(void* control, int32_t row) {
  if (!IsRow(control, row)) return nullptr;
  return hostarray::GetAt(PluginControlData(control)->VisibleRows, row);
}

int32_t RowOfNode(void* control, void* node) {
  if (!node) return -1;
  // The root has no row, yet the answer is not negative. Callers that need a real parent row test
  // IsHiddenRoot first, as JoinTree and SwapChildren do.
  if (IsHiddenRoot(node)) return RowCount(control);
  return hostarray::IndexOf(PluginControlData(control)->VisibleRows, node);
}

void InsertRow(void* control, int32_t row, void* node) {
  TreeViewData* data = PluginControlData(control);
  // A selected row at or below the insertion point moves down by one. Inserting at 3 turns
  // SelectedIndex 3 into 4 and leaves 2 alone; it must be compared before anything else uses the
  // new rows.
  if (data->SelectedIndex >= row) ++data->SelectedIndex;
  hostarray::Insert(data->VisibleRows, row, node);
}

// Takes one row away, leaving the node in its parent's children. The row passed in is only a hint,
// checked by RowNear.
void RemoveRow(void* control, void* node, int32_t row) {
  row = RowNear(control, node, row);
  if (row < 0) return;
  if (NodeData(node)->Selected) {
    DeselectRowNode(control, node, row);
    // The handler may move or remove rows or select the node again. The flag is therefore cleared
    // after it returns and the row is looked up anew before anything is removed.
    RaiseSelectionChanged(control);
    NodeData(node)->Selected = 0;
    row = RowNear(control, node, row);
    if (row < 0) return;
  }
  TreeViewData* data = PluginControlData(control);
  // The rows below the removed one move up, and the selection with them: removing row 2 turns
  // SelectedIndex 5 into 4.
  if (data->SelectedIndex > row) --data->SelectedIndex;
  ForgetDropTarget(control, node);
  hostarray::RemoveAt(data->VisibleRows, row);
}

// Removes the visible rows below a node, deepest first. Unlike CollapseRows it raises no collapse
// events and leaves the Expanded flags as they are, so a subtree put back later shows the same
// rows. The hint row + 1 fits each child in turn because the earlier ones are already gone.
void RemoveDescendantRows(void* control, void* node, int32_t row) {
  for (int32_t i = 0; i < NodeCount(node); ++i) {
    void* child = NodeChild(node, i);
    if (!child) continue;
    if (NodeData(child)->Expanded) RemoveDescendantRows(control, child, row + 1);
    RemoveRow(control, child, row + 1);
    host::QUORUnlockObject(child);
  }
}

// Adopts a subtree for the control and inserts its visible nodes in pre-order. The row passed in
// is the last one used before the node, and the result is the last one used by the subtree: with
// row 4, a node with two leaf children that are showing takes 5, 6 and 7 and answers 7.
int32_t RebuildVisibleRows(void* node, void* control, bool visible, int32_t row) {
  TreeViewNodeData* data = NodeData(node);
  data->Owner = control;
  data->Selected = 0;
  if (visible) InsertRow(control, ++row, node);
  // Hidden descendants are still visited, since they need the owner and a cleared selection
  // although they get no row.
  bool childrenVisible = visible && data->Expanded;
  int32_t count = NodeCount(node);
  for (int32_t i = 0; i < count; ++i) {
    void* child = NodeChild(node, i);
    if (child) row = RebuildVisibleRows(child, control, childrenVisible, row);
    host::QUORUnlockObject(child);
  }
  return row;
}

// Counts the rows taken by the first count children and what is expanded below them; -1 means all
// children. With three children, the second expanded over two leaves, -1 gives 5 and 1 gives 1.
// The node's own Expanded flag is not consulted, so the caller decides whether its children show.
int32_t CountVisibleDescendants(void* node, int32_t count) {
  if (!Children(node)) return 0;
  int32_t children = NodeCount(node);
  if (count == -1 || count > children) count = children;
  int32_t rows = count;
  for (int32_t i = 0; i < count; ++i) {
    void* child = NodeChild(node, i);
    if (child && NodeData(child)->Expanded) rows += CountVisibleDescendants(child, -1);
    host::QUORUnlockObject(child);
  }
  return rows;
}

// Renumbers the subtree, each level one deeper than its parent. Run whenever a node joins or
// leaves a tree, because Attach and IsHiddenRoot rely on the depth.
void SetNodeDepth(void* node, int32_t depth) {
  NodeData(node)->Depth = static_cast<int16_t>(depth);
  int32_t count = NodeCount(node);
  for (int32_t i = 0; i < count; ++i) {
    void* child = NodeChild(node, i);
    if (child) SetNodeDepth(child, depth + 1);
    host::QUORUnlockObject(child);
  }
}

// Clears Owner on the node and everything below it. Parent and depth are left to Detach.
void ReleaseFromTree(void* node) {
  NodeData(node)->Owner = nullptr;
  int32_t count = NodeCount(node);
  for (int32_t i = 0; i < count; ++i) {
    void* child = NodeChild(node, i);
    if (child) ReleaseFromTree(child);
    host::QUORUnlockObject(child);
  }
}

namespace {

// Appends or inserts: where is -1 to append. Answers false when the node
// cannot join the parent.
bool Attach(void* parent, void* node, int32_t where) {
  TreeViewNodeData* data = NodeData(node);
  TreeViewNodeData* parentData = NodeData(parent);
  // A node with another depth already has a parent or is a hidden root. The cycle check is still
  // needed for depth 0: the top of an unattached tree has it, and parent may lie inside that tree.
  if (data->Depth != 0 || WouldMakeCycle(parent, node)) return false;
  // The child list is created with the first child, so a leaf may have none. If that fails,
  // nothing about the node has changed yet.
  if (!parentData->Children) parentData->Children = hostarray::New();
  if (!parentData->Children) return false;
  if (where < 0)
    hostarray::Append(parentData->Children, node);
  else
    hostarray::Insert(parentData->Children, where, node);
  SetNodeDepth(node, parentData->Depth + 1);
  data->Parent = parent;
  return true;
}

// The rows of the children before the node and of their visible
// descendants.
int32_t RowsBefore(void* parent, void* node) {
  // The node must already be in the child list. For a third child after one leaf and one node
  // expanded over two leaves, the answer is 1 + 1 + 2 = 4; below a parent at row 4 the node then
  // gets row 4 + 4 + 1 = 9.
  int32_t position = hostarray::IndexOf(Children(parent), node);
  return position > 0 ? CountVisibleDescendants(parent, position) : 0;
}

}  // namespace

namespace {

// Joins the node below the parent at the position (-1 appends) and gives it
// and its subtree rows when the parent shows its children. Answers the
// control whose rows changed, or nil.
void* JoinTree(void* parent, void* node, int32_t where, int32_t parentRow) {
  if (!Attach(parent, node, where)) return nullptr;
  void* owner = NodeData(parent)->Owner;
  // A parent outside any control still gets its child; there are just no rows to update.
  if (!owner) return nullptr;
  // With -1 the first root node lands on row -1 + 0 + 1 = 0. For other parents a negative row
  // means unknown and is looked up, while any other value is used as given and has to be correct.
  if (IsHiddenRoot(parent))
    parentRow = -1;
  else if (parentRow < 0)
    parentRow = RowOfNode(owner, parent);
  RebuildVisibleRows(node, owner, ShowsChildren(parent, parentRow),
                     parentRow + RowsBefore(parent, node));
  return owner;
}

}  // namespace

// Nothing is redrawn when the node was refused or the parent has no owner.
void AppendChild(void* parent, void* node, int32_t parentRow) {
  if (void* owner = JoinTree(parent, node, -1, parentRow)) MarkDirtyAndRedraw(owner);
}

void InsertChild(void* node, int32_t position, void* parent, int32_t parentRow) {
  if (void* owner = JoinTree(parent, node, position, parentRow)) MarkDirtyAndRedraw(owner);
}

// As InsertChild but without the redraw, so SwapChildren can put two nodes back and draw once.
void ReinsertChild(void* node, int32_t position, void* parent, int32_t parentRow) {
  JoinTree(parent, node, position, parentRow);
}

// Changes the child list only; the node's parent, owner and depth are reset by Detach.
void DetachChild(void* parent, void* node) {
  int32_t index = hostarray::IndexOf(Children(parent), node);
  if (index >= 0) hostarray::RemoveAt(Children(parent), index);
}

// Takes the node of a row out of both the rows and the tree. The lock from NodeOfRow keeps the
// node usable until the end, after the rows and the child list have let go of it.
void RemoveNode(void* control, int32_t row) {
  if (!IsRow(control, row)) return;
  TreeChange change(control);
  void* node = NodeOfRow(control, row);
  if (!node) return;
  TreeViewNodeData* data = NodeData(node);
  // Read before any handler can run, and used at the end to decide whether the selection changed.
  bool wasSelected = data->Selected;
  if (data->Expanded) RemoveDescendantRows(control, node, row);
  TreeViewData* controlData = PluginControlData(control);
  // Removing selected descendants raises events, so the node may have another row by now, or none
  // if a handler removed it.
  row = RowNear(control, node, row);
  if (row >= 0) {
    if (controlData->SelectedIndex > row)
      --controlData->SelectedIndex;
    else if (controlData->SelectedIndex == row)
      controlData->SelectedIndex = -1;
    if (controlData->MultiSelection && wasSelected &&
        hostcollection::Exists(controlData->SelectedNodes, node))
      hostcollection::RemoveKey(controlData->SelectedNodes, node);
    ForgetDropTarget(control, node);
    hostarray::RemoveAt(controlData->VisibleRows, row);
  }
  // Parent is already null when a handler detached the node in the meantime.
  if (data->Parent) {
    DetachChild(data->Parent, node);
    Detach(node);
  }
  MarkDirtyAndRedraw(control);
  // Raised last, when rows, selection and child list are already up to date for the handler.
  if (wasSelected) RaiseSelectionChanged(control);
  host::QUORUnlockObject(node);
}

void RemoveAllNodes(void* control) {
  TreeViewData* data = PluginControlData(control);
  // Done while the tree can still be walked, so nodes held elsewhere no longer name this control
  // as their owner.
  if (data->HiddenRoot) ReleaseFromTree(data->HiddenRoot);
  data->DropTargetNode = data->LastDropTargetNode = nullptr;
  host::QUORUnlockObject(data->SelectedNodes);
  host::QUORUnlockObject(data->VisibleRows);
  host::QUORUnlockObject(data->HiddenRoot);
  // Empty fields make ResetTreeView create a new root and new collections.
  data->SelectedNodes = data->VisibleRows = data->HiddenRoot = nullptr;
  ResetTreeView(control);
  MarkDirtyAndRedraw(control);
}

namespace {

// Takes a child that has no row out of its parent's children.
void RemoveUnshownChild(void* parent, void* child, int32_t index) {
  hostarray::RemoveAt(Children(parent), index);
  Detach(child);
}

// The child's row in its owner's rows, or -1.
int32_t RowInOwner(void* child) {
  void* owner = NodeData(child)->Owner;
  return owner ? RowOfNode(owner, child) : -1;
}

}  // namespace

void RemoveChild(void* parent, void* child) {
  if (!child) return;
  // The removal drops the child from its parent's list, so a lock of its own keeps it valid until
  // the function ends.
  host::QUORLockObject(child);
  int32_t row = RowInOwner(child);
  if (row >= 0) {
    // A child with a row goes through RemoveNode, which also takes care of its descendants' rows,
    // the selection and the drop targets.
    RemoveNode(NodeData(child)->Owner, row);
  } else {
    int32_t index = hostarray::IndexOf(Children(parent), child);
    if (index >= 0) RemoveUnshownChild(parent, child, index);
  }
  host::QUORUnlockObject(child);
}

void RemoveChildAt(void* parent, int32_t index) {
  // NodeChild has already locked the child, so unlike RemoveChild no further lock is needed.
  void* child = NodeChild(parent, index);
  if (!child) return;
  int32_t row = RowInOwner(child);
  if (row >= 0)
    RemoveNode(NodeData(child)->Owner, row);
  else
    RemoveUnshownChild(parent, child, index);
  host::QUORUnlockObject(child);
}

// Equal or out-of-range positions change nothing. When the children are not showing, swapping the
// list entries is enough; otherwise both nodes are removed and put back so their subtrees' rows
// move too, and the moved nodes lose their selection.
void SwapChildren(void* parent, int32_t indexA, int32_t indexB) {
  int32_t count = NodeCount(parent);
  if (indexA == indexB || indexA < 0 || indexB < 0 || indexA >= count || indexB >= count) return;
  void* owner = NodeData(parent)->Owner;
  int32_t parentRow = owner && !IsHiddenRoot(parent) ? RowOfNode(owner, parent) : -1;
  if (!owner || !ShowsChildren(parent, parentRow)) {
    hostarray::Swap(Children(parent), indexA, indexB);
    return;
  }
  TreeChange change(owner);
  int32_t lo = std::min(indexA, indexB);
  int32_t hi = std::max(indexA, indexB);
  // These locks keep both nodes alive while they are outside the tree.
  void* high = NodeChild(parent, hi);
  void* low = NodeChild(parent, lo);
  // The higher position goes first so the lower one stays valid, and the nodes return in the
  // opposite order. Swapping 1 and 3 in A, B, C, D leaves A, C, then gives A, D, C and finally A,
  // D, C, B.
  RemoveChildAt(parent, hi);
  RemoveChildAt(parent, lo);
  // A selection handler run by the removals may have moved the parent's row.
  if (!IsHiddenRoot(parent)) parentRow = RowOfNode(owner, parent);
  if (high) ReinsertChild(high, lo, parent, parentRow);
  if (low) ReinsertChild(low, hi, parent, parentRow);
  MarkDirtyAndRedraw(owner);
  host::QUORUnlockObject(high);
  host::QUORUnlockObject(low);
}

void SetExpanded(void* node, bool value, bool refresh) {
  TreeViewNodeData* data = NodeData(node);
  if (value == static_cast<bool>(data->Expanded)) return;
  void* owner = data->Owner;
  // Without a control there are no rows or events, and the flag takes effect when the node joins
  // one.
  if (!owner) {
    data->Expanded = value;
    return;
  }
  // The hidden root always shows the root nodes.
  if (IsHiddenRoot(node)) return;
  // Must enclose the line that stores the flag. Otherwise the TreeChange inside
  // ExpandOrCollapseRows would be the outermost and rebuild the rows from the old flag, undoing
  // the change.
  TreeChange change(owner);
  ExpandOrCollapseRows(node, RowOfNode(owner, node), value, false);
  data->Expanded = value;
  if (refresh) MarkDirtyAndRedraw(owner);
}

// For callers that know the row and already hold a TreeChange, as SetRowExpanded and CollapseRows
// do; the flag is stored only after the rows have changed.
void SetNodeExpanded(void* node, bool value, int32_t row) {
  TreeViewNodeData* data = NodeData(node);
  if (value == static_cast<bool>(data->Expanded)) return;
  if (data->Owner && !IsHiddenRoot(node)) ExpandOrCollapseRows(node, row, value, false);
  data->Expanded = value;
}

void ExpandOrCollapseRows(void* node, int32_t row, bool expanding, bool redraw) {
  // A node inside a collapsed parent has no row, so neither rows nor events are involved and the
  // caller just stores the flag.
  if (row < 0) return;
  void* control = NodeData(node)->Owner;
  TreeChange change(control);
  if (expanding)
    ExpandRows(control, node, row, redraw);
  else
    CollapseRows(control, node, row, redraw);
}

bool IsRowExpanded(void* control, int32_t row) {
  void* node = NodeOfRow(control, row);
  bool expanded = node && NodeData(node)->Expanded;
  host::QUORUnlockObject(node);
  return expanded;
}

void SetRowExpanded(void* control, int32_t row, bool value) {
  void* node = NodeOfRow(control, row);
  // Setting the value a row already has raises no events and draws nothing.
  if (node && value != static_cast<bool>(NodeData(node)->Expanded)) {
    TreeChange change(control);
    SetNodeExpanded(node, value, row);
    RedrawUnlessLocked(control);
  }
  host::QUORUnlockObject(node);
}

// A row outside the list reads as collapsed, and SetRowExpanded then finds no node and does
// nothing.
void ToggleRowExpanded(void* control, int32_t row) {
  SetRowExpanded(control, row, !IsRowExpanded(control, row));
}

void* TreeRootNodes(void* control, int32_t index) {
  void* root = RootOf(control);
  return root ? NodeChild(root, index) : nullptr;
}

void TreeAppendNode(void* control, void* node) {
  // The parent row can be -1 because JoinTree does not use it for the hidden root.
  if (node && RootOf(control)) AppendChild(RootOf(control), node, -1);
}

// parentIndex is a row, not a position among siblings. It is passed on so the parent need not be
// searched for.
void TreeAppendNodeAt(void* control, int32_t parentIndex, void* node) {
  if (!node || !IsRow(control, parentIndex)) return;
  void* parent = NodeOfRow(control, parentIndex);
  if (parent) AppendChild(parent, node, parentIndex);
  host::QUORUnlockObject(parent);
}

void TreeInsertNode(void* control, int32_t position, void* node) {
  // Negative positions are stopped here because Attach would take them as a request to append.
  if (node && position >= 0 && RootOf(control)) InsertChild(node, position, RootOf(control), -1);
}

// parentIndex counts rows, position counts the parent's children.
void TreeInsertNodeAt(void* control, int32_t parentIndex, int32_t position, void* node) {
  if (!node || position < 0 || !IsRow(control, parentIndex)) return;
  void* parent = NodeOfRow(control, parentIndex);
  if (parent) InsertChild(node, position, parent, parentIndex);
  host::QUORUnlockObject(parent);
}

void TreeRemoveNode(void* control, int32_t index) { RemoveNode(control, index); }
void TreeRemoveAllNodes(void* control) { RemoveAllNodes(control); }

// Answers nil for a node of another control. For a root node the answer is the hidden root itself;
// the result is locked for the caller.
void* TreeGetNodeParent(void* control, void* childNode) {
  if (!childNode || NodeData(childNode)->Owner != control) return nullptr;
  void* parent = NodeData(childNode)->Parent;
  host::QUORLockObject(parent);
  return parent;
}

// Hands out the live row array, locked, not a copy. It holds every row, including those scrolled
// out of view.
void* TreeNodesOnScreen(void* control) {
  void* rows = PluginControlData(control)->VisibleRows;
  host::QUORLockObject(rows);
  return rows;
}

// Scrolls no further than needed. With 20-pixel rows and a height of 100, row 10 spans 200 to 220:
// from offset 0 it scrolls to 120, from offset 300 to 200, and from 150 it stays.
void TreeScrollNodeToView(void* control, int32_t index) {
  int32_t nodeHeight = PluginControlData(control)->NodeHeight;
  int32_t top = index * nodeHeight;
  int32_t bottom = top + nodeHeight;
  int32_t current = GetVerticalScrollbarValue(control, 0);
  int32_t height = TreeGetMeasure(control, 1);
  if (bottom > current + height)
    SetVerticalScrollbarValue(control, 0, bottom - height);
  else if (top < current)
    SetVerticalScrollbarValue(control, 0, top);
}

// The indices are positions among the root nodes, not rows.
void TreeSwap(void* control, int32_t indexA, int32_t indexB) {
  if (RootOf(control)) SwapChildren(RootOf(control), indexA, indexB);
}

// Counts direct children of the hidden root, whether or not they are expanded.
int32_t GetRootNodeCount(void* control, uint32_t) {
  void* root = RootOf(control);
  return root ? NodeCount(root) : 0;
}
