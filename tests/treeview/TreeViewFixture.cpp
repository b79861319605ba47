// The fixture's host-program side of ZNTreeView.
#include "treeview/TreeViewFixture.h"

#include <algorithm>

using standin::Host;

// The version and runtime flag are set before loading, so the plugin meets them from its first
// call. A failed load is recorded with ADD_FAILURE because the fatal ASSERT macros cannot be used
// in a constructor.
TreeViewFixture::TreeViewFixture(double hostVersion) {
  host.SetHostVersion(hostVersion);
  host.SetInRuntime(true);
  if (!host.LoadPlugin(ZNTREEVIEW_PLUGIN)) ADD_FAILURE() << host.LastError();
}

TreeViewFixture::~TreeViewFixture() = default;

// Releases objects newest first, then strings, and only then checks the live counts; a count above
// zero means some reference was not given back.
void TreeViewFixture::TearDown() {
  for (auto it = mObjects.rbegin(); it != mObjects.rend(); ++it) {
    const standin::ClassInfo* info = host.ClassOf(*it);
    // The isControl test must come first, since Fields reads the instance data as a TreeView's.
    // Controls that a test has closed itself are not closed again.
    if (info && info->isControl && Fields(*it).IsOpen) Close(*it);
    host.UnlockObject(*it);
  }
  mObjects.clear();
  for (QUORstringRecord* string : mStrings) host.UnlockString(string);
  mStrings.clear();
  EXPECT_EQ(host.LiveObjectCount(), 0u) << "host objects left alive";
  EXPECT_EQ(host.LiveStringCount(), 0u) << "host strings left alive";
}

// The fixture keeps the creating reference until TearDown, so a string can be built inline as an
// argument.
QUORstringRecord* TreeViewFixture::String(const std::string& text) {
  QUORstringRecord* string = host.BuildString(text);
  mStrings.push_back(string);
  return string;
}

void* TreeViewFixture::NewNode(const std::string& text, const char* className) {
  void* node = host.NewInstance(className);
  // Recorded before the constructor runs, so TearDown releases the node whatever the constructor
  // does.
  mObjects.push_back(node);
  // Making an instance does not construct it; the constructor is a method named after the class,
  // such as "TreeViewNode(text as String)".
  std::string constructor = std::string(className) + "(text as String)";
  Call(node, constructor.c_str(), String(text));
  return node;
}

void* TreeViewFixture::NewCheckboxNode(const std::string& text) {
  return NewNode(text, "TreeViewCheckboxNode");
}

std::string TreeViewFixture::Text(void* node) {
  if (!node) return "(nil)";
  // The property value is a 32-bit word holding the string pointer, which needs a build with
  // 32-bit pointers. The read hands over a reference, given back below once the bytes are copied.
  auto* text = reinterpret_cast<QUORstringRecord*>(Read(node, "Text"));
  std::string bytes = Host::StringBytes(text);
  host.UnlockString(text);
  return bytes;
}

// Asks for the TreeViewNode part by name, so it serves checkbox nodes as well.
TreeViewNodeData& TreeViewFixture::NodeFields(void* node) {
  return *static_cast<TreeViewNodeData*>(host.InstanceData(node, "TreeViewNode"));
}

void* TreeViewFixture::NewControl(int16_t width, int16_t height) {
  void* control = host.NewInstance("TreeView");
  mObjects.push_back(control);
  standin::ControlState& state = host.Control(control);
  // With the corner at 0, right and bottom equal the width and height. The bounds are set before
  // opening so that the control opens at its final size.
  state.top = state.left = 0;
  state.bottom = height;
  state.right = width;
  Open(control);
  return control;
}

// A reference to the live record, not a copy: it shows later changes and must not be used after
// the control is released.
TreeViewData& TreeViewFixture::Fields(void* control) {
  return *static_cast<TreeViewData*>(host.InstanceData(control, "TreeView"));
}

void TreeViewFixture::Open(void* control) {
  Host::Call(host.ClassOf(control)->behaviour->windowOpened, control);
}

void TreeViewFixture::Close(void* control) {
  Host::Call(host.ClassOf(control)->behaviour->windowClosed, control);
}

// The control must be one the fixture still holds, because the result of the search is erased
// unchecked. Taking it off the list keeps TearDown from releasing it twice.
void TreeViewFixture::Destroy(void* control) {
  Close(control);
  mObjects.erase(std::find(mObjects.begin(), mObjects.end(), control));
  host.UnlockObject(control);
}

// Compares the full declaration text, starting at the instance's own class and going up through
// its supers, so an override is found before the method it replaces.
const standin::MethodView* TreeViewFixture::Method(void* instance, const char* declaration) {
  const standin::ClassInfo* info = host.ClassOf(instance);
  for (const standin::ClassInfo* c = info; c; c = c->super)
    for (const standin::MethodView& method : c->methods)
      if (method.declaration && std::string(method.declaration) == declaration) return &method;
  ADD_FAILURE() << "no method " << declaration;
  // Gives the caller an empty record to point at instead of null.
  static const standin::MethodView none{};
  return &none;
}

int32_t TreeViewFixture::Read(void* object, const std::string& property) {
  return static_cast<int32_t>(host.ReadProperty(object, property));
}

void TreeViewFixture::Write(void* object, const std::string& property, int32_t value) {
  // The casts keep the bits, so -1 is written as 0xFFFFFFFF and Read turns it back into -1.
  host.WriteProperty(object, property, static_cast<uint32_t>(value));
}

// The references are given back as the nodes are collected, so the pointers last only while the
// control or the fixture holds the nodes.
std::vector<void*> TreeViewFixture::Rows(void* control) {
  void* rows = CallForObject(control, "NodesOnScreen() as ObjectArray");
  std::vector<void*> nodes;
  int32_t count = Call<int32_t>(rows, "Count() as Integer");
  for (int32_t i = 0; i < count; ++i) nodes.push_back(CallForObject(rows, "GetAt(n as Integer) as Object", i));
  return nodes;
}

std::vector<std::string> TreeViewFixture::RowTexts(void* control) {
  std::vector<std::string> texts;
  for (void* node : Rows(control)) texts.push_back(Text(node));
  return texts;
}

std::vector<std::string> TreeViewFixture::EventNames() {
  std::vector<std::string> names;
  for (const standin::EventCall& call : host.EventCalls()) names.push_back(call.name);
  return names;
}
