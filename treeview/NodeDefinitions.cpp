// The definition records of TreeViewNode and TreeViewCheckboxNode: their
// property and method tables as the host reads them.
#include "treeview/InstanceData.h"
#include "treeview/TreeNode.h"

#include <cstddef>
#include <iterator>

namespace {

constexpr uint32_t kNoFlags = 0;
constexpr uint32_t kTextColorOffset = offsetof(TreeViewNodeData, TextColor);
constexpr uint32_t kEnabledOffset = offsetof(TreeViewCheckboxNodeData, Enabled);

template <typename Getter, typename Setter>
PluginProperty Property(const char* name, const char* type, Getter getter, Setter setter) {
  return PluginProperty{nullptr, name, type, kNoFlags, AsPluginCode(getter), AsPluginCode(setter),
                        0, 0, 0, nullptr};
}

PluginProperty FieldProperty(const char* name, const char* type, uint32_t offset) {
  return PluginProperty{nullptr,  name, type, kNoFlags, HostAccessesField(), HostAccessesField(),
                        offset, 0,    0,    nullptr};
}

template <typename Function>
PluginMethod Method(const char* declaration, Function function) {
  return PluginMethod{AsPluginCode(function), nullptr, declaration, kNoFlags};
}

const PluginProperty kNodeProperties[] = {
    Property("Text", "String", &GetNodeText, &SetNodeText),
    Property("ItemData", "Variant", &GetNodeItemData, &SetNodeItemData),
    Property("Image", "Picture", &GetNodeImage, &SetNodeImage),
    Property("HasExpander", "Boolean", &GetNodeHasExpander, &SetNodeHasExpander),
    Property("FontBold", "Boolean", &GetNodeFontBold, &SetNodeFontBold),
    Property("FontUnderline", "Boolean", &GetNodeFontUnderline, &SetNodeFontUnderline),
    Property("FontItalic", "Boolean", &GetNodeFontItalic, &SetNodeFontItalic),
    FieldProperty("TextColor", "Color", kTextColorOffset),
};

const PluginMethod kNodeMethods[] = {
    Method("TreeViewNode(text as String)", &NodeConstructor1),
    Method("TreeViewNode(text as String,image as Picture)", &NodeConstructor2),
    Method("TreeViewNode(text as String,image as Picture,hasExpander as Boolean)", &NodeConstructor3),
    Method("Node(index as Integer) as TreeViewNode", &NodeChild),
    Method("NodeCount() as Integer", &NodeCount),
    Method("AppendNode(node as TreeViewNode)", &NodeAppendNode),
    Method("SetExpanded(value as Boolean,refresh as Boolean)", &NodeSetExpanded),
    Method("Expanded() as Boolean", &NodeExpanded),
    Method("Depth() as Integer", &NodeDepth),
    Method("Selected() as Boolean", &NodeSelected),
    Method("AddSubItem(text as String)", &NodeAddSubItem),
    PluginMethod{AsPluginCode(&NodeItemText), AsPluginCode(&AssignNodeItemText),
                 "ItemText(columnIndex as Integer) as String", kNoFlags},
    Method("RemoveChildAt(index as Integer)", &NodeRemoveChildAt),
    Method("RemoveChild(node as TreeViewNode)", &NodeRemoveChild),
    Method("Swap(indexA as Integer,indexB as Integer)", &NodeSwap),
    Method("Index() as Integer", &NodeIndex),
};

const PluginProperty kCheckboxProperties[] = {
    FieldProperty("Enabled", "Boolean", kEnabledOffset),
    Property("State", "Integer", &GetCheckboxState, &SetCheckboxState),
    Property("Checked", "Boolean", &GetCheckboxChecked, &SetCheckboxChecked),
};

const PluginMethod kCheckboxMethods[] = {
    Method("TreeViewCheckboxNode(text as String)", &CheckboxConstructor1),
    Method("TreeViewCheckboxNode(text as String,image as Picture)", &CheckboxConstructor2),
    Method("TreeViewCheckboxNode(text as String,image as Picture,hasExpander as Boolean)",
           &CheckboxConstructor3),
    Method("TreeViewCheckboxNode(text as String,image as Picture,hasExpander as Boolean,checked as Boolean)",
           &CheckboxConstructor4),
};

}  // namespace

PluginClassDefinition gTreeViewNodeDefinition = {
    kInterfaceVersion8,
    "TreeViewNode",
    nullptr,
    sizeof(TreeViewNodeData),
    0,
    &ConstructTreeViewNode,
    &DestructTreeViewNode,
    kNodeProperties,
    std::size(kNodeProperties),
    kNodeMethods,
    std::size(kNodeMethods),
    nullptr,
    0,
    nullptr,
    0,
    nullptr,
    {0, 0},
    {0, 0},
    kNoFlags,
};

PluginClassDefinition gTreeViewCheckboxNodeDefinition = {
    kInterfaceVersion8,
    "TreeViewCheckboxNode",
    "TreeViewNode",
    sizeof(TreeViewCheckboxNodeData),
    0,
    &ConstructTreeViewCheckboxNode,
    nullptr,
    kCheckboxProperties,
    std::size(kCheckboxProperties),
    kCheckboxMethods,
    std::size(kCheckboxMethods),
    nullptr,
    0,
    nullptr,
    0,
    nullptr,
    {0, 0},
    {0, 0},
    kNoFlags,
};
