// Control-state, font and method-lookup services of the stand-in host.
#include "standin/host/ControlServices.h"

#include "standin/host/DragItems.h"
#include "standin/host/HostState.h"
#include "standin/host/NamedEntries.h"

#include <cstring>
#include <string>

namespace standin {
namespace {

// Answers a plug-in's questions about its controls from state the current host keeps. A plug-in
// gets a service's address by name through FindControlService and then calls it directly, so the
// services find the host again through Current() on each call. What they report about a control
// comes from one ControlState, which StateOf makes when it is first needed; Host::Control gives
// out that same record, so a change made there shows in the next service call.
Host::State& Current() { return Host::Current().state(); }

// A control's state, made on first use with the definition's default size.
ControlState& StateOf(void* control) {
  Host::State& state = Current();
  auto found = state.controls.find(control);
  if (found != state.controls.end()) return found->second;
  ControlState& made = state.controls[control];
  const ClassInfo* info = state.objects.ClassOf(control);
  if (info && info->isControl) {
    auto* definition = static_cast<const PluginControlDefinition*>(info->definition);
    // Top and left start at 0, so bottom and right equal the height and width: a default of 100
    // wide and 22 high gives bottom 22 and right 100. The isControl test must come before the
    // cast, because a class's definition is a different record.
    made.bottom = static_cast<int16_t>(definition->defaultHeight);
    made.right = static_cast<int16_t>(definition->defaultWidth);
  }
  return made;
}

// The caller supplies room for four 16-bit words, filled in the order top, left, bottom, right.
void ServeControlBounds(void* control, int16_t* rectangle) {
  if (!rectangle) return;
  const ControlState& state = StateOf(control);
  rectangle[0] = state.top;
  rectangle[1] = state.left;
  rectangle[2] = state.bottom;
  rectangle[3] = state.right;
}

bool ServeControlVisible(void* control) { return StateOf(control).visible; }
bool ServeControlEnabled(void* control) { return StateOf(control).enabled; }
bool ServeGetControlFocus(void* control) { return StateOf(control).focus; }
bool ServeTabPanelVisible(void* control) { return StateOf(control).tabPanelVisible; }

// Requests are counted even when the focus doesn't change, so repeated calls can be told from a
// single one.
void ServeSetControlFocus(void* control, int32_t focus) {
  ControlState& state = StateOf(control);
  ++state.focusRequests;
  state.focus = focus != 0;
}

void* ServeControlWindow(void*) { return &Current().window; }

// Only the pointer that ServeControlWindow gives out is recognised; anything else gets a null
// handle.
void* ServeWindowHandle(void* window) {
  return window == &Current().window ? Current().window.handle : nullptr;
}

bool ServeIsCMMClick() { return Current().contextClick; }

QUORstringRecord* ServeDefaultFont() {
  const std::string& font = Current().defaultFont;
  return Current().strings.Build(font.data(), static_cast<uint32_t>(font.size()), kEncodingUTF8);
}

int32_t ServeDefaultFontSize() { return Current().defaultFontSize; }

// Declarations are compared byte for byte, so case and spacing count. The search goes from the
// instance's own class up through its superclasses, which lets a subclass's method hide an
// inherited one. Host methods are tried last and only for controls, so a control's own method with
// the same declaration wins.
PluginCode ServeLoadObjectMethod(void* instance, const char* declaration) {
  if (!declaration) return nullptr;
  for (const ClassInfo* c = Current().objects.ClassOf(instance); c; c = c->super)
    for (const MethodView& method : c->methods)
      if (method.declaration && std::strcmp(method.declaration, declaration) == 0)
        return method.function;
  const ClassInfo* info = Current().objects.ClassOf(instance);
  return info && info->isControl ? FindControlHostMethod(declaration) : nullptr;
}

uint32_t ServeLightBevelColor() { return Current().lightBevelColor; }
uint32_t ServeDarkBevelColor() { return Current().darkBevelColor; }

// These entries are keyed by the whole declaration, parameter list and result included, not by the
// bare method name.
const NamedEntry kGlobalMethods[] = {
    Offer("LightBevelColor() as Color", &ServeLightBevelColor),
    Offer("DarkBevelColor() as Color", &ServeDarkBevelColor),
};

// The module text is the name of a host module; the stand-in has only the
// global one, named by the empty text.
PluginCode ServeLoadGlobalMethod(const char* module, const char* declaration) {
  if (!declaration || (module && *module)) return nullptr;
  return reinterpret_cast<PluginCode>(FindNamedEntry(kGlobalMethods, declaration));
}

// The address is given out as an untyped pointer, so a function's parameters and result must be
// just what callers of that name expect; the compiler can't check it.
const NamedEntry kControlServices[] = {
    Offer("GetControlBounds", &ServeControlBounds),
    Offer("GetControlVisible", &ServeControlVisible),
    Offer("QUORGetControlEnabled", &ServeControlEnabled),
    Offer("QUORGetControlFocus", &ServeGetControlFocus),
    Offer("QUORSetControlFocus", &ServeSetControlFocus),
    Offer("GetTabPanelVisible", &ServeTabPanelVisible),
    Offer("getControlWindow", &ServeControlWindow),
    Offer("QUORGetWindowHandle", &ServeWindowHandle),
    Offer("IsCMMClick", &ServeIsCMMClick),
    Offer("PluginDefaultControlFont", &ServeDefaultFont),
    Offer("PluginDefaultControlFontSize", &ServeDefaultFontSize),
    Offer("QUORLoadObjectMethod", &ServeLoadObjectMethod),
    Offer("QUORLoadGlobalMethod", &ServeLoadGlobalMethod),
};

}  // namespace

void* FindControlService(const char* name) { return FindNamedEntry(kControlServices, name); }

// Makes the state if the control has none yet, so it can be set before the plug-in first asks.
ControlState& Host::Control(void* control) { return StateOf(control); }

}  // namespace standin
