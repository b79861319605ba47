// The node tree of a TreeView and its visible rows: VisibleRows holds, in
// pre-order, exactly the nodes whose ancestors up to the hidden root are all
// expanded. Every change of the tree keeps it, and SelectedIndex, in step.
#pragma once

#include <cstdint>

void ResetTreeView(void* control);

int32_t RowCount(void* control);
// The node of a row, locked for the caller; nil outside the rows.
void* NodeOfRow(void* control, int32_t row);
// The node's row by identity, -1 when it has none; the hidden root answers
// the number of rows.
int32_t RowOfNode(void* control, void* node);

void InsertRow(void* control, int32_t row, void* node);
void RemoveRow(void* control, void* node, int32_t row);
void RemoveDescendantRows(void* control, void* node, int32_t row);
int32_t RebuildVisibleRows(void* node, void* control, bool visible, int32_t row);
int32_t CountVisibleDescendants(void* node, int32_t count);
void SetNodeDepth(void* node, int32_t depth);

void AppendChild(void* parent, void* node, int32_t parentRow);
void InsertChild(void* node, int32_t position, void* parent, int32_t parentRow);
void ReinsertChild(void* node, int32_t position, void* parent, int32_t parentRow);
void DetachChild(void* parent, void* node);
void RemoveNode(void* control, int32_t row);
void RemoveAllNodes(void* control);
void RemoveChild(void* parent, void* child);
void RemoveChildAt(void* parent, int32_t index);
void SwapChildren(void* parent, int32_t indexA, int32_t indexB);

void SetExpanded(void* node, bool value, bool refresh);
void SetNodeExpanded(void* node, bool value, int32_t row);
void ExpandOrCollapseRows(void* node, int32_t row, bool expanding, bool redraw);
bool IsRowExpanded(void* control, int32_t row);
void SetRowExpanded(void* control, int32_t row, bool value);
void ToggleRowExpanded(void* control, int32_t row);

// A node and its subtree leave every tree: owner, parent and depth cleared.
void ReleaseFromTree(void* node);

// Control methods and the RootNodeCount getter (control first).
void* TreeRootNodes(void* control, int32_t index);
void TreeAppendNode(void* control, void* node);
void TreeAppendNodeAt(void* control, int32_t parentIndex, void* node);
void TreeInsertNode(void* control, int32_t position, void* node);
void TreeInsertNodeAt(void* control, int32_t parentIndex, int32_t position, void* node);
void TreeRemoveNode(void* control, int32_t index);
void TreeRemoveAllNodes(void* control);
void* TreeGetNodeParent(void* control, void* childNode);
void* TreeNodesOnScreen(void* control);
void TreeScrollNodeToView(void* control, int32_t index);
void TreeSwap(void* control, int32_t indexA, int32_t indexB);
int32_t GetRootNodeCount(void* control, uint32_t parameter);
