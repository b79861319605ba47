// The definition records of TreeViewNode and TreeViewCheckboxNode: their
// property and method tables as the host reads them.
#include "treeview/DefinitionTables.h"
#include "treeview/InstanceData.h"
#include "treeview/TreeNode.h"

#include <cstddef>
#include <iterator>

namespace {

using namespace definitions;

// Describes the two node classes to the host as static data. The property and method tables pair
// declarations in the host's language with plug-in functions or field offsets, and ClassRecord
// gathers each set into a definition record. The records store pointers into the tables, so the
// tables must last as long as the records, as they do here at namespace level. The records are not
// const because the host writes into them the offset through which NodeData and CheckboxData find
// an instance's data.
constexpr uint32_t kTextColorOffset = offsetof(TreeViewNodeData, TextColor);
constexpr uint32_t kEnabledOffset = offsetof(TreeViewCheckboxNodeData, Enabled);

// Accepts function pointers of any type, so the compiler cannot check them against the type text.
// When a property's type changes, its text and both accessors must change together.
template <typename Getter, typename Setter>
PluginProperty Property(const char* name, const char* type, Getter getter, Setter setter) {
  return Accessors(nullptr, name, type, kNoFlags, getter, setter);
}

// Gives the host a field offset in place of accessors, so no getter or setter named here can check
// a new value or react to it.
PluginProperty FieldProperty(const char* name, const char* type, uint32_t offset) {
  return Field(nullptr, name, type, kNoFlags, offset);
}

// A class of this plug-in's interface version, without events.
PluginClassDefinition ClassRecord(const char* name, const char* superName, uint32_t dataSize,
                                  PluginInstanceCallback constructor,
                                  PluginInstanceCallback destructor,
                                  const PluginProperty* properties, uint32_t propertyCount,
                                  const PluginMethod* methods, uint32_t methodCount) {
  // Value-initialized, so each member not assigned below stays zero or null.
  PluginClassDefinition record{};
  record.version = kInterfaceVersion8;
  record.name = name;
  record.superName = superName;
  record.dataSize = dataSize;
  record.constructor = constructor;
  record.destructor = destructor;
  record.properties = properties;
  record.propertyCount = propertyCount;
  record.methods = methods;
  record.methodCount = methodCount;
  record.flags = kNoFlags;
  return record;
}

// TextColor is the one entry described by its offset; the others go through accessor pairs.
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

// The three constructors share a name and differ only in their parameters. ItemText alone has a
// second function, which handles assignment to an item's text.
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
    Method("ItemText(columnIndex as Integer) as String", &NodeItemText, &AssignNodeItemText),
    Method("RemoveChildAt(index as Integer)", &NodeRemoveChildAt),
    Method("RemoveChild(node as TreeViewNode)", &NodeRemoveChild),
    Method("Swap(indexA as Integer,indexB as Integer)", &NodeSwap),
    Method("Index() as Integer", &NodeIndex),
};

// Enabled is the same field that the space key handling in Input.cpp reads before it toggles a
// box, so a change by the program applies at the next key press.
const PluginProperty kCheckboxProperties[] = {
    FieldProperty("Enabled", "Boolean", kEnabledOffset),
    Property("State", "Integer", &GetCheckboxState, &SetCheckboxState),
    Property("Checked", "Boolean", &GetCheckboxChecked, &SetCheckboxChecked),
};

// Each constructor adds one parameter to the one before. They are separate from
// ConstructTreeViewCheckboxNode, the instance callback set in the record below.
const PluginMethod kCheckboxMethods[] = {
    Method("TreeViewCheckboxNode(text as String)", &CheckboxConstructor1),
    Method("TreeViewCheckboxNode(text as String,image as Picture)", &CheckboxConstructor2),
    Method("TreeViewCheckboxNode(text as String,image as Picture,hasExpander as Boolean)",
           &CheckboxConstructor3),
    Method("TreeViewCheckboxNode(text as String,image as Picture,hasExpander as Boolean,checked as Boolean)",
           &CheckboxConstructor4),
};

}  // namespace

// std::size takes the counts from the arrays, so a new table row needs no other change. The data
// size must be that of the structure NodeData casts to.
PluginClassDefinition gTreeViewNodeDefinition =
    ClassRecord("TreeViewNode", nullptr, sizeof(TreeViewNodeData), &ConstructTreeViewNode,
                &DestructTreeViewNode, kNodeProperties, std::size(kNodeProperties), kNodeMethods,
                std::size(kNodeMethods));

// The super name must match the name in the record above. A checkbox node carries two data blocks,
// one for each definition. No destructor is given, so a field added to TreeViewCheckboxNodeData
// that has to be released would need one here.
PluginClassDefinition gTreeViewCheckboxNodeDefinition =
    ClassRecord("TreeViewCheckboxNode", "TreeViewNode", sizeof(TreeViewCheckboxNodeData),
                &ConstructTreeViewCheckboxNode, nullptr, kCheckboxProperties,
                std::size(kCheckboxProperties), kCheckboxMethods, std::size(kCheckboxMethods));
