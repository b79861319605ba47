// Row painting: everything goes to the row graphics; only the themed
// expander goes through the graphics' device context.
#include "treeview/RowPainting.h"

#include "host/HostServices.h"
#include "treeview/HostCollections.h"
#include "treeview/HostTable.h"
#include "treeview/InstanceData.h"
#include "treeview/Drawing.h"
#include "treeview/Themes.h"

namespace {

using namespace treehost;

// Turns one node into the pixels of its row and maps points in a row back to the part under them.
// Both directions measure from the same indent origin d, so a change to an offset in the painting
// needs the matching change in the hit tests. PaintRow works from back to front: backgrounds,
// selection, tree lines and expander, check box, image, text, then the other columns. The
// foreground colour is state of the graphics, so each step depends on the colour set last. The
// check box functions share BoxPressed, which carries a press through drag and release.
constexpr uint32_t kBlack = 0;
constexpr uint32_t kExpanderFrame = 0x9694A2;
constexpr int32_t kWindowsSeparatorBit = 2;
// Nodes at this depth or above it get no vertical tree line, and no horizontal one unless they
// have children.
constexpr int32_t kRootDepth = 2;
constexpr int kExpanderPart = 2;
constexpr int kCollapsedState = 1;
constexpr int kExpandedState = 2;

// The plain expander's interior, rows y + 1 to y + 7 and columns x + 1 to
// x + 7. kBar marks the horizontal bar; the cells of column x + 4 in
// kExpandedOnlyRows are drawn only for an expanded node, the vertical bar
// taking their place otherwise.
constexpr uint32_t kBar = 0xFFFFFFFF;
constexpr uint32_t kExpanderInterior[7][7] = {
    {0xFEFEFC, 0xFFFFFD, 0xFEFFFD, 0xFFFFFF, 0xFFFFFF, 0xFFFFFD, 0xFEFFFD},
    {0xFDFEFF, 0xFDFDFD, 0xFDFDFD, 0xFDFDFD, 0xFDFDFD, 0xFDFFFC, 0xF7F8FC},
    {0xF8FAF9, 0xF9FBF8, 0xF8F8F8, 0xF7F6FC, 0xF9F9FB, 0xF1F2F6, 0xE8ECEF},
    {0xF6F7FB, kBar, kBar, kBar, kBar, kBar, 0xE1E4EB},
    {0xF6F6F8, 0xF3F3F5, 0xF1F3F2, 0xEFF0F2, 0xECF0F3, 0xE5EAF0, 0xDDE2E8},
    {0xE6EBEF, 0xDDE5E8, 0xDBDFE8, 0xDBDFE8, 0xDADEE7, 0xD4DBE3, 0xD4D8E1},
    {0xD6DAE5, 0xCBD3DE, 0xC3D0D9, 0xC6D0DA, 0xC4CED8, 0xC6CED9, 0xC7CDDB},
};
constexpr int kMiddleColumn = 4;
constexpr int kExpandedOnlyRows[] = {2, 3, 5, 6};

// k is the column and j the row, both counted from 1 like the pixel offsets from the expander's
// corner. (4, 3) is true; (4, 4) is false because the horizontal bar covers it in both states.
bool IsExpandedOnly(int k, int j) {
  if (k != kMiddleColumn) return false;
  for (int row : kExpandedOnlyRows)
    if (row == j) return true;
  return false;
}

// A line whose two ends coincide marks one point, in whatever foreground colour the caller has
// set.
void Dot(void* g, int32_t x, int32_t y) { RuntimeGraphicsDrawLine(g, x, y, x, y); }

void Fill(void* g, uint32_t colour, int32_t x, int32_t y, int32_t width, int32_t height) {
  graphicsForeColorSetter(g, 0, colour);
  RuntimeGraphicsFillRect(g, x, y, width, height);
}

// One column's background; with the Windows separator the last pixel row
// keeps the row's background colour.
void FillColumn(void* g, const TreeViewData& data, int32_t x, int32_t width, uint32_t fill,
                uint32_t background, bool separated) {
  if (!separated) {
    Fill(g, fill, x, 0, width, data.NodeHeight);
    return;
  }
  // With a NodeHeight of 20 the fill covers pixel rows 0 to 18 and the line below lands on row 19.
  Fill(g, fill, x, 0, width, data.NodeHeight - 1);
  graphicsForeColorSetter(g, 0, background);
  RuntimeGraphicsDrawLine(g, x, data.NodeHeight - 1, x + width, data.NodeHeight - 1);
}

// The x from which all parts of a row are measured. At offset 0, depth 2 gives 36 - 33 = 3 and
// depth 3 gives 21.
int32_t IndentOrigin(const TreeViewNodeData& node, int32_t horizontalOffset) {
  return horizontalOffset + kIndentPerLevel * node.Depth - 33;
}

// Leaves room for the check box and the image. With d = 3 and an image 16 wide, the text starts at
// 43, or at 60 with a check box; without an image it starts at 33, or at 41 with a check box.
int32_t TextX(const TreeViewNodeData& node, int32_t d) {
  bool image = node.Image != nullptr;
  if (node.IsCheckboxNode) return image ? d + node.ImageWidth + 41 : d + 38;
  return image ? d + node.ImageWidth + 24 : d + 30;
}

// For a node's own level this equals d + 7, the middle column of the plain expander that
// DrawExpander puts at d + 3, so the line runs through its centre.
int32_t LevelLineX(int32_t horizontalOffset, int32_t level) {
  return horizontalOffset + kIndentPerLevel * level - 26;
}

// Climbs the Parent links and gives null when they run out first. A node already at or above the
// wanted depth is returned itself.
void* AncestorAtDepth(void* node, int32_t depth) {
  while (node && NodeData(node)->Depth > depth) node = NodeData(node)->Parent;
  return node;
}

// Dots fall on odd rows, and below is exclusive: a height of 20 gives rows 1 to 19. With an even
// NodeHeight the two-pixel rhythm carries on unbroken into the next row.
void DotsDown(void* g, int32_t x, int32_t below) {
  for (int32_t y = 1; y < below; y += 2) Dot(g, x, y);
}

void DrawVerticalTreeLines(void* g, void* node, const TreeViewData& data, int32_t horizontalOffset) {
  const TreeViewNodeData& n = *NodeData(node);
  for (int32_t level = n.Depth; level > kRootDepth; --level) {
    int32_t x = LevelLineX(horizontalOffset, level);
    if (level == n.Depth) {
      // The last child's own line stops at the middle, where it meets the horizontal line; other
      // children carry it on to the next sibling.
      DotsDown(g, x, IsLastChild(n.Parent, node) ? data.RowMiddle : data.NodeHeight);
      continue;
    }
    void* ancestor = AncestorAtDepth(node, level);
    // An ancestor that is a last child has no sibling further down, so its level stays blank in
    // this row.
    if (ancestor && !IsLastChild(NodeData(ancestor)->Parent, ancestor))
      DotsDown(g, x, data.NodeHeight);
  }
}

// The end, d + 27, is inclusive. For a leaf with d = 21 the dots run from x = 30 to 48, one pixel
// above RowMiddle, level with the expander's bar.
void DrawHorizontalTreeLine(void* g, const TreeViewData& data, int32_t from, int32_t d) {
  for (int32_t x = from; x <= d + 27; x += 2) Dot(g, x, data.RowMiddle - 1);
}

void SetRowFontStyle(RowPaintContext& row, uint8_t style) {
  // RowFontStyle mirrors what the graphics has set and saves three setter calls per row. Code that
  // changes the font elsewhere must update it too, or this test skips a needed change.
  if (row.RowFontStyle == style) return;
  graphicsBoldSetter(row.RowGraphics, 0, (style & kFontBold) != 0);
  graphicsUnderlineSetter(row.RowGraphics, 0, (style & kFontUnderline) != 0);
  graphicsItalicSetter(row.RowGraphics, 0, (style & kFontItalic) != 0);
  row.RowFontStyle = style;
}

void PaintSubItemColumns(void* g, const TreeViewData& data, const TreeViewNodeData& n,
                         int32_t width, uint32_t fill, uint32_t background, bool fullRowSelected,
                         bool separated) {
  int32_t x = data.Columns[0].Width;
  const SubItem* item = n.SubItems;
  // Columns and sub-items advance together and the loop ends with whichever runs out first.
  for (int32_t c = 1; c < data.ColumnCount && item; ++c, item = item->next) {
    int32_t columnWidth = data.Columns[c].Width;
    FillColumn(g, data, x, columnWidth, fill, background, fullRowSelected && separated);
    bool highlighted = fullRowSelected && data.HasHostFocus;
    graphicsForeColorSetter(g, 0, highlighted ? data.SystemHighlightTextColor : n.TextColor);
    RuntimeGraphicsDrawString(g, item->text, x + 2, data.Row.TextBaseline, 0);
    x += columnWidth;
  }
  // One fill covers what the loop left, including columns without a sub-item. With width 300,
  // columns of 100, 80 and 60 and one sub-item, it fills from 180 to 300.
  if (x < width) FillColumn(g, data, x, width - x, fill, background, fullRowSelected && separated);
}

}  // namespace

bool IsLastChild(void* parent, void* node) {
  // Without a parent the answer is false, so the tree lines treat such a node as having siblings
  // below it.
  if (!parent || !NodeData(parent)->Children) return false;
  void* children = NodeData(parent)->Children;
  void* last = hostarray::GetAt(children, hostarray::Count(children) - 1);
  // The pointer is only compared after the unlock, never followed.
  host::QUORUnlockObject(last);
  return last == node;
}

void DrawDottedLine(void* graphics, int32_t x, int32_t firstY, int32_t height) {
  if (height <= 1) return;
  // A height of 20 gives 18 / 2 + 1 = 10 dots, from firstY + 1 to firstY + 19.
  int32_t dots = (height - 2) / 2 + 1;
  for (int32_t i = 0; i < dots; ++i) Dot(graphics, x, firstY + 1 + 2 * i);
}

// Draws a 9 by 9 box whose four corner pixels are left out. The width tests drop parts that would
// run past the right edge.
void DrawPlainExpander(void* g, int32_t x, int32_t y, int32_t width, bool collapsed) {
  graphicsForeColorSetter(g, 0, kExpanderFrame);
  if (x + 1 < width) {
    RuntimeGraphicsDrawLine(g, x + 1, y, x + 7, y);
    RuntimeGraphicsDrawLine(g, x + 1, y + 8, x + 7, y + 8);
    RuntimeGraphicsDrawLine(g, x, y + 1, x, y + 7);
    RuntimeGraphicsDrawLine(g, x + 8, y + 1, x + 8, y + 7);
  }
  for (int k = 1; k <= 7; ++k) {
    if (x + k + 1 >= width) break;
    for (int j = 1; j <= 7; ++j) {
      uint32_t colour = kExpanderInterior[j - 1][k - 1];
      // Bar cells are left to the lines below, and the expanded-only cells to the last branch.
      if (colour != kBar && !IsExpandedOnly(k, j)) graphicsPixelSetter(g, x + k, y + j, colour);
    }
  }
  // Black also stays set for the dotted lines that PaintRow draws after the expander.
  graphicsForeColorSetter(g, 0, kBlack);
  RuntimeGraphicsDrawLine(g, x + 2, y + 4, x + 6, y + 4);
  if (collapsed) {
    RuntimeGraphicsDrawLine(g, x + 4, y + 2, x + 4, y + 6);
  } else if (x + 5 < width) {
    for (int j : kExpandedOnlyRows)
      graphicsPixelSetter(g, x + kMiddleColumn, y + j, kExpanderInterior[j - 1][kMiddleColumn - 1]);
  }
}

void DrawExpander(void* node, int32_t d, RowPaintContext& row, int32_t width) {
  const TreeViewData& data = *PluginControlData(NodeData(node)->Owner);
  bool expanded = NodeData(node)->Expanded != 0;
  if (ThemeHandle(ThemeClass::TreeView)) {
    // The themed glyph and the plain box have different sizes but share the centre row RowMiddle -
    // 1, where the horizontal tree line runs.
    RECT glyph{d + 1, data.RowMiddle - 9, d + 14, data.RowMiddle + 7};
    DrawThemePart(ThemeClass::TreeView, static_cast<HDC>(QUORGraphicsDC(row.RowGraphics)),
                  kExpanderPart, expanded ? kExpandedState : kCollapsedState, glyph);
    return;
  }
  DrawPlainExpander(row.RowGraphics, d + 3, data.RowMiddle - 5, width, !expanded);
}

void PaintRow(RowPaintContext& row, void* node, int32_t width, int32_t horizontalOffset,
              uint32_t background) {
  const TreeViewNodeData& n = *NodeData(node);
  // A node without an owner has no control record to take colours and sizes from, so nothing is
  // painted.
  if (!n.Owner) return;
  const TreeViewData& data = *PluginControlData(n.Owner);
  void* g = row.RowGraphics;
  const int32_t d = IndentOrigin(n, horizontalOffset);
  const int32_t textX = TextX(n, d);
  const int32_t column0 = data.Columns[0].Width;
  const bool fullRowSelected = n.Selected && data.WinHighlightFullRow;
  const bool separated = (data.SelectionSeparator & kWindowsSeparatorBit) != 0;
  const uint32_t fill = fullRowSelected ? data.CurrentSelectionColor : background;

  FillColumn(g, data, 0, column0, fill, background, fullRowSelected && separated);
  if (n.Selected && !data.WinHighlightFullRow)
    Fill(g, data.CurrentSelectionColor, textX - 1, 2, RuntimeGraphicsStringWidth(g, n.Text) + 2,
         data.NodeHeight - 4);
  // The fills above changed the foreground colour; the tree lines need black again.
  graphicsForeColorSetter(g, 0, kBlack);

  if (data.WinDrawTreeLines) DrawVerticalTreeLines(g, node, data, horizontalOffset);
  if (n.Children) {
    DrawExpander(node, d, row, width);
    if (data.WinDrawTreeLines) {
      DrawHorizontalTreeLine(g, data, d + 13, d);
      // d + 25 is where LevelLineX puts the children's level, so these dots lead down into the
      // first child's line.
      if (n.Expanded) DrawDottedLine(g, d + 25, data.RowMiddle, data.NodeHeight);
    }
  } else if (data.WinDrawTreeLines && n.Depth > kRootDepth) {
    DrawHorizontalTreeLine(g, data, d + 9, d);
  }
  if (n.IsCheckboxNode) DrawCheckBox(node, d + 19, row, data.NodeHeight);
  if (n.Image) {
    int32_t imageX = d + 21 + (n.IsCheckboxNode ? 18 : 0);
    // Centres the image: height 16 in a row of 20 gives 10 - 8 = 2.
    int32_t imageY = data.NodeHeight / 2 - n.ImageHeight / 2;
    RuntimeGraphicsDrawPicture(g, n.Image, imageX, imageY, n.ImageWidth, n.ImageHeight, 0, 0,
                               n.ImageWidth, n.ImageHeight);
  }
  // A selected node keeps its own text colour while the host lacks focus.
  bool highlighted = data.HasHostFocus && n.Selected;
  graphicsForeColorSetter(g, 0, highlighted ? data.SystemHighlightTextColor : n.TextColor);
  SetRowFontStyle(row, n.FontStyle);
  RuntimeGraphicsDrawString(g, n.Text, textX, row.TextBaseline, 0);
  if (data.ColumnCount > 1)
    PaintSubItemColumns(g, data, n, width, fill, background, fullRowSelected, separated);
}

// The box is 14 by 14 and starts at d + 19, where PaintRow draws it; in a row of 20 it covers y
// from 3 to 16. Only a miss writes extra, which NodePartAt uses to move the start of the text area
// past the box.
int32_t CheckboxPartAt(const TreeViewData& data, int32_t d, int32_t x, int32_t y, int32_t* extra) {
  int32_t top = (data.NodeHeight - 14) / 2;
  if (x >= d + 19 && x < d + 33 && y >= top && y < top + 14) return kPartCheckbox;
  *extra = 20;
  return kPartNone;
}

// Tests the expander and the check box before the row, since full-row highlighting accepts any
// remaining point. Callers must take the horizontal offset out of x first, as d is computed with
// offset 0.
int32_t NodePartAt(void* node, int32_t x, int32_t y) {
  const TreeViewNodeData& n = *NodeData(node);
  if (!n.Owner) return kPartNone;
  const TreeViewData& data = *PluginControlData(n.Owner);
  const int32_t d = IndentOrigin(n, 0);
  const bool inExpanderRows = y >= data.RowMiddle - 8 && y <= data.RowMiddle + 4;
  if (n.Children && x >= d + 1 && x <= d + 13 && inExpanderRows) return kPartExpander;
  int32_t start = n.Image ? d + 22 : d + 28;
  int32_t extra = 0;
  if (n.IsCheckboxNode && CheckboxPartAt(data, d, x, y, &extra) == kPartCheckbox)
    return kPartCheckbox;
  if (data.WinHighlightFullRow) return kPartRow;
  if (x > start + extra && y >= data.RowMiddle - 8 && y <= data.NodeHeight) return kPartRow;
  return kPartNone;
}

// The caller keeps the result and hands it to TrackCheckbox and ReleaseCheckbox as pressedPart. A
// disabled box answers kPartNone, so both ignore the rest of that press.
int32_t PressCheckbox(void* node, int32_t x, int32_t y) {
  int32_t part = NodePartAt(node, x, y);
  if (part != kPartCheckbox) return part;
  TreeViewCheckboxNodeData& box = *CheckboxData(node);
  if (!box.Enabled) return kPartNone;
  box.BoxPressed = 1;
  return kPartCheckbox;
}

bool TrackCheckbox(void* node, int32_t x, int32_t y, int32_t pressedPart) {
  if (pressedPart != kPartCheckbox) return false;
  TreeViewCheckboxNodeData& box = *CheckboxData(node);
  bool over = NodePartAt(node, x, y) == kPartCheckbox;
  // True is returned only when the pressed look changes, so moves within the box need no repaint.
  if (over == (box.BoxPressed != 0)) return false;
  box.BoxPressed = over;
  return true;
}

bool ReleaseCheckbox(void* node, int32_t x, int32_t y, bool* toggled, int32_t pressedPart) {
  *toggled = false;
  if (pressedPart != kPartCheckbox) return false;
  TreeViewCheckboxNodeData& box = *CheckboxData(node);
  // Dragging off the box has already cleared BoxPressed, so a release out there neither toggles
  // nor reports a change.
  if (!box.BoxPressed) return false;
  box.BoxPressed = 0;
  if (NodePartAt(node, x, y) == kPartCheckbox) {
    // State 1 becomes 0; any other state becomes 1.
    box.CheckState = box.CheckState == 1 ? 0 : 1;
    *toggled = true;
  }
  return true;
}
