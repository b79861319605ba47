// The host services the stand-in answers by name. None of these functions
// carries a service's name as its own symbol, so a plug-in's own entry of
// that name is never confused with them.
#include "standin/host/HostState.h"

#include <cstring>

namespace standin {
namespace {

Host::State& Current() { return Host::Current().state(); }

void ServeRegisterPluginVersion(int32_t version) {
  Current().announcedVersions.push_back(version);
}

void KeepRegistration(bool accepted) {
  Host::State& state = Current();
  if (!accepted) state.registrationErrors.push_back(state.classes.LastError());
}

void ServeRegisterClass(void* definition) {
  KeepRegistration(Current().classes.RegisterClass(definition, Current().version));
}

void ServeRegisterControl(PluginControlDefinition* definition) {
  KeepRegistration(Current().classes.RegisterControl(definition, Current().version));
}

double ServeHostVersion() { return Current().version; }
bool ServeInRuntime() { return Current().inRuntime; }

QUORstringRecord* ServeBuildString(const char* text, uint32_t length) {
  return Current().strings.Build(text, length, Current().buildStringEncoding);
}

QUORstringRecord* ServeConvertString(QUORstringRecord* string, uint32_t encoding) {
  return Current().strings.Convert(string, encoding);
}

uint32_t ServeGetStringEncoding(QUORstringRecord* string) {
  return string ? string->encoding : 0;
}

void ServeSetStringEncoding(QUORstringRecord* string, uint32_t encoding) {
  if (string) string->encoding = encoding;
}

void ServeLockString(QUORstringRecord* string) { Current().strings.Lock(string); }
void ServeUnlockString(QUORstringRecord* string) { Current().strings.Unlock(string); }
void ServeLockObject(void* object) { Current().objects.Lock(object); }
void ServeUnlockObject(void* object) { Current().objects.Unlock(object); }

void* ServeNewInstance(const char* className) {
  return className ? Host::Current().NewInstance(className) : nullptr;
}

void ServeRaiseException(void* exception) {
  Host::State& state = Current();
  if (!state.objects.IsLive(exception)) return;
  state.objects.Lock(exception);
  state.raisedExceptions.push_back(exception);
}

PluginCode ServeEventInstance(void* instance, uint32_t eventWord) {
  return Current().objects.Handler(instance, eventWord);
}

void ServeYield() {
  Host::State& state = Current();
  ++state.yields;
  if (state.yieldHandler) state.yieldHandler();
}

struct Service {
  const char* name;
  void* address;
};

template <typename Function>
Service Offer(const char* name, Function function) {
  return Service{name, reinterpret_cast<void*>(function)};
}

const Service kServices[] = {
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
};

}  // namespace

void* ResolveService(const char* name) {
  if (!name) return nullptr;
  Host::State& state = Current();
  ++state.resolverAsks[name];
  if (state.removedServices.count(name)) return nullptr;
  for (const Service& service : kServices)
    if (std::strcmp(service.name, name) == 0) return service.address;
  return nullptr;
}

}  // namespace standin
