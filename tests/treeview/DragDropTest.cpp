// Drag and drop: starting a node drag, and the drop target of a drag over
// the control.
#include "treeview/PaintFixture.h"

#include "standin/host/DragItems.h"

#include <functional>

namespace {

// Plays both ends of a drag: mouse calls that may start one from a row, and drag-over, exit and
// drop calls that pick the node to drop on. The tests share one five-row tree, built and painted
// first, with the events of the setup cleared so that the records hold just the test's own.
// Recorded event arguments are 32-bit words, so node pointers are cut to that size before they are
// compared. A target lives in DropTargetNode during the drag and outlasts the exit until the drop
// has used it.
uint32_t Word(const void* pointer) {
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pointer));
}

class DragDropTest : public PaintFixture {
 protected:
  void SetUp() override {
    dragItem = host.NewPicture(1, 1);  // any host object stands for the drag item
  }
  void TearDown() override {
    host.UnlockObject(dragItem);
    PaintFixture::TearDown();
  }
  // Finds the handler by name in the class definition the control was registered with, which is
  // how these tests enter the control as the host would. An unknown name fails the test and gives
  // null.
  PluginCode Instance(void* control, const std::string& name) {
    const auto* definition = static_cast<const PluginControlDefinition*>(host.ClassOf(control)->definition);
    for (uint32_t i = 0; i < definition->eventInstanceCount; ++i)
      if (name == definition->eventInstances[i].name) return definition->eventInstances[i].handler;
    ADD_FAILURE() << "no event instance " << name;
    return nullptr;
  }
  bool DragOver(void* control, int32_t x, int32_t y) {
    return standin::Host::Call<bool>(Instance(control, "DragOver"), control, x, y, dragItem);
  }
  void DragExit(void* control) { standin::Host::Call(Instance(control, "DragExit"), control, dragItem); }
  void Drop(void* control) { standin::Host::Call(Instance(control, "DropObject"), control, dragItem); }

  // Rows: 0 A (expanded), 1 A1, 2 A2 (expanded), 3 A2a, 4 R.
  // Handlers record the named events; attach may add handlers of its own.
  void* Tree(std::initializer_list<const char*> events, std::function<void(void*)> attach = {}) {
    void* control = NewPaintedControl(300, 200, events);
    if (attach) {
      attach(control);
      // Handlers are fetched when the control opens, so those set by attach take effect only after
      // this.
      Reopen(control, {});
    }
    a = AddRoot(control, "A", true);
    a1 = AddChild(a, "A1");
    a2 = AddChild(a, "A2", true);
    a2a = AddChild(a2, "A2a");
    r = AddRoot(control, "R");
    // Expanded without a refresh; the one Paint below draws the finished tree.
    Call(a, "SetExpanded(value as Boolean,refresh as Boolean)", true, false);
    Call(a2, "SetExpanded(value as Boolean,refresh as Boolean)", true, false);
    EXPECT_EQ(RowTexts(control), (std::vector<std::string>{"A", "A1", "A2", "A2a", "R"}));
    Paint(control);
    host.ClearEventCalls();
    return control;
  }
  // The middle of a row in control coordinates: 2 for the frame, 18 for each row above and half a
  // row, so row 1 gives 29.
  static int32_t RowY(int row) { return 2 + 18 * row + 9; }

  void* dragItem = nullptr;
  // A member, so that a handler attached in Tree reads the value of the moment each time it runs.
  bool refusing = false;
  void *a = nullptr, *a1 = nullptr, *a2 = nullptr, *a2a = nullptr, *r = nullptr;
};

TEST_F(DragDropTest, DragStartsOnceAfterThreePixels) {
  standin::DragItemRect rect{};
  void* control = Tree({}, [&](void* control) {
    host.OnEvent(control, "BeginDragNode", [&](const standin::EventCall& call) -> uint32_t {
      void* item = reinterpret_cast<void*>(static_cast<uintptr_t>(call.arguments[2]));
      // Copied while the handler runs, because the item is let go once the event is over.
      rect = *static_cast<standin::DragItemRect*>(host.InstanceData(item, "DragItem"));
      return 0;
    });
  });
  host.Control(control).left = 30;  // the item is placed in window coordinates
  host.Control(control).right = 330;
  host.Control(control).top = 40;
  host.Control(control).bottom = 240;
  const int32_t x = 30 + 100, y = 40 + RowY(1);
  MouseDown(control, x, y);
  // Two pixels away in both directions, here and on the opposite side, are still a click; three
  // along x alone are a drag.
  MouseDrag(control, x + 2, y + 2);
  MouseDrag(control, x - 2, y - 2);
  EXPECT_TRUE(EventNames().empty());
  MouseDrag(control, x + 3, y);
  // Moving on must not start a second drag; the comparison with a single name below would catch
  // it.
  MouseDrag(control, x + 20, y + 10);
  ASSERT_EQ(EventNames(), std::vector<std::string>{"BeginDragNode"});
  EXPECT_EQ(host.EventCalls()[0].arguments[0], Word(a1));
  EXPECT_EQ(host.EventCalls()[0].arguments[1], 1u);
  // The drag item covers the row as painted, in window coordinates.
  EXPECT_EQ((std::vector<int32_t>{rect.x, rect.y, rect.width, rect.height}),
            (std::vector<int32_t>{32, 40 + 2 + 18, Fields(control).RowsWidth, 18}));
  void* item = reinterpret_cast<void*>(static_cast<uintptr_t>(host.EventCalls()[0].arguments[2]));
  EXPECT_EQ(host.ObjectRefCount(item), 0);  // let go after the event
  MouseUp(control, x + 20, y + 10);

  // From the expander or outside a row's text part, nothing starts.
  for (int32_t left : {30 + 2 + 6, 30 + 2 + 20}) {
    host.ClearEventCalls();
    MouseDown(control, left, 40 + RowY(0));
    MouseDrag(control, left + 10, 40 + RowY(0));
    EXPECT_TRUE(EventNames().empty()) << left;
    MouseUp(control, left + 10, 40 + RowY(0));
  }
}

TEST_F(DragDropTest, DropTargetByRowAndIndent) {
  void* control = Tree({"DragOverNode"});
  struct Case {
    const char* what;
    int32_t x, row;
    void** target;
    int32_t targetRow;
  } cases[] = {
      {"a node with an expander", 150, 0, &a, 0},
      {"a leaf: its parent", 150, 1, &a, 0},
      {"a deeper leaf: its parent", 150, 3, &a2, 2},
      {"a root leaf: none", 150, 4, nullptr, -1},
      {"in the indent of level 1", 2 + 20, 2, &a, 0},
  };
  // In the indent, x picks the ancestor: A2 on row 2 has an expander and would be the target
  // itself at x 150, but at x 22 its parent A is, with A's row 0.
  for (const Case& c : cases) {
    host.ClearEventCalls();
    // False even where there is no target: having none is not a refusal.
    EXPECT_FALSE(DragOver(control, c.x, RowY(c.row))) << c.what;
    void* expected = c.target ? *c.target : nullptr;
    ASSERT_EQ(EventNames(), std::vector<std::string>{"DragOverNode"}) << c.what;
    EXPECT_EQ(host.EventCalls()[0].arguments,
              (std::vector<uint32_t>{Word(expected), static_cast<uint32_t>(c.targetRow), Word(dragItem)}))
        << c.what;
    EXPECT_EQ(Fields(control).DropTargetNode, expected) << c.what;
  }
}

TEST_F(DragDropTest, OverTheHeaderThereIsNoTarget) {
  void* control = Tree({"DragOver", "DragOverNode"});
  Write(control, "HasHeader", 1);
  Paint(control);
  host.ClearEventCalls();
  DragOver(control, 150, 10);
  ASSERT_EQ(EventNames(), (std::vector<std::string>{"DragOver", "DragOverNode"}));
  // The same part number that NodeFromPoint gives for the header band.
  EXPECT_EQ(host.EventCalls()[0].arguments[2], 8u);
  // The node event is still raised, with a null node.
  EXPECT_EQ(host.EventCalls()[1].arguments[0], 0u);
  EXPECT_EQ(Fields(control).DropTargetNode, nullptr);
}

TEST_F(DragDropTest, RefusedTargetIsClearedAndTheDropRefused) {
  void* control = Tree({}, [this](void* control) {
    // The control is captured by value, since the handler runs long after attach and its parameter
    // are gone.
    host.OnEvent(control, "DragOverNode", [this, control](const standin::EventCall&) -> uint32_t {
      Fields(control).CancelEventAction = refusing;
      return 0;
    });
  });
  EXPECT_FALSE(DragOver(control, 150, RowY(0)));
  EXPECT_EQ(Fields(control).DropTargetNode, a);
  refusing = true;
  // Leaf A1 leads to its parent A, the target already accepted, so the refusal has to clear a
  // target that did not change.
  EXPECT_TRUE(DragOver(control, 150, RowY(1)));
  EXPECT_EQ(Fields(control).DropTargetNode, nullptr);
}

TEST_F(DragDropTest, DropAfterExitGoesToTheLastTarget) {
  void* control = Tree({"DropObject", "DragExit"});
  DragOver(control, 150, RowY(3));
  DragExit(control);
  EXPECT_EQ(Fields(control).DropTargetNode, nullptr);
  // DropTargetNode is already null here; the drop finds A2 through LastDropTargetNode and then
  // clears that too.
  Drop(control);
  ASSERT_EQ(EventNames(), (std::vector<std::string>{"DragExit", "DropObject"}));
  EXPECT_EQ(host.EventCalls()[1].arguments, (std::vector<uint32_t>{Word(a2), Word(dragItem)}));
  EXPECT_EQ(Fields(control).LastDropTargetNode, nullptr);
}

TEST_F(DragDropTest, TargetRemovedDuringTheDragIsNotDroppedOn) {
  void* control = Tree({"DropObject"});
  DragOver(control, 150, RowY(3));
  ASSERT_EQ(Fields(control).DropTargetNode, a2);
  // No exit comes before the drop, so the removal itself has to make the control forget A2, two
  // levels into the removed tree; the event then carries a null node.
  Call(control, "RemoveNode(index as Integer)", 0);  // A and everything below it
  Drop(control);
  ASSERT_EQ(EventNames(), std::vector<std::string>{"DropObject"});
  EXPECT_EQ(host.EventCalls()[0].arguments[0], 0u);
}

}  // namespace
