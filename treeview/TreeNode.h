// TreeViewNode and TreeViewCheckboxNode: their class constructors and
// destructor, properties and methods.
#pragma once

#include "host/QUORstringRecord.h"

#include <cstdint>

// Class constructors and destructor, as the host calls them.
void ConstructTreeViewNode(void* node);
// Releases what the node holds; children still referenced elsewhere live on without a parent.
void DestructTreeViewNode(void* node);
// Needs ConstructTreeViewNode to have run on the node first.
void ConstructTreeViewCheckboxNode(void* node);

// TreeViewNode properties (node, parameter[, value]).
QUORstringRecord* GetNodeText(void* node, uint32_t parameter);
void SetNodeText(void* node, uint32_t parameter, QUORstringRecord* text);
// The answer carries its own lock, which the caller must release; this also holds for the text and
// image getters.
void* GetNodeItemData(void* node, uint32_t parameter);
// The node keeps its own reference to value and gives up the one to the previous value.
void SetNodeItemData(void* node, uint32_t parameter, void* value);
void* GetNodeImage(void* node, uint32_t parameter);
// Also updates the stored image size; null removes the picture.
void SetNodeImage(void* node, uint32_t parameter, void* picture);
bool GetNodeHasExpander(void* node, uint32_t parameter);
// Setting false has no effect while the node has children.
void SetNodeHasExpander(void* node, uint32_t parameter, bool value);
bool GetNodeFontBold(void* node, uint32_t parameter);
void SetNodeFontBold(void* node, uint32_t parameter, bool value);
bool GetNodeFontItalic(void* node, uint32_t parameter);
void SetNodeFontItalic(void* node, uint32_t parameter, bool value);
bool GetNodeFontUnderline(void* node, uint32_t parameter);
void SetNodeFontUnderline(void* node, uint32_t parameter, bool value);

// TreeViewNode methods (node first).
void NodeConstructor1(void* node, QUORstringRecord* text);
void NodeConstructor2(void* node, QUORstringRecord* text, void* image);
void NodeConstructor3(void* node, QUORstringRecord* text, void* image, bool hasExpander);
void* NodeChild(void* node, int32_t index);  // the caller owns the answer
int32_t NodeCount(void* node);
void NodeAppendNode(void* node, void* child);
void NodeSetExpanded(void* node, bool value, bool refresh);
bool NodeExpanded(void* node);
// Counted from 0; -1 for a node whose stored depth is 0.
int32_t NodeDepth(void* node);
bool NodeSelected(void* node);
void NodeAddSubItem(void* node, QUORstringRecord* text);
// Column 0 is the node's own text, 1 the first sub-item; the caller releases the answer.
QUORstringRecord* NodeItemText(void* node, int32_t column);
// Add sub-items with NodeAddSubItem first, as this one only replaces existing texts.
void AssignNodeItemText(void* node, int32_t column, QUORstringRecord* text);
void NodeRemoveChildAt(void* node, int32_t index);
void NodeRemoveChild(void* node, void* child);
void NodeSwap(void* node, int32_t indexA, int32_t indexB);
// The node's row in its control, or -1 without an owner.
int32_t NodeIndex(void* node);

// TreeViewCheckboxNode properties and constructors.
int32_t GetCheckboxState(void* node, uint32_t parameter);
// Takes 0, 1 or 2.
void SetCheckboxState(void* node, uint32_t parameter, int32_t state);
bool GetCheckboxChecked(void* node, uint32_t parameter);
// Can only produce states 0 and 1.
void SetCheckboxChecked(void* node, uint32_t parameter, bool checked);
void CheckboxConstructor1(void* node, QUORstringRecord* text);
void CheckboxConstructor2(void* node, QUORstringRecord* text, void* image);
void CheckboxConstructor3(void* node, QUORstringRecord* text, void* image, bool hasExpander);
void CheckboxConstructor4(void* node, QUORstringRecord* text, void* image, bool hasExpander,
                          bool checked);
