// Mouse, keyboard and focus: clicks and double clicks on rows, selection by
// click and key, check boxes, expanders, cancelled events and hit parts.
#include "treeview/PaintFixture.h"

#include "treeview/Scrolling.h"

namespace {

// Sends mouse, key and focus calls to a control and checks the events raised, the rows selected
// and the part hit. The control sits at 10, 20 in its window so that mixed-up coordinates show:
// mouse calls take window points, while NodeFromPoint and the event arguments are local to the
// control. Tests record their root nodes in row order, which lets a row number stand for a node
// when selections and event arguments are compared. Rows are painted before they are clicked.
constexpr int16_t kLeft = 10, kTop = 20;
constexpr const char* kNodeFromPoint =
    "NodeFromPoint(x as Integer,y as Integer,ByRef nodeIndex as Integer,ByRef part as Integer) as TreeViewNode";

// Event arguments are recorded as 32-bit words, so a pointer is cut to the same size before
// comparing.
uint32_t Word(void* pointer) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pointer)); }

class InputTest : public PaintFixture {
 protected:
  void* Rows(int count, std::initializer_list<const char*> events) {
    void* control = NewPaintedControl(200, 300, events, kLeft, kTop);
    // Entry i is the node on row i; SelectedRows and the argument checks depend on that order.
    for (int i = 0; i < count; ++i) nodes.push_back(AddRoot(control, "n" + std::to_string(i)));
    Paint(control);
    ClearLogs(control);
    return control;
  }
  // Host-window points on row i: its text, and the box of a check-box row.
  int32_t TextX() const { return kLeft + 2 + 40; }
  int32_t BoxX() const { return kLeft + 2 + 25; }
  // The middle of a row in window coordinates; row 1 gives 20 + 2 + 18 + 9 = 49.
  int32_t RowY(int row) const { return kTop + 2 + 18 * row + 9; }
  // Answers what the press returned; the release follows in the same place so that no press is
  // left over for the next click.
  bool ClickText(void* control, int row, int32_t modifiers = 0) {
    bool answer = MouseDown(control, TextX(), RowY(row), modifiers);
    MouseUp(control, TextX(), RowY(row));
    return answer;
  }
  // Reads the flag of each recorded node instead of SelectedIndex, which names a single row and
  // would hide a multiple selection.
  std::vector<int32_t> SelectedRows(void*) {
    std::vector<int32_t> rows;
    for (size_t i = 0; i < nodes.size(); ++i)
      if (NodeFields(nodes[i]).Selected) rows.push_back(static_cast<int32_t>(i));
    return rows;
  }
  size_t Count(const std::string& name) {
    size_t n = 0;
    for (const std::string& event : EventNames()) n += event == name;
    return n;
  }

  std::vector<void*> nodes;
};

TEST_F(InputTest, DoubleClicksAreTimedByTicks) {
  void* control = Rows(3, {"NodeMouseDown", "NodeDoubleClick"});
  struct Click {
    DWORD tick;
    int row;
    const char* event;
  } clicks[] = {
      {1000, 0, "NodeMouseDown"},
      {1200, 0, "NodeDoubleClick"},
      {1300, 0, "NodeDoubleClick"},  // a double click counts as the previous click
      {1800, 0, "NodeMouseDown"},    // 500 ms later: too late
      {1900, 1, "NodeMouseDown"},    // another row
      {0xFFFFFFF0u, 1, "NodeMouseDown"},
      {0x10, 1, "NodeDoubleClick"},  // across the wrap of the tick count
  };
  // Order matters, as a click is judged by the row and tick of the one before. 1300 is 100 after
  // 1200 and still double, while 1800 is exactly 500 after 1300 and no longer is. Across the wrap,
  // 0x10 - 0xFFFFFFF0 is 0x20 in unsigned arithmetic, or 32 ms. The comparison with one name also
  // shows that a double click replaces the plain event.
  for (const Click& c : clicks) {
    host.ClearEventCalls();
    win32standin::SetManualTickCount(c.tick);
    ClickText(control, c.row);
    ASSERT_EQ(EventNames(), std::vector<std::string>{c.event}) << c.tick;
    EXPECT_EQ(host.EventCalls()[0].arguments,
              (std::vector<uint32_t>{Word(nodes[c.row]), static_cast<uint32_t>(c.row)}));
  }
}

TEST_F(InputTest, ContextClickNeverDoubleClicks) {
  void* control = Rows(3, {"NodeMouseDown", "NodeDoubleClick"});
  win32standin::SetManualTickCount(1000);
  ClickText(control, 0);
  host.SetContextClick(true);
  // Only 100 ms after the first click on the same row, so the context click is the one reason for
  // it not to be a double click.
  win32standin::SetManualTickCount(1100);
  EXPECT_FALSE(MouseDown(control, TextX(), RowY(0)));
  EXPECT_EQ(Count("NodeDoubleClick"), 0u);
  // The remembered click is still the first one: a context click does not count as a previous
  // click either.
  EXPECT_EQ(Fields(control).LastClickTick, 1000u);
  EXPECT_EQ(Fields(control).LastClickedRow, 0);
  EXPECT_EQ(SelectedRows(control), std::vector<int32_t>{0});
}

TEST_F(InputTest, CancelledMouseDownSkipsEverything) {
  void* control = Rows(3, {"MouseDown", "NodeMouseDown", "AfterMouseDown"});
  host.OnEvent(control, "MouseDown", [&](const standin::EventCall& call) -> uint32_t {
    Fields(control).CancelEventAction = 1;
    // The window point 52, 49 less the control's corner at 10, 20.
    EXPECT_EQ(call.arguments, (std::vector<uint32_t>{40 + 2, 2 + 18 + 9, 0}));  // control-local
    return 1;
  });
  Close(control);
  Open(control);  // handlers are fetched at open
  for (int i = 0; i < 3; ++i) nodes[i] = AddRoot(control, "m" + std::to_string(i));
  // The answer is the handler's own 1. The events for the node and for after the press have
  // handlers too, so their absence means that the cancel stopped them.
  EXPECT_TRUE(MouseDown(control, TextX(), RowY(1)));
  EXPECT_EQ(EventNames(), std::vector<std::string>{"MouseDown"});
  EXPECT_EQ(Read(control, "SelectedIndex"), -1);
}

TEST_F(InputTest, ModifierClicksSelect) {
  void* control = Rows(9, {"SelectionChanged"});
  ClickText(control, 3);
  ClickText(control, 5, 0x1000);  // Control without MultiSelection: the row alone
  EXPECT_EQ(SelectedRows(control), std::vector<int32_t>{5});

  Write(control, "MultiSelection", 1);
  // A plain click reduces the selection to row 3, a known start for the two Control clicks, which
  // add row 5 and take it out again.
  ClickText(control, 3);
  host.ClearEventCalls();
  ClickText(control, 5, 0x1000);
  EXPECT_EQ(SelectedRows(control), (std::vector<int32_t>{3, 5}));
  ClickText(control, 5, 0x1000);
  EXPECT_EQ(SelectedRows(control), std::vector<int32_t>{3});
  EXPECT_EQ(Count("SelectionChanged"), 2u);

  // This sets the row a Shift click (0x200) extends from: 3 down to 7 here, and further below 3
  // back up to 1.
  Write(control, "SelectedIndex", 3);
  ClickText(control, 7, 0x200);
  EXPECT_EQ(SelectedRows(control), (std::vector<int32_t>{3, 4, 5, 6, 7}));
  ClickText(control, 0);
  ClickText(control, 0);  // a click on a selected row changes nothing
  Write(control, "SelectedIndex", 3);
  ClickText(control, 1, 0x200);
  EXPECT_EQ(SelectedRows(control), (std::vector<int32_t>{1, 2, 3}));
}

TEST_F(InputTest, CheckBoxPressToggleAndCancel) {
  void* control = NewPaintedControl(200, 300, {"NodeAction", "AfterMouseDown"}, kLeft, kTop);
  void* box = NewCheckboxNode("box");
  Call(control, "AppendNode(node as TreeViewNode)", box);
  nodes.push_back(box);
  // The box can be hit where it is expected only once the row has been laid out.
  Paint(control);
  EXPECT_TRUE(MouseDown(control, BoxX(), RowY(0)));
  // The press just remembers the row; state and event wait for the release.
  EXPECT_EQ(Fields(control).PressedCheckboxRow, 0);
  EXPECT_TRUE(EventNames().empty());  // no AfterMouseDown
  MouseUp(control, BoxX(), RowY(0));
  EXPECT_EQ(Read(box, "State"), 1);
  EXPECT_EQ(EventNames(), std::vector<std::string>{"NodeAction"});
  EXPECT_EQ(host.EventCalls()[0].arguments, (std::vector<uint32_t>{Word(box), 0}));
  EXPECT_EQ(Fields(control).PressedCheckboxRow, -1);

  host.ClearEventCalls();
  // A reference into the node's own data, so later checks see the look of the box change during
  // the drag.
  auto& fields = *static_cast<TreeViewCheckboxNodeData*>(host.InstanceData(box, "TreeViewCheckboxNode"));
  MouseDown(control, BoxX(), RowY(0));
  MouseDrag(control, TextX() + 50, RowY(0));
  EXPECT_EQ(fields.BoxPressed, 0);  // looks released while off the box
  MouseDrag(control, BoxX(), RowY(0));
  EXPECT_EQ(fields.BoxPressed, 1);
  MouseDrag(control, TextX() + 50, RowY(0));
  // What counts is where the button is let go: off the box, the state stays 1 and no action is
  // raised, although the pointer was back on it in between.
  MouseUp(control, TextX() + 50, RowY(0));
  EXPECT_EQ(Read(box, "State"), 1);
  EXPECT_TRUE(EventNames().empty());

  fields.Enabled = 0;
  // A disabled box does not take the press, which then runs on to AfterMouseDown like one on an
  // ordinary part of the row.
  EXPECT_FALSE(MouseDown(control, BoxX(), RowY(0)));
  MouseUp(control, BoxX(), RowY(0));
  EXPECT_EQ(EventNames(), std::vector<std::string>{"AfterMouseDown"});
  EXPECT_EQ(Read(box, "State"), 1);
}

TEST_F(InputTest, ExpanderClickTogglesTheRow) {
  void* control = NewPaintedControl(200, 300, {}, kLeft, kTop);
  void* parent = AddRoot(control, "parent", true);
  AddChild(parent, "child");
  Paint(control);
  // The expander acts on the press, with no release sent in between; a second press right after is
  // another toggle and not a double click.
  MouseDown(control, kLeft + 2 + 8, RowY(0));
  EXPECT_EQ(RowTexts(control), (std::vector<std::string>{"parent", "child"}));
  MouseDown(control, kLeft + 2 + 8, RowY(0));
  EXPECT_EQ(RowTexts(control), std::vector<std::string>{"parent"});
}

TEST_F(InputTest, DisabledControlIgnoresTheMouse) {
  void* control = Rows(2, {"MouseDown", "AfterMouseDown"});
  host.Control(control).enabled = false;
  // Not even the plain MouseDown event is raised while the control is disabled.
  EXPECT_FALSE(MouseDown(control, TextX(), RowY(0)));
  EXPECT_TRUE(EventNames().empty());
  host.Control(control).enabled = true;
  MouseDown(control, TextX(), RowY(5));  // below the rows
  EXPECT_EQ(EventNames(), (std::vector<std::string>{"MouseDown", "AfterMouseDown"}));
  // Below the rows there is no node: a null pointer, and row -1 seen as an unsigned word.
  EXPECT_EQ(host.EventCalls()[1].arguments, (std::vector<uint32_t>{0, 0xFFFFFFFFu}));
}

TEST_F(InputTest, KeysMoveTheSelectionAndToggleBoxes) {
  void* control = NewPaintedControl(200, 300, {"SelectionChanged", "NodeAction"}, kLeft, kTop);
  for (int i = 0; i < 3; ++i) nodes.push_back(AddRoot(control, "n" + std::to_string(i)));
  void* box = NewCheckboxNode("box");
  Write(box, "State", 1);
  Call(control, "AppendNode(node as TreeViewNode)", box);
  nodes.push_back(box);
  Paint(control);

  // Needed for Shift+Down further on, which keeps row 1 and adds row 2.
  Write(control, "MultiSelection", 1);
  Write(control, "SelectedIndex", 0);
  host.ClearEventCalls();
  // The key counts as handled even when there is nowhere to go, but without a change there is no
  // event.
  EXPECT_TRUE(KeyDown(control, 38));  // Up on row 0
  EXPECT_TRUE(EventNames().empty());
  EXPECT_TRUE(KeyDown(control, 40));
  EXPECT_EQ(Read(control, "SelectedIndex"), 1);
  EXPECT_EQ(EventNames(), std::vector<std::string>{"SelectionChanged"});

  host.ClearEventCalls();
  EXPECT_TRUE(KeyDown(control, 40, 0x200));  // Shift+Down extends
  EXPECT_EQ(SelectedRows(control), (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(Count("SelectionChanged"), 1u);
  // Moves on from row 2, the end of the extended selection, and leaves row 3 selected alone.
  KeyDown(control, 40);
  EXPECT_EQ(SelectedRows(control), std::vector<int32_t>{3});
  host.ClearEventCalls();
  EXPECT_TRUE(KeyDown(control, 40));  // Down on the last row
  EXPECT_TRUE(EventNames().empty());

  // Row 3 is the check box, so the key changes its state and raises the same event as a click on
  // the box.
  EXPECT_TRUE(KeyDown(control, 32));  // Space unchecks the checked box
  EXPECT_EQ(Read(box, "State"), 0);
  EXPECT_EQ(EventNames(), std::vector<std::string>{"NodeAction"});
  EXPECT_EQ(host.EventCalls()[0].arguments, (std::vector<uint32_t>{Word(box), 3}));
  Write(control, "SelectedIndex", 0);
  EXPECT_FALSE(KeyDown(control, 32));  // not a check box
}

TEST_F(InputTest, DownScrollsTheSelectionIntoView) {
  void* control = NewPaintedControl(200, 104, {}, kLeft, kTop);  // rows area 100 high
  for (int i = 0; i < 10; ++i) nodes.push_back(AddRoot(control, "n" + std::to_string(i)));
  Paint(control);
  Write(control, "SelectedIndex", 4);
  // Row 5 ends at 108, 8 below the area; the scrollbar's lowest position is 1.
  KeyDown(control, 40);
  // 8 to bring the end of row 5 into view, counted from the lowest position 1.
  EXPECT_EQ(Fields(control).ScrollOffset, 9);
  // The system's scrollbar must have been moved as well, not just the control's own field.
  EXPECT_EQ(GetScrollPos(Fields(control).Scrollbar->Window(), SB_CTL), 9);
  // From row 5 up to row 0, which would need an offset of 0.
  for (int i = 0; i < 5; ++i) KeyDown(control, 38);  // row 0 starts above
  EXPECT_EQ(Fields(control).ScrollOffset, 1);        // the scrollbar's minimum
}

TEST_F(InputTest, PartsUnderAPoint) {
  void* control = NewPaintedControl(200, 104, {}, kLeft, kTop);
  for (int i = 0; i < 10; ++i) nodes.push_back(AddRoot(control, "n" + std::to_string(i)));
  void* box = NewCheckboxNode("box");
  // The child stays out of sight because row 0 is not expanded, so the ten roots keep rows 0 to 9.
  Call(nodes[0], "AppendNode(node as TreeViewNode)", box);
  Paint(control);
  struct Case {
    int32_t x, y, index, part;
  } cases[] = {
      {190, 30, -1, 6},   // the scrollbar's strip
      {40, 11, 0, 2},     // text of row 0
      {12, 11, 0, 1},     // the expander row 0 has since it has a child
      {22, 11, 0, 0},     // between the expander and the text
      {40, 2 + 9 * 18 + 9, 9, 2},
  };
  // The last point is at y 173, far below a control 104 high, and still finds row 9: the hit test
  // does not stop at the visible area.
  for (const Case& c : cases) {
    // 77 is neither an index nor a part expected here, so an output left unwritten fails the
    // check.
    int32_t index = 77, part = 77;
    // The node comes back with a reference for the caller, given up at once since only the index
    // and part matter.
    host.UnlockObject(Call<void*>(control, kNodeFromPoint, c.x, c.y, &index, &part));
    EXPECT_EQ(index, c.index) << c.x << "," << c.y;
    EXPECT_EQ(part, c.part) << c.x << "," << c.y;
  }
  Write(control, "VerticalScrollbarValue", 80);
  Destroy(control);

  void* shortList = NewPaintedControl(200, 104, {}, kLeft, kTop);
  void* only = AddRoot(shortList, "only");
  nodes.push_back(only);
  Paint(shortList);
  int32_t index = 77, part = 77;
  // One row ends at 2 + 18 = 20, so y 60 is under the list: no node, index -1 and a part number of
  // its own.
  EXPECT_EQ(Call<void*>(shortList, kNodeFromPoint, 40, 60, &index, &part), nullptr);
  EXPECT_EQ(index, -1);
  EXPECT_EQ(part, 7);
  host.UnlockObject(box);
}

TEST_F(InputTest, FocusFollowsTheHost) {
  void* control = Rows(2, {"GotFocus", "LostFocus"});
  // Focus arrives through the behaviour functions of the class, unlike mouse moves and drags,
  // which have event instances.
  standin::Host::Call(host.ClassOf(control)->behaviour->gotFocus, control);
  EXPECT_EQ(Fields(control).Focused, 1);
  // The window holding the control must get the system's focus too.
  EXPECT_EQ(win32standin::FocusWindow(), window);
  standin::Host::Call(host.ClassOf(control)->behaviour->lostFocus, control);
  EXPECT_EQ(Fields(control).Focused, 0);
  EXPECT_EQ(EventNames(), (std::vector<std::string>{"GotFocus", "LostFocus"}));
}

}  // namespace

namespace {

TEST_F(InputTest, FullRowHighlightMakesTheWholeRowItsText) {
  void* control = Rows(1, {});
  int32_t index = 0, part = 0;
  // 10 pixels into a row without an expander, and left of its text.
  host.UnlockObject(Call<void*>(control, kNodeFromPoint, 2 + 10, 2 + 1, &index, &part));
  EXPECT_EQ(part, 0);
  Write(control, "WinHighlightFullRow", 1);
  // The same point again without a paint between: the setting changes the hit test at once, and
  // the part is now the text.
  host.UnlockObject(Call<void*>(control, kNodeFromPoint, 2 + 10, 2 + 1, &index, &part));
  EXPECT_EQ(part, 2);
}

}  // namespace
