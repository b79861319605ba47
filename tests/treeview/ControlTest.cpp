// The TreeView control's own properties, measures and selection colour.
#include "treeview/TreeViewFixture.h"

#include "standin/win32/Win32Control.h"

namespace {

// Drives a control through the fixture's calls and compares what its properties and GetMeasure
// answer with the fields behind them. A test changes a property, a system colour or the host's
// record of the control, such as its focus, and the control has to pick that up when its own code
// next runs. No test here calls for a paint, so layout and colours are checked without one.
class ControlTest : public TreeViewFixture {
 protected:
  int32_t Measure(void* control, int32_t part) {
    return Call<int32_t>(control, "GetMeasure(part as Integer) as Integer", part);
  }
};

TEST_F(ControlTest, FreshControlAfterOpen) {
  void* control = NewControl();
  EXPECT_EQ(Read(control, "SelectedIndex"), -1);
  EXPECT_EQ(Read(control, "RootNodeCount"), 0);
  EXPECT_EQ(Measure(control, 0), 18);
  EXPECT_EQ(Measure(control, 3), 18);
  EXPECT_EQ(Measure(control, 4), 18);
  EXPECT_EQ(Measure(control, 7), 0);
  const TreeViewData& data = Fields(control);
  EXPECT_EQ(data.NodeHeight, 18);
  EXPECT_EQ(data.RowMiddle, 10);
  EXPECT_EQ(data.BackColor, 0xFFFFFFu);
  EXPECT_EQ(data.DefaultInactiveColor, 0xEBEBEBu);
  EXPECT_EQ(data.WinDrawTreeLines, 1);
  EXPECT_EQ(data.WinHighlightFullRow, 0);
  EXPECT_EQ(data.ColumnCount, 1);
  EXPECT_EQ(data.ScrollbarWidth, 16);
  EXPECT_EQ(data.IsOpen, 1);
  // Still dirty after the Measure calls above: asking for parts 0, 3, 4 and 7 does not settle the
  // layout.
  EXPECT_EQ(data.LayoutDirty, 1);
  EXPECT_EQ(data.RowsTop, 2);
  EXPECT_EQ(data.RowsLeft, 2);
  EXPECT_EQ(standin::Host::StringBytes(data.TextFont), "System");
  EXPECT_EQ(data.TextSize, 12);
}

TEST_F(ControlTest, SystemColoursArriveAsHostColours) {
  // Windows keeps colours as 0x00BBGGRR and the host as 0xRRGGBB, so red 0x11, green 0x22 and blue
  // 0x33 swap ends: 0x332211 becomes 0x112233.
  win32standin::SetSysColor(COLOR_HIGHLIGHT, 0x00332211);
  win32standin::SetSysColor(COLOR_HIGHLIGHTTEXT, 0x00665544);
  void* control = NewControl();
  EXPECT_EQ(Fields(control).SystemHighlightColor, 0x112233u);
  EXPECT_EQ(Fields(control).SelectionColor, 0x112233u);
  EXPECT_EQ(Fields(control).SystemHighlightTextColor, 0x445566u);
}

TEST_F(ControlTest, NodeHeightIsEvenAndAtLeastEighteen) {
  void* control = NewControl();
  struct Case {
    int32_t value, height, middle;
  };
  // Low values rise to 18 and odd ones to the next even number; the middle is half the height plus
  // one, so 19 gives 20 and 20 / 2 + 1 = 11.
  for (const Case& c : {Case{5, 18, 10}, Case{19, 20, 11}, Case{20, 20, 11}, Case{31, 32, 17}}) {
    Write(control, "NodeHeight", c.value);
    EXPECT_EQ(Read(control, "NodeHeight"), c.height) << c.value;
    EXPECT_EQ(Fields(control).RowMiddle, c.middle) << c.value;
  }
}

TEST_F(ControlTest, TextSizeBelowSixAndNilFontAreIgnored) {
  void* control = NewControl();
  // A size that is too small is dropped, not raised to the limit: the old 12 stays.
  Write(control, "TextSize", 5);
  EXPECT_EQ(Fields(control).TextSize, 12);
  Write(control, "TextSize", 6);
  EXPECT_EQ(Fields(control).TextSize, 6);
  Write(control, "TextFont", 0);
  EXPECT_EQ(standin::Host::StringBytes(Fields(control).TextFont), "System");
  QUORstringRecord* font = String("Mono");
  Write(control, "TextFont", static_cast<int32_t>(reinterpret_cast<uintptr_t>(font)));
  EXPECT_EQ(Fields(control).TextFont, font);
  // One reference is the test's own, the other the control's for as long as its field points to
  // the string.
  EXPECT_EQ(font->refCount, 2u);
}

TEST_F(ControlTest, RowsAreaLeavesRoomForFrameHeaderAndScrollbar) {
  void* control = NewControl(120, 100);
  EXPECT_EQ(Measure(control, 1), 96);
  EXPECT_EQ(Fields(control).RowsTop, 2);
  EXPECT_EQ(Measure(control, 2), 116);
  Write(control, "HasHeader", 1);
  EXPECT_EQ(Measure(control, 1), 78);
  EXPECT_EQ(Fields(control).RowsTop, 20);
  // Five rows of 18 pixels need more than 78: the scrollbar takes its room.
  for (int i = 0; i < 5; ++i) Call(control, "AppendNode(node as TreeViewNode)", NewNode("n"));
  // The 22 are the frame's 2 on either side, as in 120 - 116, and 18 for the scrollbar's strip.
  EXPECT_EQ(Measure(control, 2), 120 - 22);
  EXPECT_EQ(Fields(control).ScrollMaxNoScrollbar, 5 * 18 - 78);
  // Without room for the rows nothing is laid out.
  host.Control(control).bottom = 20;
  EXPECT_EQ(Measure(control, 2), 0);
}

TEST_F(ControlTest, SelectionColourFollowsFocusAndSettings) {
  void* control = NewControl();
  TreeViewData& data = Fields(control);
  struct Case {
    bool focus, hasSelection, hasInactive;
    uint32_t colour;
  };
  Write(control, "SelectionColor", 0x0000FF);
  Write(control, "InactiveSelectionColor", 0x00FF00);
  const uint32_t system = data.SystemHighlightColor;
  // With focus, the control's own colour replaces the system's if it is switched on; without
  // focus, that colour is passed over for the inactive one or its default.
  for (const Case& c : {Case{true, false, false, system}, Case{true, true, false, 0x0000FF},
                        Case{false, true, false, 0xEBEBEB}, Case{false, false, true, 0x00FF00}}) {
    // Set before the two writes, because no focus event is sent: the writes are what makes the
    // control look at the host's focus again.
    host.Control(control).focus = c.focus;
    Write(control, "HasSelectionColor", c.hasSelection);
    Write(control, "HasInactiveSelectionColor", c.hasInactive);
    EXPECT_EQ(data.CurrentSelectionColor, c.colour) << c.focus << c.hasSelection << c.hasInactive;
    EXPECT_EQ(data.HasHostFocus, c.focus);
  }
}

TEST_F(ControlTest, RefreshBeforeTheFirstPaintDrawsNothing) {
  void* control = NewControl();
  Call(control, "Refresh()");
  Write(control, "LockDrawing", 0);
  // Drawing would begin by asking the host for this function, so a count of 0 shows that neither
  // call got that far.
  EXPECT_EQ(host.ResolverAsks("QUORGetControlGraphics"), 0);
}

TEST_F(ControlTest, ReopenedControlKeepsItsTreeAndDropsTheSelection) {
  void* control = NewControl();
  Call(control, "AppendNode(node as TreeViewNode)", NewNode("a"));
  Write(control, "SelectedIndex", 0);
  Close(control);
  EXPECT_EQ(Fields(control).IsOpen, 0);
  Open(control);
  EXPECT_EQ(RowTexts(control), std::vector<std::string>{"a"});
  EXPECT_EQ(Read(control, "SelectedIndex"), -1);
  // The node keeps a selected flag apart from the control's index, and reopening has to clear
  // both.
  EXPECT_FALSE(Call<bool>(Rows(control)[0], "Selected() as Boolean"));
}

}  // namespace
