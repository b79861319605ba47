// QVScript600 loaded into the stand-in host: what it announces and
// registers, and the version gate that decides whether it registers.
#include "standin/host/Host.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cmath>
#include <optional>
#include <string>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

const std::string kScriptPlugin = std::string(QUOR_PLUGIN_DIR) + "/QVScript600.so";

// ClassInfo holds the record as an untyped pointer, so this cast is right only for classes
// registered with a version 9 record. The result refers to the plug-in's own record, not to a
// copy.
const PluginClassDefinition9& Definition(const standin::ClassInfo* info) {
  return *static_cast<const PluginClassDefinition9*>(info->definition);
}

// Copies the declarations into strings so that matchers compare their text and not the pointers.
std::vector<std::string> Names(const PluginEvent* events, uint32_t count) {
  std::vector<std::string> names;
  for (uint32_t i = 0; i < count; ++i) names.push_back(events[i].declaration);
  return names;
}

// The order is part of the contract: a host refuses a class whose superclass it does not know yet,
// so QvScriptException has to come before QvScriptAlreadyRunningException.
TEST(ScriptPluginLoad, AnnouncesVersion9AndRegistersItsThreeClassesInOrder) {
  standin::Host host;
  // An assertion, because the checks below look up classes and follow the pointers they get; after
  // a failed load those could be null.
  ASSERT_TRUE(host.LoadPlugin(kScriptPlugin)) << host.LastError();
  EXPECT_THAT(host.AnnouncedVersions(), ElementsAre(9));
  EXPECT_THAT(host.RegistrationErrors(), IsEmpty());
  ASSERT_THAT(host.RegisteredNames(),
              ElementsAre("QvScript", "QvScriptException", "QvScriptAlreadyRunningException"));
  for (const char* name : {"QvScript", "QvScriptException", "QvScriptAlreadyRunningException"}) {
    const PluginClassDefinition9& definition = Definition(host.FindClass(name));
    EXPECT_EQ(definition.version, 9u) << name;
    EXPECT_EQ(definition.flags, 4u) << name;
  }
  EXPECT_STREQ(Definition(host.FindClass("QvScriptException")).superName, "RuntimeException");
  // Comparing the class entries, not just the names, shows that the host linked the subclass to
  // the plug-in's own exception class.
  EXPECT_EQ(host.FindClass("QvScriptAlreadyRunningException")->super,
            host.FindClass("QvScriptException"));
}

TEST(ScriptPluginLoad, QvScriptClassHasItsMembersInTheirFixedOrder) {
  standin::Host host;
  ASSERT_TRUE(host.LoadPlugin(kScriptPlugin)) << host.LastError();
  const standin::ClassInfo* info = host.FindClass("QvScript");
  // The last property sits at offset 20 and takes one 4-byte word, which gives 24.
  EXPECT_EQ(info->dataSize, 24u);
  ASSERT_EQ(info->propertyCount, 5u);
  const char* expectedProperties[][2] = {{"State", "Integer"},
                                         {"CurrentLineNumber", "Integer"},
                                         {"Source", "String"},
                                         {"EncodingFont", "String"},
                                         {"Context", "Object"}};
  // For properties the host accesses as fields, the parameter is the byte offset in the instance
  // data. The offsets don't follow the property order: Source is at 4, before CurrentLineNumber at
  // 8, and no property covers offset 12.
  const uint32_t expectedParameters[] = {0, 8, 4, 16, 20};
  for (uint32_t i = 0; i < 5; ++i) {
    EXPECT_STREQ(info->properties[i].name, expectedProperties[i][0]);
    EXPECT_STREQ(info->properties[i].type, expectedProperties[i][1]);
    EXPECT_EQ(info->properties[i].parameter, expectedParameters[i]);
    // The getter is a marker instead of a routine: it tells the host to read the field at the
    // offset itself.
    EXPECT_EQ(info->properties[i].getter, HostAccessesField());
  }
  EXPECT_EQ(info->properties[1].setter, nullptr);  // CurrentLineNumber is read-only
  ASSERT_EQ(info->methods.size(), 3u);
  EXPECT_STREQ(info->methods[0].declaration, "Run()");
  EXPECT_STREQ(info->methods[1].declaration, "Reset()");
  EXPECT_STREQ(info->methods[2].declaration, "Precompile()");
  for (const standin::MethodView& method : info->methods) EXPECT_EQ(method.flags, 4u);
  EXPECT_THAT(Names(info->events, info->eventCount),
              ElementsAre("Input(prompt As String) As String", "Print(msg As String)",
                          "CompilerError(line As Integer, errorNumber As Integer, errorMsg As String)",
                          "RuntimeError(line As Integer, error As RuntimeException)"));
}

TEST(ScriptPluginLoad, NewScriptReadsIdleAndEmpty) {
  standin::Host host;
  ASSERT_TRUE(host.LoadPlugin(kScriptPlugin)) << host.LastError();
  void* script = host.NewInstance("QvScript");
  ASSERT_NE(script, nullptr);
  // A zero word stands for the number 0 in the integer properties and for a null pointer in the
  // string and object ones, so one comparison serves them all.
  for (const char* property : {"State", "CurrentLineNumber", "Source", "EncodingFont", "Context"})
    EXPECT_EQ(host.ReadProperty(script, property), 0u) << property;
  // Nothing is checked on the result; the point is that Run returns when no source has been set.
  standin::Host::Call(host.FindMethod("QvScript", "Run()")->function, script);
  host.UnlockObject(script);
  // Unlocking dropped the only reference the test held, so a count above zero would mean that
  // creating or running the script left a reference behind.
  EXPECT_EQ(host.LiveObjectCount(), 0u);
}

TEST(ScriptPluginLoad, HostWithoutVersionAnnouncementStillGetsTheClasses) {
  standin::Host host;
  // The service has to go before the load, because the plug-in announces its version while it is
  // being loaded.
  host.RemoveService("RegisterPluginVersion");
  ASSERT_TRUE(host.LoadPlugin(kScriptPlugin)) << host.LastError();
  EXPECT_THAT(host.AnnouncedVersions(), IsEmpty());
  EXPECT_EQ(host.RegisteredNames().size(), 3u);
}

TEST(ScriptPluginLoad, UnloadedWithItsHost) {
  {
    // The inner scope destroys the host before the library is looked for.
    standin::Host host;
    ASSERT_TRUE(host.LoadPlugin(kScriptPlugin)) << host.LastError();
  }
  // With RTLD_NOLOAD, dlopen loads nothing and returns a handle only if the library is still in
  // the process. Null therefore proves it is gone. A handle left open by another test would make
  // this fail, so each dlopen here needs its dlclose.
  EXPECT_EQ(dlopen(kScriptPlugin.c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr);
}

// The run-time entries and the engine's own entries that generated code and
// the host reach by link name.
const char* const kExportedEntries[] = {
    "BitwiseAnd", "BitwiseOr", "BitwiseXor", "InputEntry",
    "LockCFString", "LockWString",
    "PrintEntry", "RaiseExceptionClass",
    "RaiseIllegalCastException", "RaiseNilObjectException", "RaiseOutOfBoundsException",
    "RaiseOutOfMemoryException", "RemoteDebuggerStartup", "RuntimeACos", "RuntimeASin",
    "RuntimeATan", "RuntimeATan2", "RuntimeAbs", "RuntimeAddString", "RuntimeAppendString",
    "RuntimeCMY", "RuntimeCeil", "RuntimeCheckCast", "RuntimeCheckStack", "RuntimeClassOf", "RuntimeCos",
    "RuntimeCvtCurrencyToReal64", "RuntimeCvtCurrencyToSInt32", "RuntimeCvtCurrencyToSInt64",
    "RuntimeCvtCurrencyToUInt32", "RuntimeCvtCurrencyToUInt64", "RuntimeCvtReal32ToCurrency",
    "RuntimeCvtReal32ToSInt32", "RuntimeCvtReal32ToSInt64", "RuntimeCvtReal32ToUInt32",
    "RuntimeCvtReal32ToUInt64", "RuntimeCvtReal64ToCurrency", "RuntimeCvtReal64ToSInt32",
    "RuntimeCvtReal64ToSInt64", "RuntimeCvtReal64ToUInt32", "RuntimeCvtReal64ToUInt64",
    "RuntimeCvtSInt32ToCurrency", "RuntimeCvtSInt32ToReal64", "RuntimeCvtSInt64ToCurrency",
    "RuntimeCvtSInt64ToReal64", "RuntimeCvtUInt32ToCurrency", "RuntimeCvtUInt32ToReal64",
    "RuntimeCvtUInt64ToCurrency", "RuntimeCvtUInt64ToReal64", "RuntimeDebugEntry",
    "RuntimeDivCurrency", "RuntimeDivSInt64", "RuntimeDivUInt64",
    "RuntimeExit", "RuntimeExp", "RuntimeFloor", "RuntimeGetStructureContents",
    "RuntimeGetStructureString", "RuntimeHSV", "RuntimeInit", "RuntimeLockObject",
    "RuntimeLockString", "RuntimeLockUnlockObjects", "RuntimeLockUnlockStrings", "RuntimeLog",
    "RuntimeLookupInterfaceVtable", "RuntimeModSInt64", "RuntimeModUInt64", "RuntimeMulCurrency",
    "RuntimeMulSInt64", "RuntimeMulUInt64", "RuntimeNewClass", "RuntimeNewObject",
    "RuntimeNewVtable", "RuntimeObjectIsa", "RuntimePow", "RuntimeRGB", "RuntimeRaiseException",
    "RuntimeRaiseFunctionNotFoundException", "RuntimeRegisterClass", "RuntimeReraiseException",
    "RuntimeRound", "RuntimeSetStructureString", "RuntimeSetStructureWString",
    "RuntimeShiftLeftInt64", "RuntimeShiftRightInt64", "RuntimeSign", "RuntimeSin", "RuntimeSqrt",
    "RuntimeTan", "RuntimeUnhandledException", "RuntimeUnlockObject", "RuntimeUnlockString",
    "StringFromCFString", "StringFromCString", "StringFromOSType",
    "StringFromPString", "StringFromWString", "StringToCFString", "StringToCString",
    "StringToOSType", "StringToPString", "StringToWString", "SwapCFStringLocks",
    "SwapWStringLocks", "UnlockCFString", "UnlockWString",
    "YieldEntry", "readColorBlue", "readColorCyan", "readColorGreen", "readColorHue",
    "readColorMagenta", "readColorRed", "readColorSaturation", "readColorValue",
    "readColorYellow", "rnd", "srnd",
};

TEST(ScriptPluginLoad, ExportsEveryRunTimeEntryUnderItsLinkName) {
  // Opened directly, with no Host, so only the exported symbols are examined. RTLD_LOCAL keeps
  // them out of the lookups of other libraries, and dlsym finds them through the handle.
  void* library = dlopen(kScriptPlugin.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  // A name is found only if it is exported exactly as spelled, so an entry that lost its C linkage
  // would show up here under its own name.
  for (const char* name : kExportedEntries) EXPECT_NE(dlsym(library, name), nullptr) << name;
  // The host's services of the same names are not the engine's to give.
  EXPECT_EQ(dlsym(library, "QUORYieldToQV"), nullptr);
  dlclose(library);
}

TEST(ScriptPluginLoad, MissingLibraryIsReported) {
  standin::Host host;
  EXPECT_FALSE(host.LoadPlugin(std::string(QUOR_PLUGIN_DIR) + "/NoSuchPlugin.so"));
  EXPECT_FALSE(host.LastError().empty());
}

// One host configuration and the outcome expected from it. An empty optional means that the
// service is removed, which is not the same as a service that answers 0 or false.
struct GateCase {
  const char* label;
  std::optional<double> version;    // nullopt: the host has no version service
  std::optional<bool> inRuntime;    // nullopt: the host has no "QUORinRuntime"
  bool registered;
  int versionAsks;                  // the stub caches an answer, re-asks a missing one
};

class ScriptRegistrationGate : public ::testing::TestWithParam<GateCase> {};

TEST_P(ScriptRegistrationGate, RegistersAllOrNothing) {
  const GateCase& c = GetParam();
  standin::Host host;
  // The host has to be set up completely before LoadPlugin, since the gate is decided during the
  // load.
  if (c.version)
    host.SetHostVersion(*c.version);
  else
    host.RemoveService("QUORGetQVVersion");
  if (c.inRuntime)
    host.SetInRuntime(*c.inRuntime);
  else
    host.RemoveService("QUORinRuntime");
  ASSERT_TRUE(host.LoadPlugin(kScriptPlugin)) << host.LastError();
  // There is no partial result: either all three classes are registered or none is. A refused
  // registration does not make the load itself fail.
  if (c.registered)
    EXPECT_EQ(host.RegisteredNames().size(), 3u);
  else
    EXPECT_THAT(host.RegisteredNames(), IsEmpty());
  // One question is enough when the service exists, because its address is kept. A missing service
  // is looked up again at the next call, which gives 2.
  EXPECT_EQ(host.ResolverAsks("QUORGetQVVersion"), c.versionAsks);
}

// From 2006.05 on the classes are registered even when the host reports being in the runtime. From
// 5.9 up to that version they are registered only when it does not; a missing runtime service
// counts as "not in the runtime". Below 5.9, as with 5.89, and without a version service nothing
// is registered. NaN compares false with every number, so it is not caught as too old, nor
// accepted as recent, and behaves like 2006.04. The labels become test names, so they must be
// unique and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    HostVersions, ScriptRegistrationGate,
    ::testing::Values(GateCase{"Recent_InRuntime", 2006.05, true, true, 1},
                      GateCase{"Recent", 2006.05, false, true, 1},
                      GateCase{"Older_InRuntime", 2006.04, true, false, 1},
                      GateCase{"Older", 2006.04, false, true, 1},
                      GateCase{"Older_NoRuntimeService", 2006.04, std::nullopt, true, 1},
                      GateCase{"Oldest", 5.9, false, true, 1},
                      GateCase{"TooOld", 5.89, false, false, 1},
                      GateCase{"NoVersionService", std::nullopt, false, false, 2},
                      GateCase{"NotANumber", NAN, false, true, 1},
                      GateCase{"NotANumber_InRuntime", NAN, true, false, 1}),
    [](const ::testing::TestParamInfo<GateCase>& info) { return std::string(info.param.label); });

}  // namespace
