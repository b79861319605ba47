// The header band: its picture and font, the column under a point, the
// press of a cell, and drawing the cells (themed, or with bevel lines) and
// their texts into the header picture.
#include "host/HostServices.h"
#include "treeview/Columns.h"
#include "treeview/Drawing.h"
#include "treeview/HostTable.h"
#include "treeview/InstanceData.h"
#include "treeview/Themes.h"
#include "treeview/TreeViewControl.h"

namespace {

using namespace treehost;

constexpr uint32_t kBlack = 0;
constexpr int kHeaderPart = 1;
constexpr int kNormalState = 1;
constexpr int kHotState = 2;
constexpr int kPressedState = 3;
constexpr int32_t kFirstTextX = 43;

// Clearing both pointers keeps a second release from unlocking the same objects again, and makes
// SetHeaderFont and DrawHeader return early until LayoutHeader builds a new picture.
void ReleaseHeaderPicture(HeaderState& header) {
  host::QUORUnlockObject(header.HeaderGraphics);
  host::QUORUnlockObject(header.HeaderPicture);
  header.HeaderGraphics = nullptr;
  header.HeaderPicture = nullptr;
}

int32_t CellState(const HeaderState& header, int32_t column) {
  if (header.ArmedColumn == column) return kPressedState;
  return header.HoverColumn == column ? kHotState : kNormalState;
}

// Walks the cells left to right, each overlapping its neighbour by one
// pixel; the last one reaches past the band's right end. Answers how many
// cells lie (at least partly) inside the band.
template <typename DrawCell>
int32_t WalkCells(const HeaderState& header, int32_t count, const ColumnEntry* columns,
                  RECT cell, DrawCell draw) {
  int32_t drawn = 0;
  for (int32_t i = 0; i < count; ++i) {
    // cell.right starts at 0, so the first cell starts at -1. Widths 100 and 50 give cells from -1
    // to 101 and from 100 to 152.
    cell.left = cell.right - 1;
    if (cell.left > header.HeaderWidth) break;
    cell.right = cell.left + columns[i].Width + 2;
    // In a band 200 wide that second cell would end short of the right end (100 + 50 + 1 < 202),
    // so its right edge moves to 203.
    if (i == count - 1 && cell.left + columns[i].Width + 1 < header.HeaderWidth + 2)
      cell.right = header.HeaderWidth + 3;
    draw(i, cell);
    ++drawn;
  }
  return drawn;
}

void DrawHeaderTexts(const HeaderState& header, int32_t drawn, const ColumnEntry* columns,
                     bool themed) {
  // Unthemed cells leave the face colour set on this graphics, so the text colour has to be set
  // after them.
  graphicsForeColorSetter(header.HeaderGraphics, 0, kBlack);
  int32_t left = 0;
  for (int32_t i = 0; i < drawn; ++i) {
    // With widths 100 and 50 the texts start at 43 and 102; the first position does not depend on
    // a width.
    int32_t x = i == 0 ? kFirstTextX : left + 2;
    int32_t baseline = header.HeaderTextBaseline;
    if (themed && header.ArmedColumn == i) {
      ++x;
      ++baseline;
    }
    RuntimeGraphicsDrawString(header.HeaderGraphics, columns[i].HeaderText, x, baseline, 0);
    left += columns[i].Width;
  }
}

}  // namespace

// Overwrites the picture pointers without unlocking them, so it belongs before the first
// LayoutHeader or after FreeHeaderState. -1 stands for no column, since 0 is the first one.
void InitHeaderState(void* control) {
  HeaderState& header = PluginControlData(control)->Header;
  header = HeaderState{};
  header.HeaderDirty = 1;
  header.PressedColumn = header.ArmedColumn = header.HoverColumn = -1;
}

void FreeHeaderState(void* control) { ReleaseHeaderPicture(PluginControlData(control)->Header); }

void SetHeaderFont(void* control, QUORstringRecord* font, int32_t size) {
  HeaderState& header = PluginControlData(control)->Header;
  if (!header.HeaderGraphics) return;
  header.HeaderDirty = 1;
  graphicsTextFontSetter(header.HeaderGraphics, 0, font);
  graphicsTextSizeSetter(header.HeaderGraphics, 0, size);
}

void LayoutHeader(void* control, int32_t width, QUORstringRecord* font, int32_t size) {
  HeaderState& header = PluginControlData(control)->Header;
  // An unchanged width keeps the picture and ignores the font passed in; a change of font alone
  // goes through SetHeaderFont.
  if (width == header.HeaderWidth) return;
  header.HeaderWidth = width;
  header.HeaderDirty = 1;
  ReleaseHeaderPicture(header);
  header.HeaderPicture = newPicture(width, kHeaderPictureHeight);
  header.HeaderGraphics = pluginPictureGraphicsGetter(header.HeaderPicture);
  // The font must be set before the ascent is measured. An ascent of 11 puts the baseline at 11 /
  // 2 + 8 = 13.
  SetHeaderFont(control, font, size);
  header.HeaderTextBaseline = RuntimeGraphicsTextAscent(header.HeaderGraphics) / 2 + 8;
}

int32_t ColumnAt(const TreeViewData& data, int32_t x, int32_t y) {
  if (x < 0 || y < 0 || y > kHeaderPictureHeight || !data.Columns) return -1;
  int32_t right = 0;
  for (int32_t i = 0; i < data.ColumnCount; ++i) {
    right += data.Columns[i].Width;
    // The right edge counts as inside: with widths 100 and 50, x = 100 is column 0, 101 to 150 is
    // column 1, and 151 answers -1 even where the last cell is drawn wider to fill the band.
    if (right >= x) return i;
  }
  return -1;
}

bool HeaderIsPressed(const TreeViewData& data) { return data.Header.PressedColumn > -1; }

// PressedColumn keeps the column the press began on, while ArmedColumn drops to -1 when the
// pointer is off it. After a press on column 2, moving to 3 disarms it and moving back arms it
// again. Each such change answers true and marks the header dirty, but the redraw is left to the
// caller. With nothing pressed, nothing changes.
bool TrackHeaderPress(TreeViewData& data, int32_t x, int32_t y) {
  HeaderState& header = data.Header;
  const int32_t column = ColumnAt(data, x, y);
  if (column != header.PressedColumn && header.ArmedColumn != -1) {
    header.ArmedColumn = -1;
    header.HeaderDirty = 1;
    return true;
  }
  if (column == header.PressedColumn && header.ArmedColumn != header.PressedColumn) {
    header.ArmedColumn = header.PressedColumn;
    header.HeaderDirty = 1;
    return true;
  }
  return false;
}

// Answers the column still armed, or -1 when the pointer had left the pressed cell, so a caller
// can tell a click from an abandoned press.
int32_t ReleaseHeaderPress(TreeViewData& data) {
  HeaderState& header = data.Header;
  const int32_t armed = header.ArmedColumn;
  header.HeaderDirty = armed != -1;
  header.PressedColumn = header.ArmedColumn = -1;
  return armed;
}

void PressHeaderColumn(void* control, int32_t column) {
  HeaderState& header = PluginControlData(control)->Header;
  header.PressedColumn = header.ArmedColumn = column;
  header.HeaderDirty = 1;
  RedrawUnlessLocked(control);
}

void DrawHeader(TreeViewData& data, int32_t count, const ColumnEntry* columns) {
  HeaderState& header = data.Header;
  // Returning here leaves HeaderDirty as it was, so a pending redraw is not lost.
  if (!header.HeaderGraphics || !columns) return;
  HDC dc = static_cast<HDC>(QUORGraphicsDC(header.HeaderGraphics));
  const bool themed = ThemingOn();
  int32_t drawn;
  if (themed) {
    drawn = WalkCells(header, count, columns, RECT{0, -2, 0, kHeaderPictureHeight},
                      [&](int32_t i, const RECT& cell) {
                        DrawThemePart(ThemeClass::Header, dc, kHeaderPart, CellState(header, i), cell);
                      });
  } else {
    drawn = WalkCells(header, count, columns, RECT{0, 0, 0, kHeaderPictureHeight},
                      [&](int32_t i, const RECT& cell) {
                        DrawHeaderCell(header.HeaderGraphics, cell.left, 0, cell.right - cell.left,
                                       header.ArmedColumn == i);
                      });
  }
  DrawHeaderTexts(header, drawn, columns, themed);
  header.HeaderDirty = 0;
}

void DrawHeaderCell(void* g, int32_t x, int32_t y, int32_t w, bool pressed) {
  const uint32_t face = HostColorFromWindows(GetSysColor(COLOR_BTNFACE));
  graphicsForeColorSetter(g, 0, DarkBevelColor());
  if (pressed) {
    RuntimeGraphicsDrawRect(g, x, y, w, kHeaderPictureHeight);
    graphicsForeColorSetter(g, 0, face);
    // The fill starts at the frame's corner but is one pixel smaller each way, so it covers the
    // top and left lines and leaves the dark ones at the right and bottom.
    RuntimeGraphicsFillRect(g, x, y, w - 1, kHeaderPictureHeight - 1);
    return;
  }
  // The right side has two nested edges: for w = 100 the dark line is at x + 98 and the black one
  // at x + 99. The face fill takes x + 1 to x + 97, inside the light line at x.
  RuntimeGraphicsDrawLine(g, x + w - 2, y, x + w - 2, y + 16);
  RuntimeGraphicsDrawLine(g, x, y + 16, x + w - 2, y + 16);
  graphicsForeColorSetter(g, 0, LightBevelColor());
  RuntimeGraphicsDrawLine(g, x, y, x, y + 16);
  RuntimeGraphicsDrawLine(g, x, y, x + w - 2, y);
  graphicsForeColorSetter(g, 0, kBlack);
  RuntimeGraphicsDrawLine(g, x + w - 1, y, x + w - 1, y + 17);
  RuntimeGraphicsDrawLine(g, x, y + 17, x + w - 1, y + 17);
  graphicsForeColorSetter(g, 0, face);
  RuntimeGraphicsFillRect(g, x + 1, y + 1, w - 3, 15);
}
