// Painting a TreeView: frame, rows through the row picture, the empty area,
// expanders, check boxes, tree lines, font styles, themes and paint-into.
#include "treeview/PaintFixture.h"

#include <vector>

namespace {

using win32standin::DrawCall;
using win32standin::ThemeFill;

// Each colour uses a channel of its own, so one pixel tells which of the three fills reached it.
constexpr uint32_t kOdd = 0xAA0000, kEven = 0x00BB00, kBack = 0x0000CC;

class PaintingTest : public PaintFixture {
 protected:
  // The colours are written after NewPaintedControl has opened the control, because its reopening
  // resets state that a test sets up.
  void* ColouredControl(int16_t width, int16_t height, int16_t left = 0, int16_t top = 0) {
    void* control = NewPaintedControl(width, height, {}, left, top);
    Write(control, "NodeOddColor", kOdd);
    Write(control, "NodeEvenColor", kEven);
    Write(control, "BackColor", kBack);
    return control;
  }

  std::vector<DrawCall> Named(const std::vector<DrawCall>& calls, const std::string& name) {
    std::vector<DrawCall> named;
    for (const DrawCall& call : calls)
      if (call.name == name) named.push_back(call);
    return named;
  }

  // Call this before the control is created. Themes are loaded when the first control opens and
  // shared until the last one is destroyed, so a later call would leave a live control themed.
  void WithoutThemes() { win32standin::SetModuleAvailable("UxTheme.dll", false); }
};

// The control covers x 10 to 209 and y 20 to 119. With a frame of two pixels, the rows area runs
// from (12, 22) to (207, 117). Rows are 18 high: row 0 takes y 22 to 39, row 1 takes 40 to 57, and
// the empty area begins at 58.
TEST_F(PaintingTest, FrameRowsAndEmptyAreaLandInTheWindow) {
  void* control = ColouredControl(200, 100, 10, 20);
  AddRoot(control, "a");
  AddRoot(control, "b");
  Paint(control);
  const auto& screen = Screen();
  const uint32_t frame = ThemeFill("TREEVIEW", 1, 1);
  EXPECT_EQ(screen.Pixel(10, 20), frame);
  EXPECT_EQ(screen.Pixel(11, 119), frame);
  EXPECT_EQ(screen.Pixel(209, 60), frame);
  EXPECT_EQ(screen.Pixel(9, 20), kWindowFill);    // outside the control
  EXPECT_EQ(screen.Pixel(210, 60), kWindowFill);
  // Rows start at (2, 2) of the control; row 0 is the first odd row.
  EXPECT_EQ(screen.Pixel(12, 22), kOdd);
  EXPECT_EQ(screen.Pixel(12, 40), kEven);
  // A root's text starts 33 pixels in; baseline 12 with an ascent of 9.
  EXPECT_EQ(screen.Pixel(12 + 33, 22 + 3), 0u);
  // A character is six pixels wide, so "a" covers columns 33 to 38 and, with 12 - 9 = 3, rows 3 to
  // 11. This is its last pixel; the next two checks look just outside it.
  EXPECT_EQ(screen.Pixel(12 + 38, 22 + 11), 0u);
  EXPECT_EQ(screen.Pixel(12 + 32, 22 + 3), kOdd);
  EXPECT_EQ(screen.Pixel(12 + 33, 22 + 12), kOdd);
  // Below the rows, the rest of the area in BackColor, up to the frame.
  EXPECT_EQ(screen.Pixel(12, 58), kBack);
  EXPECT_EQ(screen.Pixel(207, 117), kBack);
  EXPECT_EQ(screen.Pixel(208, 118), frame);

  const auto calls = ControlDcCalls(control);
  // The order matters: the rows area is cut out of the clip region first, so the frame's
  // background cannot cover the rows, and the region is reset afterwards so that the rows can be
  // drawn.
  ASSERT_GE(calls.size(), 3u);
  EXPECT_EQ(calls[0].name, "ExcludeClipRect");
  EXPECT_EQ(calls[0].args, (std::vector<int32_t>{12, 22, 208, 118}));
  EXPECT_EQ(calls[1].name, "DrawThemeBackground");
  EXPECT_EQ(calls[1].args, (std::vector<int32_t>{1, 1, 10, 20, 210, 120, 0}));
  EXPECT_EQ(calls[2].name, "SelectClipRgn");
}

// The frame takes two pixels on each side, so a 4 by 4 control has 4 - 2 - 2 = 0 pixels left for
// rows, and painting stops before the first call.
TEST_F(PaintingTest, EmptyTreeFillsTheRowsAreaAndControlTooSmallPaintsNothing) {
  void* control = ColouredControl(100, 60);
  Paint(control);
  EXPECT_EQ(Screen().Pixel(2, 2), kBack);
  EXPECT_EQ(Screen().Pixel(97, 57), kBack);
  // The arguments are left, top, width and height, so a 100 by 60 control gives 100 - 4 = 96 and
  // 60 - 4 = 56.
  EXPECT_EQ(ControlLog(control).CallsNamed("RuntimeGraphicsFillRect").back().args,
            (std::vector<int32_t>{2, 2, 96, 56}));

  void* tiny = ColouredControl(4, 4, 300, 300);
  Paint(tiny);
  EXPECT_TRUE(ControlLog(tiny).calls.empty());
  EXPECT_TRUE(ControlDcCalls(tiny).empty());  // not even the frame
}

TEST_F(PaintingTest, ScrolledRowsAreCutAtTopAndBottom) {
  void* control = ColouredControl(200, 104);  // rows area 100 high
  for (int i = 0; i < 10; ++i) AddRoot(control, "n" + std::to_string(i));
  Paint(control);
  // The log is emptied before the scroll value is written, so the copies counted below come from
  // the repaint that the write itself causes. No Paint call follows.
  ClearLogs(control);
  Write(control, "VerticalScrollbarValue", 5);
  EXPECT_EQ(Fields(control).FirstPaintedRow, 0);
  EXPECT_EQ(Fields(control).FirstRowOffset, -5);
  const int32_t width = Fields(control).RowsWidth;
  EXPECT_EQ(width, 200 - 22);  // the scrollbar is shown
  auto copies = ControlLog(control).CallsNamed("RuntimeGraphicsDrawPicture");
  ASSERT_EQ(copies.size(), 6u);
  // Arguments are the target's left, top, width and height, then the same for the source. Scrolled
  // by 5, row 0 keeps 18 - 5 = 13 pixel rows, read from source row 5. Row 1 follows at 2 + 13 =
  // 15, and row 5 at 15 + 4 * 18 = 87. The area ends at 102, so row 5 gets 15. The heights add up
  // to 13 + 72 + 15 = 100.
  EXPECT_EQ(copies[0].args, (std::vector<int32_t>{2, 2, width, 13, 0, 5, width, 13}));
  EXPECT_EQ(copies[1].args, (std::vector<int32_t>{2, 15, width, 18, 0, 0, width, 18}));
  EXPECT_EQ(copies[5].args, (std::vector<int32_t>{2, 87, width, 15, 0, 0, width, 15}));
  EXPECT_EQ(Screen().Pixel(2 + 33, 2), 0u);       // row 0's text, its top five rows gone
  // The text covers rows 3 to 11 of its row; scrolled by 5 it ends at 6, so 7 is the first row
  // below it.
  EXPECT_EQ(Screen().Pixel(2 + 33, 2 + 7), kOdd);  // below that text
  EXPECT_EQ(Screen().Pixel(3, 101), kEven);       // row 5, cut at the bottom
  EXPECT_EQ(Screen().Pixel(3, 102), ThemeFill("TREEVIEW", 1, 1));

  // The colours stay with the rows: row 1 at the top is still even.
  Write(control, "VerticalScrollbarValue", 18);
  // A value of 18 is exactly one row height, so row 0 is gone completely and row 1 starts at the
  // top edge. Colouring by position on the screen would make it odd.
  EXPECT_EQ(Fields(control).FirstPaintedRow, 1);
  EXPECT_EQ(Screen().Pixel(3, 2), kEven);
}

TEST_F(PaintingTest, ARowCutAtTheTopNeverReachesPastTheRowsArea) {
  void* control = ColouredControl(200, 14);  // rows area 10 high
  AddRoot(control, "a");
  AddRoot(control, "b");
  Paint(control);
  ClearLogs(control);
  // After scrolling by 3, row 0 still has 15 pixel rows, more than the 10 of the area. It is cut
  // at both ends and row 1 is not copied.
  Write(control, "VerticalScrollbarValue", 3);
  auto copies = ControlLog(control).CallsNamed("RuntimeGraphicsDrawPicture");
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(copies[0].args[3], 10);  // not 15: the frame below stays
  EXPECT_EQ(Screen().Pixel(3, 12), ThemeFill("TREEVIEW", 1, 1));
}

TEST_F(PaintingTest, DropTargetRowIsPaintedInTheSelectionColour) {
  void* control = ColouredControl(200, 100);
  AddRoot(control, "a");
  void* b = AddRoot(control, "b");
  Fields(control).DropTargetNode = b;
  Paint(control);
  // Row 1 begins at y 2 + 18 = 20. Column 3 lies left of the text, so the check also shows that
  // the colour is not confined to the text.
  EXPECT_EQ(Screen().Pixel(3, 21), Fields(control).CurrentSelectionColor);
  EXPECT_EQ(Screen().Pixel(3, 3), kOdd);
}

TEST_F(PaintingTest, PlainExpanderFollowsItsPixelTable) {
  WithoutThemes();
  void* control = ColouredControl(200, 100);
  void* node = AddRoot(control, "a", true);
  AddChild(node, "child");
  Paint(control);
  // Row 0 at (2, 2); the box's corner at (d + 3, RowMiddle - 5) = (6, 5).
  const auto& screen = Screen();
  // The lambda reads through a reference to the window's surface, so the same coordinates give the
  // new pixels after the second Paint.
  auto at = [&](int x, int y) { return screen.Pixel(2 + 6 + x, 2 + 5 + y); };
  EXPECT_EQ(at(1, 0), 0x9694A2u);  // frame
  EXPECT_EQ(at(0, 1), 0x9694A2u);
  EXPECT_EQ(at(0, 0), kOdd);       // corners left out
  EXPECT_EQ(at(1, 1), 0xFEFEFCu);
  EXPECT_EQ(at(7, 2), 0xF7F8FCu);
  EXPECT_EQ(at(7, 7), 0xC7CDDBu);
  // Collapsed, the box shows a plus: a horizontal bar through row 4 and a vertical one through
  // column 4.
  EXPECT_EQ(at(2, 4), 0u);  // the bars
  EXPECT_EQ(at(4, 2), 0u);
  EXPECT_EQ(at(4, 6), 0u);

  // Expanded, the vertical bar gives way to background cells and only its crossing with the
  // horizontal bar, (4, 4), stays black. The refresh argument is false, so the test paints by
  // itself.
  Call(node, "SetExpanded(value as Boolean,refresh as Boolean)", true, false);
  Paint(control);
  EXPECT_EQ(at(4, 2), 0xFDFDFDu);  // the cells only expanded nodes show
  EXPECT_EQ(at(4, 3), 0xF7F6FCu);
  EXPECT_EQ(at(4, 6), 0xDBDFE8u);
  EXPECT_EQ(at(4, 4), 0u);
}

TEST_F(PaintingTest, PlainExpanderNearTheRightEdgeIsClipped) {
  WithoutThemes();
  void* control = ColouredControl(200, 100);  // rows 196 wide
  AddRoot(control, "a", true);
  // A negative value moves the content to the right: the corner normally at 6 goes to 6 + 187 =
  // 193.
  Write(control, "HorizontalScrollbarValue", -187);  // box corner at x 193
  Paint(control);
  std::vector<int32_t> columns;
  for (const auto& call : RowLog(control).CallsNamed("graphicsPixelSetter"))
    columns.push_back(call.args[0]);
  // Without this check an expander that drew no cells at all would pass, since the loop below
  // would have nothing to test. The inner cells start at 194 and the picture's last column is 195,
  // so two columns remain.
  ASSERT_FALSE(columns.empty());
  for (int32_t x : columns) EXPECT_TRUE(x == 194 || x == 195) << x;
  EXPECT_EQ(RowLog(control).CallsNamed("RuntimeGraphicsDrawLine").front().args,
            (std::vector<int32_t>{194, 5, 200, 5}));  // the frame is drawn while x + 1 < width
}

TEST_F(PaintingTest, ThemedExpanderUsesTheTreeviewGlyph) {
  void* control = ColouredControl(200, 100);
  void* node = AddRoot(control, "a", true);
  Paint(control);
  auto glyphs = Named(RowDcCalls(control), "DrawThemeBackground");
  ASSERT_EQ(glyphs.size(), 1u);
  EXPECT_EQ(glyphs[0].text, "TREEVIEW");
  // Part and state come first, then the rectangle in coordinates of the row picture, not of the
  // window. State 1 is the collapsed glyph and 2 the expanded one.
  EXPECT_EQ(glyphs[0].args, (std::vector<int32_t>{2, 1, 4, 1, 17, 17, 0}));
  Call(node, "SetExpanded(value as Boolean,refresh as Boolean)", true, false);
  // Otherwise entry 0 would still be the collapsed glyph of the first Paint.
  ClearLogs(control);
  Paint(control);
  EXPECT_EQ(Named(RowDcCalls(control), "DrawThemeBackground").at(0).args[1], 2);
}

// themeState is checked in the themed pass and flags in the classic one. The theme states come in
// groups of four per check state, with 1 for normal, 3 for pressed and 4 for disabled: state 2
// pressed gives 2 * 4 + 3 = 11, and state 1 disabled gives 4 + 4 = 8.
struct CheckboxCase {
  int32_t state;
  bool enabled, pressed;
  int themeState;
  UINT flags;
};

TEST_F(PaintingTest, CheckBoxStatesAndFlags) {
  const CheckboxCase cases[] = {
      {0, true, false, 1, 0},
      {1, true, false, 5, DFCS_CHECKED},
      {2, true, false, 9, DFCS_CHECKED | DFCS_BUTTON3STATE},
      {0, true, true, 3, DFCS_PUSHED},
      {2, true, true, 11, DFCS_CHECKED | DFCS_BUTTON3STATE | DFCS_PUSHED},
      {1, false, false, 8, DFCS_CHECKED | DFCS_INACTIVE},
      {0, false, false, 4, DFCS_INACTIVE},
  };
  // The themed pass has to come first, because WithoutThemes is not undone inside the loop.
  // Destroying the control at the end of each pass unloads the themes, so the second control finds
  // the library missing.
  for (bool themed : {true, false}) {
    if (!themed) WithoutThemes();
    void* control = ColouredControl(200, 100);
    void* node = NewCheckboxNode("c");
    Call(control, "AppendNode(node as TreeViewNode)", node);
    // Enabled and BoxPressed are set directly in the data of the node's own class, so a pressed
    // look can be tested without any mouse input.
    auto& box = *static_cast<TreeViewCheckboxNodeData*>(host.InstanceData(node, "TreeViewCheckboxNode"));
    for (const CheckboxCase& c : cases) {
      Write(node, "State", c.state);
      box.Enabled = c.enabled;
      box.BoxPressed = c.pressed;
      Paint(control);
      const auto& calls = RowDcCalls(control);
      ASSERT_FALSE(calls.empty());
      // The box is drawn after the text, so it is the last call on the row's device context. Both
      // passes expect the same 14 by 14 rectangle.
      const DrawCall& last = calls.back();
      if (themed) {
        EXPECT_EQ(last.name, "DrawThemeBackground");
        EXPECT_EQ(last.text, "BUTTON");
        EXPECT_EQ(last.args, (std::vector<int32_t>{3, c.themeState, 22, 2, 36, 16, 0})) << c.state;
      } else {
        EXPECT_EQ(last.name, "DrawFrameControl");
        EXPECT_EQ(last.args, (std::vector<int32_t>{22, 2, 36, 16, 4, static_cast<int32_t>(c.flags)}))
            << c.state;
        EXPECT_EQ(calls[calls.size() - 2].name, "SetTextAlign");
      }
      // With the log emptied after each case, a case that drew nothing fails the check for an
      // empty log instead of seeing the previous box.
      ClearLogs(control);
    }
    Destroy(control);
  }
}

TEST_F(PaintingTest, TreeLinesOfADeepNode) {
  void* control = ColouredControl(200, 120);
  // Both row colours are white, so the gaps between the black dots look the same on odd and even
  // rows.
  Write(control, "NodeOddColor", 0xFFFFFF);
  Write(control, "NodeEvenColor", 0xFFFFFF);
  void* a = AddRoot(control, "A", true);
  void* b = AddChild(a, "B", true);
  AddChild(a, "B2");
  AddChild(b, "C");
  Call(a, "SetExpanded(value as Boolean,refresh as Boolean)", true, false);
  Call(b, "SetExpanded(value as Boolean,refresh as Boolean)", true, false);
  // The pixel checks below rely on C being row 2, so the test stops here if the order differs.
  ASSERT_EQ(RowTexts(control), (std::vector<std::string>{"A", "B", "C", "B2"}));
  Paint(control);
  const auto& screen = Screen();
  const int top = 2 + 2 * 18;  // row of C
  // Vertical lines sit at 10 + 18 * depth, which gives 10 for A, 28 for B and 46 for C. In the row
  // of C, column 46 belongs to C itself and column 28 carries the line from B down to B2.
  EXPECT_EQ(screen.Pixel(2 + 46, top + 1), 0u);         // its own line
  EXPECT_EQ(screen.Pixel(2 + 46, top + 9), 0u);
  EXPECT_EQ(screen.Pixel(2 + 46, top + 11), 0xFFFFFFu);  // stops above the middle: last child
  EXPECT_EQ(screen.Pixel(2 + 28, top + 17), 0u);         // B is not A's last child
  EXPECT_EQ(screen.Pixel(2 + 28, top + 16), 0xFFFFFFu);  // dotted
  EXPECT_EQ(screen.Pixel(2 + 10, top + 1), 0xFFFFFFu);   // no line at the root level
  // At depth 2, d is 3 + 2 * 18 = 39, so the horizontal dots start at 39 + 9 = 48.
  EXPECT_EQ(screen.Pixel(2 + 48, top + 9), 0u);          // horizontal dots from d + 9
  EXPECT_EQ(screen.Pixel(2 + 47, top + 9), 0xFFFFFFu);
}

// Row 0 switches bold on, row 1 needs no call and row 2 switches it off, which makes two calls for
// three rows. The italic setter is also called twice although no node is italic: the styles are
// sent together when one of them changes.
TEST_F(PaintingTest, FontStylesAreSentOnlyWhenTheyChange) {
  void* control = ColouredControl(200, 100);
  Write(AddRoot(control, "a"), "FontBold", 1);
  Write(AddRoot(control, "b"), "FontBold", 1);
  AddRoot(control, "c");
  Paint(control);
  auto bold = RowLog(control).CallsNamed("graphicsBoldSetter");
  ASSERT_EQ(bold.size(), 2u);
  EXPECT_EQ(bold[0].args[1], 1);
  EXPECT_EQ(bold[1].args[1], 0);
  EXPECT_EQ(RowLog(control).CallsNamed("graphicsItalicSetter").size(), 2u);
  const auto texts = RowLog(control).CallsNamed("RuntimeGraphicsDrawString");
  ASSERT_EQ(texts.size(), 3u);
  // Row 1 is drawn bold without a setter call of its own, because the style set for row 0 is still
  // in force.
  EXPECT_TRUE(texts[1].bold);
  EXPECT_FALSE(texts[2].bold);
}

TEST_F(PaintingTest, CheckboxNodeWithImageKeepsItsLayout) {
  void* control = ColouredControl(200, 100);
  void* node = NewCheckboxNode("c");
  void* picture = host.NewPicture(16, 12);
  Write(node, "Image", static_cast<int32_t>(reinterpret_cast<uintptr_t>(picture)));
  // This gives up the test's own reference. The picture is still drawn below, so the node has to
  // keep it alive.
  host.UnlockObject(picture);
  Call(control, "AppendNode(node as TreeViewNode)", node);
  Paint(control);
  // The picture is centred in the row: (18 - 12) / 2 = 3. The text follows two pixels after it: 39
  // + 16 + 2 = 57.
  EXPECT_EQ(RowLog(control).CallsNamed("RuntimeGraphicsDrawPicture").at(0).args,
            (std::vector<int32_t>{3 + 39, 3, 16, 12, 0, 0, 16, 12}));
  EXPECT_EQ(RowLog(control).CallsNamed("RuntimeGraphicsDrawString").at(0).args[0], 3 + 57);
}

// Themes need Windows NT from 5.1 on, the library, its entry point and a TREEVIEW class that
// opens. If one is missing, the frame falls back to DrawEdge.
TEST_F(PaintingTest, ThemesFollowTheSystem) {
  struct Case {
    const char* what;
    unsigned major, minor;
    bool nt, library, entry, treeviewOpens, themed;
  } cases[] = {
      {"NT 5.1", 5, 1, true, true, true, true, true},
      {"NT 6.0", 6, 0, true, true, true, true, true},
      {"NT 5.0", 5, 0, true, true, true, true, false},
      {"not NT", 4, 90, false, true, true, true, false},
      {"no library", 5, 1, true, false, true, true, false},
      {"no OpenThemeData", 5, 1, true, true, false, true, false},
      {"TREEVIEW fails", 5, 1, true, true, true, false, false},
  };
  for (const Case& c : cases) {
    // All four settings are written for each case, so none carries over, and before the control is
    // created, because opening it loads the themes.
    win32standin::SetWindowsVersion(c.major, c.minor, c.nt);
    win32standin::SetModuleAvailable("UxTheme.dll", c.library);
    win32standin::SetModuleExportPresent("UxTheme.dll", "OpenThemeData", c.entry);
    win32standin::SetThemeClassOpens("TREEVIEW", c.treeviewOpens);
    void* control = ColouredControl(100, 50);
    Paint(control);
    // Entry 0 is the call that cuts the rows area out of the clip region, so the frame is entry 1.
    EXPECT_EQ(ControlDcCalls(control).at(1).name, c.themed ? "DrawThemeBackground" : "DrawEdge")
        << c.what;
    if (!c.themed) {
      EXPECT_EQ(ControlDcCalls(control).at(1).args, (std::vector<int32_t>{0, 0, 100, 50, 9, 15}));
    }
    EXPECT_EQ(Screen().Pixel(1, 1), c.themed ? ThemeFill("TREEVIEW", 1, 1)
                                             : win32standin::EdgeFill(EDGE_BUMP, BF_RECT))
        << c.what;
    Destroy(control);
    // Nothing may stay open after a load that failed halfway either, as when the entry point is
    // missing or TREEVIEW does not open.
    EXPECT_EQ(win32standin::OpenThemeCount(), 0) << c.what;
    EXPECT_EQ(win32standin::ModuleReferences("UxTheme.dll"), 0) << c.what;
  }
}

// No control is painted here: opening the first one loads the themes, the others only share them,
// and the last one destroyed releases them.
TEST_F(PaintingTest, ControlsShareOneLoadOfTheThemes) {
  void* first = NewPaintedControl(50, 50);
  void* second = NewPaintedControl(50, 50);
  void* third = NewPaintedControl(50, 50);
  EXPECT_EQ(win32standin::OpenThemeCount(), 3);  // TREEVIEW, HEADER and BUTTON once
  EXPECT_EQ(win32standin::ModuleReferences("UxTheme.dll"), 1);
  Destroy(first);
  Destroy(second);
  EXPECT_EQ(win32standin::OpenThemeCount(), 3);
  Destroy(third);
  EXPECT_EQ(win32standin::OpenThemeCount(), 0);
  EXPECT_EQ(win32standin::ModuleReferences("UxTheme.dll"), 0);
}

TEST_F(PaintingTest, LockDrawingFalseRepaintsAtOnce) {
  void* control = ColouredControl(100, 50);
  Paint(control);
  ClearLogs(control);
  Write(control, "LockDrawing", 1);
  // No Paint follows either write, so the calls checked here and below can only come from writing
  // the property.
  EXPECT_TRUE(ControlLog(control).calls.empty());
  Write(control, "LockDrawing", 0);
  EXPECT_FALSE(ControlLog(control).calls.empty());
}

TEST_F(PaintingTest, PaintIntoDrawsAtTheControlsPlaceAndKeepsTheOrigin) {
  void* control = ColouredControl(100, 50, 10, 20);
  AddRoot(control, "a");
  void* picture = host.NewPicture(200, 100);
  void* graphics = host.PictureGraphics(picture);
  // Nonzero origins expose both mistakes: an origin left changed after the call, and one added to
  // the control's place, which would move the frame's corner from (10, 20) to (17, 29).
  host.Graphics(graphics)->originX = 7;
  host.Graphics(graphics)->originY = 9;
  standin::Host::Call(host.ClassOf(control)->behaviour->drawInto, control, graphics);
  EXPECT_EQ(host.Graphics(graphics)->originX, 7);
  EXPECT_EQ(host.Graphics(graphics)->originY, 9);
  EXPECT_EQ(host.PictureSurface(picture)->Pixel(13, 23), kOdd);
  EXPECT_EQ(host.PictureSurface(picture)->Pixel(10, 20), ThemeFill("TREEVIEW", 1, 1));
  EXPECT_EQ(Fields(control).CanDraw, 0);  // paint-into does not count as the first paint
  host.UnlockObject(graphics);
  host.UnlockObject(picture);
}

}  // namespace

namespace {

class SelectionPaintingTest : public PaintingTest {
 protected:
  // Adds the colour as a fifth number after left, top, width and height, so one comparison covers
  // place, size, colour and order of the fills.
  std::vector<std::vector<int32_t>> Fills(void* control) {
    std::vector<std::vector<int32_t>> fills;
    for (const auto& call : RowLog(control).CallsNamed("RuntimeGraphicsFillRect")) {
      std::vector<int32_t> fill = call.args;
      fill.push_back(static_cast<int32_t>(call.foreColor));
      fills.push_back(fill);
    }
    return fills;
  }
};

TEST_F(SelectionPaintingTest, OnlyTheTextIsHighlightedUnlessTheWholeRowIs) {
  void* control = ColouredControl(200, 100);
  void* node = AddRoot(control, "abc");
  Write(control, "SelectedIndex", 0);
  host.Control(control).focus = true;
  // Setting the flag alone tells the control nothing, so the behaviour is called as well. The
  // selection colour is read only afterwards, when the focus has taken effect.
  standin::Host::Call(host.ClassOf(control)->behaviour->gotFocus, control);
  const int32_t selection = static_cast<int32_t>(Fields(control).CurrentSelectionColor);
  ClearLogs(control);
  Paint(control);
  const int32_t width = Fields(control).RowsWidth;
  // The row is filled first and the highlight laid over it. Three characters of six pixels make
  // 18, with one pixel more on each side, so it starts at 32, just left of the text at 33.
  EXPECT_EQ(Fills(control), (std::vector<std::vector<int32_t>>{
                                {0, 0, width, 18, static_cast<int32_t>(kOdd)},
                                {32, 2, 18 + 2, 14, selection}}));
  EXPECT_EQ(RowLog(control).CallsNamed("RuntimeGraphicsDrawString").at(0).foreColor,
            Fields(control).SystemHighlightTextColor);

  // The whole row, with the Windows separator: the last pixel row keeps the
  // row's own colour.
  Write(control, "WinHighlightFullRow", 1);
  Write(control, "SelectionSeparator", 2);
  ClearLogs(control);
  Paint(control);
  // There is a single fill now: the selection replaces the row's own colour and is 17 high, which
  // leaves pixel row 17 to the separator line.
  EXPECT_EQ(Fills(control), (std::vector<std::vector<int32_t>>{{0, 0, width, 17, selection}}));
  const auto separator = RowLog(control).CallsNamed("RuntimeGraphicsDrawLine").at(0);
  EXPECT_EQ(separator.args, (std::vector<int32_t>{0, 17, width, 17}));
  EXPECT_EQ(separator.foreColor, kOdd);
  (void)node;
}

TEST_F(SelectionPaintingTest, SubItemsFillTheirColumns) {
  void* control = ColouredControl(200, 100);
  void* node = AddRoot(control, "abc");
  Call(node, "AddSubItem(text as String)", String("one"));
  Write(control, "ColumnCount", 2);
  Assign(control, "ColumnWidth(index as Integer) as Integer", 0, 80);
  Assign(control, "ColumnWidth(index as Integer) as Integer", 1, 60);
  ClearLogs(control);
  Paint(control);
  const int32_t width = Fields(control).RowsWidth;
  ASSERT_EQ(Read(control, "ColumnCount"), 2);
  // The last column runs to the end of the row whatever its set width: with rows 196 wide it fills
  // 196 - 80 = 116 pixels, not 60. The text of a sub-item starts two pixels into its column, at
  // 82.
  EXPECT_EQ(Fills(control), (std::vector<std::vector<int32_t>>{
                                {0, 0, 80, 18, static_cast<int32_t>(kOdd)},
                                {80, 0, width - 80, 18, static_cast<int32_t>(kOdd)}}));
  const auto texts = RowLog(control).CallsNamed("RuntimeGraphicsDrawString");
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[1].text, "one");
  EXPECT_EQ(texts[1].args[0], 82);
}

}  // namespace
