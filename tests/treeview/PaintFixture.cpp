// The window, logs and behaviour calls of the painting and input tests.
#include "treeview/PaintFixture.h"

using standin::Host;

// The window starts in one known colour, so a test can tell a pixel nobody painted from one a
// control drew. The host gets the handle before a test can create a control.
PaintFixture::PaintFixture() {
  window = win32standin::CreateHostWindow(400, 400, kWindowFill);
  host.SetWindowHandle(window);
}

// right and bottom lie one past the last pixel: a control 200 wide at left 10 ends at 210, and its
// last column is 209. The bounds are in place before Reopen opens the control.
void* PaintFixture::NewPaintedControl(int16_t width, int16_t height,
                                      std::initializer_list<const char*> events, int16_t left,
                                      int16_t top) {
  void* control = NewControl(width, height);
  standin::ControlState& state = host.Control(control);
  state.left = left;
  state.top = top;
  state.right = static_cast<int16_t>(left + width);
  state.bottom = static_cast<int16_t>(top + height);
  Reopen(control, events);
  return control;
}

// The handlers go on before the control is closed and opened, so they are in place for whatever
// the opening raises. A refused event name fails the test but does not stop the reopening.
void PaintFixture::Reopen(void* control, std::initializer_list<const char*> events) {
  for (const char* event : events) EXPECT_TRUE(host.OnEvent(control, event)) << event;
  Close(control);
  Open(control);
}

void* PaintFixture::AddRoot(void* control, const std::string& text, bool expander) {
  void* node = NewNode(text);
  if (expander) Write(node, "HasExpander", 1);
  Call(control, "AppendNode(node as TreeViewNode)", node);
  return node;
}

void* PaintFixture::AddChild(void* parent, const std::string& text, bool expander) {
  void* node = NewNode(text);
  if (expander) Write(node, "HasExpander", 1);
  Call(parent, "AppendNode(node as TreeViewNode)", node);
  return node;
}

void PaintFixture::Paint(void* control) {
  Host::Call(host.ClassOf(control)->behaviour->redraw, control, static_cast<void*>(nullptr));
}

// A missing record fails the test without ending it, so the caller still needs something to refer
// to: it gets one static record, shared by later failing calls.
standin::GraphicsRecord& PaintFixture::ControlLog(void* control) {
  standin::GraphicsRecord* record = host.Graphics(host.ControlGraphics(control));
  EXPECT_NE(record, nullptr) << "the control has not been painted";
  static standin::GraphicsRecord none{};
  return record ? *record : none;
}

standin::GraphicsRecord& PaintFixture::RowLog(void* control) {
  standin::GraphicsRecord* record = host.Graphics(Fields(control).Row.RowGraphics);
  EXPECT_NE(record, nullptr) << "the control has no row picture";
  static standin::GraphicsRecord none{};
  return record ? *record : none;
}

const std::vector<win32standin::DrawCall>& PaintFixture::ControlDcCalls(void* control) {
  return win32standin::DcCalls(ControlLog(control).dc);
}

const std::vector<win32standin::DrawCall>& PaintFixture::RowDcCalls(void* control) {
  return win32standin::DcCalls(RowLog(control).dc);
}

// Either record can be missing and is then skipped, so a control that was not painted yet can be
// cleared too. Recorded events go together with the drawing calls.
void PaintFixture::ClearLogs(void* control) {
  for (standin::GraphicsRecord* record :
       {host.Graphics(host.ControlGraphics(control)), host.Graphics(Fields(control).Row.RowGraphics)}) {
    if (!record) continue;
    record->calls.clear();
    win32standin::ClearDcCalls(record->dc);
  }
  host.ClearEventCalls();
}

bool PaintFixture::MouseDown(void* control, int32_t x, int32_t y, int32_t modifiers) {
  return Host::Call<bool>(host.ClassOf(control)->behaviour->mouseDown, control, x, y, modifiers);
}

void PaintFixture::MouseDrag(void* control, int32_t x, int32_t y) {
  Host::Call(host.ClassOf(control)->behaviour->mouseDrag, control, x, y);
}

void PaintFixture::MouseUp(void* control, int32_t x, int32_t y) {
  Host::Call(host.ClassOf(control)->behaviour->mouseUp, control, x, y);
}

// The argument before keyCode is held at zero, so a key is told apart by keyCode and modifiers
// alone.
bool PaintFixture::KeyDown(void* control, int32_t keyCode, int32_t modifiers) {
  return Host::Call<bool>(host.ClassOf(control)->behaviour->keyDown, control, 0, keyCode, modifiers);
}

void PaintFixture::StateChanged(void* control, uint32_t flags) {
  Host::Call(host.ClassOf(control)->behaviour->stateChanged, control, flags);
}

bool PaintFixture::Wheel(void* control, int32_t delta) {
  return Host::Call<bool>(host.ClassOf(control)->behaviour->mouseWheel, control, 0, 0, delta);
}
