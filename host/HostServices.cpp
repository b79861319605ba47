// The host-service stubs: one cached address per service, filled from the
// resolver on first use and never cleared.
#include "host/HostServices.h"

#include <type_traits>

namespace {

// Only the specialization for function types has a body, so a slot declared with anything but a
// call signature does not compile.
template <typename Signature>
class ServiceSlot;

// Splits a signature into result and arguments: int32_t(const void*) gives Result int32_t and one
// argument. The looked-up address is cast to this type unchecked, so the signature must match the
// host's function exactly.
template <typename Result, typename... Args>
class ServiceSlot<Result(Args...)> {
 public:
  // Being constexpr, it lets the slots below be constant-initialized, so they are usable before
  // other files' dynamic initializers run. The name is kept by pointer and must outlive the slot.
  explicit constexpr ServiceSlot(const char* name) : mName(name) {}

  // Calls the service, or gives Result's zero when the host lacks it.
  Result Call(Args... args) {
    // A null answer is not remembered, so a call made before QUORPluginMain has stored the
    // resolver does not disable the slot for later.
    if (!mAddress) mAddress = reinterpret_cast<Service>(ResolveHostEntry(mName));
    // Result() is also valid for void, which lets one body serve services with and without a
    // result.
    if (!mAddress) return Result();
    return mAddress(args...);
  }

 private:
  using Service = Result (*)(Args...);
  const char* mName;
  Service mAddress = nullptr;
};

ServiceSlot<void(void*)> sRegisterClass("PluginRegisterClass");
ServiceSlot<void(PluginControlDefinition*)> sRegisterControl("PluginRegisterControl");
ServiceSlot<double()> sGetQVVersion("QUORGetQVVersion");
ServiceSlot<bool()> sInRuntime("QUORinRuntime");
ServiceSlot<QUORstringRecord*(const char*, uint32_t)> sBuildString("QUORBuildString");
ServiceSlot<QUORstringRecord*(QUORstringRecord*, uint32_t)> sConvertString("QUORConvertString");
ServiceSlot<uint32_t(QUORstringRecord*)> sGetStringEncoding("QUORGetStringEncoding");
ServiceSlot<void(QUORstringRecord*, uint32_t)> sSetStringEncoding("QUORSetStringEncoding");
ServiceSlot<void(QUORstringRecord*)> sUnlockString("QUORUnlockString");
ServiceSlot<void(void*)> sLockObject("QUORLockObject");
ServiceSlot<void(void*)> sUnlockObject("QUORUnlockObject");
ServiceSlot<void*(const char*)> sNewInstance("PluginNewInstance");
ServiceSlot<void(void*)> sRaiseException("RuntimeRaiseException");
ServiceSlot<PluginCode(void*, uint32_t)> sGetEventInstance("GetEventInstance");
ServiceSlot<void()> sYieldToQV("QUORYieldToQV");
ServiceSlot<int32_t(const void*)> sCountClassMethods("QUORCountClassMethods");
ServiceSlot<bool(const void*, int32_t, PluginCode*, QUORstringRecord**)> sGetClassMethod(
    "QUORGetClassMethod");
ServiceSlot<int32_t(const void*)> sCountClassProperties("QUORCountClassProperties");
ServiceSlot<bool(const void*, int32_t, PluginCode*, PluginCode*, uint32_t*, QUORstringRecord**)>
    sGetClassProperty("QUORGetClassProperty");

// A host without the version service reports 0.0, which is below 5.9, so it gets three-word tables
// too.
bool HostReadsThreeWordMethods() {
  return host::QUORGetQVVersion() < kFourWordMethodHostVersion;
}

// Gives an older host the three-word copy of a four-word table; false when
// the copy cannot be made, in which case the record must not be handed over.
bool PrepareMethodsForHost(const PluginMethod*& table, uint32_t count) {
  if (!HostReadsThreeWordMethods()) return true;
  const PluginMethod3* shortTable = ConvertMethodsForOldHost(table, count);
  // Null is the normal answer for an empty table: count 0 goes on and stores null, while null with
  // count 3 means the allocation failed and leaves the table untouched.
  if (!shortTable && count) return false;
  // The pointer keeps its four-word type but now leads to 12-byte entries: entry 1 starts at byte
  // 12, not 16. Plug-in code must not index it afterwards, nor pass the same definition through
  // here again.
  table = reinterpret_cast<const PluginMethod*>(shortTable);
  return true;
}

// Three-word tables are what every host reads.
[[maybe_unused]] bool PrepareMethodsForHost(const PluginMethod3*&, uint32_t) {
  // Chosen by overload when the class definition is version 5; later versions never call it.
  return true;
}

}  // namespace

namespace host {

// The definition is changed in place, so it must be writable. If the copy fails, the class is left
// unregistered and the caller is not told.
void PluginRegisterClass(PluginClassDefinition* definition) {
  if (!PrepareMethodsForHost(definition->methods, definition->methodCount)) return;
  sRegisterClass.Call(definition);
}

// Control definitions hold four-word methods whatever the plug-in's version, so even a version 5
// plug-in may need the copy here.
void PluginRegisterControl(PluginControlDefinition* definition) {
  if (!PrepareMethodsForHost(definition->methods, definition->methodCount)) return;
  sRegisterControl.Call(definition);
}

double QUORGetQVVersion() { return sGetQVVersion.Call(); }
bool QUORinRuntime() { return sInRuntime.Call(); }

QUORstringRecord* QUORBuildString(const char* text, uint32_t length) {
  return sBuildString.Call(text, length);
}
QUORstringRecord* QUORConvertString(QUORstringRecord* string, uint32_t encoding) {
  return sConvertString.Call(string, encoding);
}
uint32_t QUORGetStringEncoding(QUORstringRecord* string) {
  return sGetStringEncoding.Call(string);
}
void QUORSetStringEncoding(QUORstringRecord* string, uint32_t encoding) {
  sSetStringEncoding.Call(string, encoding);
}
void QUORUnlockString(QUORstringRecord* string) { sUnlockString.Call(string); }

void QUORLockObject(void* object) { sLockObject.Call(object); }
void QUORUnlockObject(void* object) { sUnlockObject.Call(object); }
void* PluginNewInstance(const char* className) { return sNewInstance.Call(className); }
// Returns normally when the host lacks the service, so the code after a call can still run.
void RuntimeRaiseException(void* exception) { sRaiseException.Call(exception); }

// The event must be the registered record itself, since the host writes its systemUse word; it is
// read before the lookup, so it may not be null.
PluginCode GetEventInstance(void* instance, const PluginEvent* event) {
  return sGetEventInstance.Call(instance, event->systemUse);
}

void QUORYieldToQV() { sYieldToQV.Call(); }

int32_t QUORCountClassMethods(const void* definition) {
  return sCountClassMethods.Call(definition);
}
// On a host without the service this gives false and leaves the outputs unwritten, so test the
// result before reading them.
bool QUORGetClassMethod(const void* definition, int32_t index, PluginCode* entry,
                        QUORstringRecord** declaration) {
  return sGetClassMethod.Call(definition, index, entry, declaration);
}
int32_t QUORCountClassProperties(const void* definition) {
  return sCountClassProperties.Call(definition);
}
bool QUORGetClassProperty(const void* definition, int32_t index, PluginCode* getter,
                          PluginCode* setter, uint32_t* parameter,
                          QUORstringRecord** declaration) {
  return sGetClassProperty.Call(definition, index, getter, setter, parameter, declaration);
}

}  // namespace host
