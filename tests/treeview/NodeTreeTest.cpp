// The node tree of a control: rows follow appends, inserts, removals, swaps,
// expanding and collapsing, with the events those raise.
#include "treeview/TreeViewFixture.h"

namespace {

using Texts = std::vector<std::string>;

// The same signature serves a control, where it adds a root node, and a node, where it adds a
// child.
constexpr const char* kAppend = "AppendNode(node as TreeViewNode)";
// The parent is named by its row, not by its handle, so it must be visible at the time of the
// call.
constexpr const char* kAppendAt = "AppendNode(parentIndex as Integer,node as TreeViewNode)";
constexpr const char* kInsert = "InsertNode(position as Integer,node as TreeViewNode)";
constexpr const char* kInsertAt =
    "InsertNode(parentIndex as Integer,position as Integer,node as TreeViewNode)";
constexpr const char* kSetExpanded = "SetExpanded(value as Boolean,refresh as Boolean)";
constexpr const char* kRemoveNode = "RemoveNode(index as Integer)";
constexpr const char* kGetParent = "GetNodeParent(childNode as TreeViewNode) as TreeViewNode";
constexpr const char* kSwap = "Swap(indexA as Integer,indexB as Integer)";

class NodeTreeTest : public TreeViewFixture {
 protected:
  // A control holding A (children A1, A2; A1 with A11) and B.
  void* ControlWithTree() {
    // The subtrees are joined before A enters the control, so attaching A must take in A1, A2 and
    // A11 as well. All nodes start collapsed, which gives the rows A and B.
    void* control = NewControl();
    a = NewNode("A");
    a1 = NewNode("A1");
    a2 = NewNode("A2");
    a11 = NewNode("A11");
    b = NewNode("B");
    Call(a1, kAppend, a11);
    Call(a, kAppend, a1);
    Call(a, kAppend, a2);
    Call(control, kAppend, a);
    Call(control, kAppend, b);
    return control;
  }
  void RecordEvents(void* control, const std::vector<std::string>& names) {
    for (const std::string& name : names) ASSERT_TRUE(host.OnEvent(control, name));
    Open(control);  // handlers are fetched at open
  }
  // Each recorded event as "Name(text,row)" or "Name".
  Texts Events() {
    Texts texts;
    for (const standin::EventCall& call : host.EventCalls()) {
      std::string text = call.name;
      // Two arguments are read as a node and its row, both carried as integers. An event with any
      // other number of arguments is recorded by name alone.
      if (call.arguments.size() == 2)
        text += "(" + Text(reinterpret_cast<void*>(call.arguments[0])) + "," +
                std::to_string(static_cast<int32_t>(call.arguments[1])) + ")";
      texts.push_back(text);
    }
    return texts;
  }
  void* a = nullptr;
  void* a1 = nullptr;
  void* a2 = nullptr;
  void* a11 = nullptr;
  void* b = nullptr;
};

TEST_F(NodeTreeTest, AppendAndInsertAtTheRootShiftTheSelection) {
  void* control = NewControl();
  for (const char* text : {"A", "B", "C"}) Call(control, kAppend, NewNode(text));
  EXPECT_EQ(RowTexts(control), (Texts{"A", "B", "C"}));
  Write(control, "SelectedIndex", 1);
  // The selection stays with the node and not with the row number: B was at row 1 and is at row 2
  // once D is in front.
  Call(control, kInsert, 0, NewNode("D"));
  EXPECT_EQ(RowTexts(control), (Texts{"D", "A", "B", "C"}));
  EXPECT_EQ(Read(control, "SelectedIndex"), 2);
  Call(control, kInsert, 99, NewNode("E"));  // past the end: after the last one
  EXPECT_EQ(RowTexts(control), (Texts{"D", "A", "B", "C", "E"}));
  EXPECT_EQ(Read(control, "RootNodeCount"), 5);
  EXPECT_EQ(Text(CallForObject(control, "RootNodes(index as Integer) as TreeViewNode", 4)), "E");
  // A negative position and a null node are both ignored, so the count stays at 5.
  Call(control, kInsert, -1, NewNode("F"));
  Call(control, kAppend, nullptr);
  EXPECT_EQ(Read(control, "RootNodeCount"), 5);
}

TEST_F(NodeTreeTest, ChildrenOfCollapsedNodesGetNoRows) {
  void* control = ControlWithTree();
  EXPECT_EQ(RowTexts(control), (Texts{"A", "B"}));
  Call(control, kAppendAt, 0, NewNode("A3"));
  EXPECT_EQ(RowTexts(control), (Texts{"A", "B"}));
  EXPECT_EQ(Call<int32_t>(a, "NodeCount() as Integer"), 3);
  // Depth counts from the hidden root at 0, so A is 1, A1 is 2 and A11 is 3, whether they have
  // rows or not.
  EXPECT_EQ(Call<int32_t>(a1, "Depth() as Integer"), 2);
  EXPECT_EQ(Call<int32_t>(a11, "Depth() as Integer"), 3);
  EXPECT_EQ(Call<int32_t>(b, "Index() as Integer"), 1);
  // A2 is in the tree but below a collapsed node, so it has no row and its index is -1.
  EXPECT_EQ(Call<int32_t>(a2, "Index() as Integer"), -1);
}

TEST_F(NodeTreeTest, ExpandingShowsChildrenCollapsed) {
  void* control = ControlWithTree();
  NodeFields(a1).Expanded = 1;  // expanded while hidden: comes back collapsed
  Call(a, kSetExpanded, true, true);
  EXPECT_EQ(RowTexts(control), (Texts{"A", "A1", "A2", "B"}));
  EXPECT_FALSE(Call<bool>(a1, "Expanded() as Boolean"));
  // Row 1 is A1, which is collapsed. A12 therefore gets its row only when A1 is expanded on the
  // next line.
  Call(control, kAppendAt, 1, NewNode("A12"));
  Call(a1, kSetExpanded, true, false);
  EXPECT_EQ(RowTexts(control), (Texts{"A", "A1", "A11", "A12", "A2", "B"}));
  // The first number is the parent's row and the second a position among its children: X goes
  // between A11 and A12 and lands on row 3.
  Call(control, kInsertAt, 1, 1, NewNode("X"));
  EXPECT_EQ(RowTexts(control), (Texts{"A", "A1", "A11", "X", "A12", "A2", "B"}));
  Call(control, kInsertAt, 4, 0, NewNode("Y"));  // A12 is collapsed
  EXPECT_EQ(RowTexts(control), (Texts{"A", "A1", "A11", "X", "A12", "A2", "B"}));
}

TEST_F(NodeTreeTest, CollapsingRaisesEventsForEachExpandedChild) {
  void* control = ControlWithTree();
  // A has to be expanded before A1. The other way round, expanding A would bring A1 back
  // collapsed.
  Call(a, kSetExpanded, true, false);
  Call(a1, kSetExpanded, true, false);
  // Recording starts after the setup, so that the two expansions above leave no events in the
  // list.
  RecordEvents(control, {"BeforeNodeCollapsing", "NodeCollapsed", "BeforeNodeExpanding",
                         "NodeExpanded"});
  Call(a, kSetExpanded, false, true);
  // A1 collapses completely between A's two events, while it still has row 1. A2 and A11 are not
  // expanded and raise nothing.
  EXPECT_EQ(Events(), (Texts{"BeforeNodeCollapsing(A,0)", "BeforeNodeCollapsing(A1,1)",
                             "NodeCollapsed(A1,1)", "NodeCollapsed(A,0)"}));
  EXPECT_EQ(RowTexts(control), (Texts{"A", "B"}));
  host.ClearEventCalls();
  Call(a, kSetExpanded, true, true);
  // A1 comes back collapsed, so expanding A raises no events for it.
  EXPECT_EQ(Events(), (Texts{"BeforeNodeExpanding(A,0)", "NodeExpanded(A,0)"}));
}

TEST_F(NodeTreeTest, DrawingIsLockedDuringTheBeforeEvents) {
  void* control = ControlWithTree();
  uint8_t locked = 0;
  // The flag is copied while the handler runs, because it is cleared again by the time SetExpanded
  // returns.
  ASSERT_TRUE(host.OnEvent(control, "BeforeNodeExpanding", [&](const standin::EventCall&) {
    locked = Fields(control).LockDrawing;
    return 0u;
  }));
  Open(control);
  Call(a, kSetExpanded, true, true);
  EXPECT_EQ(locked, 1);
  EXPECT_EQ(Fields(control).LockDrawing, 0);
}

TEST_F(NodeTreeTest, CollapsingOverSelectedRowsDeselectsEachOnce) {
  void* control = ControlWithTree();
  Write(control, "MultiSelection", 1);
  Call(a, kSetExpanded, true, false);
  // Rows 1 and 2 are A1 and A2, both of which lose their rows when A collapses. Each must be
  // deselected with one event, hence two in all.
  Call(control, "AddToSelection(index as Integer)", 1);
  Call(control, "AddToSelection(index as Integer)", 2);
  RecordEvents(control, {"SelectionChanged"});
  Call(a, kSetExpanded, false, true);
  EXPECT_EQ(EventNames(), (Texts{"SelectionChanged", "SelectionChanged"}));
  EXPECT_EQ(Read(control, "SelectedIndex"), -1);
  EXPECT_FALSE(Call<bool>(a1, "Selected() as Boolean"));
  void* selection = CallForObject(control, "SelectedNodes() as ObjectCollection");
  EXPECT_EQ(Call<int32_t>(selection, "Count() as Integer"), 0);
}

TEST_F(NodeTreeTest, RemovingASelectedRowRaisesSelectionChangedOnce) {
  void* control = ControlWithTree();
  Call(a, kSetExpanded, true, false);
  RecordEvents(control, {"SelectionChanged"});
  Write(control, "SelectedIndex", 2);
  // Drops the event raised by selecting the row, so that the one counted below can only come from
  // the removal.
  host.ClearEventCalls();
  Write(control, "SelectedIndex", 2);  // unchanged: nothing
  Call(control, kRemoveNode, 2);
  EXPECT_EQ(EventNames(), Texts{"SelectionChanged"});
  EXPECT_EQ(RowTexts(control), (Texts{"A", "A1", "B"}));
  EXPECT_EQ(Read(control, "SelectedIndex"), -1);
  EXPECT_EQ(Call<int32_t>(a2, "Depth() as Integer"), -1);
  EXPECT_EQ(Call<int32_t>(a, "NodeCount() as Integer"), 1);
  // A removed node may be appended again.
  Call(control, kAppend, a2);
  EXPECT_EQ(RowTexts(control), (Texts{"A", "A1", "B", "A2"}));
  // Rows 7 and -1 do not exist, so both calls are ignored and the 4 rows stay.
  Call(control, kRemoveNode, 7);
  Call(control, kRemoveNode, -1);
  EXPECT_EQ(RowTexts(control).size(), 4u);
}

// A handler adds a child in front of those the collapse has already passed.
TEST_F(NodeTreeTest, ChildAddedByAHandlerDuringACollapseGetsNoRow) {
  void* control = ControlWithTree();
  Call(a, kSetExpanded, true, false);
  void* late = NewNode("late");
  // Selecting row 2 raises the same event. The flag keeps the handler idle until the collapse,
  // when deselecting A2 triggers it.
  bool armed = false;
  ASSERT_TRUE(host.OnEvent(control, "SelectionChanged", [&](const standin::EventCall&) {
    if (armed) Call(control, kInsertAt, 0, 0, late);
    return 0u;
  }));
  Open(control);
  Write(control, "SelectedIndex", 2);
  armed = true;
  Call(a, kSetExpanded, false, true);
  EXPECT_EQ(RowTexts(control), (Texts{"A", "B"}));
  // The late child did join A, giving 3 children, but it must not leave a row behind under the
  // collapsed node.
  EXPECT_EQ(Call<int32_t>(a, "NodeCount() as Integer"), 3);
  Call(a, kSetExpanded, true, true);
  EXPECT_EQ(RowTexts(control), (Texts{"A", "late", "A1", "A2", "B"}));
}

TEST_F(NodeTreeTest, ExpandingBelowACollapsedAncestorOnlySetsTheFlag) {
  void* control = ControlWithTree();
  RecordEvents(control, {"BeforeNodeExpanding", "NodeExpanded"});
  // A1 has no row to report, so the flag changes without events. Expanding A then clears the flag,
  // and A11 gets no row.
  Call(a1, kSetExpanded, true, true);
  EXPECT_TRUE(Call<bool>(a1, "Expanded() as Boolean"));
  EXPECT_TRUE(host.EventCalls().empty());
  EXPECT_EQ(RowTexts(control), (Texts{"A", "B"}));
  Call(a, kSetExpanded, true, true);
  EXPECT_EQ(RowTexts(control), (Texts{"A", "A1", "A2", "B"}));
}

TEST_F(NodeTreeTest, SwapMovesRowsAndSubtrees) {
  void* control = ControlWithTree();
  Call(a, kSetExpanded, true, false);
  // Equal positions, one past the two root nodes and a negative one all leave the tree as it is.
  for (auto [x, y] : {std::pair{0, 0}, {0, 5}, {-1, 1}}) {
    Call(control, kSwap, x, y);
    EXPECT_EQ(RowTexts(control), (Texts{"A", "A1", "A2", "B"}));
  }
  Write(control, "SelectedIndex", 0);
  // The numbers are positions among the root nodes, not rows: A is 0 and B is 1. A takes its
  // visible children along.
  Call(control, kSwap, 1, 0);
  EXPECT_EQ(RowTexts(control), (Texts{"B", "A", "A1", "A2"}));
  // Unlike an insertion, a swap does not carry the selection along with the moved node.
  EXPECT_FALSE(Call<bool>(a, "Selected() as Boolean"));
  Call(a, kSwap, 0, 1);
  EXPECT_EQ(RowTexts(control), (Texts{"B", "A", "A2", "A1"}));
  // Swapping the hidden children of a collapsed node only reorders them.
  Call(a, kSetExpanded, false, false);
  Call(a, kSwap, 0, 1);
  EXPECT_EQ(Text(CallForObject(a, "Node(index as Integer) as TreeViewNode", 0)), "A1");
}

TEST_F(NodeTreeTest, RemoveChildByNodeAndByIndex) {
  void* control = ControlWithTree();
  Call(a, kSetExpanded, true, false);
  Call(a, "RemoveChild(node as TreeViewNode)", a1);
  EXPECT_EQ(RowTexts(control), (Texts{"A", "A2", "B"}));
  EXPECT_EQ(NodeFields(a1).Owner, nullptr);
  // A11 is still a child of A1, so leaving the control has to clear the owner through the whole
  // subtree.
  EXPECT_EQ(NodeFields(a11).Owner, nullptr);
  // A2 has moved up to position 0 after A1 left. The same call below then finds no child and does
  // nothing.
  Call(a, "RemoveChildAt(index as Integer)", 0);
  EXPECT_EQ(RowTexts(control), (Texts{"A", "B"}));
  Call(a, "RemoveChildAt(index as Integer)", 0);
  Call(a, "RemoveChild(node as TreeViewNode)", nullptr);
  // A child of a detached node leaves it without rows.
  Call(a1, "RemoveChild(node as TreeViewNode)", a11);
  EXPECT_EQ(Call<int32_t>(a1, "NodeCount() as Integer"), 0);
  EXPECT_EQ(Call<int32_t>(a11, "Depth() as Integer"), -1);
}

TEST_F(NodeTreeTest, GetNodeParent) {
  void* control = ControlWithTree();
  void* other = NewControl();
  void* stranger = NewNode("S");
  Call(other, kAppend, stranger);
  // The parent of a root node is the hidden root, a real node with depth 0, and not null.
  void* root = CallForObject(control, kGetParent, a);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(Call<int32_t>(root, "Depth() as Integer"), 0);
  EXPECT_EQ(CallForObject(control, kGetParent, a1), a);
  // The node is in a tree, but in that of another control, so this control answers nil.
  EXPECT_EQ(CallForObject(control, kGetParent, stranger), nullptr);
  EXPECT_EQ(CallForObject(control, kGetParent, nullptr), nullptr);
  // The hidden root always shows the root nodes.
  Call(root, kSetExpanded, false, true);
  EXPECT_EQ(RowTexts(control), (Texts{"A", "B"}));
}

// Nodes kept by the program after they left a tree name neither the control
// nor the hidden root that held them.
TEST_F(NodeTreeTest, NodesOutliveTheirTreeSafely) {
  void* control = ControlWithTree();
  Call(control, "RemoveAllNodes()");
  EXPECT_TRUE(RowTexts(control).empty());
  EXPECT_EQ(CallForObject(control, kGetParent, a), nullptr);
  EXPECT_EQ(Call<int32_t>(a, "Depth() as Integer"), -1);
  EXPECT_EQ(Call<int32_t>(a1, "Index() as Integer"), -1);
  // A returns with its children still attached, but collapsed, so it brings only one row.
  Call(control, kAppend, a);
  EXPECT_EQ(RowTexts(control), Texts{"A"});

  // From here the nodes must not reach for the control: the index is -1, and appending and
  // expanding work as on nodes that were never attached.
  Destroy(control);
  EXPECT_EQ(Call<int32_t>(a, "Index() as Integer"), -1);
  Call(a1, kAppend, NewNode("late"));
  Call(a, kSetExpanded, true, true);
  EXPECT_EQ(Call<int32_t>(a1, "NodeCount() as Integer"), 2);
}

TEST_F(NodeTreeTest, ANodeCannotBecomeItsOwnDescendant) {
  void* top = NewNode("top");
  void* middle = NewNode("middle");
  Call(top, kAppend, middle);
  // Accepting this would close a loop from top to middle and back, and a walk through the tree
  // would not end. Appending a node to itself is refused too.
  Call(middle, kAppend, top);
  Call(top, kAppend, top);
  EXPECT_EQ(Call<int32_t>(middle, "NodeCount() as Integer"), 0);
  EXPECT_EQ(Call<int32_t>(top, "NodeCount() as Integer"), 1);
}

TEST_F(NodeTreeTest, ScrollNodeToViewMovesTheOffsetJustEnough) {
  void* control = NewControl(100, 58);  // rows area 54 pixels: three rows
  for (int i = 0; i < 10; ++i) Call(control, kAppend, NewNode("n"));
  // Row 5 ends at 6 * 18 = 108, so the offset has to be 108 - 54 = 54 to bring it in as the last
  // full row.
  Call(control, "ScrollNodeToView(index as Integer)", 5);
  EXPECT_EQ(Read(control, "VerticalScrollbarValue"), 6 * 18 - 54);
  // Row 1 lies above the view, so its top edge, 1 * 18, becomes the offset.
  Call(control, "ScrollNodeToView(index as Integer)", 1);
  EXPECT_EQ(Read(control, "VerticalScrollbarValue"), 18);
  // Row 2 covers 36 to 54, which lies within the visible 18 to 72, so nothing moves.
  Call(control, "ScrollNodeToView(index as Integer)", 2);
  EXPECT_EQ(Read(control, "VerticalScrollbarValue"), 18);
}

}  // namespace
