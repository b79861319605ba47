// The Host API: settings, plug-in loading, and the views tests take of the
// host's classes, objects, events and strings.
#include "standin/host/Host.h"

#include "standin/host/DragItems.h"
#include "standin/host/HostState.h"
#include "standin/host/ObjectContainers.h"
#include "standin/win32/Win32Control.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace standin {
namespace {

// Services are plain functions with no host argument, so this is how they find their state. The
// constructor sets it and the destructor clears it.
Host* gCurrent = nullptr;
constexpr unsigned kDefaultSystemCodePage = 1252;

using PluginMain = void (*)(PluginEntryResolver resolver);

// substr stops at the end of a text shorter than the prefix, so such a text just compares unequal.
// A null text never matches; an empty prefix matches any other text.
bool StartsWith(const char* text, std::string_view prefix) {
  return text && std::string_view(text).substr(0, prefix.size()) == prefix;
}

}  // namespace

Host::Host() : mState(std::make_unique<State>()) {
  // Tested before gCurrent is set, since a second host would otherwise take over the services that
  // the first one's plug-ins are calling.
  if (gCurrent) {
    std::fprintf(stderr, "standin::Host: a second host while one is current\n");
    std::abort();
  }
  gCurrent = this;
  // The built-in classes go in before any plug-in can be loaded, so they are already known when
  // plug-ins register theirs.
  AddContainerClasses(mState->classes);
  AddDragItemClass(mState->classes);
  // Controls, graphics and reactions are keyed by the object's address. They are dropped with the
  // object, because a later object may get the same address and would inherit them.
  mState->objects.SetDestroyHook([state = mState.get()](void* object) {
    state->controls.erase(object);
    state->graphics.ForgetControl(object);
    // The key pairs the object with an event word, so one object can have several entries. erase
    // answers the next iterator, and the loop steps on by itself only when nothing was erased.
    for (auto it = state->eventReactions.begin(); it != state->eventReactions.end();)
      it = it->first.first == object ? state->eventReactions.erase(it) : std::next(it);
  });
  win32standin::ResetWindowsStandIn();
  // Set after the reset, so that the reset cannot undo it.
  win32standin::SetAnsiCodePage(kDefaultSystemCodePage);
  // Installs the hook that collects message boxes, with the echo off.
  EchoMessageBoxes(false);
}

// The order matters. Objects go while the plug-ins are still loaded and this host is still
// current, because their destructors may be plug-in code that calls host services.
Host::~Host() {
  // Gives back the references held for raised exceptions before the remaining objects are
  // destroyed.
  ClearRaisedExceptions();
  mState->objects.DestroyAll();
  win32standin::ResetWindowsStandIn();
  // Plug-ins are closed in the reverse of their loading order, so a later one goes before those it
  // may build on.
  for (auto it = mState->libraries.rbegin(); it != mState->libraries.rend(); ++it) dlclose(*it);
  for (auto& library : mState->declareLibraries) dlclose(library.second);
  // The hook holds a bare pointer to the state, which is freed once this body ends, so it must be
  // gone by then.
  win32standin::SetMessageBoxHook(nullptr);
  gCurrent = nullptr;
}

Host& Host::Current() {
  // Stops with a message rather than returning a reference through a null pointer.
  if (!gCurrent) {
    std::fprintf(stderr, "standin::Host: a host service was called with no current host\n");
    std::abort();
  }
  return *gCurrent;
}

void Host::SetHostVersion(double version) { mState->version = version; }
void Host::SetInRuntime(bool inRuntime) { mState->inRuntime = inRuntime; }
// Takes effect at the next ask. A pointer that a plug-in already fetched keeps working, so remove
// a service before loading a plug-in that looks it up while starting.
void Host::RemoveService(const std::string& name) { mState->removedServices.insert(name); }
void Host::SetYieldHandler(std::function<void()> handler) {
  mState->yieldHandler = std::move(handler);
}
void Host::SetBuildStringEncoding(uint32_t encoding) { mState->buildStringEncoding = encoding; }
void Host::SetSystemCodePage(unsigned codePage) { win32standin::SetAnsiCodePage(codePage); }
double Host::HostVersion() const { return mState->version; }

// Uses find because indexing the map would add an entry for a name that was never asked for.
int Host::ResolverAsks(const std::string& name) const {
  auto found = mState->resolverAsks.find(name);
  return found == mState->resolverAsks.end() ? 0 : found->second;
}

bool Host::LoadPlugin(const std::string& path) {
  // RTLD_NOW makes a missing function symbol fail here instead of at its first call. RTLD_LOCAL
  // keeps one plug-in's symbols from satisfying those of another.
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    // dlerror may answer null, which must not be assigned to a string.
    const char* reason = dlerror();
    mState->lastError = reason ? reason : "dlopen failed";
    return false;
  }
  auto main = reinterpret_cast<PluginMain>(dlsym(library, "QUORPluginMain"));
  if (!main) {
    mState->lastError = path + " has no QUORPluginMain";
    // The library hasn't been added to the list yet, so the destructor wouldn't close it.
    dlclose(library);
    return false;
  }
  // Added before the entry runs, so the plug-in's own exports can already be found by name if it
  // asks for them while starting.
  mState->libraries.push_back(library);
  // The entry returns nothing, so refused registrations do not make the load fail.
  main(Resolver());
  return true;
}

PluginEntryResolver Host::Resolver() { return &ResolveService; }

const std::string& Host::LastError() const { return mState->lastError; }
const std::vector<int32_t>& Host::AnnouncedVersions() const { return mState->announcedVersions; }

std::vector<std::string> Host::RegisteredNames() const {
  std::vector<std::string> names;
  for (const ClassInfo* info : mState->classes.Registered()) names.push_back(info->name);
  return names;
}

const std::vector<std::string>& Host::RegistrationErrors() const {
  return mState->registrationErrors;
}

const ClassInfo* Host::FindClass(const std::string& name) const {
  return mState->classes.Find(name);
}

// The search goes from the class up through its superclasses, so a method of the class itself is
// found before an inherited one with the same start.
const MethodView* Host::FindMethod(const std::string& className, std::string_view prefix) const {
  for (const ClassInfo* c = FindClass(className); c; c = c->super)
    for (const MethodView& method : c->methods)
      if (StartsWith(method.declaration, prefix)) return &method;
  return nullptr;
}

void* Host::NewInstance(const std::string& className) {
  const ClassInfo* info = FindClass(className);
  return info ? mState->objects.New(*info) : nullptr;
}

void Host::LockObject(void* object) { mState->objects.Lock(object); }
void Host::UnlockObject(void* object) { mState->objects.Unlock(object); }
int32_t Host::ObjectRefCount(const void* object) const { return mState->objects.RefCount(object); }
size_t Host::LiveObjectCount() const { return mState->objects.LiveCount(); }
const ClassInfo* Host::ClassOf(const void* object) const { return mState->objects.ClassOf(object); }

void* Host::InstanceData(void* object, const std::string& className) const {
  const ClassInfo* info = FindClass(className);
  // The offset comes from the named class alone, so that class must be in the object's lineage.
  // Only an unknown class name gives null.
  return info ? static_cast<uint8_t*>(object) + info->dataOffset : nullptr;
}

namespace {

using Getter = uint32_t (*)(void* instance, uint32_t parameter);
using Setter = void (*)(void* instance, uint32_t parameter, uint32_t value);

// A property of a class or of a superclass, with the class that declares it.
struct PropertySite {
  // Kept because the field offset counts from the data of the declaring class, which may be a
  // superclass of the object's own class.
  const ClassInfo* owner = nullptr;
  const PluginProperty* property = nullptr;

  // The field in an object, for an accessor that leaves it to the host.
  uint8_t* Field(void* object) const {
    // For such a property the parameter is a byte offset into the owner's data: with dataOffset 16
    // and parameter 4 the field starts at byte 20 of the object.
    return static_cast<uint8_t*>(object) + owner->dataOffset + property->parameter;
  }
  // Bytes of the field: a Boolean or other byte-sized value is one byte, so
  // a field at the end of the data is never read or written past.
  size_t FieldSize() const {
    // Names are compared exactly, case included. Any type not listed here or below, and a null
    // type, counts as four bytes.
    static const char* const kByteTypes[] = {"Boolean", "Byte", "Int8", "UInt8"};
    static const char* const kShortTypes[] = {"Int16", "UInt16", "Short"};
    if (property->type != nullptr) {
      for (const char* type : kByteTypes)
        if (std::strcmp(property->type, type) == 0) return 1;
      for (const char* type : kShortTypes)
        if (std::strcmp(property->type, type) == 0) return 2;
    }
    return sizeof(uint32_t);
  }
  uint32_t ReadField(void* object) const {
    // Zeroed first, because a short field fills only part of it. Nothing is sign-extended: on a
    // little-endian machine an Int16 of -1 reads as 65535.
    uint32_t value = 0;
    std::memcpy(&value, Field(object), FieldSize());
    return value;
  }
  // On a little-endian machine the low bytes are stored, so writing 0x1234 to a Byte stores 0x34
  // and leaves the next byte alone.
  void WriteField(void* object, uint32_t value) const { std::memcpy(Field(object), &value, FieldSize()); }
};

// The nearest class wins, so a redeclared property hides the inherited one. Entries without a name
// are skipped. A null class or an unknown name gives a site whose property is null, which callers
// must test.
PropertySite FindPropertySite(const ClassInfo* info, const std::string& name) {
  for (const ClassInfo* c = info; c; c = c->super)
    for (uint32_t i = 0; i < c->propertyCount; ++i)
      if (c->properties[i].name && name == c->properties[i].name)
        return PropertySite{c, &c->properties[i]};
  return {};
}

}  // namespace

const PluginProperty* Host::FindProperty(const std::string& className,
                                         const std::string& name) const {
  return FindPropertySite(FindClass(className), name).property;
}

uint32_t Host::ReadProperty(void* object, const std::string& name) const {
  PropertySite site = FindPropertySite(ClassOf(object), name);
  // An unknown property and one without a getter both answer 0, which can't be told from a stored
  // 0; FindProperty shows the difference.
  if (!site.property || !site.property->getter) return 0;
  // The marker isn't the address of a function, so it has to be recognised before the call below.
  if (site.property->getter == HostAccessesField()) return site.ReadField(object);
  // The parameter goes along so that one getter can serve several properties.
  return reinterpret_cast<Getter>(site.property->getter)(object, site.property->parameter);
}

void Host::WriteProperty(void* object, const std::string& name, uint32_t value) const {
  PropertySite site = FindPropertySite(ClassOf(object), name);
  // Writing an unknown or read-only property does nothing.
  if (!site.property || !site.property->setter) return;
  if (site.property->setter == HostAccessesField())
    site.WriteField(object, value);
  else
    reinterpret_cast<Setter>(site.property->setter)(object, site.property->parameter, value);
}

bool Host::AttachEventHandler(void* object, const std::string& eventName, PluginCode handler) {
  for (const ClassInfo* c = ClassOf(object); c; c = c->super) {
    for (uint32_t i = 0; i < c->eventCount; ++i) {
      if (EventName(c->events[i].declaration) != eventName) continue;
      // Handlers are filed under the event's systemUse word, the key ServeEventInstance looks them
      // up by, not under the position in the table.
      mState->objects.SetHandler(object, c->events[i].systemUse, handler);
      return true;
    }
  }
  return false;
}

bool Host::OnEvent(void* object, const std::string& eventName, EventReaction reaction) {
  for (const ClassInfo* c = ClassOf(object); c; c = c->super) {
    for (uint32_t i = 0; i < c->eventCount; ++i) {
      if (EventName(c->events[i].declaration) != eventName) continue;
      // The recording handler is chosen by the event's position in its class's table. A position
      // that has none makes this false as well, with nothing attached.
      PluginCode handler = RecordingHandler(i);
      if (!handler) return false;
      mState->objects.SetHandler(object, c->events[i].systemUse, handler);
      // Filed under the same object and word as the handler, so attaching again replaces the
      // earlier reaction. The destroy hook removes it with the object.
      mState->eventReactions[{object, c->events[i].systemUse}] = std::move(reaction);
      return true;
    }
  }
  return false;
}

const std::vector<EventCall>& Host::EventCalls() const { return mState->eventCalls; }
void Host::ClearEventCalls() { mState->eventCalls.clear(); }

void Host::SetWindowHandle(void* handle) { mState->window.handle = handle; }
void Host::SetContextClick(bool contextClick) { mState->contextClick = contextClick; }
void Host::SetDefaultControlFont(const std::string& font, int32_t size) {
  mState->defaultFont = font;
  mState->defaultFontSize = size;
}
void Host::SetBevelColors(uint32_t light, uint32_t dark) {
  mState->lightBevelColor = light;
  mState->darkBevelColor = dark;
}

const std::vector<void*>& Host::RaisedExceptions() const { return mState->raisedExceptions; }

void Host::ClearRaisedExceptions() {
  std::vector<void*> raised;
  // The list is emptied first because an unlock may destroy the exception and run plug-in code.
  // Anything that code raises goes into the fresh list and doesn't disturb this loop.
  raised.swap(mState->raisedExceptions);
  for (void* exception : raised) mState->objects.Unlock(exception);
}

int Host::YieldCount() const { return mState->yields; }

const std::vector<MessageBoxShown>& Host::MessageBoxes() const { return mState->messageBoxes; }

void Host::EchoMessageBoxes(bool toStandardError) {
  // Each call replaces the hook, so the echo can be switched at any time without losing the boxes
  // collected so far.
  win32standin::SetMessageBoxHook(
      [state = mState.get()](const char* text, const char* caption, UINT) {
        // Null texts are stored as empty strings, since a string can't be made from null.
        state->messageBoxes.push_back({text ? text : "", caption ? caption : ""});
      },
      toStandardError);
}

void* Host::NewPicture(int32_t width, int32_t height) {
  return mState->graphics.NewPicture(width, height, 32);
}

win32standin::Surface* Host::PictureSurface(void* picture) const {
  PictureRecord* record = mState->graphics.Picture(picture);
  // The surface still belongs to the picture; the caller only borrows it.
  return record ? record->surface.get() : nullptr;
}

void* Host::PictureGraphics(void* picture) { return mState->graphics.PictureGraphics(picture); }

void* Host::NewWindowGraphics(HWND window, int32_t originX, int32_t originY) {
  return mState->graphics.NewWindowGraphics(window, originX, originY);
}

GraphicsRecord* Host::Graphics(void* graphics) const { return mState->graphics.Graphics(graphics); }

void* Host::ControlGraphics(void* control) const {
  return mState->graphics.KeptControlGraphics(control);
}

int Host::PictureDescriptionLocks(void* picture) const {
  PictureRecord* record = mState->graphics.Picture(picture);
  return record ? record->descriptionLocks : 0;
}

QUORstringRecord* Host::BuildString(std::string_view bytes, uint32_t encoding) {
  // The length is passed along, so the bytes need no terminator.
  return mState->strings.Build(bytes.data(), static_cast<uint32_t>(bytes.size()), encoding);
}

void Host::LockString(QUORstringRecord* string) { mState->strings.Lock(string); }
void Host::UnlockString(QUORstringRecord* string) { mState->strings.Unlock(string); }
size_t Host::LiveStringCount() const { return mState->strings.LiveCount(); }
// The qualified name picks the free function; without it the call would find this member and
// recurse forever.
std::string Host::StringBytes(const QUORstringRecord* string) { return standin::StringBytes(string); }

}  // namespace standin
