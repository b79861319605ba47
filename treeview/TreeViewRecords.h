// The instance data of the TreeView control and of its node classes, and
// the small records they point to. The host reads and writes many of these
// fields at their byte offsets, so every layout is fixed here, once, and
// pinned down by static_asserts.
#pragma once

#include "host/PluginRecords.h"
#include "host/QUORstringRecord.h"

#include <cstddef>
#include <cstdint>

// Describes the memory of a TreeView control, its nodes and their small records as plain structs
// with fixed byte positions. A control reaches its nodes through HiddenRoot and VisibleRows; a
// node leads down through Children, up through Parent and back to the control through Owner, and
// keeps the texts of later columns in a SubItem list. Painting and header state sit inside the
// control's record by value, so resizing them moves everything behind them. The asserts hold only
// where a pointer takes 4 bytes, so a 64-bit build stops at compile time.
class CScrollbar;

// A host rectangle: four signed 16-bit values in this order.
struct HostRect16 {
  // Vertical comes before horizontal, so a brace list is {top, left, bottom, right}; writing x
  // first swaps the axes without a compile error.
  int16_t top;
  int16_t left;
  int16_t bottom;
  int16_t right;
};

// One column text of a node after column 0; the list belongs to the node.
struct SubItem {
  QUORstringRecord* text;  // locked while kept
  SubItem* next;
};

// One entry of the control's column table.
struct ColumnEntry {
  QUORstringRecord* HeaderText;  // locked, or nil
  int32_t Width;
};

// The font-style bits of a node and of the row graphics.
constexpr uint8_t kFontBold = 1;
// Each style has a bit of its own, so styles combine by or: bold italic is 1 | 2 = 3, and a test
// has to mask rather than compare.
constexpr uint8_t kFontItalic = 2;
constexpr uint8_t kFontUnderline = 4;

// Reserved fields spell out the gaps between the named ones, so offsets can be read off by adding
// sizes: Depth at 20 takes 2 bytes, which puts Expanded at 22 and Selected at 23.
struct TreeViewNodeData {
  uint8_t IsCheckboxNode;
  uint8_t reserved1[3];
  QUORstringRecord* Text;
  void* ItemData;
  void* Image;
  int16_t ImageWidth;
  // One byte against two for the width: a height above 255 does not fit and would lose its upper
  // bits, 300 becoming 44.
  uint8_t ImageHeight;
  uint8_t reserved19;
  int16_t Depth;
  uint8_t Expanded;
  uint8_t Selected;
  uint32_t reserved24;
  // Children is locked by the parent, so a lock in this direction too would close a cycle in which
  // neither node's count could fall to zero.
  void* Parent;    // not locked
  void* Children;  // host ObjectArray, locked, or nil
  void* Owner;     // the TreeView, not locked
  // Holds an or of the kFont bits: 5 is bold and underlined.
  uint8_t FontStyle;
  uint8_t reserved41[3];
  uint32_t TextColor;
  SubItem* SubItems;
  // Gives access to the last SubItem without walking the list, so a change to either end of the
  // list has to keep both pointers in step.
  SubItem* SubItemsTail;
};

struct TreeViewCheckboxNodeData {
  uint8_t Enabled;
  uint8_t BoxPressed;
  // State 2 is nonzero as well, so a plain truth test cannot tell it from checked; compare with 1.
  uint8_t CheckState;  // 0 unchecked, 1 checked, 2 third state
};

// What a row is painted with: handed to the row painter as one unit.
struct RowPaintContext {
  // TreeViewData embeds this record at 148, which puts its fields at 148 plus their offset here:
  // TextBaseline is 148 + 12 = 160.
  void* RowPicture;
  void* RowGraphics;
  uint8_t RowFontStyle;
  uint8_t reserved9[3];
  int32_t TextBaseline;
};

// Embedded in TreeViewData at 172 and 44 bytes long, so it ends at 216, exactly where Scrollbar
// begins; a field added outside the reserved bytes would shift the rest of the control's record.
struct HeaderState {
  uint8_t HeaderDirty;
  uint8_t reserved1[3];
  void* HeaderPicture;
  void* HeaderGraphics;
  int32_t HeaderTextBaseline;
  int32_t HeaderWidth;
  int32_t PressedColumn;
  int32_t ArmedColumn;
  int32_t HoverColumn;
  uint32_t reserved32[3];
};

// One more than the highest TreeViewEvent value, DragExit = 22. It sizes EventHandlers and bounds
// the loop that fetches them, so the enum, the event table and this count change together.
constexpr int kTreeViewEventCount = 23;

struct TreeViewData {
  uint8_t MultiSelection;
  // Zero is black in the 0x00RRGGBB form, so SelectionColor alone cannot say whether a colour has
  // been chosen; that takes a flag beside it.
  uint8_t HasSelectionColor;
  uint8_t reserved2[2];
  uint32_t CurrentSelectionColor;
  uint32_t SelectionColor;
  uint8_t HasInactiveSelectionColor;
  uint8_t reserved13[3];
  uint32_t InactiveSelectionColor;
  uint32_t SystemHighlightColor;
  uint32_t DefaultInactiveColor;
  // The origin of the rows area is 16 bits wide while its height and width have 32, so a
  // coordinate has to lie within -32768 to 32767 to be stored here.
  int16_t RowsTop;
  int16_t RowsLeft;
  int32_t RowsHeight;
  int32_t RowsWidth;
  uint8_t LayoutDirty;
  uint8_t reserved41[3];
  // Three blocks of 8 bytes follow, for Mac at 44, Windows at 52 and Linux at 60, alike in shape:
  // two flags, two filler bytes and one 32-bit word. In the Windows block that word is reserved56
  // instead of an expander style.
  uint8_t MacHighlightFullRow;
  uint8_t MacDrawTreeLines;
  uint8_t reserved46[2];
  int32_t MacExpanderStyle;
  uint8_t WinHighlightFullRow;
  uint8_t WinDrawTreeLines;
  uint8_t reserved54[2];
  uint32_t reserved56;
  uint8_t LinuxHighlightFullRow;
  uint8_t LinuxDrawTreeLines;
  uint8_t reserved62[2];
  int32_t LinuxExpanderStyle;
  QUORstringRecord* TextFont;  // locked
  int32_t TextSize;
  uint8_t HasHeader;
  uint8_t UseFocusRing;
  uint8_t reserved78[2];
  int32_t SelectionSeparator;
  int32_t NodeHeight;
  int32_t RowMiddle;
  uint8_t QuartzShading;
  uint8_t reserved93[3];
  int32_t SelectedIndex;
  int32_t FirstPaintedRow;
  int32_t reserved104;
  int32_t FirstRowOffset;
  int32_t PressedCheckboxRow;
  int32_t reserved116;
  uint32_t SystemHighlightTextColor;
  uint32_t BackColor;
  void* SelectedNodes;  // host ObjectCollection, locked
  void* VisibleRows;    // host ObjectArray, locked
  void* HiddenRoot;     // TreeViewNode, locked
  void* DropTargetNode;
  void* LastDropTargetNode;
  RowPaintContext Row;
  uint32_t reserved164[2];
  HeaderState Header;
  CScrollbar* Scrollbar;
  int32_t ScrollOffset;
  int32_t HorizontalOffset;
  uint8_t Focused;
  uint8_t reserved229;
  uint8_t LockDrawing;
  uint8_t HasHostFocus;
  int32_t PressedPart;
  int32_t LastClickedRow;
  // Unsigned, so the current tick minus this value stays right when the counter wraps: 0x10 -
  // 0xFFFFFFF0 gives 0x20.
  uint32_t LastClickTick;
  int32_t MouseDownX;
  int32_t MouseDownY;
  uint8_t DragStarted;
  uint8_t reserved253[3];
  uint8_t reserved256[48];
  uint32_t NodeEvenColor;
  uint32_t NodeOddColor;
  uint8_t CanDraw;
  uint8_t reserved313[3];
  uint8_t reserved316[28];
  int32_t ColumnCount;
  // An entry takes 8 bytes, so the width of entry 2 lies 2 * 8 + 4 = 20 bytes from this pointer.
  // The table carries no length of its own, so ColumnCount has to change together with it.
  ColumnEntry* Columns;
  uint8_t reserved352;  // stays 0; the state-change handler reads it
  uint8_t IsOpen;
  uint8_t reserved354[2];
  int32_t ScrollMaxNoScrollbar;
  // Indexed by TreeViewEvent; a null slot means no handler and makes the raise return a zero
  // result. FetchTreeViewEvents writes nothing on hosts below 5.5, so there the slots have to be
  // null beforehand.
  PluginCode EventHandlers[kTreeViewEventCount];
  void* SavedWindowProc;
  void* SubclassedWindow;
  int32_t ScrollbarWidth;
  // Set to 0 just before a cancellable event is raised and read straight after the handler
  // returns, so a value left by an earlier event has no effect.
  uint8_t CancelEventAction;
  uint8_t reserved465[3];
};

static_assert(sizeof(HostRect16) == 8, "HostRect16 size");
static_assert(offsetof(HostRect16, top) == 0 && offsetof(HostRect16, left) == 2 &&
                  offsetof(HostRect16, bottom) == 4 && offsetof(HostRect16, right) == 6,
              "HostRect16 order");
static_assert(sizeof(SubItem) == 8, "SubItem size");
static_assert(sizeof(ColumnEntry) == 8, "ColumnEntry size");
static_assert(offsetof(ColumnEntry, Width) == 4, "ColumnEntry width offset");

static_assert(sizeof(TreeViewNodeData) == 56, "TreeViewNodeData size");
static_assert(offsetof(TreeViewNodeData, IsCheckboxNode) == 0, "IsCheckboxNode");
static_assert(offsetof(TreeViewNodeData, Text) == 4, "Text");
static_assert(offsetof(TreeViewNodeData, ItemData) == 8, "ItemData");
static_assert(offsetof(TreeViewNodeData, Image) == 12, "Image");
static_assert(offsetof(TreeViewNodeData, ImageWidth) == 16, "ImageWidth");
static_assert(offsetof(TreeViewNodeData, ImageHeight) == 18, "ImageHeight");
static_assert(offsetof(TreeViewNodeData, Depth) == 20, "Depth");
static_assert(offsetof(TreeViewNodeData, Expanded) == 22, "Expanded");
static_assert(offsetof(TreeViewNodeData, Selected) == 23, "Selected");
static_assert(offsetof(TreeViewNodeData, Parent) == 28, "Parent");
static_assert(offsetof(TreeViewNodeData, Children) == 32, "Children");
static_assert(offsetof(TreeViewNodeData, Owner) == 36, "Owner");
static_assert(offsetof(TreeViewNodeData, FontStyle) == 40, "FontStyle");
static_assert(offsetof(TreeViewNodeData, TextColor) == 44, "TextColor");
static_assert(offsetof(TreeViewNodeData, SubItems) == 48, "SubItems");
static_assert(offsetof(TreeViewNodeData, SubItemsTail) == 52, "SubItemsTail");

static_assert(sizeof(TreeViewCheckboxNodeData) == 3, "TreeViewCheckboxNodeData size");
static_assert(offsetof(TreeViewCheckboxNodeData, Enabled) == 0, "Enabled");
static_assert(offsetof(TreeViewCheckboxNodeData, BoxPressed) == 1, "BoxPressed");
static_assert(offsetof(TreeViewCheckboxNodeData, CheckState) == 2, "CheckState");

static_assert(sizeof(RowPaintContext) == 16, "RowPaintContext size");
static_assert(offsetof(RowPaintContext, RowGraphics) == 4, "RowGraphics");
static_assert(offsetof(RowPaintContext, RowFontStyle) == 8, "RowFontStyle");
static_assert(offsetof(RowPaintContext, TextBaseline) == 12, "TextBaseline");

static_assert(sizeof(HeaderState) == 44, "HeaderState size");
static_assert(offsetof(HeaderState, HeaderPicture) == 4, "HeaderPicture");
static_assert(offsetof(HeaderState, HeaderGraphics) == 8, "HeaderGraphics");
static_assert(offsetof(HeaderState, HeaderTextBaseline) == 12, "HeaderTextBaseline");
static_assert(offsetof(HeaderState, HeaderWidth) == 16, "HeaderWidth");
static_assert(offsetof(HeaderState, PressedColumn) == 20, "PressedColumn");
static_assert(offsetof(HeaderState, ArmedColumn) == 24, "ArmedColumn");
static_assert(offsetof(HeaderState, HoverColumn) == 28, "HoverColumn");

static_assert(sizeof(TreeViewData) == 468, "TreeViewData size");
static_assert(offsetof(TreeViewData, MultiSelection) == 0, "MultiSelection");
static_assert(offsetof(TreeViewData, HasSelectionColor) == 1, "HasSelectionColor");
static_assert(offsetof(TreeViewData, CurrentSelectionColor) == 4, "CurrentSelectionColor");
static_assert(offsetof(TreeViewData, SelectionColor) == 8, "SelectionColor");
static_assert(offsetof(TreeViewData, HasInactiveSelectionColor) == 12, "HasInactiveSelectionColor");
static_assert(offsetof(TreeViewData, InactiveSelectionColor) == 16, "InactiveSelectionColor");
static_assert(offsetof(TreeViewData, SystemHighlightColor) == 20, "SystemHighlightColor");
static_assert(offsetof(TreeViewData, DefaultInactiveColor) == 24, "DefaultInactiveColor");
static_assert(offsetof(TreeViewData, RowsTop) == 28, "RowsTop");
static_assert(offsetof(TreeViewData, RowsLeft) == 30, "RowsLeft");
static_assert(offsetof(TreeViewData, RowsHeight) == 32, "RowsHeight");
static_assert(offsetof(TreeViewData, RowsWidth) == 36, "RowsWidth");
static_assert(offsetof(TreeViewData, LayoutDirty) == 40, "LayoutDirty");
static_assert(offsetof(TreeViewData, MacHighlightFullRow) == 44, "MacHighlightFullRow");
static_assert(offsetof(TreeViewData, MacDrawTreeLines) == 45, "MacDrawTreeLines");
static_assert(offsetof(TreeViewData, MacExpanderStyle) == 48, "MacExpanderStyle");
static_assert(offsetof(TreeViewData, WinHighlightFullRow) == 52, "WinHighlightFullRow");
static_assert(offsetof(TreeViewData, WinDrawTreeLines) == 53, "WinDrawTreeLines");
static_assert(offsetof(TreeViewData, reserved56) == 56, "word 56");
static_assert(offsetof(TreeViewData, LinuxHighlightFullRow) == 60, "LinuxHighlightFullRow");
static_assert(offsetof(TreeViewData, LinuxDrawTreeLines) == 61, "LinuxDrawTreeLines");
static_assert(offsetof(TreeViewData, LinuxExpanderStyle) == 64, "LinuxExpanderStyle");
static_assert(offsetof(TreeViewData, TextFont) == 68, "TextFont");
static_assert(offsetof(TreeViewData, TextSize) == 72, "TextSize");
static_assert(offsetof(TreeViewData, HasHeader) == 76, "HasHeader");
static_assert(offsetof(TreeViewData, UseFocusRing) == 77, "UseFocusRing");
static_assert(offsetof(TreeViewData, SelectionSeparator) == 80, "SelectionSeparator");
static_assert(offsetof(TreeViewData, NodeHeight) == 84, "NodeHeight");
static_assert(offsetof(TreeViewData, RowMiddle) == 88, "RowMiddle");
static_assert(offsetof(TreeViewData, QuartzShading) == 92, "QuartzShading");
static_assert(offsetof(TreeViewData, SelectedIndex) == 96, "SelectedIndex");
static_assert(offsetof(TreeViewData, FirstPaintedRow) == 100, "FirstPaintedRow");
static_assert(offsetof(TreeViewData, reserved104) == 104, "word 104");
static_assert(offsetof(TreeViewData, FirstRowOffset) == 108, "FirstRowOffset");
static_assert(offsetof(TreeViewData, PressedCheckboxRow) == 112, "PressedCheckboxRow");
static_assert(offsetof(TreeViewData, reserved116) == 116, "word 116");
static_assert(offsetof(TreeViewData, SystemHighlightTextColor) == 120, "SystemHighlightTextColor");
static_assert(offsetof(TreeViewData, BackColor) == 124, "BackColor");
static_assert(offsetof(TreeViewData, SelectedNodes) == 128, "SelectedNodes");
static_assert(offsetof(TreeViewData, VisibleRows) == 132, "VisibleRows");
static_assert(offsetof(TreeViewData, HiddenRoot) == 136, "HiddenRoot");
static_assert(offsetof(TreeViewData, DropTargetNode) == 140, "DropTargetNode");
static_assert(offsetof(TreeViewData, LastDropTargetNode) == 144, "LastDropTargetNode");
// RowPicture is the first field of Row, so the offset of Row is also its own; the fields after it
// need both offsets added, as in 148 + 4 = 152.
static_assert(offsetof(TreeViewData, Row) == 148, "RowPicture");
static_assert(offsetof(TreeViewData, Row) + offsetof(RowPaintContext, RowGraphics) == 152, "RowGraphics");
static_assert(offsetof(TreeViewData, Row) + offsetof(RowPaintContext, RowFontStyle) == 156, "RowFontStyle");
static_assert(offsetof(TreeViewData, Row) + offsetof(RowPaintContext, TextBaseline) == 160, "TextBaseline");
static_assert(offsetof(TreeViewData, Header) == 172, "HeaderState");
static_assert(offsetof(TreeViewData, Scrollbar) == 216, "Scrollbar");
static_assert(offsetof(TreeViewData, ScrollOffset) == 220, "ScrollOffset");
static_assert(offsetof(TreeViewData, HorizontalOffset) == 224, "HorizontalOffset");
static_assert(offsetof(TreeViewData, Focused) == 228, "Focused");
static_assert(offsetof(TreeViewData, LockDrawing) == 230, "LockDrawing");
static_assert(offsetof(TreeViewData, HasHostFocus) == 231, "HasHostFocus");
static_assert(offsetof(TreeViewData, PressedPart) == 232, "PressedPart");
static_assert(offsetof(TreeViewData, LastClickedRow) == 236, "LastClickedRow");
static_assert(offsetof(TreeViewData, LastClickTick) == 240, "LastClickTick");
static_assert(offsetof(TreeViewData, MouseDownX) == 244, "MouseDownX");
static_assert(offsetof(TreeViewData, MouseDownY) == 248, "MouseDownY");
static_assert(offsetof(TreeViewData, DragStarted) == 252, "DragStarted");
static_assert(offsetof(TreeViewData, reserved256) == 256, "bytes 256 to 303");
static_assert(offsetof(TreeViewData, NodeEvenColor) == 304, "NodeEvenColor");
static_assert(offsetof(TreeViewData, NodeOddColor) == 308, "NodeOddColor");
static_assert(offsetof(TreeViewData, CanDraw) == 312, "CanDraw");
static_assert(offsetof(TreeViewData, reserved316) == 316, "bytes 316 to 343");
static_assert(offsetof(TreeViewData, ColumnCount) == 344, "ColumnCount");
static_assert(offsetof(TreeViewData, Columns) == 348, "Columns");
static_assert(offsetof(TreeViewData, reserved352) == 352, "byte 352");
static_assert(offsetof(TreeViewData, IsOpen) == 353, "IsOpen");
static_assert(offsetof(TreeViewData, ScrollMaxNoScrollbar) == 356, "ScrollMaxNoScrollbar");
static_assert(offsetof(TreeViewData, EventHandlers) == 360, "EventHandlers");
// The 23 handlers of 4 bytes take 92, and 360 + 92 = 452; another event would move this and every
// later field by 4.
static_assert(offsetof(TreeViewData, SavedWindowProc) == 452, "SavedWindowProc");
static_assert(offsetof(TreeViewData, SubclassedWindow) == 456, "SubclassedWindow");
static_assert(offsetof(TreeViewData, ScrollbarWidth) == 460, "ScrollbarWidth");
static_assert(offsetof(TreeViewData, CancelEventAction) == 464, "CancelEventAction");
