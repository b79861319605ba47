// Class and control registration: what the host accepts, the offsets and
// event words it writes, and how it reads method tables of each form.
#include "HostServiceAccess.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// The empty bodies don't matter: the tests compare the addresses of these three functions and
// don't call them.
void First() {}
void Second() {}
void Assign() {}

// Each entry holds function, assign function, declaration and a flags word. The flags are 4 rather
// than 0 so that a flags value that was read can be told from one that was filled in.
const PluginMethod kFourWordMethods[] = {
    {&First, nullptr, "First()", 4},
    {&Second, &Assign, "Second(i As Integer) As Integer", 4},
};
// The same two entries without the flags word. A host that stepped through this table four words
// at a time would take &Second for the flags of the first entry and lose its place from there on.
const PluginMethod3 kThreeWordMethods[] = {
    {&First, nullptr, "First()"},
    {&Second, &Assign, "Second(i As Integer) As Integer"},
};

// Value initialisation leaves the offsets, counts and pointers at zero, and the tests read a zero
// dataOffset as "the host wrote nothing". The host keeps the record's address, so a record must
// outlive the lookups made on it.
PluginClassDefinition9 ClassRecord(const char* name, const char* superName = nullptr) {
  PluginClassDefinition9 definition{};
  definition.version = kInterfaceVersion9;
  definition.name = name;
  definition.superName = superName;
  return definition;
}

class HostRegistration : public ::testing::Test {
 protected:
  // Takes an untyped pointer because version 5 and version 9 records go through the same service.
  void Register(void* definition) { registerClass(definition); }

  standin::Host host;
  // Declared after host, so the host is constructed before the service is looked up.
  void (*registerClass)(void*) = HostService<void (*)(void*)>("PluginRegisterClass");
};

TEST_F(HostRegistration, WritesNonZeroDataOffsetsSubclassAfterSuperclass) {
  PluginClassDefinition9 base = ClassRecord("Base");
  base.dataSize = 12;
  PluginClassDefinition9 derived = ClassRecord("Derived", "Base");
  derived.dataSize = 3;
  Register(&base);
  Register(&derived);
  EXPECT_THAT(host.RegistrationErrors(), IsEmpty());
  EXPECT_THAT(host.RegisteredNames(), ElementsAre("Base", "Derived"));
  // Zero is what ClassRecord left there, so any other value shows that the host filled it in.
  EXPECT_NE(base.dataOffset, 0u);
  // The derived data must start at least 12 bytes after the base data. The check is not for
  // equality, so the host may leave a gap between the two.
  EXPECT_GE(derived.dataOffset, base.dataOffset + base.dataSize);
}

// The first event of both classes has the same declaration, so the test fails if words are handed
// out by declaration text or restart with each class.
TEST_F(HostRegistration, GivesEveryEventItsOwnWord) {
  PluginEvent events[] = {{"Print(msg As String)", 0}, {"Input(p As String) As String", 0}};
  PluginClassDefinition9 a = ClassRecord("A");
  a.events = events;
  a.eventCount = 2;
  PluginEvent otherEvents[] = {{"Print(msg As String)", 0}};
  PluginClassDefinition9 b = ClassRecord("B");
  b.events = otherEvents;
  b.eventCount = 1;
  Register(&a);
  Register(&b);
  EXPECT_NE(events[0].systemUse, 0u);
  EXPECT_NE(events[0].systemUse, events[1].systemUse);
  EXPECT_NE(otherEvents[0].systemUse, events[0].systemUse);
  EXPECT_NE(otherEvents[0].systemUse, events[1].systemUse);
}

TEST_F(HostRegistration, RefusesWhatAHostWouldNotKnow) {
  PluginClassDefinition9 unknownSuper = ClassRecord("Orphan", "NoSuchClass");
  PluginClassDefinition9 unknownInterface = ClassRecord("Odd");
  unknownInterface.interfaces = "INoSuchInterface";
  PluginClassDefinition9 first = ClassRecord("Twice");
  PluginClassDefinition9 second = ClassRecord("Twice");
  PluginClassDefinition9 badVersion = ClassRecord("Seven");
  badVersion.version = 7;
  // The order matters for the two records named "Twice": the first is accepted and only the second
  // is a duplicate. Five records therefore give one registered name and four errors.
  for (auto* definition : {&unknownSuper, &unknownInterface, &first, &second, &badVersion})
    Register(definition);
  EXPECT_THAT(host.RegisteredNames(), ElementsAre("Twice"));
  EXPECT_EQ(host.RegistrationErrors().size(), 4u);
  // A refused record is left as it was, with its offset still zero.
  EXPECT_EQ(unknownSuper.dataOffset, 0u);
  EXPECT_EQ(second.dataOffset, 0u);
}

TEST_F(HostRegistration, KnowsTheHostClassesAndTheEncryptionInterface) {
  PluginClassDefinition5 cipher{};
  cipher.version = kInterfaceVersion5;
  cipher.name = "Cipher";
  cipher.interfaces = "IEncryptionAlgorithm";
  Register(&cipher);
  PluginClassDefinition9 error = ClassRecord("MyError", "stackOverflowException");
  Register(&error);
  EXPECT_THAT(host.RegistrationErrors(), IsEmpty());
  for (const char* name : {"RuntimeException", "OutOfBoundsException", "stackOverflowException",
                           "QvScriptException", "QvScriptAlreadyRunningException"})
    EXPECT_NE(host.FindClass(name), nullptr) << name;
  // Two steps up: MyError to stackOverflowException, then to RuntimeException.
  EXPECT_EQ(host.FindClass("MyError")->super->super->name, "RuntimeException");
}

TEST_F(HostRegistration, RegisteredClassShadowsTheBuiltInOfThatName) {
  PluginClassDefinition9 own = ClassRecord("QvScriptException", "RuntimeException");
  Register(&own);
  // Comparing the record's address tells the plug-in's class from the built-in, since both answer
  // to the same name.
  EXPECT_EQ(host.FindClass("QvScriptException")->definition, &own);
}

TEST_F(HostRegistration, ControlGetsItsDataOffsetAndEventWords) {
  PluginEvent events[] = {{"Change()", 0}};
  PluginControlDefinition control{};
  control.version = kInterfaceVersion8;
  control.name = "Gauge";
  control.dataSize = 8;
  control.methods = kFourWordMethods;
  control.methodCount = 2;
  control.events = events;
  control.eventCount = 1;
  HostService<void (*)(PluginControlDefinition*)>("PluginRegisterControl")(&control);
  EXPECT_THAT(host.RegisteredNames(), ElementsAre("Gauge"));
  EXPECT_NE(control.dataOffset, 0u);
  EXPECT_NE(events[0].systemUse, 0u);
  // A method is found by the start of its declaration. Including the parenthesis keeps a longer
  // name that begins with "Second" from matching.
  EXPECT_EQ(host.FindMethod("Gauge", "Second(")->flags, 4u);
}

struct MethodFormCase {
  double hostVersion;
  bool threeWordRecord;  // a version 5 record, or what an old host was given
};

class MethodTableForm : public HostRegistration,
                        public ::testing::WithParamInterface<MethodFormCase> {};

TEST_P(MethodTableForm, HostReadsTheEntriesInOrder) {
  host.SetHostVersion(GetParam().hostVersion);
  PluginClassDefinition9 definition = ClassRecord("Methods");
  PluginClassDefinition5 old{};
  old.version = kInterfaceVersion5;
  old.name = "Methods";
  // A host at or above kFourWordMethodHostVersion gets three-word entries through a version 5
  // record. Below that version, a version 9 record carries them instead.
  if (GetParam().threeWordRecord && GetParam().hostVersion >= kFourWordMethodHostVersion) {
    old.methods = kThreeWordMethods;
    old.methodCount = 2;
    Register(&old);
  } else if (GetParam().threeWordRecord) {
    // The record still says version 9, so its version cannot reveal the shorter entries; the host
    // has to go by its own version. The cast only gets the table past the field's type.
    definition.methods = reinterpret_cast<const PluginMethod*>(kThreeWordMethods);
    definition.methodCount = 2;
    Register(&definition);
  } else {
    definition.methods = kFourWordMethods;
    definition.methodCount = 2;
    Register(&definition);
  }
  const standin::ClassInfo* info = host.FindClass("Methods");
  ASSERT_NE(info, nullptr);
  ASSERT_EQ(info->methods.size(), 2u);
  EXPECT_EQ(info->methods[0].function, &First);
  // The second entry is the one that shows a wrong step size, because the first starts at the same
  // address in either form.
  EXPECT_STREQ(info->methods[1].declaration, "Second(i As Integer) As Integer");
  EXPECT_EQ(info->methods[1].assign, &Assign);
  // Three-word entries have no flags to read, so the host reports 0 for them.
  EXPECT_EQ(info->methods[1].flags, GetParam().threeWordRecord ? 0u : 4u);
  EXPECT_EQ(host.FindMethod("Methods", "Second(")->function, &Second);
  EXPECT_EQ(host.FindMethod("Methods", "Third("), nullptr);
}

// Both forms are tried on a recent host and on an old one. Versions 5.9 and 5.89 lie close
// together, yet the first is given four-word entries and the second three-word ones.
INSTANTIATE_TEST_SUITE_P(Forms, MethodTableForm,
                         ::testing::Values(MethodFormCase{2006.05, false},
                                           MethodFormCase{5.9, false},
                                           MethodFormCase{2006.05, true},
                                           MethodFormCase{5.89, true}));

}  // namespace
