// The fixed-layout records a plug-in hands to the host: class and control
// definitions with their property, method, event, event-instance and
// behaviour tables. Every field is one 32-bit word; the host reads these
// records by offset, so each layout is pinned down by static_asserts.
// A word marked "system use" is 0 as built and written by the host.
#pragma once

#include <cstddef>
#include <cstdint>

static_assert(sizeof(void*) == 4, "the host records are the 32-bit ones");

// Any code address that crosses to the host; the callee's real signature is
// fixed by the record it sits in.
using PluginCode = void (*)();

template <typename Function>
PluginCode AsPluginCode(Function function) {
  return reinterpret_cast<PluginCode>(function);
}

// The resolver the host passes to QUORPluginMain: service name in, address
// or null out.
using PluginEntryResolver = void* (*)(const char* name);

using PluginInstanceCallback = void (*)(void* instance);

// An accessor word of -1: the host reads or writes the field itself, at the
// byte offset given by the property's parameter word.
inline PluginCode HostAccessesField() {
  return reinterpret_cast<PluginCode>(~uintptr_t{0});
}

struct PluginProperty {
  const char* group;           // "Appearance", ... or null
  const char* name;
  const char* type;            // "Boolean", "Integer", "String", ...
  uint32_t flags;
  PluginCode getter;           // (instance, parameter) -> value; -1; or 0
  PluginCode setter;           // (instance, parameter, value); -1; or 0
  uint32_t parameter;          // passed to the accessors, or the field offset
  uint32_t reserved7;
  uint32_t enumerationCount;
  const char* const* enumerationTexts;
};

// Method entry of interface versions 8 and 9.
struct PluginMethod {
  PluginCode function;         // (instance, arguments...) -> result
  PluginCode assign;           // (instance, arguments..., value), or 0
  const char* declaration;     // "Run()", "Width(index as Integer) as Integer"
  uint32_t flags;
};

// Method entry of interface version 5, and what hosts before 5.9 read.
struct PluginMethod3 {
  PluginCode function;
  PluginCode assign;
  const char* declaration;
};

struct PluginEvent {
  const char* declaration;     // "Print(msg As String)"
  uint32_t systemUse;          // names the event to "GetEventInstance"
};

struct PluginEventInstance {
  const char* name;            // a host-wide control event, "MouseMove", ...
  PluginCode handler;          // (instance, event arguments...)
};

// Control callbacks, each called with the control instance first.
struct PluginControlBehaviour {
  PluginCode created;          // 0
  PluginCode destroyed;        // 1
  PluginCode redraw;           // 2: (graphics or 0)
  PluginCode mouseDown;        // 3: (x, y, modifiers) -> Boolean
  PluginCode mouseDrag;        // 4: (x, y)
  PluginCode mouseUp;          // 5: (x, y)
  PluginCode gotFocus;         // 6
  PluginCode lostFocus;        // 7
  PluginCode keyDown;          // 8: (character, key code, modifiers) -> Boolean
  PluginCode windowOpened;     // 9
  PluginCode windowClosed;     // 10
  PluginCode reserved11;
  PluginCode drawInto;         // 12: (graphics)
  PluginCode reserved13[6];
  PluginCode stateChanged;     // 19: (change flags)
  PluginCode reserved20[2];
  PluginCode mouseWheel;       // 22: (x, y, delta) -> Boolean
  PluginCode reserved23[5];
};

// The words every class definition version starts with; a version 5 record
// is exactly these.
#define QUOR_CLASS_DEFINITION_HEAD(MethodEntry)                                  \
  uint32_t version;                                                              \
  const char* name;                                                              \
  const char* superName;       /* null for none */                               \
  uint32_t dataSize;           /* plug-in data per instance */                   \
  uint32_t dataOffset;         /* system use: the data's offset in an instance */ \
  PluginInstanceCallback constructor;                                            \
  PluginInstanceCallback destructor;                                             \
  const PluginProperty* properties;                                              \
  uint32_t propertyCount;                                                        \
  const MethodEntry* methods;                                                    \
  uint32_t methodCount;                                                          \
  PluginEvent* events;                                                           \
  uint32_t eventCount;                                                           \
  const PluginEventInstance* eventInstances;                                     \
  uint32_t eventInstanceCount;                                                   \
  const char* interfaces;      /* "IEncryptionAlgorithm", or null */             \
  uint32_t reserved64[2];

struct PluginClassDefinition5 {
  QUOR_CLASS_DEFINITION_HEAD(PluginMethod3)
};

struct PluginClassDefinition8 {
  QUOR_CLASS_DEFINITION_HEAD(PluginMethod)
  uint32_t reserved72[2];
  uint32_t flags;
};

struct PluginClassDefinition9 {
  QUOR_CLASS_DEFINITION_HEAD(PluginMethod)
  uint32_t reserved72[2];
  uint32_t flags;
  uint32_t reserved84[4];
};

#undef QUOR_CLASS_DEFINITION_HEAD

// Control definition, interface version 8.
struct PluginControlDefinition {
  uint32_t version;
  const char* name;
  uint32_t dataSize;
  uint32_t flags;
  uint32_t pictureIds[2];
  uint32_t defaultWidth;
  uint32_t defaultHeight;
  const PluginProperty* properties;
  uint32_t propertyCount;
  const PluginMethod* methods;
  uint32_t methodCount;
  PluginEvent* events;
  uint32_t eventCount;
  const PluginControlBehaviour* behaviour;
  uint32_t dataOffset;         // system use: the data's offset in an instance
  const PluginEventInstance* eventInstances;
  uint32_t eventInstanceCount;
  uint32_t reserved72[5];
};

// A host object: word 1 holds the instance's class (or control) definition.
struct HostObjectHead {
  uint32_t hostWord0;
  const void* definition;
};

static_assert(sizeof(PluginProperty) == 40, "PluginProperty size");
static_assert(offsetof(PluginProperty, group) == 0, "group offset");
static_assert(offsetof(PluginProperty, name) == 4, "name offset");
static_assert(offsetof(PluginProperty, type) == 8, "type offset");
static_assert(offsetof(PluginProperty, flags) == 12, "flags offset");
static_assert(offsetof(PluginProperty, getter) == 16, "getter offset");
static_assert(offsetof(PluginProperty, setter) == 20, "setter offset");
static_assert(offsetof(PluginProperty, parameter) == 24, "parameter offset");
static_assert(offsetof(PluginProperty, reserved7) == 28, "word 7 offset");
static_assert(offsetof(PluginProperty, enumerationCount) == 32, "enumeration count offset");
static_assert(offsetof(PluginProperty, enumerationTexts) == 36, "enumeration texts offset");

static_assert(sizeof(PluginMethod) == 16, "PluginMethod size");
static_assert(offsetof(PluginMethod, function) == 0, "function offset");
static_assert(offsetof(PluginMethod, assign) == 4, "assign offset");
static_assert(offsetof(PluginMethod, declaration) == 8, "declaration offset");
static_assert(offsetof(PluginMethod, flags) == 12, "method flags offset");

static_assert(sizeof(PluginMethod3) == 12, "PluginMethod3 size");
static_assert(offsetof(PluginMethod3, function) == 0, "function offset");
static_assert(offsetof(PluginMethod3, assign) == 4, "assign offset");
static_assert(offsetof(PluginMethod3, declaration) == 8, "declaration offset");

static_assert(sizeof(PluginEvent) == 8, "PluginEvent size");
static_assert(offsetof(PluginEvent, declaration) == 0, "declaration offset");
static_assert(offsetof(PluginEvent, systemUse) == 4, "event system-use offset");

static_assert(sizeof(PluginEventInstance) == 8, "PluginEventInstance size");
static_assert(offsetof(PluginEventInstance, name) == 0, "name offset");
static_assert(offsetof(PluginEventInstance, handler) == 4, "handler offset");

static_assert(sizeof(PluginControlBehaviour) == 28 * 4, "PluginControlBehaviour size");
static_assert(offsetof(PluginControlBehaviour, created) == 0 * 4, "slot 0");
static_assert(offsetof(PluginControlBehaviour, destroyed) == 1 * 4, "slot 1");
static_assert(offsetof(PluginControlBehaviour, redraw) == 2 * 4, "slot 2");
static_assert(offsetof(PluginControlBehaviour, mouseDown) == 3 * 4, "slot 3");
static_assert(offsetof(PluginControlBehaviour, mouseDrag) == 4 * 4, "slot 4");
static_assert(offsetof(PluginControlBehaviour, mouseUp) == 5 * 4, "slot 5");
static_assert(offsetof(PluginControlBehaviour, gotFocus) == 6 * 4, "slot 6");
static_assert(offsetof(PluginControlBehaviour, lostFocus) == 7 * 4, "slot 7");
static_assert(offsetof(PluginControlBehaviour, keyDown) == 8 * 4, "slot 8");
static_assert(offsetof(PluginControlBehaviour, windowOpened) == 9 * 4, "slot 9");
static_assert(offsetof(PluginControlBehaviour, windowClosed) == 10 * 4, "slot 10");
static_assert(offsetof(PluginControlBehaviour, reserved11) == 11 * 4, "slot 11");
static_assert(offsetof(PluginControlBehaviour, drawInto) == 12 * 4, "slot 12");
static_assert(offsetof(PluginControlBehaviour, reserved13) == 13 * 4, "slot 13");
static_assert(offsetof(PluginControlBehaviour, stateChanged) == 19 * 4, "slot 19");
static_assert(offsetof(PluginControlBehaviour, reserved20) == 20 * 4, "slot 20");
static_assert(offsetof(PluginControlBehaviour, mouseWheel) == 22 * 4, "slot 22");
static_assert(offsetof(PluginControlBehaviour, reserved23) == 23 * 4, "slot 23");

#define QUOR_CHECK_CLASS_DEFINITION_HEAD(D)                                            \
  static_assert(offsetof(D, version) == 0, #D " version offset");                     \
  static_assert(offsetof(D, name) == 4, #D " name offset");                           \
  static_assert(offsetof(D, superName) == 8, #D " superclass offset");                \
  static_assert(offsetof(D, dataSize) == 12, #D " data size offset");                 \
  static_assert(offsetof(D, dataOffset) == 16, #D " system-use offset");              \
  static_assert(offsetof(D, constructor) == 20, #D " constructor offset");            \
  static_assert(offsetof(D, destructor) == 24, #D " destructor offset");              \
  static_assert(offsetof(D, properties) == 28, #D " property table offset");          \
  static_assert(offsetof(D, propertyCount) == 32, #D " property count offset");       \
  static_assert(offsetof(D, methods) == 36, #D " method table offset");               \
  static_assert(offsetof(D, methodCount) == 40, #D " method count offset");           \
  static_assert(offsetof(D, events) == 44, #D " event table offset");                 \
  static_assert(offsetof(D, eventCount) == 48, #D " event count offset");             \
  static_assert(offsetof(D, eventInstances) == 52, #D " event-instance table offset"); \
  static_assert(offsetof(D, eventInstanceCount) == 56, #D " event-instance count");   \
  static_assert(offsetof(D, interfaces) == 60, #D " interfaces offset");              \
  static_assert(offsetof(D, reserved64) == 64, #D " words 64 and 68");

QUOR_CHECK_CLASS_DEFINITION_HEAD(PluginClassDefinition5)
QUOR_CHECK_CLASS_DEFINITION_HEAD(PluginClassDefinition8)
QUOR_CHECK_CLASS_DEFINITION_HEAD(PluginClassDefinition9)
#undef QUOR_CHECK_CLASS_DEFINITION_HEAD

static_assert(sizeof(PluginClassDefinition5) == 18 * 4, "version 5 definition size");
static_assert(sizeof(PluginClassDefinition8) == 21 * 4, "version 8 definition size");
static_assert(sizeof(PluginClassDefinition9) == 25 * 4, "version 9 definition size");
static_assert(offsetof(PluginClassDefinition8, reserved72) == 72, "words 72 and 76");
static_assert(offsetof(PluginClassDefinition8, flags) == 80, "version 8 flags offset");
static_assert(offsetof(PluginClassDefinition9, reserved72) == 72, "words 72 and 76");
static_assert(offsetof(PluginClassDefinition9, flags) == 80, "version 9 flags offset");
static_assert(offsetof(PluginClassDefinition9, reserved84) == 84, "words 84 to 96");

static_assert(sizeof(PluginControlDefinition) == 23 * 4, "control definition size");
static_assert(offsetof(PluginControlDefinition, version) == 0, "version offset");
static_assert(offsetof(PluginControlDefinition, name) == 4, "name offset");
static_assert(offsetof(PluginControlDefinition, dataSize) == 8, "data size offset");
static_assert(offsetof(PluginControlDefinition, flags) == 12, "flags offset");
static_assert(offsetof(PluginControlDefinition, pictureIds) == 16, "picture ids offset");
static_assert(offsetof(PluginControlDefinition, defaultWidth) == 24, "width offset");
static_assert(offsetof(PluginControlDefinition, defaultHeight) == 28, "height offset");
static_assert(offsetof(PluginControlDefinition, properties) == 32, "property table offset");
static_assert(offsetof(PluginControlDefinition, propertyCount) == 36, "property count offset");
static_assert(offsetof(PluginControlDefinition, methods) == 40, "method table offset");
static_assert(offsetof(PluginControlDefinition, methodCount) == 44, "method count offset");
static_assert(offsetof(PluginControlDefinition, events) == 48, "event table offset");
static_assert(offsetof(PluginControlDefinition, eventCount) == 52, "event count offset");
static_assert(offsetof(PluginControlDefinition, behaviour) == 56, "behaviour offset");
static_assert(offsetof(PluginControlDefinition, dataOffset) == 60, "system-use offset");
static_assert(offsetof(PluginControlDefinition, eventInstances) == 64, "event-instance offset");
static_assert(offsetof(PluginControlDefinition, eventInstanceCount) == 68, "event-instance count");
static_assert(offsetof(PluginControlDefinition, reserved72) == 72, "words 72 to 88");

static_assert(sizeof(HostObjectHead) == 8, "host object head size");
static_assert(offsetof(HostObjectHead, definition) == 4, "host object definition offset");

// Interface version of a record (word 0), and the version that changed the
// method entry from three words to four.
constexpr uint32_t kInterfaceVersion5 = 5;
constexpr uint32_t kInterfaceVersion8 = 8;
constexpr uint32_t kInterfaceVersion9 = 9;
constexpr double kFourWordMethodHostVersion = 5.9;
