// Scrolling: the native scrollbar, its messages through the replaced window
// procedure, the scroll properties and the mouse wheel.
#include "treeview/PaintFixture.h"

#include "treeview/Scrolling.h"

namespace {

// Checks how a tree view control turns scrollbar messages, property writes, wheel turns and arrow
// keys into one ScrollOffset. TenRows builds and paints a control, which creates the native
// scrollbar; Scroll then sends messages to the host window, and the tests compare the bar's
// position with the control's own field. The scrollbar exists only after a paint at runtime. With
// it, the lowest offset a step or write can reach is 1 instead of 0, so the expected values depend
// on whether a test has painted.
class ScrollingTest : public PaintFixture {
 protected:
  // Ten rows of 18 in a rows area 100 high: range 1 to 80, page 82.
  void* TenRows(std::initializer_list<const char*> events = {}) {
    // Four of the 104 pixels go to the edges, leaving 100 for rows. Ten rows need 180, hence the
    // maximum of 180 - 100 = 80.
    void* control = NewPaintedControl(200, 104, events);
    for (int i = 0; i < 10; ++i) AddRoot(control, "n" + std::to_string(i));
    Paint(control);
    return control;
  }
  // Answers null until the first paint has made the scrollbar.
  HWND Scrollbar(void* control) {
    CScrollbar* bar = Fields(control).Scrollbar;
    return bar ? bar->Window() : nullptr;
  }
  // Goes to the parent window with the bar's handle in lParam, as Windows reports a scrollbar
  // control. The position half of wParam stays zero, so a thumb position has to be set on the bar
  // itself.
  LRESULT Scroll(HWND scrollbar, int code) {
    return win32standin::DeliverMessage(window, WM_VSCROLL, static_cast<WPARAM>(code),
                                        static_cast<LPARAM>(reinterpret_cast<uintptr_t>(scrollbar)));
  }
  // Uses the logged foreground colour calls as a paint count. TenRows has already painted, so
  // clear the logs before counting.
  size_t Paints(void* control) { return ControlLog(control).CallsNamed("graphicsForeColorSetter").size(); }
  // Lets a test see whether the window procedure has been replaced or put back; the value is only
  // compared, not called.
  WNDPROC Procedure() {
    return reinterpret_cast<WNDPROC>(static_cast<uintptr_t>(GetWindowLongW(window, GWL_WNDPROC)));
  }
};

TEST_F(ScrollingTest, DevelopmentEnvironmentHasNoScrollbar) {
  // Has to be set before the first paint, which is when a scrollbar would be made.
  host.SetInRuntime(false);
  WNDPROC original = Procedure();
  void* control = NewPaintedControl(200, 104);
  for (int i = 0; i < 10; ++i) AddRoot(control, "n" + std::to_string(i));
  Paint(control);
  EXPECT_EQ(Fields(control).Scrollbar, nullptr);
  EXPECT_EQ(Procedure(), original);
  EXPECT_EQ(Read(control, "VerticalScrollbarMax"), 80);
  // Without a scrollbar the range starts at 0: -5 is kept at 0 and, below, 500 at 80.
  Write(control, "VerticalScrollbarValue", -5);
  EXPECT_EQ(Fields(control).ScrollOffset, 0);
  Write(control, "VerticalScrollbarValue", 500);
  EXPECT_EQ(Read(control, "VerticalScrollbarValue"), 80);
}

TEST_F(ScrollingTest, ScrollbarIsMadeAtTheFirstPaintWithTheRowsRange) {
  void* control = TenRows();
  HWND bar = Scrollbar(control);
  ASSERT_NE(bar, nullptr);
  auto view = win32standin::DescribeWindow(bar);
  EXPECT_EQ(view->className, "SCROLLBAR");
  EXPECT_EQ(view->parent, window);
  // The two bits are WS_CHILD and SBS_VERT: a vertical bar that is a child of the host window.
  EXPECT_EQ(view->style & 0x40000001u, 0x40000001u);
  EXPECT_TRUE(view->visible);
  EXPECT_EQ((std::vector<int>{view->x, view->y, view->width, view->height}),
            (std::vector<int>{180, 2, 18, 100}));  // from w - 20 to w - 2
  EXPECT_EQ(view->instance, win32standin::HostInstance());
  EXPECT_EQ(view->scrollMinimum, 1);
  EXPECT_EQ(view->scrollMaximum, 80);
  // A page is the 100 pixels of rows less one row of 18, so one row stays in view after a page
  // step.
  EXPECT_EQ(Fields(control).Scrollbar->PageStep(), 82);
  EXPECT_EQ(Fields(control).Scrollbar->LineStep(), 18);
  EXPECT_EQ(Read(control, "VerticalScrollbarMax"), 80);
  // The window's own user data is left alone.
  EXPECT_EQ(GetWindowLongW(window, GWL_USERDATA), 0);

  // A state change with the bounds bit moves it; the bottom ends a pixel higher.
  host.Control(control).right = 250;
  // The host's bounds are changed first, since the call only says which kind of state changed and
  // the control reads the new values itself.
  StateChanged(control, 0x8);
  view = win32standin::DescribeWindow(bar);
  EXPECT_EQ((std::vector<int>{view->x, view->y, view->width, view->height}),
            (std::vector<int>{230, 2, 18, 99}));
}

TEST_F(ScrollingTest, ScrollCodesMoveThePosition) {
  void* control = TenRows();
  HWND bar = Scrollbar(control);
  struct Case {
    int code;
    int from, to;
  } cases[] = {
      {SB_PAGEDOWN, 1, 80},  // asks for 83, the range keeps 80
      {SB_PAGEUP, 80, 1},
      {SB_LINEDOWN, 1, 19},
      {SB_LINEUP, 19, 1},
  };
  for (const Case& c : cases) {
    // Sets the native position without sending a message, so each case starts from its own value
    // whatever the previous one left.
    SetScrollPos(bar, SB_CTL, c.from, TRUE);
    EXPECT_EQ(Scroll(bar, c.code), 0);
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), c.to) << c.code;
    EXPECT_EQ(Fields(control).ScrollOffset, c.to) << c.code;
  }
  // Tracking takes the bar's track position, 42, directly rather than adding a step.
  win32standin::SetScrollTrackPosition(bar, 42);
  Scroll(bar, SB_THUMBTRACK);
  EXPECT_EQ(Fields(control).ScrollOffset, 42);
  // None of them reached the window's own procedure.
  EXPECT_TRUE(win32standin::DescribeWindow(window)->defaultProcMessages.empty());
}

TEST_F(ScrollingTest, RefusedStepsDoNotRepaintAndEndScrollDoes) {
  void* control = TenRows();
  HWND bar = Scrollbar(control);
  // Position 1 is the minimum, so the line up below asks for -17, changes nothing and must not
  // cause a paint.
  SetScrollPos(bar, SB_CTL, 1, TRUE);
  ClearLogs(control);
  Scroll(bar, SB_LINEUP);
  EXPECT_EQ(Paints(control), 0u);
  // The end of a scroll paints once even though the position stays at 1.
  Scroll(bar, SB_ENDSCROLL);
  EXPECT_EQ(Paints(control), 1u);
  EXPECT_EQ(GetScrollPos(bar, SB_CTL), 1);
}

TEST_F(ScrollingTest, OtherMessagesAndOtherScrollbarsReachTheWindow) {
  void* control = TenRows();
  // A scrollbar the control did not make. Its messages must pass through, or other scrollbars in
  // the same window would stop working.
  HWND foreign = CreateWindowExA(0, "SCROLLBAR", nullptr, WS_CHILD, 0, 0, 10, 10, window, nullptr,
                                 nullptr, nullptr);
  SetScrollRange(foreign, SB_CTL, 0, 50, TRUE);
  win32standin::DeliverMessage(window, 0x0200, 1, 2);
  Scroll(foreign, SB_LINEDOWN);
  Scroll(nullptr, SB_LINEDOWN);  // the window's own scrollbar
  // A line down taken for the control's own bar would have left 19 here.
  EXPECT_EQ(Fields(control).ScrollOffset, 0);
  auto messages = win32standin::DescribeWindow(window)->defaultProcMessages;
  // The mouse move, the foreign bar's scroll and the window's own scroll arrive in the order sent,
  // one time each.
  ASSERT_EQ(messages.size(), 3u);
  EXPECT_EQ(messages[0].message, 0x0200u);
  EXPECT_EQ(messages[1].message, WM_VSCROLL);
  EXPECT_EQ(messages[2].lParam, 0);
}

// Both controls hook the same window procedure, so closing one must leave the other's hook
// working, and the original must be back once both are closed.
TEST_F(ScrollingTest, TwoControlsInOneWindowCloseInEitherOrder) {
  for (bool firstClosesFirst : {true, false}) {
    WNDPROC original = Procedure();
    void* a = TenRows();
    void* b = TenRows();
    HWND barB = Scrollbar(b);
    // The handle in the message picks the control: only b moves, from 1 to 19.
    Scroll(barB, SB_LINEDOWN);
    EXPECT_EQ(Fields(b).ScrollOffset, 19);
    EXPECT_EQ(Fields(a).ScrollOffset, 0);
    Destroy(firstClosesFirst ? a : b);
    void* open = firstClosesFirst ? b : a;
    HWND bar = Scrollbar(open);
    // A mouse message neither control handles; it must still find its way to the window's
    // procedure after one control has left.
    win32standin::DeliverMessage(window, 0x0201, 0, 0);
    // The step is taken from the bar's position, not from ScrollOffset. When b is the open control
    // its offset is already 19, and stepping from that would give 37.
    SetScrollPos(bar, SB_CTL, 1, TRUE);
    Scroll(bar, SB_LINEDOWN);
    EXPECT_EQ(Fields(open).ScrollOffset, 19);
    // Only the mouse message gets through, and only once; the scroll was consumed by the control.
    EXPECT_EQ(win32standin::DescribeWindow(window)->defaultProcMessages.size(), 1u);
    Destroy(open);
    EXPECT_EQ(Procedure(), original);
    EXPECT_FALSE(win32standin::DescribeWindow(bar));  // the scrollbar window is gone
    // A new window for the second pass starts with an empty message list, which the count of 1
    // above relies on.
    DestroyWindow(window);
    window = win32standin::CreateHostWindow(400, 400, kWindowFill);
    host.SetWindowHandle(window);
  }
}

TEST_F(ScrollingTest, ValuePropertyIsKeptInsideTheRange) {
  void* control = TenRows();
  struct Case {
    int32_t value, kept;
  } cases[] = {{500, 80}, {0, 1}, {-3, 1}, {40, 40}};
  for (const Case& c : cases) {
    Write(control, "VerticalScrollbarValue", c.value);
    EXPECT_EQ(Fields(control).ScrollOffset, c.kept) << c.value;
    EXPECT_EQ(Read(control, "VerticalScrollbarValue"), c.kept) << c.value;
  }
}

// Only the sign of the delta counts: positive adds a line of 18, negative takes one off, and zero
// leaves the offset alone but still answers true.
TEST_F(ScrollingTest, WheelMovesOneLineWhateverTheDelta) {
  void* control = TenRows();
  Write(control, "VerticalScrollbarValue", 20);
  EXPECT_TRUE(Wheel(control, 120));
  EXPECT_EQ(Fields(control).ScrollOffset, 38);
  EXPECT_TRUE(Wheel(control, 1));
  EXPECT_EQ(Fields(control).ScrollOffset, 56);
  // From 56 the two turns ask for 74 and then 92, and the second is kept at 80.
  EXPECT_TRUE(Wheel(control, 120));
  EXPECT_TRUE(Wheel(control, 120));
  EXPECT_EQ(Fields(control).ScrollOffset, 80);
  EXPECT_TRUE(Wheel(control, -1));
  EXPECT_EQ(Fields(control).ScrollOffset, 62);
  EXPECT_TRUE(Wheel(control, 0));
  EXPECT_EQ(Fields(control).ScrollOffset, 62);

  void* fits = NewPaintedControl(100, 100);  // no rows: the scrollbar is hidden
  Paint(fits);
  EXPECT_TRUE(Wheel(fits, 120));
  EXPECT_EQ(Fields(fits).ScrollOffset, 0);
}

TEST_F(ScrollingTest, HorizontalValueOnlyWithOneColumn) {
  void* control = TenRows();
  Write(control, "ColumnCount", 2);
  // With two columns the written value has no effect and reads back as 0.
  Write(control, "HorizontalScrollbarValue", 30);
  EXPECT_EQ(Read(control, "HorizontalScrollbarValue"), 0);
  Write(control, "ColumnCount", 1);
  Write(control, "HorizontalScrollbarValue", 30);
  EXPECT_EQ(Read(control, "HorizontalScrollbarValue"), 30);
  // The field holds the negated value: scrolling right by 30 moves the content to -30.
  EXPECT_EQ(Fields(control).HorizontalOffset, -30);
}

TEST_F(ScrollingTest, KeysScrollBeforeTheFirstPaint) {
  void* control = NewPaintedControl(200, 104);
  for (int i = 0; i < 10; ++i) AddRoot(control, "n" + std::to_string(i));
  Write(control, "SelectedIndex", 4);
  Read(control, "VerticalScrollbarMax");  // lays the control out: maximum 80
  // Key 40 is the down arrow. Five presses take the selection from row 4 to row 9, whose bottom
  // edge at 180 needs an offset of 80 in an area 100 high.
  for (int i = 0; i < 5; ++i) KeyDown(control, 40);
  EXPECT_EQ(Read(control, "SelectedIndex"), 9);
  EXPECT_EQ(Fields(control).ScrollOffset, 80);
  EXPECT_EQ(Fields(control).Scrollbar, nullptr);
  // Key 38 is the up arrow. Nine presses reach row 0, and the offset returns to 0 rather than 1
  // because no scrollbar has been made.
  for (int i = 0; i < 9; ++i) KeyDown(control, 38);
  EXPECT_EQ(Fields(control).ScrollOffset, 0);
}

}  // namespace

namespace {

// Adds nothing to the base; it reuses the helpers and groups the state change tests under their
// own suite name.
class StateChangeTest : public ScrollingTest {};

TEST_F(StateChangeTest, EnabledAndVisibilityReachTheScrollbar) {
  void* control = TenRows();
  HWND bar = Scrollbar(control);
  // Set by hand so that the test can see disabling the control take the focus away.
  Fields(control).Focused = 1;
  host.Control(control).enabled = false;
  StateChanged(control, 0x2);
  EXPECT_FALSE(win32standin::DescribeWindow(bar)->enabled);
  EXPECT_EQ(Fields(control).Focused, 0);

  host.Control(control).visible = false;
  StateChanged(control, 0x4);
  EXPECT_FALSE(win32standin::DescribeWindow(bar)->visible);
  // Shown keeps the bar's own wish apart from the window's visibility; that is how the bar can
  // return when the control does.
  EXPECT_TRUE(Fields(control).Scrollbar->Shown());  // shown again with the control
  host.Control(control).visible = true;
  StateChanged(control, 0x4);
  EXPECT_TRUE(win32standin::DescribeWindow(bar)->visible);
}

TEST_F(StateChangeTest, BoundsWithoutAScrollbarOnlyLayOut) {
  host.SetInRuntime(false);
  void* control = NewPaintedControl(200, 104);
  Paint(control);
  host.Control(control).right = 150;
  StateChanged(control, 0x8);
  // The new width of 150 less the 4 pixels of edges. The layout must run even though there is no
  // scrollbar to move.
  EXPECT_EQ(Fields(control).RowsWidth, 146);
  EXPECT_EQ(Fields(control).Scrollbar, nullptr);
}

}  // namespace
