// Host objects and the services around them: instances, reference counts,
// constructors and destructors, event handlers, raised exceptions, the yield
// and the resolver's settings.
#include "HostServiceAccess.h"
#include "standin/win32/Win32.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using ::testing::ElementsAre;

namespace {

// Collects the order of constructor and destructor calls. It is global because the callbacks are
// plain functions that receive at most the instance; SetUp empties it for each test.
std::vector<std::string> gCalls;

// The definitions are global because instances point back at them, as the first test checks, and
// so they must outlive the host.
PluginClassDefinition9 gBase{};
PluginClassDefinition9 gDerived{};

// An instance begins with its HostObjectHead, so the class's own data lies at an offset kept in
// the definition. It is read on each call because SetUp rewrites gBase.
void* BaseData(void* instance) { return static_cast<uint8_t*>(instance) + gBase.dataOffset; }

// Leaves a marker that fills the four bytes of Base's data. A test finds it again through
// InstanceData, which shows that both sides agree on where the block lies.
void BaseConstructor(void* instance) {
  gCalls.push_back("base+");
  *static_cast<uint32_t*>(BaseData(instance)) = 0xBA5E;
}
void BaseDestructor(void*) { gCalls.push_back("base-"); }
void DerivedConstructor(void*) { gCalls.push_back("derived+"); }
void DerivedDestructor(void*) { gCalls.push_back("derived-"); }

// The declaration carries the parameter list, but handlers are attached by the bare name
// "Changed". The second field is systemUse, the value by which GetEventInstance is later asked for
// the event.
PluginEvent gEvents[] = {{"Changed(value As Integer)", 0}, {"Closed", 0}};

class HostObjects : public ::testing::Test {
 protected:
  void SetUp() override {
    gCalls.clear();
    // Assigning a fresh record clears whatever an earlier test's host left in it; the fields not
    // set below stay zero or null.
    gBase = PluginClassDefinition9{};
    gBase.version = kInterfaceVersion9;
    gBase.name = "Base";
    gBase.dataSize = 4;
    gBase.constructor = &BaseConstructor;
    gBase.destructor = &BaseDestructor;
    gBase.events = gEvents;
    gBase.eventCount = 2;
    gDerived = PluginClassDefinition9{};
    gDerived.version = kInterfaceVersion9;
    gDerived.name = "Derived";
    gDerived.superName = "Base";
    gDerived.dataSize = 8;
    gDerived.constructor = &DerivedConstructor;
    gDerived.destructor = &DerivedDestructor;
    auto registerClass = HostService<void (*)(void*)>("PluginRegisterClass");
    // The superclass goes first, so the name "Base" is already known when Derived refers to it.
    registerClass(&gBase);
    registerClass(&gDerived);
  }

  // Must stay ahead of the function pointers: members are initialised in the order of declaration,
  // and the lookups below need a living host.
  standin::Host host;
  void* (*newInstance)(const char*) = HostService<void* (*)(const char*)>("PluginNewInstance");
  void (*lockObject)(void*) = HostService<void (*)(void*)>("QUORLockObject");
  void (*unlockObject)(void*) = HostService<void (*)(void*)>("QUORUnlockObject");
};

// A new instance starts with one reference, which belongs to the caller, so a single unlock
// releases it.
TEST_F(HostObjects, InstanceHoldsItsDefinitionAndRunsConstructorsBaseFirst) {
  void* object = newInstance("Derived");
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(static_cast<HostObjectHead*>(object)->definition, &gDerived);
  EXPECT_THAT(gCalls, ElementsAre("base+", "derived+"));
  EXPECT_EQ(*static_cast<uint32_t*>(host.InstanceData(object, "Base")), 0xBA5Eu);
  EXPECT_EQ(host.ObjectRefCount(object), 1);
  unlockObject(object);
}

// The extra lock and unlock cancel out and run no destructor. The list is then cleared of the
// constructor entries, so it shows just what the last unlock does. Null is accepted by both
// services.
TEST_F(HostObjects, DestructorsRunSubclassFirstWhenTheLastReferenceGoes) {
  void* object = newInstance("Derived");
  lockObject(object);
  unlockObject(object);
  EXPECT_EQ(host.ObjectRefCount(object), 1);
  gCalls.clear();
  unlockObject(object);
  EXPECT_THAT(gCalls, ElementsAre("derived-", "base-"));
  EXPECT_EQ(host.LiveObjectCount(), 0u);
  lockObject(nullptr);
  unlockObject(nullptr);
}

TEST_F(HostObjects, UnknownClassGivesNull) {
  EXPECT_EQ(newInstance("NoSuchClass"), nullptr);
  // The fixture does not register this class; the host brings it along.
  void* builtIn = newInstance("OutOfBoundsException");
  ASSERT_NE(builtIn, nullptr);
  EXPECT_EQ(host.ClassOf(builtIn)->name, "OutOfBoundsException");
  unlockObject(builtIn);
}

// Needed for its address alone: the tests compare the pointer and do not call it.
void ChangedHandler() {}

// A handler is found by instance and event together, so the second event and the second instance
// both still answer null. An unknown event name is refused with false, and attaching null takes
// the handler away again.
TEST_F(HostObjects, EventHandlersBelongToOneInstanceAndEvent) {
  auto eventInstance = HostService<PluginCode (*)(void*, uint32_t)>("GetEventInstance");
  void* attached = newInstance("Derived");
  void* other = newInstance("Derived");
  EXPECT_TRUE(host.AttachEventHandler(attached, "Changed", &ChangedHandler));
  EXPECT_FALSE(host.AttachEventHandler(attached, "NoSuchEvent", &ChangedHandler));
  EXPECT_EQ(eventInstance(attached, gEvents[0].systemUse), &ChangedHandler);
  EXPECT_EQ(eventInstance(attached, gEvents[1].systemUse), nullptr);
  EXPECT_EQ(eventInstance(other, gEvents[0].systemUse), nullptr);
  EXPECT_TRUE(host.AttachEventHandler(attached, "Changed", nullptr));
  EXPECT_EQ(eventInstance(attached, gEvents[0].systemUse), nullptr);
  unlockObject(attached);
  unlockObject(other);
}

// Raising takes a reference of its own. After the test gives up the one from newInstance, the
// count is still 1, and clearing the list releases the object.
TEST_F(HostObjects, RaisedExceptionIsKeptWithAReference) {
  auto raise = HostService<void (*)(void*)>("RuntimeRaiseException");
  void* exception = newInstance("QvScriptAlreadyRunningException");
  raise(exception);
  unlockObject(exception);
  ASSERT_THAT(host.RaisedExceptions(), ElementsAre(exception));
  EXPECT_EQ(host.ObjectRefCount(exception), 1);
  host.ClearRaisedExceptions();
  EXPECT_EQ(host.LiveObjectCount(), 0u);
}

// Field lies at offset 4, which is the second 32-bit word of the class's data, hence data[1].
// ReadOnly has no setter, so writing 5 to it changes nothing and data[0] stays 0.
TEST_F(HostObjects, PropertiesAreReadThroughAccessorsOrFields) {
  PluginProperty properties[] = {
      {nullptr, "Field", "Integer", 0, HostAccessesField(), HostAccessesField(), 4, 0, 0, nullptr},
      {nullptr, "ReadOnly", "Integer", 0, HostAccessesField(), nullptr, 0, 0, 0, nullptr},
  };
  PluginClassDefinition9 record{};
  record.version = kInterfaceVersion9;
  record.name = "WithProperties";
  record.superName = "Base";
  record.dataSize = 8;
  record.properties = properties;
  record.propertyCount = 2;
  HostService<void (*)(void*)>("PluginRegisterClass")(&record);
  void* object = newInstance("WithProperties");
  host.WriteProperty(object, "Field", 77);
  host.WriteProperty(object, "ReadOnly", 5);
  // The class name picks the block: this object also carries the data of its superclass Base.
  auto* data = static_cast<uint32_t*>(host.InstanceData(object, "WithProperties"));
  EXPECT_EQ(data[1], 77u);
  EXPECT_EQ(data[0], 0u);
  EXPECT_EQ(host.ReadProperty(object, "Field"), 77u);
  unlockObject(object);
}

// The two functions are resolved before the settings change and still give the new values, so they
// read the host on each call. The NaN version is checked with isnan because NaN does not equal
// itself.
TEST(HostSettings, ResolverAnswersTheSettingsAndForgetsRemovedServices) {
  standin::Host host;
  auto version = HostService<double (*)()>("QUORGetQVVersion");
  auto inRuntime = HostService<bool (*)()>("QUORinRuntime");
  EXPECT_EQ(version(), 2006.05);
  EXPECT_FALSE(inRuntime());
  host.SetHostVersion(NAN);
  host.SetInRuntime(true);
  EXPECT_TRUE(std::isnan(version()));
  EXPECT_TRUE(inRuntime());
  host.RemoveService("QUORinRuntime");
  EXPECT_EQ(HostService<void*>("QUORinRuntime"), nullptr);
  EXPECT_EQ(HostService<void*>("NoSuchService"), nullptr);
  // The first lookup and the one after the removal both count, though the second was answered with
  // null.
  EXPECT_EQ(host.ResolverAsks("QUORinRuntime"), 2);
}

// The yields are counted twice, by the callback and by the host itself, and both must come to 2.
TEST(HostSettings, YieldCallsTheTestsCallback) {
  standin::Host host;
  int calls = 0;
  host.SetYieldHandler([&] { ++calls; });
  auto yield = HostService<void (*)()>("QUORYieldToQV");
  yield();
  yield();
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(host.YieldCount(), 2);
}

// The host records the box's caption and text for the test to read. The code page is 1252 until
// the test sets another.
TEST(HostSettings, MessageBoxesAreCapturedAndTheSystemPageIsASetting) {
  standin::Host host;
  MessageBoxA(nullptr, "x == 0\rfile.cpp line 3", "Assertion failed", 0);
  ASSERT_EQ(host.MessageBoxes().size(), 1u);
  EXPECT_EQ(host.MessageBoxes()[0].caption, "Assertion failed");
  EXPECT_EQ(host.MessageBoxes()[0].text, "x == 0\rfile.cpp line 3");
  EXPECT_EQ(GetACP(), 1252u);
  host.SetSystemCodePage(932);
  EXPECT_EQ(GetACP(), 932u);
}

}  // namespace
