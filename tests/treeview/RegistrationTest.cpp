// What the host receives when it loads ZNTreeView: which definitions, in
// which order, with which tables, depending on the host version.
#include <gtest/gtest.h>

#include <cstring>

#include "host/PluginRecords.h"
#include "standin/host/Host.h"
#include "standin/win32/Win32Control.h"

namespace {

using standin::ClassInfo;
using standin::Host;

// When registers is false the test returns before it reads the last three fields, so their values
// do not matter.
struct VersionCase {
  double version;
  bool registers;
  uint32_t events;
  uint32_t eventInstances;
  bool threeWordMethods;
};

// GoogleTest finds this function by its name and parameter type, and failures then show the host
// version instead of raw bytes.
void PrintTo(const VersionCase& c, std::ostream* out) { *out << "host " << c.version; }

class RegistrationByVersion : public ::testing::TestWithParam<VersionCase> {};

// The cast is valid only for a control: the definition of a node class is a PluginClassDefinition8
// behind the same untyped pointer.
const PluginControlDefinition& ControlRecord(const ClassInfo* info) {
  return *static_cast<const PluginControlDefinition*>(info->definition);
}

TEST_P(RegistrationByVersion, RegistersTheDefinitionsTheHostCanTake) {
  const VersionCase& c = GetParam();
  Host host;
  host.SetHostVersion(c.version);
  // The version has to be set before the load, because the definitions are chosen while the plugin
  // registers. Loading succeeds even for a host that is too old; the plugin then registers nothing
  // and reports no error.
  ASSERT_TRUE(host.LoadPlugin(ZNTREEVIEW_PLUGIN)) << host.LastError();
  EXPECT_EQ(host.AnnouncedVersions(), std::vector<int32_t>{8});
  EXPECT_TRUE(host.RegistrationErrors().empty());
  if (!c.registers) {
    EXPECT_TRUE(host.RegisteredNames().empty());
    return;
  }
  EXPECT_EQ(host.RegisteredNames(),
            (std::vector<std::string>{"TreeViewNode", "TreeViewCheckboxNode", "TreeView"}));
  const ClassInfo* control = host.FindClass("TreeView");
  ASSERT_NE(control, nullptr);
  EXPECT_EQ(control->eventCount, c.events);
  EXPECT_EQ(ControlRecord(control).eventInstanceCount, c.eventInstances);
  // The record's own table is what the host reads; an old host gets
  // three-word entries in place of the four-word ones.
  const void* table = ControlRecord(control).methods;
  // Entry 1 is read because entry 0 starts at the same address in both layouts. With the wrong
  // entry size, index 1 would land inside another entry and give a different declaration.
  const char* second = c.threeWordMethods
                           ? static_cast<const PluginMethod3*>(table)[1].declaration
                           : static_cast<const PluginMethod*>(table)[1].declaration;
  EXPECT_STREQ(second, "SelectedNodes() as ObjectCollection");
  // This list is the host's own reading of the table. The last entry, 19, is right only if the
  // host stepped through the table with the matching entry size.
  ASSERT_EQ(control->methods.size(), 20u);
  EXPECT_STREQ(control->methods[19].declaration, "Swap(indexA as Integer,indexB as Integer)");
  const ClassInfo* node = host.FindClass("TreeViewNode");
  EXPECT_STREQ(node->methods[15].declaration, "Index() as Integer");
}

INSTANTIATE_TEST_SUITE_P(
    HostVersions, RegistrationByVersion,
    ::testing::Values(VersionCase{5.4, false, 0, 0, false}, VersionCase{5.5, true, 18, 2, true},
                      VersionCase{5.89, true, 18, 2, true}, VersionCase{5.9, true, 18, 2, false},
                      VersionCase{2005.9, true, 18, 2, false}, VersionCase{100, true, 23, 5, false},
                      VersionCase{2006, true, 23, 5, false},
                      VersionCase{2006.05, true, 23, 5, false}));

TEST(Registration, DefinitionRecordsCarryTheirFixedValues) {
  Host host;
  ASSERT_TRUE(host.LoadPlugin(ZNTREEVIEW_PLUGIN)) << host.LastError();
  const ClassInfo* control = host.FindClass("TreeView");
  const PluginControlDefinition& record = ControlRecord(control);
  EXPECT_EQ(record.version, 8u);
  EXPECT_EQ(record.dataSize, 468u);
  EXPECT_EQ(record.flags, 321u);
  EXPECT_EQ(record.pictureIds[0], 128u);
  EXPECT_EQ(record.pictureIds[1], 128u);
  EXPECT_EQ(record.defaultWidth, 171u);
  EXPECT_EQ(record.defaultHeight, 200u);
  EXPECT_EQ(record.propertyCount, 31u);
  for (uint32_t word : record.reserved72) EXPECT_EQ(word, 0u);
  EXPECT_STREQ(record.eventInstances[2].name, "DragOver");
  EXPECT_STREQ(record.events[13].declaration,
               "KeyDown(charCode as Integer, keyCode as Integer, modifiers as Integer) as Boolean");

  const PluginControlBehaviour& behaviour = *record.behaviour;
  // Reads the behaviour record as an array of code pointers that starts at its first slot, so an
  // index is a position in the record. The two lists below name each slot from 0 to 27 exactly
  // once, so a handler that moves or appears elsewhere fails.
  const PluginCode* slots = &behaviour.created;
  for (int slot : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 19, 22}) EXPECT_NE(slots[slot], nullptr) << slot;
  for (int slot : {11, 13, 14, 15, 16, 17, 18, 20, 21, 23, 24, 25, 26, 27})
    EXPECT_EQ(slots[slot], nullptr) << slot;

  const auto* node = static_cast<const PluginClassDefinition8*>(host.FindClass("TreeViewNode")->definition);
  EXPECT_EQ(node->dataSize, 56u);
  EXPECT_EQ(node->propertyCount, 8u);
  EXPECT_EQ(node->methodCount, 16u);
  EXPECT_NE(node->destructor, nullptr);
  EXPECT_EQ(node->flags, 0u);
  const auto* box =
      static_cast<const PluginClassDefinition8*>(host.FindClass("TreeViewCheckboxNode")->definition);
  EXPECT_STREQ(box->superName, "TreeViewNode");
  // The size covers only what the subclass adds, three bytes on top of the 56 of TreeViewNode. The
  // property and method counts are its own as well.
  EXPECT_EQ(box->dataSize, 3u);
  EXPECT_EQ(box->propertyCount, 3u);
  EXPECT_EQ(box->methodCount, 4u);
  EXPECT_EQ(box->destructor, nullptr);

  // Properties the host reads or writes itself sit at their field offsets.
  EXPECT_EQ(host.FindProperty("TreeView", "SelectedIndex")->parameter, 96u);
  EXPECT_EQ(host.FindProperty("TreeView", "CancelEventAction")->flags, 2u);
  EXPECT_EQ(host.FindProperty("TreeView", "SelectionSeparator")->enumerationCount, 8u);
  // The parameter is a byte offset into the 56 bytes of a node, so moving the field without
  // changing the table would make the host use the wrong bytes.
  EXPECT_EQ(host.FindProperty("TreeViewNode", "TextColor")->parameter, 44u);
  // In place of a getter function the table holds a marker, which tells the host to access the
  // field directly.
  EXPECT_EQ(host.FindProperty("TreeViewCheckboxNode", "Enabled")->getter, HostAccessesField());
}

// The window-long functions are chosen once, at registration: the wide ones
// on Windows NT. Closing a painted control gives its window procedure back
// through them.
TEST(Registration, WindowLongFormFollowsThePlatform) {
  for (bool isNT : {true, false}) {
    Host host;
    // The platform is set before the load because the choice is made at registration; each turn
    // also takes a new Host for that reason.
    win32standin::SetWindowsVersion(5, 1, isNT);
    host.SetInRuntime(true);
    ASSERT_TRUE(host.LoadPlugin(ZNTREEVIEW_PLUGIN)) << host.LastError();
    void* control = host.NewInstance("TreeView");
    const PluginControlBehaviour& behaviour = *host.ClassOf(control)->behaviour;
    Host::Call(behaviour.windowOpened, control);
    HWND window = win32standin::CreateHostWindow(300, 300, 0xFFFFFF);
    void* graphics = host.NewWindowGraphics(window, 0, 0);
    // The redraw has to come before the close, since only a painted control has a window procedure
    // to give back.
    Host::Call(behaviour.redraw, control, graphics);
    Host::Call(behaviour.windowClosed, control);
    win32standin::WindowLongCalls calls = win32standin::CountWindowLongCalls();
    EXPECT_GT(isNT ? calls.wide : calls.ansi, 0) << isNT;
    // The other form must not be called even once, so setting and restoring the procedure cannot
    // mix the two.
    EXPECT_EQ(isNT ? calls.ansi : calls.wide, 0) << isNT;
    host.UnlockObject(graphics);
    host.UnlockObject(control);
    // After the test gives up its two references nothing may be left alive, so closing has to
    // release what the control took while painting.
    EXPECT_EQ(host.LiveObjectCount(), 0u);
  }
}

}  // namespace
