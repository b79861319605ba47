// The host services the stand-in answers by name. None of these functions
// carries a service's name as its own symbol, so a plug-in's own entry of
// that name is never confused with them.
#include "standin/host/BuiltinFunctions.h"
#include "standin/host/ClassMembers.h"
#include "standin/host/Graphics.h"
#include "standin/host/HostState.h"
#include "standin/host/NamedEntries.h"
#include "standin/host/RuntimeServices.h"
#include "standin/host/VariantEntries.h"

#include <dlfcn.h>

#include <cstring>

namespace standin {
namespace {

// Hides Host::Current inside this file and goes straight to the state. The host is looked up on
// each call, so a service called without one aborts.
Host::State& Current() { return Host::Current().state(); }

void ServeRegisterPluginVersion(int32_t version) {
  Current().announcedVersions.push_back(version);
}

// The registering services return nothing, so a plug-in isn't told of a refusal. The reason is
// copied at once, before another registration can replace it.
void KeepRegistration(bool accepted) {
  Host::State& state = Current();
  if (!accepted) state.registrationErrors.push_back(state.classes.LastError());
}

void ServeRegisterClass(void* definition) {
  // The version in force at this moment is used, so a test must set it before loading the plug-in.
  KeepRegistration(Current().classes.RegisterClass(definition, Current().version));
}

void ServeRegisterControl(PluginControlDefinition* definition) {
  KeepRegistration(Current().classes.RegisterControl(definition, Current().version));
}

double ServeHostVersion() { return Current().version; }
bool ServeInRuntime() { return Current().inRuntime; }

QUORstringRecord* ServeBuildString(const char* text, uint32_t length) {
  // The plug-in names no encoding, so the string gets the one set on the host when the call is
  // made.
  return Current().strings.Build(text, length, Current().buildStringEncoding);
}

QUORstringRecord* ServeConvertString(QUORstringRecord* string, uint32_t encoding) {
  return Current().strings.Convert(string, encoding);
}

uint32_t ServeGetStringEncoding(QUORstringRecord* string) {
  return string ? string->encoding : 0;
}

void ServeSetStringEncoding(QUORstringRecord* string, uint32_t encoding) {
  // Changes only the label on the record and leaves the bytes alone. Everyone who holds this
  // string sees the new label.
  if (string) string->encoding = encoding;
}

void ServeLockString(QUORstringRecord* string) { Current().strings.Lock(string); }
void ServeUnlockString(QUORstringRecord* string) { Current().strings.Unlock(string); }
void ServeLockObject(void* object) { Current().objects.Lock(object); }
void ServeUnlockObject(void* object) { Current().objects.Unlock(object); }

void* ServeNewInstance(const char* className) {
  // Null is caught here because the parameter is a std::string, which can't be made from it.
  return className ? Host::Current().NewInstance(className) : nullptr;
}

void ServeRaiseException(void* exception) {
  Host::State& state = Current();
  // Only objects the host counts as live are kept, as the lock and the later unlock need a real
  // object.
  if (!state.objects.IsLive(exception)) return;
  // The host's own reference keeps the exception readable for tests even after the plug-in unlocks
  // it. Nothing is thrown: the plug-in carries on after the call.
  state.objects.Lock(exception);
  state.raisedExceptions.push_back(exception);
}

PluginCode ServeEventInstance(void* instance, uint32_t eventWord) {
  return Current().objects.Handler(instance, eventWord);
}

void ServeYield() {
  Host::State& state = Current();
  // Counted before the handler runs, so a handler that reads the count finds its own yield
  // included, and yields count without a handler too.
  ++state.yields;
  if (state.yieldHandler) state.yieldHandler();
}

int32_t ServeCountClassMethods(const void* definition) {
  return CountClassMethods(Current().classes, definition);
}

bool ServeGetClassMethod(const void* definition, int32_t index, PluginCode* entry,
                         QUORstringRecord** declaration) {
  return GetClassMethod(Current().classes, Current().strings, definition, index, entry, declaration);
}

int32_t ServeCountClassProperties(const void* definition) {
  return CountClassProperties(Current().classes, definition);
}

bool ServeGetClassProperty(const void* definition, int32_t index, PluginCode* getter,
                           PluginCode* setter, uint32_t* parameter, QUORstringRecord** declaration) {
  return GetClassProperty(Current().classes, Current().strings, definition, index, getter, setter,
                          parameter, declaration);
}

constexpr char kPluginMain[] = "QUORPluginMain";

// dlsym also finds what the library's own dependencies define (the C
// library's functions, say); only the library's own definitions count.
void* OwnExport(void* library, const char* name) {
  void* address = dlsym(library, name);
  // dladdr tells which loaded file holds the address, and that file is then compared with the
  // plug-in. If a plug-in is asked for strlen, dlsym may find the C library's; its owner is
  // another library, so the answer is null.
  Dl_info info{};
  if (address == nullptr || dladdr(address, &info) == 0 || info.dli_fname == nullptr) return nullptr;
  // RTLD_NOLOAD loads nothing and gives the handle of a library already in memory. The same
  // library gives the same handle, which makes the comparison below work.
  void* owner = dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
  // A successful dlopen adds a reference even here, so it is given back at once. The handle is
  // then used only as a value to compare.
  if (owner != nullptr) dlclose(owner);
  return owner == library ? address : nullptr;
}

// This table is searched before plug-in exports, so a plug-in can't replace one of these services
// by exporting its name.
const NamedEntry kServices[] = {
    Offer("RegisterPluginVersion", &ServeRegisterPluginVersion),
    Offer("PluginRegisterClass", &ServeRegisterClass),
    Offer("PluginRegisterControl", &ServeRegisterControl),
    Offer("QUORGetQVVersion", &ServeHostVersion),
    Offer("QUORinRuntime", &ServeInRuntime),
    Offer("QUORBuildString", &ServeBuildString),
    Offer("QUORConvertString", &ServeConvertString),
    Offer("QUORGetStringEncoding", &ServeGetStringEncoding),
    Offer("QUORSetStringEncoding", &ServeSetStringEncoding),
    Offer("QUORLockString", &ServeLockString),
    Offer("QUORUnlockString", &ServeUnlockString),
    Offer("QUORLockObject", &ServeLockObject),
    Offer("QUORUnlockObject", &ServeUnlockObject),
    Offer("PluginNewInstance", &ServeNewInstance),
    Offer("RuntimeRaiseException", &ServeRaiseException),
    Offer("GetEventInstance", &ServeEventInstance),
    Offer("QUORYieldToQV", &ServeYield),
    Offer("QUORCountClassMethods", &ServeCountClassMethods),
    Offer("QUORGetClassMethod", &ServeGetClassMethod),
    Offer("QUORCountClassProperties", &ServeCountClassProperties),
    Offer("QUORGetClassProperty", &ServeGetClassProperty),
};

}  // namespace

void* ResolveService(const char* name) {
  if (!name) return nullptr;
  Host::State& state = Current();
  // Counted before the checks below, so asks for removed and unknown names count too. A first ask
  // creates the entry at 0 and makes it 1.
  ++state.resolverAsks[name];
  // Stands before all the lookups, so removing a name also hides a plug-in export or built-in
  // function of that name.
  if (state.removedServices.count(name)) return nullptr;
  // The first source that knows the name wins, so the order of these lines decides which function
  // a plug-in gets when two sources share a name.
  if (void* service = FindNamedEntry(kServices, name)) return service;
  if (void* service = FindControlService(name)) return service;
  if (void* service = FindGraphicsService(name)) return service;
  if (void* pluginExport = FindPluginExport(name)) return pluginExport;
  if (void* builtin = FindBuiltinFunction(name)) return builtin;
  if (void* variantEntry = FindVariantEntry(name)) return variantEntry;
  return FindRuntimeService(name);
}

// The name must not be null; ResolveService has already turned null away.
void* FindPluginExport(const char* name) {
  // Each loaded plug-in has this entry, so a search would give whichever was loaded first.
  // LoadPlugin takes it from the library directly instead.
  if (std::strcmp(name, kPluginMain) == 0) return nullptr;
  // Plug-ins are tried in loading order, so of two that export the same name the earlier one
  // answers.
  for (void* library : Current().libraries)
    if (void* address = OwnExport(library, name)) return address;
  return nullptr;
}

}  // namespace standin
