// What the stand-in offers a script engine beyond the host services: the
// engine's own exports handed back for run-time link names, routines of
// shared libraries for Declare, and the members of a class as the member
// services deliver them.
#include "HostServiceAccess.h"
#include "standin/host/ClassMembers.h"
#include "standin/host/RuntimeServices.h"
#include "standin/host/ScriptText.h"
#include "support/HostClasses.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

const std::string kScriptPlugin = std::string(QUOR_PLUGIN_DIR) + "/QVScript600.so";

TEST(RunTimeNames, EngineExportsAnswerForTheirLinkNamesAndServicesStayTheHosts) {
  standin::Host host;
  ASSERT_TRUE(host.LoadPlugin(kScriptPlugin)) << host.LastError();
  // RTLD_NOLOAD returns the copy that the host already loaded, so the addresses compared below
  // come from the same image. The call still adds a reference, which the dlclose at the end gives
  // back.
  void* engine = dlopen(kScriptPlugin.c_str(), RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(engine, nullptr);
  // The resolver must hand back the engine's own address, not a wrapper with the same effect.
  for (const char* name : {"RuntimeSqrt", "RuntimeRGB", "rnd", "RuntimeLockString"})
    EXPECT_EQ(HostService<void*>(name), dlsym(engine, name)) << name;
  // The host's raise and yield, never the engine's entries.
  EXPECT_NE(HostService<void*>("RuntimeRaiseException"), dlsym(engine, "RuntimeRaiseException"));
  // Calling the service and reading the host's counter shows that the yield reaches this host.
  HostService<void (*)()>("QUORYieldToQV")();
  EXPECT_EQ(host.YieldCount(), 1);
  // Neither the plug-in's entry nor what its own libraries define.
  EXPECT_EQ(HostService<void*>("QUORPluginMain"), nullptr);
  // dlsym on a library handle also searches the libraries it depends on, so a plain lookup would
  // find strlen in the C library. The resolver has to filter such finds out.
  EXPECT_EQ(HostService<void*>("strlen"), nullptr);
  // Built-in functions the engine does not export are the stand-in's.
  EXPECT_NE(HostService<void*>("StringDBCSLeft"), nullptr);
  // Confirms the premise of the check above: the address found there cannot have come from the
  // engine.
  EXPECT_EQ(dlsym(engine, "StringDBCSLeft"), nullptr);
  dlclose(engine);
}

struct CandidateCase {
  const char* declared;
  const char* plain;
};

// A name that already contains ".so" is kept, path included. Otherwise a ".dll" ending is dropped
// in either case and the rest is wrapped: "user32.dll" becomes "user32" and then "libuser32.so".
TEST(DeclareLibraries, NamesMapToSharedObjects) {
  const CandidateCase cases[] = {{"libc.so.6", "libc.so.6"},
                                 {"/lib/i386-linux-gnu/libm.so.6", "/lib/i386-linux-gnu/libm.so.6"},
                                 {"m", "libm.so"},
                                 {"user32.dll", "libuser32.so"},
                                 {"Z.DLL", "libZ.so"}};
  for (const CandidateCase& c : cases) EXPECT_EQ(standin::SharedObjectCandidate(c.declared, false), c.plain);
  std::string numbered = standin::SharedObjectCandidate("m", true);
  // Only the prefix is checked, so the test does not depend on a particular version number.
  EXPECT_EQ(numbered.rfind("libm.so.", 0), 0u) << numbered;
  // A name that is already a shared object has no numbered form to try, which the empty string
  // reports.
  EXPECT_EQ(standin::SharedObjectCandidate("libc.so.6", true), "");
}

TEST(DeclareLibraries, RoutinesAreLoadedOrAnsweredWithZero) {
  standin::Host host;
  using Load = void* (*)(QUORstringRecord*, QUORstringRecord*);
  Load load = HostService<Load>("LoadFunctionPointerFromLibrary");
  ASSERT_NE(load, nullptr);
  // Wraps the two C strings for one lookup. The loader does not take over its arguments, so both
  // are freed here once the address is known.
  auto call = [&](const char* function, const char* library) {
    QUORstringRecord* f = standin::NewScriptString(function);
    QUORstringRecord* l = standin::NewScriptString(library);
    void* address = load(f, l);
    std::free(f);
    std::free(l);
    return address;
  };
  // The address is called as well as checked for null, which shows that it really is the routine
  // asked for.
  auto strlenAt = reinterpret_cast<size_t (*)(const char*)>(call("strlen", "libc.so.6"));
  ASSERT_NE(strlenAt, nullptr);
  EXPECT_EQ(strlenAt("four"), 4u);
  auto cosAt = reinterpret_cast<double (*)(double)>(call("cos", "m"));
  ASSERT_NE(cosAt, nullptr);
  EXPECT_EQ(cosAt(0), 1.0);
  // The short name "m" and the full file name must lead to the same library, hence to the same
  // address.
  EXPECT_EQ(call("cos", "libm.so.6"), reinterpret_cast<void*>(cosAt));
  // An unknown routine, an unknown library and an empty routine name all give null instead of
  // raising an error.
  EXPECT_EQ(call("no_such_routine", "libc.so.6"), nullptr);
  EXPECT_EQ(call("strlen", "no_such_library"), nullptr);
  EXPECT_EQ(call("", "libc.so.6"), nullptr);
}

// A declaration with a return type becomes a Function and one without becomes a Sub. A scope word
// such as "private" stays in front, and self goes ahead of the existing parameters. "Close" has no
// parentheses, so a parameter list is made for it.
TEST(MemberDeclarations, NameTheObjectFirst) {
  EXPECT_EQ(standin::MethodDeclarationWithSelf("QvScript", "Run()"), "Sub Run(self As QvScript)");
  EXPECT_EQ(standin::MethodDeclarationWithSelf("Serpent", "Encrypt(data as String) As String"),
            "Function Encrypt(self As Serpent, data as String) As String");
  EXPECT_EQ(standin::MethodDeclarationWithSelf("C", "Close"), "Sub Close(self As C)");
  EXPECT_EQ(standin::MethodDeclarationWithSelf("C", "private Hide(n As Integer)"),
            "private Sub Hide(self As C, n As Integer)");
}

// A context class as a test plug-in registers it.
struct Counter {
  int32_t count;
  QUORstringRecord* label;
  double ratio;
  uint8_t enabled;
};

// Kept at namespace scope because the host writes dataOffset into it on registration, and
// CounterOf, a free function, has to read it later.
PluginClassDefinition9 gCounterClass{};

// The instance pointer addresses the whole object; the Counter fields start dataOffset bytes in.
// The result is meaningful only after the class has been registered.
Counter* CounterOf(void* instance) {
  return reinterpret_cast<Counter*>(static_cast<uint8_t*>(instance) + gCounterClass.dataOffset);
}

// Returns the new total, not the amount added.
int32_t AddTo(void* instance, int32_t n) { return CounterOf(instance)->count += n; }
// The parameter comes from the property table, where "Doubled" sets it to 2, so one getter could
// serve several factors.
uint32_t DoubledCount(void* instance, uint32_t parameter) { return CounterOf(instance)->count * parameter; }

const PluginMethod kCounterMethods[] = {
    {AsPluginCode(&AddTo), nullptr, "Add(n As Integer) As Integer", 4},
};

// For field properties the parameter is the offset inside Counter; for "Doubled" it is a plain
// number passed to its getter. "Enabled" and "Doubled" have no setter and are read-only. "Ratio"
// is here to test a field type that gets no accessor.
const PluginProperty kCounterProperties[] = {
    {nullptr, "Count", "Integer", 6, HostAccessesField(), HostAccessesField(), offsetof(Counter, count), 0, 0, nullptr},
    {nullptr, "Label", "String", 4, HostAccessesField(), HostAccessesField(), offsetof(Counter, label), 0, 0, nullptr},
    {nullptr, "Ratio", "Double", 6, HostAccessesField(), HostAccessesField(), offsetof(Counter, ratio), 0, 0, nullptr},
    {nullptr, "Enabled", "Boolean", 6, HostAccessesField(), nullptr, offsetof(Counter, enabled), 0, 0, nullptr},
    {nullptr, "Doubled", "Integer", 4, AsPluginCode(&DoubledCount), nullptr, 2, 0, 0, nullptr},
};

class ClassMembers : public ::testing::Test {
 protected:
  // Registration comes first because it fills in the record from which the instance is made. Each
  // test has its own host, so the shared record is registered anew every time.
  void SetUp() override {
    RegisterHostClass(gCounterClass, "Counter", sizeof(Counter), kCounterMethods, kCounterProperties);
    object = host.NewInstance("Counter");
    ASSERT_NE(object, nullptr);
  }
  // The class has no destructor: the field's string is released here, as
  // a plug-in's destructor releases its own.
  void TearDown() override {
    // Has to come before the object is unlocked, since the label pointer lives in the instance. In
    // tests that set no label it is still null.
    host.UnlockString(CounterOf(object)->label);
    host.UnlockObject(object);
  }

  struct Delivered {
    bool given = false;
    PluginCode getter = nullptr, setter = nullptr;
    uint32_t parameter = 0;
    std::string declaration;
  };
  // Asks the member service for one property. The fields of the result start out null or zero, so
  // a missing setter can be recognised. The declaration's text is copied before the record is
  // unlocked, so the caller has nothing to release.
  Delivered Property(int32_t index) {
    Delivered d;
    QUORstringRecord* declaration = nullptr;
    d.given = HostService<bool (*)(const void*, int32_t, PluginCode*, PluginCode*, uint32_t*, QUORstringRecord**)>(
        "QUORGetClassProperty")(&gCounterClass, index, &d.getter, &d.setter, &d.parameter, &declaration);
    d.declaration = standin::Host::StringBytes(declaration);
    host.UnlockString(declaration);
    return d;
  }

  standin::Host host;
  void* object = nullptr;
};

TEST_F(ClassMembers, MethodsComeWithTheirEntryAndASelfParameter) {
  EXPECT_EQ(HostService<int32_t (*)(const void*)>("QUORCountClassMethods")(&gCounterClass), 1);
  PluginCode entry = nullptr;
  QUORstringRecord* declaration = nullptr;
  auto get = HostService<bool (*)(const void*, int32_t, PluginCode*, QUORstringRecord**)>("QUORGetClassMethod");
  ASSERT_TRUE(get(&gCounterClass, 0, &entry, &declaration));
  EXPECT_EQ(standin::Host::StringBytes(declaration), "Function Add(self As Counter, n As Integer) As Integer");
  // The declaration arrives with one reference that belongs to the caller, which is why it is
  // unlocked next.
  EXPECT_EQ(declaration->refCount, 1u);
  host.UnlockString(declaration);
  // A new instance starts with a count of 0, so adding 5 returns 5. The object is passed as the
  // first argument, matching the self parameter in the declaration.
  EXPECT_EQ(reinterpret_cast<int32_t (*)(void*, int32_t)>(entry)(object, 5), 5);
  // The class has one method, so index 1 is just past the end and must be refused.
  EXPECT_FALSE(get(&gCounterClass, 1, &entry, &declaration));
}

TEST_F(ClassMembers, FieldPropertiesGetRealAccessorsNeverTheMarker) {
  // The count covers the whole table, including "Ratio", which is refused when asked for. A caller
  // must therefore check the result for every index.
  EXPECT_EQ(HostService<int32_t (*)(const void*)>("QUORCountClassProperties")(&gCounterClass), 5);
  Delivered count = Property(0);
  ASSERT_TRUE(count.given);
  EXPECT_EQ(count.declaration, "Count As Integer");
  EXPECT_NE(count.getter, HostAccessesField());
  EXPECT_NE(count.setter, HostAccessesField());
  // Accessors take the object and the delivered parameter, then the value for a setter. The 41
  // stored here is also what the "Doubled" check at the end relies on.
  reinterpret_cast<void (*)(void*, uint32_t, uint32_t)>(count.setter)(object, count.parameter, 41);
  EXPECT_EQ(CounterOf(object)->count, 41);
  EXPECT_EQ(reinterpret_cast<uint32_t (*)(void*, uint32_t)>(count.getter)(object, count.parameter), 41u);

  Delivered label = Property(1);
  ASSERT_TRUE(label.given);
  QUORstringRecord* text = standin::NewScriptString("tag");
  reinterpret_cast<void (*)(void*, uint32_t, QUORstringRecord*)>(label.setter)(object, label.parameter, text);
  // Freed outright, not unlocked, so the field read next is valid only if the setter stored a
  // record of its own.
  std::free(text);
  EXPECT_EQ(standin::Host::StringBytes(CounterOf(object)->label), "tag");
  QUORstringRecord* read = reinterpret_cast<QUORstringRecord* (*)(void*, uint32_t)>(label.getter)(object, label.parameter);
  EXPECT_EQ(standin::Host::StringBytes(read), "tag");
  // The getter returns a separate record that the caller must free; the field keeps its own.
  EXPECT_NE(read, CounterOf(object)->label);
  std::free(read);

  EXPECT_FALSE(Property(2).given);  // no accessor for a Double field

  Delivered enabled = Property(3);
  ASSERT_TRUE(enabled.given);
  // A read-only property is still delivered, with the missing setter passed on as null.
  EXPECT_EQ(enabled.setter, nullptr);

  Delivered doubled = Property(4);
  ASSERT_TRUE(doubled.given);
  EXPECT_EQ(doubled.parameter, 2u);
  // The count of 41 times the parameter 2 gives 82, so both the instance and the parameter reached
  // the getter.
  EXPECT_EQ(reinterpret_cast<uint32_t (*)(void*, uint32_t)>(doubled.getter)(object, doubled.parameter), 82u);
}

}  // namespace
