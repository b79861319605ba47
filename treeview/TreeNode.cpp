// TreeViewNode and TreeViewCheckboxNode: the node's own fields, its
// sub-item texts and the methods that hand over to the node tree.
#include "treeview/TreeNode.h"

#include "host/HostServices.h"
#include "treeview/HostCollections.h"
#include "treeview/HostTable.h"
#include "treeview/InstanceData.h"
#include "treeview/NodeTree.h"

#include <cstdlib>
#include <cstring>

namespace {

// Holds the state of one tree node: text, picture, attached data, font style, checkbox state and a
// linked list of texts for the further columns. Strings and objects are reference counted: setters
// lock the new value and unlock the old, getters return a locked one, and the destructor unlocks
// what is left. The longer constructors build on the shorter ones and use the same setters as the
// properties. Work that concerns the tree, such as appending, removing, swapping, expanding and
// finding a row, is passed on to the node tree functions.
constexpr int16_t kDefaultImageSize = 16;
constexpr int32_t kPictureDescriptionVersion = 7;
constexpr size_t kPictureDescriptionSize = 64;
constexpr size_t kDescriptionWidthOffset = 8;
constexpr size_t kDescriptionHeightOffset = 12;
// Check states run from 0 to this value; SetCheckboxState ignores others.
constexpr uint8_t kMaxCheckState = 2;

// Replaces a kept string: the new one locked, the old one unlocked.
void KeepString(QUORstringRecord*& slot, QUORstringRecord* text) {
  // Locking comes first, because text may be the string already in the slot; unlocking that first
  // could free it before it is kept again.
  treehost::QUORLockString(text);
  host::QUORUnlockString(slot);
  slot = text;
}

void KeepObject(void*& slot, void* object) {
  // Same order as in KeepString, for the case that the slot already holds this object.
  host::QUORLockObject(object);
  host::QUORUnlockObject(slot);
  slot = object;
}

QUORstringRecord* LockedString(QUORstringRecord* text) {
  treehost::QUORLockString(text);
  return text;
}

void* LockedObject(void* object) {
  host::QUORLockObject(object);
  return object;
}

void ReadImageSize(TreeViewNodeData* data, void* picture) {
  uint8_t description[kPictureDescriptionSize] = {};
  // When the first call reports failure, the second one fills the description instead; both paths
  // end in the same unlock below.
  if (!treehost::QUORLockPictureDescription(picture, description, kPictureDescriptionVersion))
    treehost::lockPictureDescription(picture, description);
  int16_t width;
  // Copies two bytes out of the raw buffer, which avoids reading it through a pointer of another
  // type.
  std::memcpy(&width, description + kDescriptionWidthOffset, sizeof width);
  data->ImageWidth = width;
  data->ImageHeight = description[kDescriptionHeightOffset];
  treehost::unlockPictureDescription(picture);
}

void SetFontBit(void* node, uint8_t bit, bool value) {
  TreeViewNodeData* data = NodeData(node);
  // The other style bits stay as they are: with FontStyle 3 and bit 2, clearing gives 1 and
  // setting gives 3.
  data->FontStyle = value ? (data->FontStyle | bit) : (data->FontStyle & ~bit);
}

// The sub-item of column k (1 for the first), or null.
SubItem* SubItemOfColumn(TreeViewNodeData* data, int32_t column) {
  // For column 3 the loop steps twice, from the first item to the third. A column below 1 would
  // give the first item, so callers test for column > 0 beforehand.
  SubItem* item = data->SubItems;
  for (int32_t k = 1; item && k < column; ++k) item = item->next;
  return item;
}

void FreeSubItems(TreeViewNodeData* data) {
  for (SubItem* item = data->SubItems; item;) {
    // The link is read before the item holding it is freed.
    SubItem* next = item->next;
    host::QUORUnlockString(item->text);
    std::free(item);
    item = next;
  }
  // The tail is cleared with the head, because NodeAddSubItem decides by the tail whether the list
  // is empty.
  data->SubItems = data->SubItemsTail = nullptr;
}

// Children that outlive this node no longer name it as their parent.
void OrphanChildren(TreeViewNodeData* data) {
  int32_t count = hostarray::Count(data->Children);
  for (int32_t i = 0; i < count; ++i) {
    void* child = hostarray::GetAt(data->Children, i);
    if (child) {
      // The child leaves its tree before its parent link is cut. Depth 0 then marks it as standing
      // alone, which NodeDepth reports as -1.
      ReleaseFromTree(child);
      NodeData(child)->Parent = nullptr;
      SetNodeDepth(child, 0);
    }
    host::QUORUnlockObject(child);
  }
}

}  // namespace

void ConstructTreeViewNode(void* node) {
  TreeViewNodeData* data = NodeData(node);
  // The image size already in the instance data survives the reset; the other fields return to
  // their defaults. The assignment unlocks nothing, so this is for a new node that holds no
  // references yet.
  int16_t width = data->ImageWidth;
  uint8_t height = data->ImageHeight;
  *data = TreeViewNodeData{};
  data->ImageWidth = width;
  data->ImageHeight = height;
}

void DestructTreeViewNode(void* node) {
  TreeViewNodeData* data = NodeData(node);
  host::QUORUnlockString(data->Text);
  host::QUORUnlockObject(data->Image);
  host::QUORUnlockObject(data->ItemData);
  // Must come before Children is unlocked, since it walks that array to reach the children.
  OrphanChildren(data);
  host::QUORUnlockObject(data->Children);
  FreeSubItems(data);
  data->Text = nullptr;
  data->Image = data->ItemData = data->Children = nullptr;
}

void ConstructTreeViewCheckboxNode(void* node) {
  TreeViewCheckboxNodeData* box = CheckboxData(node);
  box->CheckState = 0;
  box->Enabled = 1;
  box->BoxPressed = 0;
  // Has to be set after ConstructTreeViewNode, whose reset of the whole node data would overwrite
  // it.
  NodeData(node)->IsCheckboxNode = 1;
}

QUORstringRecord* GetNodeText(void* node, uint32_t) { return LockedString(NodeData(node)->Text); }
void SetNodeText(void* node, uint32_t, QUORstringRecord* text) {
  KeepString(NodeData(node)->Text, text);
}

void* GetNodeItemData(void* node, uint32_t) { return LockedObject(NodeData(node)->ItemData); }
void SetNodeItemData(void* node, uint32_t, void* value) {
  KeepObject(NodeData(node)->ItemData, value);
}

void* GetNodeImage(void* node, uint32_t) { return LockedObject(NodeData(node)->Image); }
void SetNodeImage(void* node, uint32_t, void* picture) {
  TreeViewNodeData* data = NodeData(node);
  KeepObject(data->Image, picture);
  if (picture) {
    // The size is kept in the node, so it is read again with each new picture; without a picture
    // it goes back to 16 by 16.
    ReadImageSize(data, picture);
  } else {
    data->ImageWidth = kDefaultImageSize;
    data->ImageHeight = kDefaultImageSize;
  }
}

// An expander is shown by the mere existence of the Children array, which may be empty.
bool GetNodeHasExpander(void* node, uint32_t) { return NodeData(node)->Children != nullptr; }
void SetNodeHasExpander(void* node, uint32_t, bool value) {
  TreeViewNodeData* data = NodeData(node);
  // True creates an empty array if there is none. False drops the array only when it is empty, so
  // a node with children keeps both them and its expander.
  if (value) {
    if (!data->Children) data->Children = hostarray::New();
  } else if (data->Children && hostarray::Count(data->Children) == 0) {
    host::QUORUnlockObject(data->Children);
    data->Children = nullptr;
  }
}

bool GetNodeFontBold(void* node, uint32_t) { return NodeData(node)->FontStyle & kFontBold; }
void SetNodeFontBold(void* node, uint32_t, bool value) { SetFontBit(node, kFontBold, value); }
bool GetNodeFontItalic(void* node, uint32_t) { return NodeData(node)->FontStyle & kFontItalic; }
void SetNodeFontItalic(void* node, uint32_t, bool value) { SetFontBit(node, kFontItalic, value); }
bool GetNodeFontUnderline(void* node, uint32_t) {
  return NodeData(node)->FontStyle & kFontUnderline;
}
void SetNodeFontUnderline(void* node, uint32_t, bool value) {
  SetFontBit(node, kFontUnderline, value);
}

void NodeConstructor1(void* node, QUORstringRecord* text) { SetNodeText(node, 0, text); }
void NodeConstructor2(void* node, QUORstringRecord* text, void* image) {
  NodeConstructor1(node, text);
  SetNodeImage(node, 0, image);
}
void NodeConstructor3(void* node, QUORstringRecord* text, void* image, bool hasExpander) {
  NodeConstructor2(node, text, image);
  // False needs no call, as a newly constructed node has no Children array.
  if (hasExpander) SetNodeHasExpander(node, 0, true);
}

void* NodeChild(void* node, int32_t index) {
  void* children = NodeData(node)->Children;
  // A node without a Children array gives null for every index.
  return children ? hostarray::GetAt(children, index) : nullptr;
}

int32_t NodeCount(void* node) {
  void* children = NodeData(node)->Children;
  return children ? hostarray::Count(children) : 0;
}

void NodeAppendNode(void* node, void* child) {
  // A null child is ignored.
  if (child) AppendChild(node, child, -1);
}

void NodeSetExpanded(void* node, bool value, bool refresh) { SetExpanded(node, value, refresh); }
bool NodeExpanded(void* node) { return NodeData(node)->Expanded; }
// The stored depth is one higher than the reported one: 1 is reported as 0, 2 as 1.
int32_t NodeDepth(void* node) { return NodeData(node)->Depth - 1; }
bool NodeSelected(void* node) { return NodeData(node)->Selected; }

void NodeAddSubItem(void* node, QUORstringRecord* text) {
  auto* item = static_cast<SubItem*>(std::malloc(sizeof(SubItem)));
  // When memory runs out the node stays unchanged, and text has not been locked yet, so nothing
  // needs undoing.
  if (!item) return;
  treehost::QUORLockString(text);
  *item = SubItem{text, nullptr};
  TreeViewNodeData* data = NodeData(node);
  // Appending through the tail avoids walking the list. The first text added belongs to column 1,
  // the second to column 2.
  if (data->SubItemsTail)
    data->SubItemsTail->next = item;
  else
    data->SubItems = item;
  data->SubItemsTail = item;
}

QUORstringRecord* NodeItemText(void* node, int32_t column) {
  TreeViewNodeData* data = NodeData(node);
  if (column == 0) return LockedString(data->Text);
  // Negative columns and columns past the last sub-item both give null.
  SubItem* item = column > 0 ? SubItemOfColumn(data, column) : nullptr;
  return item ? LockedString(item->text) : nullptr;
}

void AssignNodeItemText(void* node, int32_t column, QUORstringRecord* text) {
  TreeViewNodeData* data = NodeData(node);
  if (column == 0) {
    KeepString(data->Text, text);
    return;
  }
  // Only an existing sub-item is changed; a column without one is ignored, and none is created.
  if (SubItem* item = column > 0 ? SubItemOfColumn(data, column) : nullptr)
    KeepString(item->text, text);
}

void NodeRemoveChildAt(void* node, int32_t index) { RemoveChildAt(node, index); }
void NodeRemoveChild(void* node, void* child) { RemoveChild(node, child); }
void NodeSwap(void* node, int32_t indexA, int32_t indexB) { SwapChildren(node, indexA, indexB); }

int32_t NodeIndex(void* node) {
  void* owner = NodeData(node)->Owner;
  // The row is looked up on each call rather than stored, so it follows changes in the tree; a
  // node without an owner has none.
  return owner ? RowOfNode(owner, node) : -1;
}

int32_t GetCheckboxState(void* node, uint32_t) { return CheckboxData(node)->CheckState; }
void SetCheckboxState(void* node, uint32_t, int32_t state) {
  // Values outside 0 to 2 leave the state as it was: 3 is ignored, not reduced to 2.
  if (state >= 0 && state <= kMaxCheckState) CheckboxData(node)->CheckState = static_cast<uint8_t>(state);
}
// State 2 counts as checked too.
bool GetCheckboxChecked(void* node, uint32_t) { return CheckboxData(node)->CheckState > 0; }
void SetCheckboxChecked(void* node, uint32_t, bool checked) {
  // Replaces a state of 2 as well: checking gives 1, unchecking gives 0.
  CheckboxData(node)->CheckState = checked ? 1 : 0;
}

void CheckboxConstructor1(void* node, QUORstringRecord* text) { NodeConstructor1(node, text); }
void CheckboxConstructor2(void* node, QUORstringRecord* text, void* image) {
  NodeConstructor2(node, text, image);
}
void CheckboxConstructor3(void* node, QUORstringRecord* text, void* image, bool hasExpander) {
  NodeConstructor3(node, text, image, hasExpander);
}
void CheckboxConstructor4(void* node, QUORstringRecord* text, void* image, bool hasExpander,
                          bool checked) {
  NodeConstructor3(node, text, image, hasExpander);
  // Runs after the common part; the shorter constructors keep the unchecked state from
  // ConstructTreeViewCheckboxNode.
  SetCheckboxChecked(node, 0, checked);
}
