// TreeViewNode and TreeViewCheckboxNode on their own: fields, sub-items,
// the expander and the check state.
#include "treeview/TreeViewFixture.h"

namespace {

using standin::Host;

class NodeTest : public TreeViewFixture {
 protected:
  // Copies the bytes out before the unlock, since the record may be gone afterwards. A null result
  // becomes "(nil)", which keeps a missing column apart from an empty text.
  std::string ItemText(void* node, int32_t column) {
    auto* text = Call<QUORstringRecord*>(node, "ItemText(columnIndex as Integer) as String", column);
    if (!text) return "(nil)";
    std::string bytes = Host::StringBytes(text);
    host.UnlockString(text);
    return bytes;
  }
};

TEST_F(NodeTest, FreshNodeIsDetachedAndEmpty) {
  void* node = NewNode("a");
  EXPECT_EQ(Text(node), "a");
  EXPECT_EQ(Call<int32_t>(node, "Depth() as Integer"), -1);
  EXPECT_EQ(Call<int32_t>(node, "Index() as Integer"), -1);
  EXPECT_EQ(Call<int32_t>(node, "NodeCount() as Integer"), 0);
  // The mask leaves the low byte of the 32-bit property value, so the upper bits of a Boolean read
  // take no part in the check.
  EXPECT_FALSE(Read(node, "HasExpander") & 0xFF);
  EXPECT_FALSE(Call<bool>(node, "Expanded() as Boolean"));
  EXPECT_EQ(ItemText(node, 1), "(nil)");
  EXPECT_EQ(NodeFields(node).IsCheckboxNode, 0);

  void* child = NewNode("b");
  Call(node, "AppendNode(node as TreeViewNode)", child);
  // A child is one level below its parent, even when neither is in a control: -1 + 1 = 0.
  EXPECT_EQ(Call<int32_t>(child, "Depth() as Integer"), 0);
  EXPECT_EQ(CallForObject(node, "Node(index as Integer) as TreeViewNode", 0), child);
  EXPECT_EQ(CallForObject(node, "Node(index as Integer) as TreeViewNode", 1), nullptr);
  // Already attached: a second append changes nothing.
  Call(node, "AppendNode(node as TreeViewNode)", child);
  EXPECT_EQ(Call<int32_t>(node, "NodeCount() as Integer"), 1);
}

TEST_F(NodeTest, HasExpanderMakesAnEmptyChildListAndKeepsAFullOne) {
  void* node = NewNode("a");
  // The expander can be shown before there are children, so the count stays 0 while HasExpander
  // reads true.
  Write(node, "HasExpander", 1);
  EXPECT_TRUE(Read(node, "HasExpander") & 0xFF);
  EXPECT_EQ(Call<int32_t>(node, "NodeCount() as Integer"), 0);
  Write(node, "HasExpander", 0);
  EXPECT_FALSE(Read(node, "HasExpander") & 0xFF);

  Call(node, "AppendNode(node as TreeViewNode)", NewNode("b"));
  // With a child present this write has no effect: the node goes on reporting an expander, unlike
  // the empty node above.
  Write(node, "HasExpander", 0);
  EXPECT_TRUE(Read(node, "HasExpander") & 0xFF);
}

TEST_F(NodeTest, NilImageIsSixteenBySixteen) {
  void* node = NewNode("a");
  Write(node, "Image", 0);
  EXPECT_EQ(NodeFields(node).ImageWidth, 16);
  EXPECT_EQ(NodeFields(node).ImageHeight, 16);
  EXPECT_EQ(Read(node, "Image"), 0);
}

TEST_F(NodeTest, ImageTakesItsSizeFromThePictureDescription) {
  void* node = NewNode("a");
  void* picture = host.NewPicture(24, 300);
  // Property values travel as 32-bit integers, so the picture's address has to fit in 32 bits.
  Write(node, "Image", static_cast<int32_t>(reinterpret_cast<uintptr_t>(picture)));
  EXPECT_EQ(NodeFields(node).ImageWidth, 24);
  EXPECT_EQ(NodeFields(node).ImageHeight, 300 % 256);  // kept in one byte
  // Reading the size locks the picture's description, and each such lock must be given back before
  // the setter returns.
  EXPECT_EQ(host.PictureDescriptionLocks(picture), 0);
  // One reference is the test's own and one is the node's. Writing nil below releases the node's,
  // which leaves 1.
  EXPECT_EQ(host.ObjectRefCount(picture), 2);
  Write(node, "Image", 0);
  EXPECT_EQ(host.ObjectRefCount(picture), 1);
  host.UnlockObject(picture);
}

TEST_F(NodeTest, SubItemsAreColumnsFromOne) {
  void* node = NewNode("a");
  Call(node, "AddSubItem(text as String)", String("x"));
  Call(node, "AddSubItem(text as String)", String("y"));
  // Column 0 is the node's own text, so the first sub-item is column 1. Columns outside 0 to 2
  // answer nil here.
  EXPECT_EQ(ItemText(node, 0), "a");
  EXPECT_EQ(ItemText(node, 1), "x");
  EXPECT_EQ(ItemText(node, 2), "y");
  EXPECT_EQ(ItemText(node, 3), "(nil)");
  EXPECT_EQ(ItemText(node, -1), "(nil)");

  // Assigning past the last sub-item does not lengthen the list, so column 3 still answers nil.
  Assign(node, "ItemText(columnIndex as Integer) as String", 3, String("z"));
  EXPECT_EQ(ItemText(node, 3), "(nil)");
  Assign(node, "ItemText(columnIndex as Integer) as String", 2, String("w"));
  EXPECT_EQ(ItemText(node, 2), "w");
  Assign(node, "ItemText(columnIndex as Integer) as String", 0, String("t"));
  EXPECT_EQ(Text(node), "t");
}

TEST_F(NodeTest, KeptStringsAndObjectsHoldOneReference) {
  void* node = NewNode("a");
  QUORstringRecord* text = String("kept");
  Write(node, "Text", static_cast<int32_t>(reinterpret_cast<uintptr_t>(text)));
  // The node adds its reference to the one held on the test's side. Replacing the text must
  // release it, taking the count from 2 back to 1.
  EXPECT_EQ(text->refCount, 2u);
  Write(node, "Text", static_cast<int32_t>(reinterpret_cast<uintptr_t>(String("other"))));
  EXPECT_EQ(text->refCount, 1u);

  void* data = host.NewInstance("ObjectArray");
  Write(node, "ItemData", static_cast<int32_t>(reinterpret_cast<uintptr_t>(data)));
  // After this unlock the node alone keeps the object alive, so a count of 1 shows that the setter
  // took its own reference.
  host.UnlockObject(data);
  EXPECT_EQ(host.ObjectRefCount(data), 1);
  EXPECT_EQ(reinterpret_cast<void*>(Read(node, "ItemData")), data);
  host.UnlockObject(data);
}

TEST_F(NodeTest, FontStyleBits) {
  void* node = NewNode("a");
  Write(node, "FontBold", 1);
  Write(node, "FontItalic", 1);
  Write(node, "FontUnderline", 1);
  // The three styles are separate bits that add up to 7. Clearing italic takes away 2 and leaves
  // 5, so the other two are untouched.
  EXPECT_EQ(NodeFields(node).FontStyle, 7);
  Write(node, "FontItalic", 0);
  EXPECT_EQ(NodeFields(node).FontStyle, 5);
  EXPECT_FALSE(Read(node, "FontItalic") & 0xFF);
  EXPECT_TRUE(Read(node, "FontUnderline") & 0xFF);
  Write(node, "TextColor", 0x123456);
  EXPECT_EQ(NodeFields(node).TextColor, 0x123456u);
}

TEST_F(NodeTest, CheckboxNodeStates) {
  void* node = NewCheckboxNode("c");
  EXPECT_EQ(NodeFields(node).IsCheckboxNode, 1);
  EXPECT_EQ(Read(node, "Enabled") & 0xFF, 1);
  EXPECT_EQ(Read(node, "State"), 0);

  struct Step {
    const char* property;
    int32_t value;
    int32_t state;
    bool checked;
  };
  // The steps run in order on one node, so each starts from the state the last one left. State 2
  // also reads as checked, and the out-of-range values 3 and -1 leave it at 2.
  const Step steps[] = {
      {"State", 2, 2, true}, {"State", 3, 2, true},  {"State", -1, 2, true},
      {"Checked", 1, 1, true}, {"Checked", 0, 0, false}, {"State", 1, 1, true},
  };
  for (const Step& step : steps) {
    Write(node, step.property, step.value);
    EXPECT_EQ(Read(node, "State"), step.state) << step.property << " " << step.value;
    EXPECT_EQ(static_cast<bool>(Read(node, "Checked") & 0xFF), step.checked);
  }
}

TEST_F(NodeTest, CheckboxConstructorsRunTheNodeConstructors) {
  void* node = host.NewInstance("TreeViewCheckboxNode");
  // One constructor call has to set the text, image and expander of the plain node as well as the
  // check state. The nil image gives the same width of 16 as writing nil to Image.
  Call(node,
       "TreeViewCheckboxNode(text as String,image as Picture,hasExpander as Boolean,checked as Boolean)",
       String("c"), nullptr, true, true);
  EXPECT_EQ(Text(node), "c");
  EXPECT_TRUE(Read(node, "HasExpander") & 0xFF);
  EXPECT_EQ(Read(node, "State"), 1);
  EXPECT_EQ(NodeFields(node).ImageWidth, 16);
  host.UnlockObject(node);
}

// A host without the newer description service gets the older one.
TEST(NodeImage, OlderHostsDescribeThePictureTheOldWay) {
  Host host;
  // The service has to go before LoadPlugin, so that the plug-in finds it missing from the start.
  host.RemoveService("QUORLockPictureDescription");
  ASSERT_TRUE(host.LoadPlugin(ZNTREEVIEW_PLUGIN)) << host.LastError();
  void* node = host.NewInstance("TreeViewNode");
  void* picture = host.NewPicture(40, 30);
  host.WriteProperty(node, "Image", static_cast<uint32_t>(reinterpret_cast<uintptr_t>(picture)));
  const auto* data = static_cast<const TreeViewNodeData*>(host.InstanceData(node, "TreeViewNode"));
  EXPECT_EQ(data->ImageWidth, 40);
  EXPECT_EQ(data->ImageHeight, 30);
  EXPECT_EQ(host.PictureDescriptionLocks(picture), 0);
  // The plug-in must have asked for the older function by name, which shows that the size came by
  // the other route.
  EXPECT_GT(host.ResolverAsks("lockPictureDescription"), 0);
  // This drops the test's reference to the picture. Freeing the node must then release the last
  // one, or the live count would not reach 0.
  host.UnlockObject(picture);
  host.UnlockObject(node);
  EXPECT_EQ(host.LiveObjectCount(), 0u);
}

}  // namespace
