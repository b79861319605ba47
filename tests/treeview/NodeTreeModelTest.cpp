// Random sequences of tree changes, checked after each step against a
// plain model of the tree: the control's rows are always the pre-order of
// the nodes whose ancestors are all expanded. In the second test event
// handlers change the tree while the control is in the middle of a change.
#include "treeview/TreeViewFixture.h"

#include <algorithm>
#include <memory>
#include <random>

namespace {

// The pointers to parent and children do not own anything; mNodes does. The parent is null both
// for the model's root and for a node that is in no tree.
struct ModelNode {
  void* real = nullptr;
  bool expanded = false;
  ModelNode* parent = nullptr;
  std::vector<ModelNode*> children;
};

class NodeTreeModelTest : public TreeViewFixture {
 protected:
  // The model node is held through a unique_ptr, so the raw pointer returned here stays valid
  // while mNodes grows.
  ModelNode* Make() {
    auto node = std::make_unique<ModelNode>();
    node->real = NewNode("n" + std::to_string(mNodes.size()));
    mNodes.push_back(std::move(node));
    return mNodes.back().get();
  }
  // Answers null for a handle that Make did not produce. Callers use the result unchecked, which
  // holds because the nodes they put in the tree come from Make.
  ModelNode* Find(void* real) {
    for (auto& node : mNodes)
      if (node->real == real) return node.get();
    return nullptr;
  }

  static void Visible(const ModelNode& node, std::vector<void*>& rows) {
    for (ModelNode* child : node.children) {
      rows.push_back(child->real);
      if (child->expanded) Visible(*child, rows);
    }
  }
  // Looks at the ancestors, not at the node's own flag. The topmost one is exempt, because mRoot
  // keeps expanded at false although its children have rows.
  static bool IsShown(const ModelNode* node) {
    for (const ModelNode* n = node->parent; n; n = n->parent) {
      if (n->parent && !n->expanded) return false;
    }
    return node->parent != nullptr;
  }
  // The node must have a parent and be in its list: a null parent, or erasing at the end iterator,
  // would be undefined behaviour.
  void Detach(ModelNode* node) {
    auto& siblings = node->parent->children;
    siblings.erase(std::find(siblings.begin(), siblings.end(), node));
    node->parent = nullptr;
  }
  // A position past the end is clamped, as the control does it: with 3 children, position 4
  // attaches the node as the fourth child.
  void Attach(ModelNode* parent, ModelNode* node, size_t at) {
    node->parent = parent;
    parent->children.insert(parent->children.begin() + std::min(at, parent->children.size()), node);
  }

  // The tree as the plug-in reports it, from the root nodes down.
  void ActualVisible(void* node, bool isRoot, std::vector<void*>& rows) {
    // The top level has no node handle to ask, so it is read through the control. Deeper levels
    // ask the node itself.
    int32_t count = isRoot ? Read(mControl, "RootNodeCount") : Call<int32_t>(node, "NodeCount() as Integer");
    for (int32_t i = 0; i < count; ++i) {
      void* child = isRoot ? CallForObject(mControl, "RootNodes(index as Integer) as TreeViewNode", i)
                           : CallForObject(node, "Node(index as Integer) as TreeViewNode", i);
      // The child is added before its own children are visited, which gives the pre-order that the
      // rows must have.
      rows.push_back(child);
      if (Call<bool>(child, "Expanded() as Boolean")) ActualVisible(child, false, rows);
    }
  }

  // Compares order and Expanded flags against the model, including below collapsed nodes, which
  // the row check cannot see. It is of use only while the model mirrors the steps.
  void CheckStructure(const ModelNode& node) {
    void* real = node.parent ? node.real : nullptr;
    for (size_t i = 0; i < node.children.size(); ++i) {
      void* child = real ? CallForObject(real, "Node(index as Integer) as TreeViewNode", static_cast<int32_t>(i))
                         : CallForObject(mControl, "RootNodes(index as Integer) as TreeViewNode", static_cast<int32_t>(i));
      ASSERT_EQ(child, node.children[i]->real);
      ASSERT_EQ(Call<bool>(child, "Expanded() as Boolean"), node.children[i]->expanded);
      CheckStructure(*node.children[i]);
    }
  }

  // Compares the control's flat row list with a walk through the plug-in's own child lists. The
  // model is not needed, so this also works when handlers change the tree.
  void CheckInvariants(const std::string& step) {
    SCOPED_TRACE(step);
    std::vector<void*> rows = Rows(mControl);
    std::vector<void*> expected;
    ActualVisible(nullptr, true, expected);
    ASSERT_EQ(rows, expected);
    for (size_t i = 0; i < rows.size(); ++i)
      ASSERT_EQ(Call<int32_t>(rows[i], "Index() as Integer"), static_cast<int32_t>(i));
    int32_t selected = Read(mControl, "SelectedIndex");
    // -1 means that no row is selected; otherwise the index must name an existing row, so with no
    // rows -1 is the one value allowed.
    ASSERT_GE(selected, -1);
    ASSERT_LT(selected, static_cast<int32_t>(rows.size()));
    if (selected >= 0) {
      ASSERT_TRUE(Call<bool>(rows[selected], "Selected() as Boolean"));
    }
    std::vector<void*> marked;
    for (void* node : rows) {
      if (Call<bool>(node, "Selected() as Boolean")) marked.push_back(node);
    }
    if (Fields(mControl).MultiSelection) {
      void* selection = CallForObject(mControl, "SelectedNodes() as ObjectCollection");
      std::vector<void*> held;
      int32_t count = Call<int32_t>(selection, "Count() as Integer");
      for (int32_t i = 0; i < count; ++i)
        held.push_back(CallForObject(selection, "Item(Index as Integer) as Object", i));
      // The collection's order is not part of the check, so both lists are sorted. A hidden node
      // or a duplicate left in the collection would still make them differ.
      std::sort(held.begin(), held.end());
      std::sort(marked.begin(), marked.end());
      ASSERT_EQ(held, marked);
    } else {
      ASSERT_LE(marked.size(), 1u);
    }
  }

  int32_t RowCount() { return static_cast<int32_t>(Rows(mControl).size()); }
  // Asks the plug-in and not the model, because the model is not updated when mirror is false.
  int32_t ChildCount(ModelNode* parent) {
    return parent == &mRoot ? Read(mControl, "RootNodeCount")
                            : Call<int32_t>(parent->real, "NodeCount() as Integer");
  }

  // One random change, made on the control and, when mirror is set, on the
  // model. Answers a description for failure messages.
  std::string RandomStep(std::mt19937& random, bool mirror) {
    // Gives 0 to n - 1. n must be above 0, as a remainder by 0 is undefined, so the cases below
    // leave early when there are no children.
    auto pick = [&](int32_t n) { return static_cast<int32_t>(random() % static_cast<uint32_t>(n)); };
    int32_t rows = RowCount();
    // Without rows only the two root insertions can be chosen, since the others need a row to work
    // on.
    switch (pick(rows ? 10 : 2)) {
      case 0: {
        ModelNode* node = Make();
        Call(mControl, "AppendNode(node as TreeViewNode)", node->real);
        if (mirror) Attach(&mRoot, node, mRoot.children.size());
        return "append root";
      }
      case 1: {
        ModelNode* node = Make();
        // Reaches one position past the append position: with 3 root nodes it picks 0 to 4, and 4
        // must act like 3.
        int32_t at = pick(ChildCount(&mRoot) + 2);
        Call(mControl, "InsertNode(position as Integer,node as TreeViewNode)", at, node->real);
        if (mirror) Attach(&mRoot, node, at);
        return "insert root at " + std::to_string(at);
      }
      case 2:
      case 3: {
        int32_t row = pick(rows);
        // The parent is looked up before the call, since a handler that runs during the call may
        // shift the rows.
        ModelNode* parent = Find(Rows(mControl)[row]);
        ModelNode* node = Make();
        Call(mControl, "AppendNode(parentIndex as Integer,node as TreeViewNode)", row, node->real);
        if (mirror) Attach(parent, node, parent->children.size());
        return "append under row " + std::to_string(row);
      }
      case 4: {
        int32_t row = pick(rows);
        ModelNode* parent = Find(Rows(mControl)[row]);
        ModelNode* node = Make();
        int32_t at = pick(ChildCount(parent) + 1);
        Call(mControl, "InsertNode(parentIndex as Integer,position as Integer,node as TreeViewNode)",
             row, at, node->real);
        if (mirror) Attach(parent, node, at);
        return "insert under row " + std::to_string(row);
      }
      case 5: {
        int32_t row = pick(rows);
        // Looked up first, because after the removal the same row number names another node or
        // none.
        ModelNode* node = Find(Rows(mControl)[row]);
        Call(mControl, "RemoveNode(index as Integer)", row);
        if (mirror) Detach(node);
        return "remove row " + std::to_string(row);
      }
      case 6: {
        // Can be any node made so far: shown, hidden, removed, or left over from an earlier seed
        // whose control is gone.
        ModelNode* node = mNodes[pick(static_cast<int32_t>(mNodes.size()))].get();
        bool value = !Call<bool>(node->real, "Expanded() as Boolean");
        Call(node->real, "SetExpanded(value as Boolean,refresh as Boolean)", value, true);
        if (mirror) {
          // Expanding a shown node brings its children back collapsed. Below a collapsed ancestor
          // only the node's own flag changes, so the children's flags stay.
          if (value && IsShown(node))
            for (ModelNode* child : node->children) child->expanded = false;
          node->expanded = value;
        }
        return std::string(value ? "expand" : "collapse") + " a node";
      }
      case 7: {
        ModelNode* parent = pick(3) ? Find(Rows(mControl)[pick(rows)]) : &mRoot;
        int32_t n = ChildCount(parent);
        if (n < 2) return "no swap";
        // The two positions may be equal, which tests a swap of a node with itself.
        int32_t x = pick(n), y = pick(n);
        if (parent == &mRoot)
          Call(mControl, "Swap(indexA as Integer,indexB as Integer)", x, y);
        else
          Call(parent->real, "Swap(indexA as Integer,indexB as Integer)", x, y);
        if (mirror) std::swap(parent->children[x], parent->children[y]);
        return "swap";
      }
      case 8: {
        ModelNode* parent = Find(Rows(mControl)[pick(rows)]);
        int32_t n = ChildCount(parent);
        if (n == 0) return "nothing to remove";
        int32_t at = pick(n);
        Call(parent->real, "RemoveChildAt(index as Integer)", at);
        if (mirror) Detach(parent->children[at]);
        return "remove child";
      }
      default: {
        // Picks -1 to the last row: with 4 rows, 0 to 4 less 1 gives -1 to 3. Through
        // SelectedIndex -1 clears the selection, while AddToSelection gets 0 in its place.
        int32_t row = pick(rows + 1) - 1;
        if (Fields(mControl).MultiSelection && pick(2))
          Call(mControl, "AddToSelection(index as Integer)", std::max(row, 0));
        else
          Write(mControl, "SelectedIndex", row);
        return "select " + std::to_string(row);
      }
    }
  }

  void* mControl = nullptr;
  // Stands for the level above the root nodes and has no handle. When steps are not mirrored it
  // stays empty and only its address matters.
  ModelNode mRoot;
  std::vector<std::unique_ptr<ModelNode>> mNodes;
};

TEST_F(NodeTreeModelTest, RowsFollowTheTree) {
  for (uint32_t seed : {1u, 2u, 3u, 4u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    mControl = NewControl();
    // Odd seeds run with multiple selection and even seeds without, so both branches of the
    // selection check are used.
    Write(mControl, "MultiSelection", seed % 2);
    // Only the tree is reset. Nodes of earlier seeds remain in mNodes, but they are not below the
    // new root, so CheckStructure does not visit them.
    mRoot = ModelNode{};
    for (int step = 0; step < 150; ++step) {
      std::string what = RandomStep(random, true);
      CheckInvariants(std::to_string(step) + ": " + what);
      CheckStructure(mRoot);
      // A fatal assertion in a helper returns from that helper alone, so the loop has to ask
      // whether to stop.
      if (HasFatalFailure()) return;
    }
    Destroy(mControl);
  }
}

TEST_F(NodeTreeModelTest, HandlersThatChangeTheTreeMidwayLeaveRowsConsistent) {
  for (uint32_t seed : {11u, 12u, 13u, 14u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    mControl = NewControl();
    Write(mControl, "MultiSelection", seed % 2);
    int depth = 0;
    auto meddle = [&](const standin::EventCall&) -> uint32_t {
      // Steps made by handlers nest at most two deep. A handler called at depth 2 returns at once,
      // which ends the recursion; otherwise about half of the calls act.
      if (depth > 1 || random() % 2 != 0) return 0;
      ++depth;
      // Not mirrored: this change lands inside an unfinished one, and the model only knows whole
      // steps made one after another.
      RandomStep(random, false);
      --depth;
      return 0;
    };
    for (const char* event : {"SelectionChanged", "BeforeNodeCollapsing", "BeforeNodeExpanding",
                              "NodeCollapsed", "NodeExpanded"})
      ASSERT_TRUE(host.OnEvent(mControl, event, meddle));
    Open(mControl);
    for (int step = 0; step < 200; ++step) {
      std::string what = RandomStep(random, false);
      // Checked only after the outermost step has returned, because inside a handler the rows may
      // be halfway through a change.
      CheckInvariants(std::to_string(step) + ": " + what);
      if (HasFatalFailure()) return;
    }
    Destroy(mControl);
  }
}

}  // namespace
