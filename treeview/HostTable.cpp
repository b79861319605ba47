// The tree view's host-service table and its lazy stubs. Both kinds keep the
// address once found; the table is filled at registration, a stub on its
// first call.
#include "treeview/HostTable.h"

#include "standin/win32/Win32.h"

namespace treehost {
namespace {

// Reaches the host's services by entry name at run time. Each Service object pairs a name with a
// typed function pointer that ResolveHostEntry supplies, and the public functions forward to the
// Call of the matching object. BindHostTable resolves the first group in one pass and picks the
// window-long pair out of User32; the other services are resolved by their first Call. The
// addresses and the double-click time are namespace-level state, so one set serves every control.
// KeepDoubleClickTime must have run before DoubleClickTime gives a useful value.
template <typename Signature>
class Service;

template <typename Result, typename... Args>
class Service<Result(Args...)> {
 public:
  // Keeps the pointer and not a copy, so the name must outlive the object; the string literals
  // below do. Being constexpr, it lets the objects be initialized at compile time, ready before
  // any run-time initializer could call them.
  explicit constexpr Service(const char* name) : mName(name) {}

  // Looks the name up anew and overwrites the address, even with null. The cast hides the entry's
  // real type from the compiler, so Signature must agree with the host's function in argument
  // types, order and result.
  void Bind() { mAddress = reinterpret_cast<Function>(ResolveHostEntry(mName)); }
  // A null address stands both for "not looked up yet" and for "not found". A service that was
  // found is therefore looked up once, while a missing one is looked up again on every call.
  bool Available() {
    if (!mAddress) Bind();
    return mAddress != nullptr;
  }
  Result Call(Args... args) {
    // Result() is 0, false or a null pointer, and is also a valid expression when Result is void,
    // so one template serves services with and without an answer.
    if (!Available()) return Result();
    return mAddress(args...);
  }

 private:
  using Function = Result (*)(Args...);
  const char* mName;
  Function mAddress = nullptr;
};

using WindowLongSetter = LONG (*)(HWND, int, LONG);
using WindowLongGetter = LONG (*)(HWND, int);

WindowLongSetter sSetWindowLong = nullptr;
WindowLongGetter sGetWindowLong = nullptr;
// Zero until KeepDoubleClickTime runs. An unsigned tick difference is never below 0, so until then
// no click can count as a double click.
uint32_t sDoubleClickTime = 0;

constexpr double kWideWindowLongHostVersion = 5.0;
constexpr DWORD kNotNTBit = 0x80000000u;
constexpr int32_t kPictureDepth = 32;
constexpr int32_t kFocusRequest = 1;

Service<void(QUORstringRecord*)> sLockString("QUORLockString");
Service<bool(void*)> sGetTabPanelVisible("GetTabPanelVisible");
Service<void(void*, void*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t)>
    sDrawPicture("RuntimeGraphicsDrawPicture");
Service<void(void*, int32_t, uint32_t)> sForeColor("graphicsForeColorSetter");
Service<void(void*, int32_t, int32_t, uint32_t)> sPixel("graphicsPixelSetter");
Service<void(void*, int32_t, bool)> sBold("graphicsBoldSetter");
Service<void(void*, int32_t, bool)> sItalic("graphicsItalicSetter");
Service<void(void*, int32_t, bool)> sUnderline("graphicsUnderlineSetter");
Service<void(void*, int32_t, QUORstringRecord*)> sTextFont("graphicsTextFontSetter");
Service<void(void*, int32_t, int32_t)> sTextSize("graphicsTextSizeSetter");
Service<QUORstringRecord*()> sDefaultFont("PluginDefaultControlFont");
Service<int32_t()> sDefaultFontSize("PluginDefaultControlFontSize");
Service<void(void*, QUORstringRecord*, int32_t, int32_t, int32_t)> sDrawString(
    "RuntimeGraphicsDrawString");
Service<int32_t(void*)> sTextAscent("RuntimeGraphicsTextAscent");
Service<int32_t(void*, QUORstringRecord*)> sStringWidth("RuntimeGraphicsStringWidth");
Service<void(void*, int32_t, int32_t, int32_t, int32_t)> sFillRect("RuntimeGraphicsFillRect");
Service<void(void*, int32_t, int32_t, int32_t, int32_t)> sDrawRect("RuntimeGraphicsDrawRect");
Service<void(void*, int32_t, int32_t)> sSetOrigin("QUORSetGraphicsOrigin");
Service<void(void*, int32_t*, int32_t*)> sGetOrigin("QUORGetGraphicsOrigin");
Service<void(void*, void*, int32_t)> sLockPictureDescription("QUORLockPictureDescription");
Service<PluginCode(void*, const char*)> sLoadObjectMethod("QUORLoadObjectMethod");
Service<bool()> sIsCMMClick("IsCMMClick");

// The services from here down are not named in BindHostTable; Available, called by Call, does
// their lookup. An entry moved above this point still works unbound, but is only resolved at
// registration if a Bind line is added there too.
Service<void(void*, int32_t, int32_t, int32_t, int32_t)> sDrawLine("RuntimeGraphicsDrawLine");
Service<void(void*, void*)> sOldLockPictureDescription("lockPictureDescription");
Service<void(void*)> sUnlockPictureDescription("unlockPictureDescription");
Service<void(void*, HostRect16*)> sControlBounds("GetControlBounds");
Service<bool(void*)> sControlVisible("GetControlVisible");
Service<bool(void*)> sControlEnabled("QUORGetControlEnabled");
Service<void*(void*)> sControlGraphics("QUORGetControlGraphics");
Service<void*(void*)> sGraphicsDC("QUORGraphicsDC");
Service<void*(void*)> sControlWindow("getControlWindow");
Service<void*(void*)> sPictureGraphics("pluginPictureGraphicsGetter");
Service<void*(int32_t, int32_t, int32_t)> sNewPicture("newPicture");
Service<void*(void*)> sWindowHandle("QUORGetWindowHandle");
Service<bool(void*)> sGetControlFocus("QUORGetControlFocus");
Service<void(void*, int32_t)> sSetControlFocus("QUORSetControlFocus");

void BindWindowLongs(double hostVersion) {
  // Both pointers are cleared first, so that a failed load leaves them null and the two wrappers
  // answer 0 instead of using addresses from an earlier bind.
  sSetWindowLong = nullptr;
  sGetWindowLong = nullptr;
  HMODULE user32 = LoadLibraryA("User32.dll");
  if (!user32) return;
  // GetVersion sets its top bit on Windows systems outside the NT family, where the wide functions
  // are not usable. Host version 5.0 on NT gives the W pair, 4.5 on NT the A pair, and 5.5 with
  // the top bit set again the A pair. Getter and setter share this one choice, so they cannot end
  // up in different forms.
  bool wide = hostVersion >= kWideWindowLongHostVersion && (GetVersion() & kNotNTBit) == 0;
  sSetWindowLong = reinterpret_cast<WindowLongSetter>(
      GetProcAddress(user32, wide ? "SetWindowLongW" : "SetWindowLongA"));
  sGetWindowLong = reinterpret_cast<WindowLongGetter>(
      GetProcAddress(user32, wide ? "GetWindowLongW" : "GetWindowLongA"));
  // Gives back only the reference taken by LoadLibraryA. The two addresses stay valid as long as
  // something else in the process keeps User32 loaded.
  FreeLibrary(user32);
}

}  // namespace

// An entry that is not found is not reported here: its address stays null and its first Call tries
// again. Calling this function a second time resolves everything afresh, including the window-long
// form for the new version.
void BindHostTable(double hostVersion) {
  BindWindowLongs(hostVersion);
  sLockString.Bind();
  sGetTabPanelVisible.Bind();
  sDrawPicture.Bind();
  sForeColor.Bind();
  sPixel.Bind();
  sBold.Bind();
  sItalic.Bind();
  sUnderline.Bind();
  sTextFont.Bind();
  sTextSize.Bind();
  sDefaultFont.Bind();
  sDefaultFontSize.Bind();
  sDrawString.Bind();
  sTextAscent.Bind();
  sStringWidth.Bind();
  sFillRect.Bind();
  sDrawRect.Bind();
  sSetOrigin.Bind();
  sGetOrigin.Bind();
  sLockPictureDescription.Bind();
  sLoadObjectMethod.Bind();
  sIsCMMClick.Bind();
}

// An answer of 0 is ambiguous, since it can be the previous value of the window long as well as
// the sign of an unbound function.
int32_t SetWindowLong(void* window, int index, int32_t value) {
  return sSetWindowLong ? sSetWindowLong(static_cast<HWND>(window), index, value) : 0;
}
int32_t GetWindowLong(void* window, int index) {
  return sGetWindowLong ? sGetWindowLong(static_cast<HWND>(window), index) : 0;
}

// Takes a snapshot, so a change to the system setting has no effect on click handling until this
// runs again.
void KeepDoubleClickTime() { sDoubleClickTime = GetDoubleClickTime(); }
uint32_t DoubleClickTime() { return sDoubleClickTime; }

void QUORLockString(QUORstringRecord* string) { sLockString.Call(string); }

bool GetTabPanelVisible(void* control) {
  // Availability is tested separately because Call alone would answer false for a missing service,
  // which would read as a hidden panel.
  return sGetTabPanelVisible.Available() ? sGetTabPanelVisible.Call(control) : true;
}

void RuntimeGraphicsDrawPicture(void* graphics, void* picture, int32_t x, int32_t y, int32_t width,
                                int32_t height, int32_t sourceX, int32_t sourceY,
                                int32_t sourceWidth, int32_t sourceHeight) {
  sDrawPicture.Call(graphics, picture, x, y, width, height, sourceX, sourceY, sourceWidth,
                    sourceHeight);
}
void graphicsForeColorSetter(void* graphics, int32_t index, uint32_t colour) {
  sForeColor.Call(graphics, index, colour);
}
void graphicsPixelSetter(void* graphics, int32_t x, int32_t y, uint32_t colour) {
  sPixel.Call(graphics, x, y, colour);
}
void graphicsBoldSetter(void* graphics, int32_t index, bool value) {
  sBold.Call(graphics, index, value);
}
void graphicsItalicSetter(void* graphics, int32_t index, bool value) {
  sItalic.Call(graphics, index, value);
}
void graphicsUnderlineSetter(void* graphics, int32_t index, bool value) {
  sUnderline.Call(graphics, index, value);
}
void graphicsTextFontSetter(void* graphics, int32_t index, QUORstringRecord* font) {
  sTextFont.Call(graphics, index, font);
}
void graphicsTextSizeSetter(void* graphics, int32_t index, int32_t size) {
  sTextSize.Call(graphics, index, size);
}
QUORstringRecord* PluginDefaultControlFont() { return sDefaultFont.Call(); }
int32_t PluginDefaultControlFontSize() { return sDefaultFontSize.Call(); }
void RuntimeGraphicsDrawString(void* graphics, QUORstringRecord* text, int32_t x, int32_t y,
                               int32_t width) {
  sDrawString.Call(graphics, text, x, y, width);
}
int32_t RuntimeGraphicsTextAscent(void* graphics) { return sTextAscent.Call(graphics); }
int32_t RuntimeGraphicsStringWidth(void* graphics, QUORstringRecord* text) {
  return sStringWidth.Call(graphics, text);
}
void RuntimeGraphicsFillRect(void* graphics, int32_t x, int32_t y, int32_t width, int32_t height) {
  sFillRect.Call(graphics, x, y, width, height);
}
void RuntimeGraphicsDrawRect(void* graphics, int32_t x, int32_t y, int32_t width, int32_t height) {
  sDrawRect.Call(graphics, x, y, width, height);
}
void QUORSetGraphicsOrigin(void* graphics, int32_t x, int32_t y) { sSetOrigin.Call(graphics, x, y); }
// Only the host writes x and y. Without the service they keep what the caller put there, so the
// caller should set them beforehand.
void QUORGetGraphicsOrigin(void* graphics, int32_t* x, int32_t* y) {
  sGetOrigin.Call(graphics, x, y);
}
bool QUORLockPictureDescription(void* picture, void* description, int32_t version) {
  // The service itself returns nothing, so true means only that it exists and was called, not that
  // the description was filled in.
  if (!sLockPictureDescription.Available()) return false;
  sLockPictureDescription.Call(picture, description, version);
  return true;
}
PluginCode QUORLoadObjectMethod(void* instance, const char* declaration) {
  return sLoadObjectMethod.Call(instance, declaration);
}
bool IsCMMClick() { return sIsCMMClick.Call(); }

void RuntimeGraphicsDrawLine(void* graphics, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  sDrawLine.Call(graphics, x1, y1, x2, y2);
}
void lockPictureDescription(void* picture, void* description) {
  sOldLockPictureDescription.Call(picture, description);
}
void unlockPictureDescription(void* picture) { sUnlockPictureDescription.Call(picture); }
// The rectangle is zeroed before the call, so a missing service leaves defined bounds at 0,0.
// ToControl in Input.cpp then subtracts 0 and passes points through unchanged. bounds must not be
// null.
void GetControlBounds(void* control, HostRect16* bounds) {
  *bounds = HostRect16{};
  sControlBounds.Call(control, bounds);
}
bool GetControlVisible(void* control) { return sControlVisible.Call(control); }
bool QUORGetControlEnabled(void* control) { return sControlEnabled.Call(control); }
void* QUORGetControlGraphics(void* control) { return sControlGraphics.Call(control); }
void* QUORGraphicsDC(void* graphics) { return sGraphicsDC.Call(graphics); }
void* getControlWindow(void* control) { return sControlWindow.Call(control); }
void* pluginPictureGraphicsGetter(void* picture) { return sPictureGraphics.Call(picture); }
void* newPicture(int32_t width, int32_t height) {
  return sNewPicture.Call(width, height, kPictureDepth);
}
void* QUORGetWindowHandle(void* window) { return sWindowHandle.Call(window); }
bool QUORGetControlFocus(void* control) { return sGetControlFocus.Call(control); }
void QUORSetControlFocus(void* control) { sSetControlFocus.Call(control, kFocusRequest); }

}  // namespace treehost
