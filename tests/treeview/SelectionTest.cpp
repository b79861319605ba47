// Single and multiple selection through SelectedIndex, AddToSelection and
// RemoveFromSelection.
#include "treeview/TreeViewFixture.h"

namespace {

using Texts = std::vector<std::string>;

// Checks which rows are selected after index writes, additions and removals, and how many
// SelectionChanged events they raise. Each test fills a control with ControlWithRows and compares
// separate views of the same state: the flag on each node, the control's collection of selected
// nodes, and the current row in SelectedIndex. Node texts are the original row numbers, so they
// still identify a node after rows have moved.
class SelectionTest : public TreeViewFixture {
 protected:
  // The event is hooked after the rows are appended, and the check on OnEvent makes a wrong event
  // name fail here instead of as a count of zero later.
  void* ControlWithRows(int count, bool multiple) {
    void* control = NewControl();
    Write(control, "MultiSelection", multiple);
    for (int i = 0; i < count; ++i)
      Call(control, "AppendNode(node as TreeViewNode)", NewNode(std::to_string(i)));
    EXPECT_TRUE(host.OnEvent(control, "SelectionChanged"));
    Open(control);
    return control;
  }
  // Asks each node on screen, so the texts come in row order.
  Texts Selected(void* control) {
    Texts texts;
    for (void* node : Rows(control))
      if (Call<bool>(node, "Selected() as Boolean")) texts.push_back(Text(node));
    return texts;
  }
  Texts Collection(void* control) {
    // The reference is already given back when this returns, so the loop relies on the control
    // keeping the collection alive.
    void* selection = CallForObject(control, "SelectedNodes() as ObjectCollection");
    Texts texts;
    int32_t count = Call<int32_t>(selection, "Count() as Integer");
    for (int32_t i = 0; i < count; ++i)
      texts.push_back(Text(CallForObject(selection, "Item(Index as Integer) as Object", i)));
    return texts;
  }
  void Add(void* control, int32_t row) { Call(control, "AddToSelection(index as Integer)", row); }
  void Remove(void* control, int32_t row) {
    Call(control, "RemoveFromSelection(index as Integer)", row);
  }
  // Counts since the start of the test or the last ClearEventCalls.
  size_t Changes() { return host.EventCalls().size(); }
};

TEST_F(SelectionTest, SingleSelectionKeepsOneRow) {
  void* control = ControlWithRows(6, false);
  Write(control, "SelectedIndex", 2);
  Write(control, "SelectedIndex", 4);
  EXPECT_EQ(Selected(control), Texts{"4"});
  EXPECT_EQ(Changes(), 2u);
  // Writing the index that is already current raises no event.
  Write(control, "SelectedIndex", 4);
  EXPECT_EQ(Changes(), 2u);
  // In single selection the collection stays empty even with a row selected; SelectedNode is the
  // way to get it.
  EXPECT_TRUE(Collection(control).empty());
  EXPECT_EQ(Text(CallForObject(control, "SelectedNode() as TreeViewNode")), "4");
  Add(control, 1);  // replaces the selection
  EXPECT_EQ(Selected(control), Texts{"1"});
  // Six rows accept -1 to 5. Anything else is ignored and leaves row 1 selected.
  for (int32_t bad : {-2, 6, 9}) Write(control, "SelectedIndex", bad);
  EXPECT_EQ(Read(control, "SelectedIndex"), 1);
  Write(control, "SelectedIndex", -1);
  EXPECT_TRUE(Selected(control).empty());
  EXPECT_EQ(CallForObject(control, "SelectedNode() as TreeViewNode"), nullptr);
}

TEST_F(SelectionTest, MultipleSelectionReplacesOnlyTheCurrentRow) {
  void* control = ControlWithRows(6, true);
  Add(control, 1);
  Add(control, 3);
  EXPECT_EQ(Selected(control), (Texts{"1", "3"}));
  EXPECT_EQ(Read(control, "SelectedIndex"), 3);
  EXPECT_EQ(Collection(control), (Texts{"1", "3"}));
  // Row 3 is current because it was added last, so it is the one that gives way to 5; row 1 stays
  // selected.
  Write(control, "SelectedIndex", 5);
  EXPECT_EQ(Selected(control), (Texts{"1", "5"}));
  EXPECT_EQ(Collection(control), (Texts{"1", "5"}));
  Add(control, 5);  // already selected: still one entry
  EXPECT_EQ(Collection(control), (Texts{"1", "5"}));
  // Two additions, one index write and the repeated addition make four: adding a selected row adds
  // no entry but still raises the event.
  EXPECT_EQ(Changes(), 4u);
}

TEST_F(SelectionTest, RemoveFromSelection) {
  void* control = ControlWithRows(6, true);
  Add(control, 1);
  Add(control, 3);
  // Row 1 is not the current row, so SelectedIndex stays at 3.
  Remove(control, 1);
  EXPECT_EQ(Read(control, "SelectedIndex"), 3);
  EXPECT_EQ(Collection(control), Texts{"3"});
  host.ClearEventCalls();
  Remove(control, 4);  // not selected: still an event
  EXPECT_EQ(Changes(), 1u);
  // Removing the current row leaves no current row; the index does not fall back to another one.
  Remove(control, 3);
  EXPECT_EQ(Read(control, "SelectedIndex"), -1);
  // Rows outside 0 to 5 are ignored without an event, so the count stays at the two from removing
  // 4 and 3.
  Remove(control, 6);
  Add(control, -1);
  EXPECT_EQ(Changes(), 2u);
}

TEST_F(SelectionTest, ClearingTheIndexEmptiesTheMultipleSelection) {
  void* control = ControlWithRows(4, true);
  Add(control, 0);
  Add(control, 2);
  // Writing -1 clears every selected row, not just the current one as a write of another row
  // would.
  Write(control, "SelectedIndex", -1);
  EXPECT_TRUE(Collection(control).empty());
  EXPECT_TRUE(Selected(control).empty());
}

TEST_F(SelectionTest, RowChangesMoveTheSelectedIndex) {
  void* control = ControlWithRows(4, false);
  Write(control, "SelectedIndex", 2);
  // The selection follows the node: removing row 0 moves node "2" from row 2 to row 1, and the
  // insertion at row 1 pushes it back to 2.
  Call(control, "RemoveNode(index as Integer)", 0);
  EXPECT_EQ(Read(control, "SelectedIndex"), 1);
  EXPECT_EQ(Selected(control), Texts{"2"});
  Call(control, "InsertNode(position as Integer,node as TreeViewNode)", 1, NewNode("x"));
  EXPECT_EQ(Read(control, "SelectedIndex"), 2);
  host.ClearEventCalls();
  Call(control, "RemoveAllNodes()");
  EXPECT_EQ(Read(control, "SelectedIndex"), -1);
  // Emptying the control resets the index silently, with no SelectionChanged.
  EXPECT_EQ(Changes(), 0u);
}

}  // namespace
