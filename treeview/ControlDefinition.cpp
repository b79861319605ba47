// The TreeView control's definition record: its property, method, event,
// event-instance and behaviour tables as the host reads them.
#include "treeview/Columns.h"
#include "treeview/DefinitionTables.h"
#include "treeview/DragAndDrop.h"
#include "treeview/Drawing.h"
#include "treeview/Input.h"
#include "treeview/InstanceData.h"
#include "treeview/NodeTree.h"
#include "treeview/Scrolling.h"
#include "treeview/Selection.h"
#include "treeview/TreeViewControl.h"

#include <cstddef>
#include <iterator>

namespace {

using namespace definitions;

// Property flags as the host reads them: 1 shown at design time, 2 only
// at run time, 0 neither.
constexpr uint32_t kDesignTime = 1;
constexpr uint32_t kRunTime = 2;
constexpr uint32_t kControlFlags = 321;
// The same id fills both picture slots of the definition.
constexpr uint32_t kPictureId = 128;
constexpr uint32_t kDefaultWidth = 171;
constexpr uint32_t kDefaultHeight = 200;

const char* const kExpanderStyles[] = {"Native Triangles", "Plus"};
// The position of a label carries its meaning: Mac counts 1, Windows 2 and Linux 4, and a
// combination stands at the sum. "Mac and Linux" is therefore at 5 and "Windows and Linux" at 6,
// so the entries must not be sorted or regrouped.
const char* const kSeparatorPlatforms[] = {
    "Disabled",     "Mac",          "Windows",           "Mac and Windows",
    "Linux",        "Mac and Linux", "Windows and Linux", "Mac, Windows and Linux"};

// Gives the byte offset of a member inside TreeViewData. The offsets follow the record when its
// members move, and they refer to the same record whose size the definition states. The macro is
// undefined again right after the table.
#define FIELD(member) static_cast<uint32_t>(offsetof(TreeViewData, member))

// The row helpers differ in how a value is reached. Field gives an offset alone, FieldWithSetter
// an offset for reading and a function for writing, Accessors a function for each, and ReadOnly
// just a getter. A property whose change needs more than a store must have a setter: ColumnCount,
// for example, has to check its range and rebuild the column table. The run-time rows carry a null
// group, while the others name the group they belong to.
const PluginProperty kProperties[] = {
    Field(nullptr, "CancelEventAction", "Boolean", kRunTime, FIELD(CancelEventAction)),
    FieldWithSetter("Colors", "HasSelectionColor", "Boolean", kDesignTime, FIELD(HasSelectionColor),
                    &SetHasSelectionColor),
    FieldWithSetter("Colors", "SelectionColor", "Color", kDesignTime, FIELD(SelectionColor),
                    &SetSelectionColor),
    FieldWithSetter("Colors", "HasInactiveSelectionColor", "Boolean", kDesignTime,
                    FIELD(HasInactiveSelectionColor), &SetHasInactiveSelectionColor),
    FieldWithSetter("Colors", "InactiveSelectionColor", "Color", kDesignTime,
                    FIELD(InactiveSelectionColor), &SetInactiveSelectionColor),
    Field("Appearance", "MacHighlightFullRow", "Boolean", kDesignTime, FIELD(MacHighlightFullRow)),
    EnumeratedField("Appearance", "MacExpanderStyle", kDesignTime, FIELD(MacExpanderStyle),
                    kExpanderStyles),
    Field("Appearance", "MacDrawTreeLines", "Boolean", kDesignTime, FIELD(MacDrawTreeLines)),
    Field("Appearance", "WinHighlightFullRow", "Boolean", kDesignTime, FIELD(WinHighlightFullRow)),
    Field("Appearance", "WinDrawTreeLines", "Boolean", kDesignTime, FIELD(WinDrawTreeLines)),
    Field("Appearance", "LinuxHighlightFullRow", "Boolean", kDesignTime,
          FIELD(LinuxHighlightFullRow)),
    EnumeratedField("Appearance", "LinuxExpanderStyle", kDesignTime, FIELD(LinuxExpanderStyle),
                    kExpanderStyles),
    Field("Appearance", "LinuxDrawTreeLines", "Boolean", kDesignTime, FIELD(LinuxDrawTreeLines)),
    Field("Behavior", "MultiSelection", "Boolean", kDesignTime, FIELD(MultiSelection)),
    Field("Colors", "BackColor", "Color", kDesignTime, FIELD(BackColor)),
    FieldWithSetter("Font", "TextFont", "String", kDesignTime, FIELD(TextFont), &SetTextFont),
    FieldWithSetter("Font", "TextSize", "Integer", kDesignTime, FIELD(TextSize), &SetTextSize),
    Accessors("Behavior", "ColumnCount", "Integer", kDesignTime, &GetColumnCount, &SetColumnCount),
    FieldWithSetter(nullptr, "SelectedIndex", "Integer", kRunTime, FIELD(SelectedIndex),
                    &SetSelectedIndex),
    FieldWithSetter(nullptr, "LockDrawing", "Boolean", kRunTime, FIELD(LockDrawing),
                    &SetLockDrawing),
    Accessors("Appearance", "NodeHeight", "Integer", kDesignTime, &GetNodeHeight, &SetNodeHeight),
    ReadOnly(nullptr, "RootNodeCount", "Integer", kRunTime, &GetRootNodeCount),
    FieldWithSetter("Behavior", "HasHeader", "Boolean", kDesignTime, FIELD(HasHeader),
                    &SetHasHeader),
    ReadOnly(nullptr, "VerticalScrollbarMax", "Integer", kRunTime, &GetVerticalScrollbarMax),
    Accessors(nullptr, "VerticalScrollbarValue", "Integer", kRunTime, &GetVerticalScrollbarValue,
              &SetVerticalScrollbarValue),
    Field("Colors", "NodeEvenColor", "Color", kDesignTime, FIELD(NodeEvenColor)),
    Field("Colors", "NodeOddColor", "Color", kDesignTime, FIELD(NodeOddColor)),
    Field("Appearance", "UseFocusRing", "Boolean", kDesignTime, FIELD(UseFocusRing)),
    EnumeratedField("Appearance", "SelectionSeparator", kNoFlags, FIELD(SelectionSeparator),
                    kSeparatorPlatforms),
    Field("Appearance", "QuartzShading", "Boolean", kDesignTime, FIELD(QuartzShading)),
    Accessors(nullptr, "HorizontalScrollbarValue", "Integer", kRunTime,
              &GetHorizontalScrollbarValue, &SetHorizontalScrollbarValue),
};

#undef FIELD

// Each row ties a declaration, as the host's language writes it, to the function that carries it
// out. The text is a plain string, so the compiler can't compare it with the function's
// parameters; change both together. The functions take the control first and then the declared
// parameters. The two forms of AppendNode and of InsertNode are told apart by their declarations
// and go to separate functions. ColumnWidth and ColumnHeaderText name a second function for
// assignment, which takes the new value last.
const PluginMethod kMethods[] = {
    Method("Refresh()", &TreeRefresh),
    Method("SelectedNodes() as ObjectCollection", &TreeSelectedNodes),
    Method("NodesOnScreen() as ObjectArray", &TreeNodesOnScreen),
    Method("AppendNode(node as TreeViewNode)", &TreeAppendNode),
    Method("AppendNode(parentIndex as Integer,node as TreeViewNode)", &TreeAppendNodeAt),
    Method("InsertNode(position as Integer,node as TreeViewNode)", &TreeInsertNode),
    Method("InsertNode(parentIndex as Integer,position as Integer,node as TreeViewNode)",
           &TreeInsertNodeAt),
    Method("AddToSelection(index as Integer)", &TreeAddToSelection),
    Method("RemoveFromSelection(index as Integer)", &TreeRemoveFromSelection),
    Method("GetNodeParent(childNode as TreeViewNode) as TreeViewNode", &TreeGetNodeParent),
    Method("RemoveNode(index as Integer)", &TreeRemoveNode),
    Method("RemoveAllNodes()", &TreeRemoveAllNodes),
    Method("NodeFromPoint(x as Integer,y as Integer,ByRef nodeIndex as Integer,ByRef part as Integer) as TreeViewNode",
           &TreeView::NodeFromPoint),
    Method("RootNodes(index as Integer) as TreeViewNode", &TreeRootNodes),
    Method("SelectedNode() as TreeViewNode", &TreeSelectedNode),
    Method("ScrollNodeToView(index as Integer)", &TreeScrollNodeToView),
    Method("GetMeasure(part as Integer) as Integer", &TreeGetMeasure),
    Method("ColumnWidth(index as Integer) as Integer", &ColumnWidth, &AssignColumnWidth),
    Method("ColumnHeaderText(index as Integer) as String", &ColumnHeaderText,
           &AssignColumnHeaderText),
    Method("Swap(indexA as Integer,indexB as Integer)", &TreeSwap),
};

// The order of the rows matters. The five from BeginDragNode to DragExit have to stay at the end,
// because they are withheld by shortening the count; a new event that isn't about dragging belongs
// above them.
PluginEvent sEvents[] = {
    {"MouseExit", 0},
    {"MouseDown(x as Integer,y as Integer,isRightButton as Boolean) as Boolean", 0},
    {"SelectionChanged()", 0},
    {"BeforeNodeCollapsing(node as TreeViewNode,nodeIndex as Integer)", 0},
    {"BeforeNodeExpanding(node as TreeViewNode,nodeIndex as Integer)", 0},
    {"NodeCollapsed(node as TreeViewNode,nodeIndex as Integer)", 0},
    {"NodeExpanded(node as TreeViewNode,nodeIndex as Integer)", 0},
    {"NodeMouseDown(node as TreeViewNode,nodeIndex as Integer)", 0},
    {"NodeDoubleClick(node as TreeViewNode,nodeIndex as Integer)", 0},
    {"MouseMove(x as Integer,y as Integer)", 0},
    {"AfterMouseDown(node as TreeViewNode,nodeIndex as Integer)", 0},
    {"GotFocus()", 0},
    {"LostFocus()", 0},
    {"KeyDown(charCode as Integer, keyCode as Integer, modifiers as Integer) as Boolean", 0},
    {"HeaderClick(headerIndex as Integer)", 0},
    {"MouseUp(x as Integer,y as Integer)", 0},
    {"MouseDrag(x as Integer,y as Integer)", 0},
    {"NodeAction(node as TreeViewNode,nodeIndex as Integer)", 0},
    {"BeginDragNode(node as TreeViewNode,nodeIndex as Integer,drag as DragItem)", 0},
    {"DragOver(x as Integer,y as Integer,part as Integer,obj as DragItem) as Boolean", 0},
    {"DragOverNode(node as TreeViewNode,nodeIndex as Integer,obj as DragItem)", 0},
    {"DropObject(dropOn as TreeViewNode,obj as DragItem)", 0},
    {"DragExit(obj as DragItem)", 0},
};
// A row added or removed without changing kTreeViewEventCount stops the build here. The check
// covers the full table of 23 rows, whether or not the drag events are offered.
static_assert(std::size(sEvents) == kTreeViewEventCount, "one handler slot per event");

// These rows bind events to the control's own handlers by name, and each name also has a row in
// sEvents. The two mouse rows come first so that cutting the table short leaves them in place.
const PluginEventInstance kEventInstances[] = {
    {"MouseMove", AsPluginCode(&TreeView::MouseMoveHandler)},
    {"MouseExit", AsPluginCode(&TreeView::MouseExitHandler)},
    {"DragOver", AsPluginCode(&TreeView::DragOverHandler)},
    {"DragExit", AsPluginCode(&TreeView::DragExitHandler)},
    {"DropObject", AsPluginCode(&TreeView::DropObjectHandler)},
};

// The record starts out zeroed, so an entry that isn't assigned below stays empty. Filling it by
// member name keeps each handler in its slot even if the order of the members changes.
PluginControlBehaviour MakeBehaviour() {
  PluginControlBehaviour behaviour{};
  behaviour.created = AsPluginCode(&TreeView::HandleConstruct);
  behaviour.destroyed = AsPluginCode(&TreeView::HandleDestruct);
  behaviour.redraw = AsPluginCode(&TreeView::HandleRedraw);
  behaviour.mouseDown = AsPluginCode(&TreeView::HandleMouseDown);
  behaviour.mouseDrag = AsPluginCode(&TreeView::HandleMouseDrag);
  behaviour.mouseUp = AsPluginCode(&TreeView::HandleMouseUp);
  behaviour.gotFocus = AsPluginCode(&TreeView::HandleGotFocus);
  behaviour.lostFocus = AsPluginCode(&TreeView::HandleLostFocus);
  behaviour.keyDown = AsPluginCode(&TreeView::HandleKeyDown);
  behaviour.windowOpened = AsPluginCode(&TreeView::HandleOpen);
  behaviour.windowClosed = AsPluginCode(&TreeView::HandleClose);
  behaviour.drawInto = AsPluginCode(&TreeView::HandlePaintInto);
  behaviour.stateChanged = AsPluginCode(&TreeView::HandleStateChanged);
  behaviour.mouseWheel = AsPluginCode(&TreeView::HandleMouseWheel);
  return behaviour;
}

// It needs static lifetime because the definition stores its address.
const PluginControlBehaviour kBehaviour = MakeBehaviour();

}  // namespace

// The values are given by position and must follow the order of the members of
// PluginControlDefinition. Each table goes in as a pointer with its length taken by std::size, so
// adding a row needs no change here. The record is not const because OfferTreeViewDragEvents
// rewrites two of its counts; until that is called, the counts cover the full tables and the drag
// events are included.
PluginControlDefinition gTreeViewDefinition = {
    kInterfaceVersion8,
    "TreeView",
    sizeof(TreeViewData),
    kControlFlags,
    {kPictureId, kPictureId},
    kDefaultWidth,
    kDefaultHeight,
    kProperties,
    std::size(kProperties),
    kMethods,
    std::size(kMethods),
    sEvents,
    std::size(sEvents),
    &kBehaviour,
    0,
    kEventInstances,
    std::size(kEventInstances),
    {0, 0, 0, 0, 0},
};

// The drag events and their three event instances come last in their tables.
constexpr uint32_t kDragEvents = 5;
// These are DragOver, DragExit and DropObject, the last three rows of kEventInstances. The number
// is kept by hand, so a further drag handler has to be added at the end of that table and counted
// here.
constexpr uint32_t kDragEventInstances = 3;

// Shows or hides the drag rows by changing the counts alone; the tables stay as they are. Both
// counts change together, so no handler remains bound to an event that is no longer listed.
void OfferTreeViewDragEvents(bool offered) {
  // Worked out from the full table and not from the present count, so repeated calls don't add up:
  // 18 without the drag events, 23 with them, whatever was set before.
  gTreeViewDefinition.eventCount = std::size(sEvents) - (offered ? 0 : kDragEvents);
  // The same for the handlers: 5 - 3 leaves MouseMove and MouseExit.
  gTreeViewDefinition.eventInstanceCount =
      std::size(kEventInstances) - (offered ? 0 : kDragEventInstances);
}
