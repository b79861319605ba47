// The host binding against a fake host whose resolver counts every question.
// The stubs' address cache lives as long as the process, so each service is
// given to the resolver by the one test that is about it.
#include "host/HostServices.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

using ::testing::ElementsAre;

namespace {

// State shared by all tests in the process. A test that checks a counter or list therefore resets
// it first, or uses a service name that no other test touches.
struct FakeHost {
  std::map<std::string, void*> services;
  std::map<std::string, int> asks;
  std::vector<int32_t> announcedVersions;
  int registrations = 0;
  double version = 2006.05;
  int yields = 0;
  std::vector<void*> registeredClasses;
  std::vector<PluginControlDefinition*> registeredControls;
  void* eventInstance = nullptr;
  uint32_t eventWord = 0;
};

// Global because the resolver and the services are plain function pointers, with no argument that
// could carry the fake host to them.
FakeHost gFake;

void* FakeResolver(const char* name) {
  // Counted before the lookup, so questions that end in null are counted too.
  ++gFake.asks[name];
  auto found = gFake.services.find(name);
  return found == gFake.services.end() ? nullptr : found->second;
}

void AnnounceVersion(int32_t version) { gFake.announcedVersions.push_back(version); }
double HostVersion() { return gFake.version; }
void Yield() { ++gFake.yields; }
void RegisterClass(void* definition) { gFake.registeredClasses.push_back(definition); }
void RegisterControl(PluginControlDefinition* definition) {
  gFake.registeredControls.push_back(definition);
}
void EventHandler() {}
PluginCode EventInstance(void* instance, uint32_t word) {
  gFake.eventInstance = instance;
  gFake.eventWord = word;
  return &EventHandler;
}

void Offer(const char* name, void* address) { gFake.services[name] = address; }

// Function pointers don't convert to void* by themselves, so this overload casts them. The inner
// call passes a void*, for which the plain function is preferred over the template, and so it
// doesn't call itself.
template <typename Function>
void Offer(const char* name, Function function) {
  Offer(name, reinterpret_cast<void*>(function));
}

// Host access through the resolver that QUORPluginMain keeps.
void StartPlugin() { QUORPluginMain(&FakeResolver); }

void MethodA() {}
void MethodB() {}
void AssignB() {}

}  // namespace

// Stands outside the unnamed namespace so that the binding can link to it. QUORPluginMain calls it
// once per start, and here it only counts.
void RegisterBindingProbe() { ++gFake.registrations; }

TEST(PluginMain, AnnouncesVersionThenRegisters) {
  Offer("RegisterPluginVersion", &AnnounceVersion);
  // Cleared because other tests start the plug-in as well and leave their announcements and
  // registrations behind.
  gFake.announcedVersions.clear();
  gFake.registrations = 0;
  StartPlugin();
  EXPECT_THAT(gFake.announcedVersions, ElementsAre(9));
  EXPECT_EQ(gFake.registrations, 1);
}

TEST(PluginMain, HostWithoutVersionServiceStillRegisters) {
  // Erased rather than assumed absent, so the test gives the same result whether or not the one
  // that offers the service ran before it.
  gFake.services.erase("RegisterPluginVersion");
  gFake.announcedVersions.clear();
  gFake.registrations = 0;
  StartPlugin();
  EXPECT_TRUE(gFake.announcedVersions.empty());
  EXPECT_EQ(gFake.registrations, 1);
}

// Unlike the service stubs, ResolveHostEntry keeps no address: two successful calls for the same
// name are two questions to the resolver.
TEST(PluginMain, ResolveHostEntryAsksEveryTime) {
  StartPlugin();
  Offer("SomeService", &Yield);
  gFake.asks.erase("SomeService");
  EXPECT_EQ(ResolveHostEntry("SomeService"), reinterpret_cast<void*>(&Yield));
  EXPECT_EQ(ResolveHostEntry("SomeService"), reinterpret_cast<void*>(&Yield));
  EXPECT_EQ(ResolveHostEntry("NoSuchService"), nullptr);
  EXPECT_EQ(gFake.asks["SomeService"], 2);
}

// A failed lookup is not remembered. Two calls without the service ask twice and do nothing; once
// it is offered, the third question finds it and the next two calls use the kept address, which
// gives 3 questions and 3 yields. The counts hold only while no other test calls this stub.
TEST(ServiceStubs, MissingServiceIsAskedAgainUntilFoundThenKept) {
  StartPlugin();
  gFake.yields = 0;
  host::QUORYieldToQV();
  host::QUORYieldToQV();
  EXPECT_EQ(gFake.asks["QUORYieldToQV"], 2);
  EXPECT_EQ(gFake.yields, 0);

  Offer("QUORYieldToQV", &Yield);
  host::QUORYieldToQV();
  host::QUORYieldToQV();
  host::QUORYieldToQV();
  EXPECT_EQ(gFake.asks["QUORYieldToQV"], 3);
  EXPECT_EQ(gFake.yields, 3);
}

// Relies on no other test offering these services, since an address once found stays in the cache.
// Each stub with a result then gives false, null or zero, and the others simply return.
TEST(ServiceStubs, MissingServicesGiveZero) {
  StartPlugin();
  EXPECT_FALSE(host::QUORinRuntime());
  EXPECT_EQ(host::QUORBuildString("abc", 3), nullptr);
  EXPECT_EQ(host::PluginNewInstance("RuntimeException"), nullptr);
  EXPECT_EQ(host::QUORCountClassMethods(nullptr), 0);
  // Set to a known address beforehand, so that a stub which wrote to its output without a host
  // service would be noticed.
  PluginCode entry = &MethodA;
  QUORstringRecord* declaration = nullptr;
  EXPECT_FALSE(host::QUORGetClassMethod(nullptr, 0, &entry, &declaration));
  EXPECT_EQ(entry, &MethodA);  // untouched
  host::QUORUnlockObject(nullptr);
  host::RuntimeRaiseException(nullptr);
}

TEST(ServiceStubs, EventInstanceIsAskedWithTheEventsSystemWord) {
  StartPlugin();
  Offer("GetEventInstance", &EventInstance);
  // Of the event's two fields, only the number reaches the host; the declaration text is not
  // passed on.
  PluginEvent event{"Print(msg As String)", 0x1234};
  int instance = 0;
  EXPECT_EQ(host::GetEventInstance(&instance, &event), &EventHandler);
  EXPECT_EQ(gFake.eventInstance, &instance);
  EXPECT_EQ(gFake.eventWord, 0x1234u);
}

namespace {

struct MethodTableCase {
  double hostVersion;
  bool threeWordCopy;
};

class RegistrationForHostVersion : public ::testing::TestWithParam<MethodTableCase> {
 protected:
  // The stub keeps the address of HostVersion from the first case onwards. Later cases still see
  // their own version because that function reads gFake.version on each call.
  void SetUp() override {
    StartPlugin();
    Offer("QUORGetQVVersion", &HostVersion);
    Offer("PluginRegisterClass", &RegisterClass);
    Offer("PluginRegisterControl", &RegisterControl);
    gFake.version = GetParam().hostVersion;
    gFake.registeredClasses.clear();
    gFake.registeredControls.clear();
  }

  // The copy belongs to the binding, which frees it when it is unloaded.
  static void ExpectSameMethodsInThreeWords(const PluginMethod* given) {
    // Reading with a stride of three words is the real check. In a table still in four-word form,
    // entry 1 would begin at the flags of entry 0 and its function would not match.
    auto* entries = reinterpret_cast<const PluginMethod3*>(given);
    // The given table is constant and has to stay as it is, so the shorter entries must be in
    // memory of their own.
    ASSERT_NE(given, kMethods);
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(entries[i].function, kMethods[i].function) << i;
      EXPECT_EQ(entries[i].assign, kMethods[i].assign) << i;
      // Compares pointers, not text: the copied entries refer to the same declaration strings as
      // the originals.
      EXPECT_EQ(entries[i].declaration, kMethods[i].declaration) << i;
    }
  }

  static constexpr PluginMethod kMethods[2] = {
      {&MethodA, nullptr, "A()", 4},
      {&MethodB, &AssignB, "B(index As Integer) As Integer", 4},
  };
};

}  // namespace

TEST_P(RegistrationForHostVersion, ClassMethodTableFitsTheHost) {
  PluginClassDefinition9 definition{};
  definition.version = 9;
  definition.name = "Probe";
  definition.methods = kMethods;
  definition.methodCount = 2;
  host::PluginRegisterClass(&definition);
  // The host is handed the caller's own record. When a copy is needed, only the methods pointer
  // inside that record is changed, and the count stays 2.
  ASSERT_THAT(gFake.registeredClasses, ElementsAre(&definition));
  EXPECT_EQ(definition.methodCount, 2u);
  if (GetParam().threeWordCopy)
    ExpectSameMethodsInThreeWords(definition.methods);
  else
    EXPECT_EQ(definition.methods, kMethods);
}

TEST_P(RegistrationForHostVersion, ControlMethodTableFitsTheHost) {
  PluginControlDefinition control{};
  control.version = 8;
  control.name = "ProbeControl";
  control.methods = kMethods;
  control.methodCount = 2;
  host::PluginRegisterControl(&control);
  ASSERT_THAT(gFake.registeredControls, ElementsAre(&control));
  if (GetParam().threeWordCopy)
    ExpectSameMethodsInThreeWords(control.methods);
  else
    EXPECT_EQ(control.methods, kMethods);
}

// With no methods, even a host older than 5.9 gets the null pointer unchanged and not the address
// of an empty copy.
TEST_P(RegistrationForHostVersion, EmptyMethodTableStaysNull) {
  PluginClassDefinition9 definition{};
  definition.version = 9;
  definition.name = "Empty";
  host::PluginRegisterClass(&definition);
  ASSERT_EQ(gFake.registeredClasses.size(), 1u);
  EXPECT_EQ(definition.methods, nullptr);
}

// 5.89 and 5.9 mark the two sides of the limit. NAN compares false with every number, so a version
// that can't be ordered leaves the table as given.
INSTANTIATE_TEST_SUITE_P(HostVersions, RegistrationForHostVersion,
                         ::testing::Values(MethodTableCase{5.89, true},
                                           MethodTableCase{5.5, true},
                                           MethodTableCase{5.9, false},
                                           MethodTableCase{2006.05, false},
                                           MethodTableCase{NAN, false}));

// 0x10 with the flag 0x04 gives 0x14, and setting it again changes nothing. Adding instead of
// or-ing would give 0x18 the second time.
TEST(RecordHelpers, ClassFlagIsOredIn) {
  PluginClassDefinition9 definition{};
  definition.flags = 0x10;
  SetClassDefinitionFlag(&definition);
  EXPECT_EQ(definition.flags, 0x14u);
  SetClassDefinitionFlag(&definition);
  EXPECT_EQ(definition.flags, 0x14u);
}

TEST(RecordHelpers, InstanceDataIsAtTheOffsetTheHostWrote) {
  uint8_t instance[64] = {};
  PluginClassDefinition9 definition{};
  // The test fills in the offset that a host would write at registration. The helpers only add it
  // to the instance address, so they can't be used before then.
  definition.dataOffset = 20;
  PluginControlDefinition control{};
  control.dataOffset = 36;
  EXPECT_EQ(PluginClassData(instance, &definition), instance + 20);
  EXPECT_EQ(PluginControlData(instance, &control), instance + 36);
}

TEST(RecordHelpers, HostStringTextAndLength) {
  EXPECT_STREQ(PluginStringText(nullptr), "");
  EXPECT_EQ(PluginStringLength(nullptr), 0u);

  // The text is preceded by its length byte and followed by a zero, seven bytes for "hello". The
  // returned pointer is buffer + 1, inside the record's own buffer, so it is good only as long as
  // that buffer.
  uint8_t buffer[] = {5, 'h', 'e', 'l', 'l', 'o', 0};
  QUORstringRecord record{1, buffer, 7, 5, kEncodingUTF8};
  EXPECT_EQ(PluginStringText(&record), reinterpret_cast<const char*>(buffer + 1));
  EXPECT_EQ(PluginStringLength(&record), 5u);
}
