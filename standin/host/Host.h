// The host application stand-in, as tests use it. One Host at a time is the
// current host: the resolver it hands to plug-ins answers from it. It loads
// plug-ins, answers the host services by name (any of which a test can
// remove), keeps the classes and controls they register, owns host strings
// and objects, and delivers event handlers that tests attach.
#pragma once

#include "host/PluginRecords.h"
#include "host/QUORstringRecord.h"
#include "standin/host/ClassRegistry.h"
#include "standin/host/ControlServices.h"
#include "standin/host/EventRecorder.h"
#include "standin/host/Graphics.h"
#include "standin/win32/Surface.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace standin {

struct MessageBoxShown {
  std::string text;
  std::string caption;
};

class Host {
 public:
  Host();  // becomes the current host; there is one at a time
  ~Host();  // destroys the objects left, then unloads the plug-ins
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  static Host& Current();

  // Settings. Defaults: version 2006.05, not in runtime, every service,
  // system code page 1252.
  void SetHostVersion(double version);
  void SetInRuntime(bool inRuntime);
  void RemoveService(const std::string& name);  // the resolver then answers null
  void SetYieldHandler(std::function<void()> handler);
  void SetBuildStringEncoding(uint32_t encoding);  // default UTF-8
  void SetSystemCodePage(unsigned codePage);        // what GetACP answers
  int ResolverAsks(const std::string& name) const;  // how often a plug-in asked
  double HostVersion() const;

  // Plug-ins: dlopen(RTLD_NOW | RTLD_LOCAL), then QUORPluginMain with the
  // resolver. False, with LastError, when the library or its entry is missing.
  bool LoadPlugin(const std::string& path);
  const std::string& LastError() const;
  const std::vector<int32_t>& AnnouncedVersions() const;  // "RegisterPluginVersion"
  // The resolver plug-ins get, for tests that act as a plug-in themselves.
  static PluginEntryResolver Resolver();

  // Classes and controls in the order plug-ins registered them; refused
  // registrations leave their reason in RegistrationErrors.
  std::vector<std::string> RegisteredNames() const;
  const std::vector<std::string>& RegistrationErrors() const;
  const ClassInfo* FindClass(const std::string& name) const;  // built-in ones too
  // The first method of the class whose declaration starts with the prefix
  // ("Encrypt(", "Serpent(key as String,keyType as Integer,mode as Integer)").
  const MethodView* FindMethod(const std::string& className, std::string_view prefix) const;
  const PluginProperty* FindProperty(const std::string& className, const std::string& name) const;

  // Objects, as "PluginNewInstance" makes them: one reference, constructors run.
  void* NewInstance(const std::string& className);
  void LockObject(void* object);
  void UnlockObject(void* object);
  int32_t ObjectRefCount(const void* object) const;  // 0 once destroyed
  size_t LiveObjectCount() const;
  const ClassInfo* ClassOf(const void* object) const;
  // An instance's data for one class of its lineage, as PluginClassData finds it.
  void* InstanceData(void* object, const std::string& className) const;

  // A property word as the host reads or writes it: through the accessor, or
  // at the field offset when the accessor is the -1 marker.
  uint32_t ReadProperty(void* object, const std::string& name) const;
  void WriteProperty(void* object, const std::string& name, uint32_t value) const;

  // Calls an entry of a registered table with the instance first.
  template <typename Result = void, typename... Args>
  static Result Call(PluginCode entry, void* instance, Args... args) {
    return reinterpret_cast<Result (*)(void*, Args...)>(entry)(instance, args...);
  }

  // Event handlers, by event name ("Print"), for one instance; null detaches.
  // False when the instance's class has no such event.
  bool AttachEventHandler(void* object, const std::string& eventName, PluginCode handler);

  // Attaches a handler that records every call of the event (EventCalls)
  // and then runs the reaction, whose answer the handler gives; false when
  // the instance's class has no such event.
  bool OnEvent(void* object, const std::string& eventName, EventReaction reaction = {});
  const std::vector<EventCall>& EventCalls() const;
  void ClearEventCalls();

  // What the control-state services answer for a control instance; bounds
  // start as the definition's default size at 0, 0.
  ControlState& Control(void* control);
  // The host window every control is in, and what the host answers as its
  // Windows handle.
  void SetWindowHandle(void* handle);
  void SetContextClick(bool contextClick);  // what "IsCMMClick" answers
  void SetDefaultControlFont(const std::string& font, int32_t size);
  void SetBevelColors(uint32_t light, uint32_t dark);

  // Exceptions plug-ins raised through "RuntimeRaiseException"; the host
  // keeps a reference to each until ClearRaisedExceptions or its end.
  const std::vector<void*>& RaisedExceptions() const;
  void ClearRaisedExceptions();

  int YieldCount() const;

  // Message boxes the Windows stand-in was asked to show while this host
  // was current; they also go to standard error once asked for (a runner
  // shows its user what a message box would).
  const std::vector<MessageBoxShown>& MessageBoxes() const;
  void EchoMessageBoxes(bool toStandardError);

  // Pictures and graphics, as the graphics services make them (see
  // standin/host/Graphics.h for their coordinates and text metrics). The
  // Windows stand-in is reset when a host starts and when it ends.
  void* NewPicture(int32_t width, int32_t height);  // one reference
  win32standin::Surface* PictureSurface(void* picture) const;
  void* PictureGraphics(void* picture);  // locked for the caller
  // A graphics over a host window's raster (win32standin::CreateHostWindow).
  void* NewWindowGraphics(HWND window, int32_t originX, int32_t originY);
  GraphicsRecord* Graphics(void* graphics) const;  // null for anything else
  // The graphics kept for a control by "QUORGetControlGraphics", not locked.
  void* ControlGraphics(void* control) const;
  int PictureDescriptionLocks(void* picture) const;

  // Host strings.
  QUORstringRecord* BuildString(std::string_view bytes, uint32_t encoding = kEncodingUTF8);
  void LockString(QUORstringRecord* string);
  void UnlockString(QUORstringRecord* string);
  size_t LiveStringCount() const;
  static std::string StringBytes(const QUORstringRecord* string);

  // What the host holds; the stand-in's own services reach it through here.
  struct State;
  State& state() { return *mState; }

 private:
  std::unique_ptr<State> mState;
};

}  // namespace standin
