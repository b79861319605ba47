// End-to-end scripts run again through the QvScript members while loops
// give the host its time in different ways: never (background tasks off),
// on every pass (a clock that moves on every reading), and on every pass
// with another script run now and then inside the host's time. Whatever
// the loop passes keep in registers or on the stack must come out the same:
// each run prints what the script's .out file holds.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/PluginRecords.h"
#include "standin/host/Host.h"
#include "standin/win32/Win32Control.h"
#include "support/HostClasses.h"

namespace {

// Runs scripts through a QvScript instance while a yield handler, standing for the host, only
// counts, runs a second script or changes data the loop reads. The parameterised cases take source
// and expected output from files named after the script; the later tests carry their scripts
// inline and give them a context object. Printed messages collect in one global list. The tick
// source and yield handler must be in place before a run, and the fixture removes both afterwards.
const std::string kScriptPlugin = std::string(QUOR_PLUGIN_DIR) + "/QVScript600.so";

std::vector<std::string> gPrints;

void OnPrint(void*, QUORstringRecord* message) { gPrints.push_back(standin::Host::StringBytes(message)); }

DWORD gTick = 0;
// The increment comes before the return, so two readings in a row differ. The count runs on from
// test to test; the change matters, not the value.
DWORD MovesOnEveryReading() { return ++gTick; }

// A file that cannot be opened gives an empty string, not an error, which is why the test checks
// the source before running it.
std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A final newline adds no empty entry, while an empty line in the middle is kept. The result is
// compared with one entry per Print.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Work for the host's time that uses every kind of register and raises.
const char* const kInnerScript =
    "Dim d As Double = 1.5\nDim w As Int64 = 7\nDim s As String\nDim n As Integer\n"
    "For i As Integer = 1 To 40\n  d = d * 1.25 - i / 3\n  w = w * 3 Mod 1000003\n"
    "  s = s + Str(i)\n  n = n Xor (i * 2654435)\nNext\n"
    "Try\n  Dim a(1) As Double\n  a(2) = d\nCatch e As OutOfBoundsException\n  n = n + 1\nEnd Try\n";

// CaseName uses these values as indexes into its name table, so the order here and there must
// agree.
enum class Mode { kBackgroundTasksOff, kHostEveryPass, kInnerRunsInHostTime };

struct Case {
  const char* script;
  Mode mode;
};

// SetUp and TearDown do not ask for the parameter, so plain TEST_F tests can share this fixture
// with the parameterised one.
class LoopYield : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    gPrints.clear();
    ASSERT_TRUE(host.LoadPlugin(kScriptPlugin)) << host.LastError();
    script = host.NewInstance("QvScript");
    ASSERT_NE(script, nullptr);
    ASSERT_TRUE(host.AttachEventHandler(script, "Print", AsPluginCode(&OnPrint)));
  }
  // Handlers capture locals of the test body by reference, and those are gone by now, so the
  // handler is removed before the objects are released.
  void TearDown() override {
    host.SetYieldHandler(nullptr);
    win32standin::SetTickSource(nullptr);
    if (inner != nullptr) host.UnlockObject(inner);
    if (script != nullptr) host.UnlockObject(script);
  }

  void SetSource(void* instance, const std::string& text) {
    QUORstringRecord* source = host.BuildString(text);
    host.WriteProperty(instance, "Source", reinterpret_cast<uint32_t>(source));
    host.UnlockString(source);
  }
  void Run(void* instance) { standin::Host::Call(host.FindMethod("QvScript", "Run()")->function, instance); }

  standin::Host host;
  void* script = nullptr;
  void* inner = nullptr;
};

TEST_P(LoopYield, PrintsWhatTheScriptPrintsWithoutTheHost) {
  const Case& c = GetParam();
  std::string source = FileText(std::string(c.script) + ".qvs");
  ASSERT_FALSE(source.empty()) << c.script;
  int hostCalls = 0;
  int innerRuns = 0;
  bool inInner = false;
  if (c.mode == Mode::kBackgroundTasksOff) {
    source = "#pragma BackgroundTasks False\n" + source;
  } else {
    win32standin::SetTickSource(&MovesOnEveryReading);
  }
  if (c.mode == Mode::kInnerRunsInHostTime) {
    inner = host.NewInstance("QvScript");
    ASSERT_NE(inner, nullptr);
    SetSource(inner, kInnerScript);
  }
  host.SetYieldHandler([&] {
    // The second script has a loop too, and its passes arrive at this same handler. Returning here
    // keeps it from being started inside itself and leaves its yields out of hostCalls.
    if (inInner) return;
    ++hostCalls;
    // The remainder is 1 on calls 1, 38, 75 and so on. Since the first call qualifies, a script
    // that yields even once runs the second script, which the innerRuns check below relies on.
    if (inner == nullptr || hostCalls % 37 != 1) return;
    inInner = true;
    Run(inner);
    inInner = false;
    ++innerRuns;
  });
  SetSource(script, source);
  Run(script);
  EXPECT_EQ(gPrints, Lines(FileText(std::string(c.script) + ".out"))) << c.script;
  if (c.mode == Mode::kBackgroundTasksOff) {
    EXPECT_EQ(hostCalls, 0) << c.script;
  } else {
    EXPECT_GT(hostCalls, 0) << c.script;
  }
  if (c.mode == Mode::kInnerRunsInHostTime) {
    EXPECT_GT(innerRuns, 0) << c.script;
    // The second script raises an out-of-bounds exception and catches it, so its run must still
    // end in state 2.
    EXPECT_EQ(host.ReadProperty(inner, "State"), 2u) << c.script;
  }
}

std::vector<Case> AllCases() {
  std::vector<Case> cases;
  for (const char* script : {"loop_carried", "element_access", "array_moves", "frame_exits", "call_conventions",
                             "name_scopes", "loop_yields", "call_joins", "frame_shapes", "return_values",
                             "for_writes", "array_loop_changes", "float_chains", "sort_orders", "loop_carry",
                             "return_tails", "frame_mix", "loop_registers", "loop_tests", "element_edges",
                             "float_loops", "tail_sums", "tail_kept", "temporaries_nested",
                             "nil_fields", "tail_raises", "cold_ways", "loop_scopes", "goto_into", "rmw_aliases", "loop_after",
                             "nested_loop_arrays"}) {
    for (Mode mode : {Mode::kBackgroundTasksOff, Mode::kHostEveryPass, Mode::kInnerRunsInHostTime}) {
      cases.push_back({script, mode});
    }
  }
  return cases;
}

std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
  const char* modes[] = {"BackgroundTasksOff", "HostEveryPass", "InnerRunsInHostTime"};
  return std::string(info.param.script) + "_" + modes[static_cast<int>(info.param.mode)];
}

INSTANTIATE_TEST_SUITE_P(Scripts, LoopYield, ::testing::ValuesIn(AllCases()), CaseName);

// A host value that changes in the host's time: the loop reads it through
// the context object's accessor on every pass and sees each change.
struct Dial {
  int32_t position;
};

PluginClassDefinition9 gDialClass{};

// The data lies dataOffset bytes into the instance. The definition starts zeroed, so the class has
// to be registered before this gives a usable address.
Dial* DialOf(void* instance) {
  return reinterpret_cast<Dial*>(static_cast<uint8_t*>(instance) + gDialClass.dataOffset);
}
int32_t GetPosition(void* instance, int32_t) { return DialOf(instance)->position; }
void SetPosition(void* instance, int32_t, int32_t value) { DialOf(instance)->position = value; }

int32_t Turn(void* instance, int32_t by) { return DialOf(instance)->position += by; }

const PluginMethod kDialMethods[] = {{AsPluginCode(&Turn), nullptr, "Turn(by As Integer) As Integer", 4}};
const PluginProperty kDialProperties[] = {
    {nullptr, "Position", "Integer", 4, AsPluginCode(&GetPosition), AsPluginCode(&SetPosition), 0, 0, 0, nullptr},
};

TEST_F(LoopYield, AContextValueTheHostChangesIsReadAfreshOnEveryPass) {
  RegisterHostClass(gDialClass, "Dial", sizeof(Dial), kDialMethods, kDialProperties);
  void* dial = host.NewInstance("Dial");
  host.WriteProperty(script, "Context", reinterpret_cast<uint32_t>(dial));
  win32standin::SetTickSource(&MovesOnEveryReading);
  int hostCalls = 0;
  host.SetYieldHandler([&] { DialOf(dial)->position = ++hostCalls * 10; });
  SetSource(script,
            "Dim changes As Integer\nDim last As Integer = Position\nDim local As Integer\n"
            "For i As Integer = 1 To 100\n  local = Position\n  If local <> last Then changes = changes + 1\n"
            "  last = local\nNext\nPosition = Position + 1\nPrint Str(changes) + \" \" + Str(Position)\n");
  Run(script);
  ASSERT_GE(hostCalls, 99);
  // The first pass reads the value the host had before any yield.
  EXPECT_EQ(gPrints, std::vector<std::string>{"99 " + std::to_string(hostCalls * 10 + 1)});
  // Cleared while the test still holds the dial, so the script no longer names it once that
  // reference is given up.
  host.WriteProperty(script, "Context", 0);
  host.UnlockObject(dial);
}

// A script routine that the host calls back in its time, as C code calls a
// comparison it was handed: what it changes is read again on the next pass,
// straight, through a ByRef parameter and through an object's field.
struct Keeper {
  void (*callback)();
};

PluginClassDefinition9 gKeeperClass{};

Keeper* KeeperOf(void* instance) {
  return reinterpret_cast<Keeper*>(static_cast<uint8_t*>(instance) + gKeeperClass.dataOffset);
}
// The routine is called later with no arguments and no result, so the Sub must have that form. Its
// address is of use only while the compiled program exists.
void Keep(void* instance, void* routine) { KeeperOf(instance)->callback = reinterpret_cast<void (*)()>(routine); }

const PluginMethod kKeeperMethods[] = {{AsPluginCode(&Keep), nullptr, "Keep(routine As Ptr)", 4}};
const PluginProperty kKeeperProperties[] = {
    {nullptr, "Unused", "Integer", 4, nullptr, nullptr, 0, 0, 0, nullptr},
};

TEST_F(LoopYield, WhatTheHostsCallbackChangesIsReadAgainOnTheNextPass) {
  // Bump raises the global and the object's field together, so the three loops can expect the same
  // figures. Keep must run before the loop; a yield ahead of it would be counted without calling
  // Bump.
  const char* const kPrelude =
      "Class Tally\n  Dim count As Integer\nEnd Class\nDim g As Integer\nDim t As New Tally\n"
      "Sub Bump()\n  g = g + 1\n  t.count = t.count + 1\nEnd Sub\nKeep(AddressOf Bump)\n";
  struct Watch {
    const char* label;
    const char* source;
  };
  const Watch watches[] = {
      {"global", "Dim changes As Integer\nDim last As Integer = g\nFor i As Integer = 1 To 100\n"
                 "  If g <> last Then changes = changes + 1\n  last = g\nNext\nPrint Str(changes) + \" \" + Str(g)\n"},
      {"ByRef", "Sub Watch(ByRef n As Integer)\n  Dim changes As Integer\n  Dim last As Integer = n\n"
                "  For i As Integer = 1 To 100\n    If n <> last Then changes = changes + 1\n    last = n\n  Next\n"
                "  Print Str(changes) + \" \" + Str(n)\nEnd Sub\nWatch(g)\n"},
      {"field", "Sub Watch()\n  Dim o As Tally = t\n  Dim changes As Integer\n  Dim last As Integer = o.count\n"
                "  For i As Integer = 1 To 100\n    If o.count <> last Then changes = changes + 1\n"
                "    last = o.count\n  Next\n  Print Str(changes) + \" \" + Str(o.count)\nEnd Sub\nWatch()\n"},
  };
  RegisterHostClass(gKeeperClass, "Keeper", sizeof(Keeper), kKeeperMethods, kKeeperProperties);
  void* keeper = host.NewInstance("Keeper");
  host.WriteProperty(script, "Context", reinterpret_cast<uint32_t>(keeper));
  win32standin::SetTickSource(&MovesOnEveryReading);
  int hostCalls = 0;
  host.SetYieldHandler([&] {
    ++hostCalls;
    if (KeeperOf(keeper)->callback != nullptr) KeeperOf(keeper)->callback();
  });
  for (const Watch& w : watches) {
    gPrints.clear();
    hostCalls = 0;
    // Forget the previous program's routine before its source is replaced, so that no yield can
    // call into code that is gone.
    KeeperOf(keeper)->callback = nullptr;
    SetSource(script, std::string(kPrelude) + w.source);
    Run(script);
    EXPECT_GE(hostCalls, 99) << w.label;
    // One Bump per yield makes the final value equal hostCalls: 100 yields print 99 100.
    EXPECT_EQ(gPrints, std::vector<std::string>{"99 " + std::to_string(hostCalls)}) << w.label;
  }
  host.WriteProperty(script, "Context", 0);
  host.UnlockObject(keeper);
}

// The host's callback replaces or shrinks the array that a stepped loop
// writes: the stores after it land in the new array, or raise.
TEST_F(LoopYield, AnArrayTheHostsCallbackReplacesIsTheOneWrittenNext) {
  // Swap acts on its tenth call alone, which comes after the store at 63 when the loop yields once
  // a pass. Assigning spare makes both names refer to one array; Redim instead cuts flags down to
  // upper bound 50.
  const char* const kPrelude =
      "Dim flags() As Boolean\nDim spare() As Boolean\nDim calls As Integer\nDim shrink As Boolean\n"
      "Sub Swap()\n  calls = calls + 1\n  If calls <> 10 Then Return\n"
      "  If shrink Then\n    Redim flags(50)\n  Else\n    flags = spare\n  End If\nEnd Sub\nKeep(AddressOf Swap)\n"
      "Redim flags(1000)\nRedim spare(1000)\n";
  // Indexes 0, 7 and on to 994 make 143 stores. After the swap both counts read the same array,
  // hence 133 twice. After the shrink the stores at 0 to 49 survive, which is 8, and spare has
  // none. The Catch can print j because it is declared outside the loop.
  const char* const kLoop =
      "Dim j As Integer\nTry\n  For j = 0 To 1000 Step 7\n    flags(j) = True\n  Next\n"
      "Catch e As OutOfBoundsException\n  Print \"bounds at \" + Str(j) + \" \" + Str(UBound(flags))\nEnd Try\n"
      "Dim a As Integer\nDim b As Integer\nFor k As Integer = 0 To UBound(flags)\n  If flags(k) Then a = a + 1\nNext\n"
      "For k As Integer = 0 To UBound(spare)\n  If spare(k) Then b = b + 1\nNext\nPrint Str(a) + \" \" + Str(b)\n";
  RegisterHostClass(gKeeperClass, "Keeper", sizeof(Keeper), kKeeperMethods, kKeeperProperties);
  void* keeper = host.NewInstance("Keeper");
  host.WriteProperty(script, "Context", reinterpret_cast<uint32_t>(keeper));
  win32standin::SetTickSource(&MovesOnEveryReading);
  host.SetYieldHandler([&] {
    if (KeeperOf(keeper)->callback != nullptr) KeeperOf(keeper)->callback();
  });
  struct Way {
    const char* setting;
    std::vector<std::string> prints;
  };
  // Ten passes (0 to 63) store into the first array; the swap makes the
  // other 133 land in the spare, the shrink makes the store at 70 raise.
  const Way ways[] = {{"", {"133 133"}}, {"shrink = True\n", {"bounds at 70 50", "8 0"}}};
  for (const Way& way : ways) {
    gPrints.clear();
    KeeperOf(keeper)->callback = nullptr;
    SetSource(script, std::string(kPrelude) + way.setting + kLoop);
    Run(script);
    EXPECT_EQ(gPrints, way.prints) << way.setting;
  }
  host.WriteProperty(script, "Context", 0);
  host.UnlockObject(keeper);
}

}  // namespace
