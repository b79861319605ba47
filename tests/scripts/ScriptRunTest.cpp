// Scripts compiled and run by the QVScript600 plug-in in the stand-in host,
// through the QvScript members a host program uses: output and input, the
// compile and run errors with the states they leave, runs repeated, reset
// and precompiled, changes refused while running, a context object, and
// bad input: empty, huge, garbage and deeply nested source.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "host/PluginRecords.h"
#include "standin/host/Host.h"
#include "standin/win32/Win32Control.h"
#include "support/HostClasses.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

const std::string kScriptPlugin = std::string(QUOR_PLUGIN_DIR) + "/QVScript600.so";

constexpr uint32_t kIdle = 0;
constexpr uint32_t kFinished = 2;
constexpr uint32_t kError = 3;

std::vector<std::string> gEvents;
std::vector<std::string> gAnswers;
std::function<void()> gDuringPrint;

void OnPrint(void*, QUORstringRecord* message) {
  gEvents.push_back("Print " + standin::Host::StringBytes(message));
  if (gDuringPrint) gDuringPrint();
}

QUORstringRecord* OnInput(void*, QUORstringRecord* prompt) {
  gEvents.push_back("Input " + standin::Host::StringBytes(prompt));
  std::string answer;
  if (!gAnswers.empty()) {
    answer = gAnswers.front();
    gAnswers.erase(gAnswers.begin());
  }
  return standin::Host::Current().BuildString(answer);
}

void OnCompilerError(void*, int32_t line, int32_t number, QUORstringRecord*) {
  gEvents.push_back("CompilerError " + std::to_string(number) + " line " + std::to_string(line));
}

void OnRuntimeError(void*, int32_t line, void* error) {
  const standin::ClassInfo* info = standin::Host::Current().ClassOf(error);
  gEvents.push_back("RuntimeError line " + std::to_string(line) + " " + (info ? info->name : "?"));
}

class ScriptRun : public ::testing::Test {
 protected:
  void SetUp() override {
    gEvents.clear();
    gAnswers.clear();
    gDuringPrint = nullptr;
    ASSERT_TRUE(host.LoadPlugin(kScriptPlugin)) << host.LastError();
    script = host.NewInstance("QvScript");
    ASSERT_NE(script, nullptr);
    ASSERT_TRUE(host.AttachEventHandler(script, "Print", AsPluginCode(&OnPrint)));
    ASSERT_TRUE(host.AttachEventHandler(script, "Input", AsPluginCode(&OnInput)));
    ASSERT_TRUE(host.AttachEventHandler(script, "CompilerError", AsPluginCode(&OnCompilerError)));
    ASSERT_TRUE(host.AttachEventHandler(script, "RuntimeError", AsPluginCode(&OnRuntimeError)));
  }
  void TearDown() override {
    gDuringPrint = nullptr;
    if (script != nullptr) host.UnlockObject(script);
  }

  void SetSource(const std::string& text) {
    QUORstringRecord* source = host.BuildString(text);
    host.WriteProperty(script, "Source", reinterpret_cast<uint32_t>(source));
    host.UnlockString(source);
  }
  std::string Source() {
    return standin::Host::StringBytes(reinterpret_cast<QUORstringRecord*>(host.ReadProperty(script, "Source")));
  }
  void Call(const char* method) { standin::Host::Call(host.FindMethod("QvScript", method)->function, script); }
  uint32_t State() { return host.ReadProperty(script, "State"); }

  // The events of one run of the source.
  std::vector<std::string> Run(const std::string& text) {
    SetSource(text);
    gEvents.clear();
    Call("Run()");
    return gEvents;
  }

  standin::Host host;
  void* script = nullptr;
};

TEST_F(ScriptRun, TheFirstScriptPrintsItsSum) {
  EXPECT_THAT(Run("Dim i As Integer = 1 + 2\nPrint Str(i)\n"), ElementsAre("Print 3"));
  EXPECT_EQ(State(), kFinished);
}

TEST_F(ScriptRun, ASyntaxErrorIsReportedAtItsLineFromZeroAndEveryRunCompilesAgain) {
  EXPECT_THAT(Run("Print \"a\"\n)(\n"), ElementsAre("CompilerError 1 line 1"));
  EXPECT_EQ(State(), kError);
  gEvents.clear();
  Call("Run()");
  EXPECT_THAT(gEvents, ElementsAre("CompilerError 1 line 1"));
  EXPECT_EQ(State(), kError);
}

// The miner cannot read the module the parser skips; the one error of the
// parse is not a syntax error, and still reaches the host.
TEST_F(ScriptRun, AFailedCompileReportsAnErrorEvenWhenNoSyntaxErrorPasses) {
  EXPECT_THAT(Run("#if False\nModule M\n#endif\n#pragma Whatever\nPrint \"never\"\n"),
              ElementsAre("CompilerError 87 line 3"));
  EXPECT_EQ(State(), kError);
}

TEST_F(ScriptRun, AnUncaughtExceptionEndsTheRunInTheErrorState) {
  EXPECT_THAT(Run("Print \"before\"\nDim a(2) As Integer\na(5) = 1\nPrint \"after\"\n"),
              ElementsAre("Print before", "RuntimeError line 0 RuntimeException"));
  EXPECT_EQ(State(), kError);
  // What the first run released on its way out is not released again.
  SetSource("Dim s As String = \"a\"\ns = s + \"b\"\nPrint s\nDim a(2) As Integer\na(5) = 1\n");
  for (int run = 0; run < 2; ++run) {
    gEvents.clear();
    Call("Run()");
    EXPECT_THAT(gEvents, ElementsAre("Print ab", "RuntimeError line 0 RuntimeException")) << run;
  }
}

TEST_F(ScriptRun, RunTwiceResetAndPrecompile) {
  SetSource("Dim n As Integer\nn = n + 1\nPrint Str(n)\n");
  Call("Precompile()");
  EXPECT_THAT(gEvents, IsEmpty());
  EXPECT_EQ(State(), kIdle);
  Call("Run()");
  Call("Run()");  // the globals start again from their linked values
  EXPECT_THAT(gEvents, ElementsAre("Print 1", "Print 1"));
  EXPECT_EQ(State(), kFinished);
  Call("Reset()");
  EXPECT_EQ(State(), kIdle);
  Call("Run()");
  EXPECT_EQ(State(), kFinished);
}

// Records are made on first use in each run and freed at its end, so the
// second run of one compiled program makes them again instead of reading
// freed ones.
TEST_F(ScriptRun, ClassRecordsAreMadeAgainInEveryRun) {
  SetSource(
      "#pragma NilObjectChecking False\n"
      "Interface Named\nFunction Name() As String\nEnd Interface\n"
      "Class Base\nImplements Named\nFunction Name() As String\nReturn \"base\"\nEnd Function\nEnd Class\n"
      "Class Sub1\nInherits Base\nFunction Name() As String\nReturn \"sub\"\nEnd Function\nEnd Class\n"
      "Dim n As Named = New Sub1\nPrint n.Name()\nDim b As New Base\nIf b IsA Named Then Print b.Name()\n");
  Call("Precompile()");
  Call("Run()");
  Call("Run()");
  EXPECT_THAT(gEvents, ElementsAre("Print sub", "Print base", "Print sub", "Print base"));
  EXPECT_EQ(State(), kFinished);
}

TEST_F(ScriptRun, PrecompileReportsCompileErrorsWithoutRunning) {
  SetSource("Print \"never\"\n)(\n");
  Call("Precompile()");
  EXPECT_THAT(gEvents, ElementsAre("CompilerError 1 line 1"));
  EXPECT_EQ(State(), kError);
}

TEST_F(ScriptRun, SourceAssignedWhileRunningIsRefusedAndTheRunGoesOn) {
  gDuringPrint = [this] {
    gDuringPrint = nullptr;
    SetSource("Print \"other\"\n");
  };
  EXPECT_THAT(Run("Print \"one\"\nPrint \"two\"\n"), ElementsAre("Print one", "Print two"));
  ASSERT_EQ(host.RaisedExceptions().size(), 1u);
  EXPECT_EQ(host.ClassOf(host.RaisedExceptions()[0])->name, "QvScriptAlreadyRunningException");
  EXPECT_EQ(Source(), "Print \"one\"\nPrint \"two\"\n");
  EXPECT_EQ(State(), kFinished);
}

// The running program's code must not be freed under it, even once the
// state no longer says it runs.
TEST_F(ScriptRun, SourceAssignedAfterAResetDuringTheRunIsStillRefused) {
  gDuringPrint = [this] {
    gDuringPrint = nullptr;
    Call("Reset()");
    SetSource("Print \"other\"\n");
  };
  EXPECT_THAT(Run("Print \"one\"\nPrint \"two\"\n"), ElementsAre("Print one", "Print two"));
  EXPECT_EQ(host.RaisedExceptions().size(), 1u);
  EXPECT_EQ(Source(), "Print \"one\"\nPrint \"two\"\n");
  EXPECT_EQ(State(), kIdle);
}

TEST_F(ScriptRun, ContextAssignedWhileRunningIsRefused) {
  void* other = host.NewInstance("QvScript");
  gDuringPrint = [this, other] {
    gDuringPrint = nullptr;
    host.WriteProperty(script, "Context", reinterpret_cast<uint32_t>(other));
  };
  EXPECT_THAT(Run("Print \"one\"\nPrint \"two\"\n"), ElementsAre("Print one", "Print two"));
  ASSERT_EQ(host.RaisedExceptions().size(), 1u);
  EXPECT_EQ(host.ReadProperty(script, "Context"), 0u);
  host.UnlockObject(other);
}

TEST_F(ScriptRun, InputGivesTheHostsAnswers) {
  gAnswers = {"Ada", ""};
  EXPECT_THAT(Run("Dim name As String = Input(\"Name? \")\nPrint \"Hello \" + name\n"
                  "Print \"[\" + Input(\"Again? \") + \"]\"\n"),
              ElementsAre("Input Name? ", "Print Hello Ada", "Input Again? ", "Print []"));
}

TEST_F(ScriptRun, LoopsGiveTheHostTimeWhileTheyRun) {
  int yieldsInRun = 0;
  host.SetYieldHandler([&] { ++yieldsInRun; });
  EXPECT_THAT(Run("Dim n As Integer\nFor i As Integer = 1 To 3000000\n  n = n + 1\nNext\nPrint Str(n)\n"),
              ElementsAre("Print 3000000"));
  EXPECT_GT(yieldsInRun, 0);
  EXPECT_EQ(State(), kFinished);
}

// A script routine may carry the link name of a run-time entry: the
// operations that need the entry still reach the run time, and the script's
// own call reaches its routine, once. The last case overflows the stack.
TEST_F(ScriptRun, RoutinesNamedLikeRunTimeEntriesLeaveTheEnginesCallsAlone) {
  struct Case {
    const char* routine;
    const char* uses;  // statements that need the entry
    std::vector<std::string> prints;
  };
  const std::vector<Case> cases = {
      {"RuntimeAppendString", "Dim s As String = \"a\"\ns = s + \"b\"\ns = s + Str(3)\nPrint s\n", {"Print ab3"}},
      {"QUORYieldToQV", "Dim n As Integer\nFor i As Integer = 1 To 3000000\n  n = n + 1\nNext\nPrint Str(n)\n",
       {"Print 3000000"}},
      {"RuntimeUnlockString", "Dim s As String = Str(12)\ns = \"x\"\ns = \"y\"\nPrint s\n", {"Print y"}},
      {"RuntimeStringCompare", "Dim s As String = Str(5)\nIf s = \"5\" Then Print \"same\"\n", {"Print same"}},
      {"CreateArray", "Dim a(3) As Integer\na(2) = 7\nPrint Str(a(2) + UBound(a))\n", {"Print 10"}},
      {"RuntimeUnlockArray", "Sub Make()\n  Dim a(1) As Integer\n  a(1) = 4\n  Print Str(a(1))\nEnd Sub\nMake\n",
       {"Print 4"}},
      {"Print", "Print \"out\"\n", {"Print out"}},
      {"Input", "Print Input(\"? \")\n", {"Input ? ", "Print "}},
      {"NilObjectExceptionLookup",
       "Class C\n  Dim v As Integer\nEnd Class\nDim o As C\n"
       "Try\n  o.v = 1\nCatch e As NilObjectException\n  Print \"nil\"\nEnd Try\n",
       {"Print nil"}},
      {"RuntimeCheckStack",
       "Function Forever(n As Integer) As Integer\n  Return Forever(n + 1)\nEnd Function\n"
       "Try\n  Call Forever(0)\nCatch e As StackOverflowException\n  Print \"stopped\"\nEnd Try\n",
       {"Print stopped"}},
  };
  for (const Case& c : cases) {
    int yields = 0;
    host.SetYieldHandler([&] { ++yields; });
    std::string source = std::string("Dim calls As Integer\nSub ") + c.routine + "()\n  calls = calls + 1\nEnd Sub\n" +
                         c.uses + c.routine + "\nPrint \"calls \" + Str(calls)\n";
    std::vector<std::string> expected = c.prints;
    expected.push_back("Print calls 1");
    EXPECT_THAT(Run(source), ::testing::ContainerEq(expected)) << c.routine;
    EXPECT_EQ(State(), kFinished) << c.routine;
    if (std::string(c.routine) == "QUORYieldToQV") { EXPECT_GT(yields, 0); }
  }
  host.SetYieldHandler(nullptr);
}

// A second script run from the host's yield, inside the first: each has
// its own globals, handlers and exceptions, both stop runaway recursion at
// the same limit, and the outer run goes on from where it yielded. The
// tick is the test's and moves on at the outer run's first Print, so the
// yield comes in the loop after it however loaded the machine is.
TEST_F(ScriptRun, AScriptRunInsideTheYieldOfAnotherLeavesTheOuterRunIntact) {
  struct Case {
    const char* label;
    const char* inner;
    const char* outer;
    std::vector<std::string> events;
  };
  const Case cases[] = {
      {"globals, handlers and exceptions",
       "Dim total As Integer = 7\nTry\n  Dim b(1) As Integer\n  b(2) = 1\nCatch\n  Print \"inner caught\"\n"
       "End Try\nPrint Str(total)\n",
       "Dim total As Integer\nFunction Add(a As Integer, b As Integer) As Integer\n  Return a + b\n"
       "End Function\nPrint \"begin\"\nFor i As Integer = 1 To 3000000\n  total = Add(total, 1)\nNext\nTry\n"
       "  Dim a(1) As Integer\n  a(3) = 1\nCatch e\n  Print \"outer caught\"\nEnd Try\n"
       "Print Str(total)\n",
       {"Print begin", "Print inner caught", "Print 7", "Print outer caught", "Print 3000000"}},
      {"runaway recursion in both, the inner run from inside the outer one's",
       "Function Down(n As Integer, s As String) As Integer\n  Dim t As String = s + Str(n)\n"
       "  Return Down(n + 1, s) + Len(t)\nEnd Function\nTry\n  Call Down(1, \"\")\n"
       "Catch e As StackOverflowException\n  Print \"inner stopped\"\nEnd Try\n",
       "Function Spin(n As Integer) As Integer\n  Dim k As Integer\n"
       "  For i As Integer = 1 To 3000000\n    k = k + 1\n  Next\n  Return k\nEnd Function\n"
       "Function Down(n As Integer, s As String) As Integer\n  Dim t As String = s + Str(n)\n"
       "  If n = 50 Then\n    Print \"spin\"\n    Call Spin(n)\n  End If\n  Return Down(n + 1, s) + Len(t)\nEnd Function\n"
       "For pass As Integer = 1 To 2\n  Try\n    Call Down(1, \"\")\n"
       "  Catch e As StackOverflowException\n    Print \"outer stopped \" + Str(pass)\n  End Try\nNext\n",
       {"Print spin", "Print inner stopped", "Print outer stopped 1", "Print spin", "Print outer stopped 2"}},
  };
  // Each case starts at a tick no earlier yield has seen.
  uint32_t tick = 1000;
  for (const Case& c : cases) {
    void* inner = host.NewInstance("QvScript");
    ASSERT_NE(inner, nullptr) << c.label;
    ASSERT_TRUE(host.AttachEventHandler(inner, "Print", AsPluginCode(&OnPrint))) << c.label;
    QUORstringRecord* innerSource = host.BuildString(c.inner);
    host.WriteProperty(inner, "Source", reinterpret_cast<uint32_t>(innerSource));
    host.UnlockString(innerSource);
    bool ranInner = false;
    win32standin::SetManualTickCount(++tick);
    gDuringPrint = [&tick] {
      win32standin::SetManualTickCount(++tick);
      gDuringPrint = nullptr;
    };
    host.SetYieldHandler([&] {
      if (ranInner) return;
      ranInner = true;
      standin::Host::Call(host.FindMethod("QvScript", "Run()")->function, inner);
    });
    EXPECT_EQ(Run(c.outer), c.events) << c.label;
    EXPECT_TRUE(ranInner) << c.label;
    EXPECT_EQ(State(), kFinished) << c.label;
    EXPECT_EQ(host.ReadProperty(inner, "State"), kFinished) << c.label;
    host.SetYieldHandler(nullptr);
    host.UnlockObject(inner);
  }
  win32standin::SetTickSource(nullptr);
}

// The tick is the test's: the host gets time in the pass whose tick reading
// differs from the one taken after the previous yield returned, once per
// pass however often the tick changed, and a tick the host itself moved on
// in its yield does not count.
TEST_F(ScriptRun, TheHostGetsTimeInThePassThatSeesANewTickOncePerChange) {
  win32standin::SetManualTickCount(1000);
  host.SetYieldHandler([&] {
    if (!gEvents.empty() && gEvents.back() == "Print 2") win32standin::SetManualTickCount(1002);
    gEvents.push_back("Yield");
  });
  gDuringPrint = [&] {
    if (gEvents.back() == "Print 2") win32standin::SetManualTickCount(1001);
    if (gEvents.back() == "Print 4") {
      win32standin::SetManualTickCount(1003);
      win32standin::SetManualTickCount(1004);
    }
  };
  // The first loop makes the last yield's tick 1000, whichever it was.
  std::vector<std::string> events =
      Run("Dim n As Integer\nFor k As Integer = 1 To 2\n  n = n + 1\nNext\nPrint \"begin\"\n"
          "For i As Integer = 1 To 5\n  Print Str(i)\nNext\n");
  win32standin::SetTickSource(nullptr);
  host.SetYieldHandler(nullptr);
  auto begin = std::find(events.begin(), events.end(), "Print begin");
  ASSERT_NE(begin, events.end());
  EXPECT_EQ(std::vector<std::string>(begin, events.end()),
            (std::vector<std::string>{"Print begin", "Print 1", "Print 2", "Yield", "Print 3", "Print 4", "Yield",
                                      "Print 5"}));
}

// A context class of the host program: methods and accessor properties.
struct Counter {
  int32_t count;
};

PluginClassDefinition9 gCounterClass{};

Counter* CounterOf(void* instance) {
  return reinterpret_cast<Counter*>(static_cast<uint8_t*>(instance) + gCounterClass.dataOffset);
}
int32_t AddTo(void* instance, int32_t n) { return CounterOf(instance)->count += n; }
int32_t GetCount(void* instance, int32_t) { return CounterOf(instance)->count; }
void SetCount(void* instance, int32_t, int32_t value) { CounterOf(instance)->count = value; }
// A host-built string, the caller's to release.
QUORstringRecord* Greeting(void*) { return standin::Host::Current().BuildString("hello"); }

const PluginMethod kCounterMethods[] = {
    {AsPluginCode(&AddTo), nullptr, "Add(n As Integer) As Integer", 4},
    {AsPluginCode(&Greeting), nullptr, "Greeting() As String", 4},
};

const PluginProperty kCounterProperties[] = {
    {nullptr, "Count", "Integer", 4, AsPluginCode(&GetCount), AsPluginCode(&SetCount), 0, 0, 0, nullptr},
};

TEST_F(ScriptRun, AContextObjectsMethodsAndPropertiesAreTheScriptsOwn) {
  RegisterHostClass(gCounterClass, "Counter", sizeof(Counter), kCounterMethods, kCounterProperties);
  void* counter = host.NewInstance("Counter");
  host.WriteProperty(script, "Context", reinterpret_cast<uint32_t>(counter));
  EXPECT_THAT(Run("Count = 40\nPrint Str(Add(2))\nPrint Str(Count)\n"), ElementsAre("Print 42", "Print 42"));
  EXPECT_EQ(CounterOf(counter)->count, 42);
  host.WriteProperty(script, "Context", 0);
  host.UnlockObject(counter);
}

// The script drops the host's string records: the engine frees each with
// its last reference, and the host frees none of them again when it ends.
TEST_F(ScriptRun, HostStringsTheScriptDropsAreFreedOnce) {
  RegisterHostClass(gCounterClass, "Counter", sizeof(Counter), kCounterMethods, kCounterProperties);
  void* counter = host.NewInstance("Counter");
  host.WriteProperty(script, "Context", reinterpret_cast<uint32_t>(counter));
  EXPECT_THAT(Run("Print Greeting()\nDim s As String = Greeting() + \"!\"\nPrint s\ns = Greeting()\n"),
              ElementsAre("Print hello", "Print hello!"));
  host.WriteProperty(script, "Context", 0);
  host.UnlockObject(counter);
}

// Source no one would write: each is compiled and run, or refused with
// compile errors, without harm to the host.
std::string Repeated(const std::string& text, size_t times) {
  std::string out;
  out.reserve(text.size() * times);
  for (size_t i = 0; i < times; ++i) out += text;
  return out;
}

constexpr size_t kTenMegabytes = 10u << 20;

// The lines in Subs of a thousand each (a routine holds a bounded number of
// link items); the main body declares the globals, calls the last Sub and
// ends with the given statement.
std::string InSubs(const std::string& globals, size_t lines, const std::function<std::string(size_t)>& line,
                   const std::string& last) {
  std::string source = globals;
  size_t subs = (lines + 999) / 1000;
  for (size_t sub = 0; sub < subs; ++sub) {
    source += "Sub S" + std::to_string(sub) + "()\n";
    for (size_t i = sub * 1000; i < std::min(lines, sub * 1000 + 1000); ++i) source += line(i);
    source += "End Sub\n";
  }
  return source + "S" + std::to_string(subs - 1) + "\n" + last;
}

struct GeneratedSource {
  const char* name;
  std::function<std::string()> make;
  std::vector<std::string> events;
  uint32_t state;
};

class GeneratedSourceRun : public ScriptRun, public ::testing::WithParamInterface<GeneratedSource> {};

TEST_P(GeneratedSourceRun, GivesItsResultOrItsErrors) {
  EXPECT_THAT(Run(GetParam().make()), ::testing::ContainerEq(GetParam().events));
  EXPECT_EQ(State(), GetParam().state);
}

INSTANTIATE_TEST_SUITE_P(
    BadInput, GeneratedSourceRun,
    ::testing::Values(
        GeneratedSource{"Empty", [] { return std::string(); }, {}, kFinished},
        GeneratedSource{"TenMegabytesOfComments",
                        [] { return Repeated("// nothing here\n", kTenMegabytes / 16) + "Print \"end\"\n"; },
                        {"Print end"}, kFinished},
        GeneratedSource{"TenMegabytesOfStatements",
                        [] {
                          const std::string line = "n = n + 1 // one of many lines of a big source\n";
                          size_t lines = (kTenMegabytes / line.size() / 1000 + 1) * 1000;
                          return InSubs("Dim n As Integer\n", lines, [&](size_t) { return line; }, "Print Str(n)\n");
                        },
                        {"Print 1000"}, kFinished},
        GeneratedSource{"ATenMegabyteStringLiteral",
                        [] { return "Print Str(Len(\"" + std::string(kTenMegabytes, 'a') + "\"))\n"; },
                        {"Print 10485760"}, kFinished},
        GeneratedSource{"AHundredThousandStringLiterals",
                        [] {
                          return InSubs("Dim s As String\n", 100000,
                                        [](size_t i) { return "s = \"w" + std::to_string(i) + "\"\n"; },
                                        "Print s\n");
                        },
                        {"Print w99999"}, kFinished},
        GeneratedSource{"TenThousandParentheses",
                        [] {
                          return "Dim x As Integer = " + Repeated("(", 10000) + "1" + Repeated(")", 10000) +
                                 "\nPrint Str(x)\n";
                        },
                        {"CompilerError 5 line 0"}, kError},
        GeneratedSource{"TenThousandNestedIfs",
                        [] { return Repeated("If True Then\n", 10000) + "Print \"in\"\n" + Repeated("End If\n", 10000); },
                        {"CompilerError 5 line 66"}, kError},
        GeneratedSource{"TenThousandNestedForLoops",
                        [] {
                          std::string source;
                          for (int i = 0; i < 10000; ++i) source += "For i" + std::to_string(i) + " As Integer = 1 To 1\n";
                          return source + "Print \"in\"\n" + Repeated("Next\n", 10000);
                        },
                        {"CompilerError 5 line 28"}, kError},
        GeneratedSource{"TenThousandNestedWhileLoops",
                        [] { return Repeated("While True\n", 10000) + "Print \"in\"\n" + Repeated("Wend\n", 10000); },
                        {"CompilerError 5 line 79"}, kError},
        GeneratedSource{"FiftyThousandRoutines",
                        [] {
                          std::string source;
                          for (int i = 0; i < 50000; ++i) {
                            source += "Function F" + std::to_string(i) + "(x As Integer) As Integer\n  Return x + " +
                                      std::to_string(i) + "\nEnd Function\n";
                          }
                          return source + "Print Str(F49999(1) + F0(1))\n";
                        },
                        {"Print 50001"}, kFinished},
        GeneratedSource{"TwentyThousandEventsOfOneClass",
                        [] {
                          std::string source = "Class Button\n";
                          for (int i = 0; i < 20000; ++i) source += "  Event E" + std::to_string(i) + "(n As Integer)\n";
                          return source + "End Class\nClass Other\n  Event Tick()\n  Event TICK()\nEnd Class\n";
                        },
                        {"CompilerError 58 line 20003", "CompilerError 58 line 20004"}, kError},
        GeneratedSource{"ThirtyThousandLabels",
                        [] {
                          std::string source = "Dim n As Integer\nGoTo L29999\n";
                          for (int i = 0; i < 30000; ++i) source += "L" + std::to_string(i) + ":\nn = n + 1\n";
                          return source + "Print Str(n)\n";
                        },
                        {"Print 1"}, kFinished},
        GeneratedSource{"TheLongestNamesOfAClassAndItsMethod",
                        [] {
                          std::string type(2047, 'C'), method(2047, 'm');
                          return "Class " + type + "\n  Function " + method + "(x As Integer) As Integer\n" +
                                 "    Return x + 2\n  End Function\nEnd Class\nDim o As New " + type +
                                 "\nPrint Str(o." + method + "(1))\n";
                        },
                        {"Print 3"}, kFinished},
        GeneratedSource{"SearchesOverAMegabyteText",
                        [] {
                          return "Dim s As String = \"a,\"\nFor i As Integer = 1 To 19\n  s = s + s\nNext\n"
                                 "Print Str(CountFields(s, \",\")) + \" \" + Str(Len(ReplaceAll(s, \",\", \";;\")))\n";
                        },
                        {"Print 524289 1572864"}, kFinished},
        GeneratedSource{"ALongAdditionChain",
                        [] { return "Dim x As Integer = 1" + Repeated("+1", 20000) + "\nPrint Str(x)\n"; },
                        {"Print 20001"}, kFinished},
        GeneratedSource{"ALongConcatenationChain",
                        [] { return "Dim s As String = \"a\"" + Repeated(" + \"a\"", 10000) + "\nPrint Str(Len(s))\n"; },
                        {"Print 10001"}, kFinished}),
    [](const ::testing::TestParamInfo<GeneratedSource>& info) { return std::string(info.param.name); });

// Past the limit of link items in one routine the compile fails.
TEST_F(ScriptRun, AHundredThousandStringLiteralsInOneRoutineAreRefused) {
  std::vector<std::string> events = Run(Repeated("Print \"x\"\n", 100000));
  EXPECT_THAT(events, ::testing::Not(IsEmpty()));
  EXPECT_THAT(events, ::testing::Each(::testing::StartsWith("CompilerError 121 ")));
  EXPECT_EQ(State(), kError);
}

TEST_F(ScriptRun, BinaryGarbageIsRefusedAndTheScriptRunsSourceAfterIt) {
  for (uint32_t seed : {1u, 2u, 3u}) {
    std::mt19937 random(seed);
    std::string garbage(64 << 10, '\0');
    for (char& byte : garbage) byte = static_cast<char>(random());
    std::vector<std::string> events = Run(garbage);
    EXPECT_THAT(events, ::testing::Each(::testing::StartsWith("CompilerError "))) << seed;
    EXPECT_EQ(State(), events.empty() ? kFinished : kError) << seed;
  }
  EXPECT_THAT(Run("Print \"ok\"\n"), ElementsAre("Print ok"));
}

// The process's address space held to what it uses now and room more,
// while the object lives.
class AddressSpaceLimit {
 public:
  explicit AddressSpaceLimit(size_t room) {
    getrlimit(RLIMIT_AS, &mSaved);
    size_t pages = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
      if (std::fscanf(statm, "%zu", &pages) != 1) pages = 0;
      std::fclose(statm);
    }
    rlimit limit = mSaved;
    limit.rlim_cur = pages * static_cast<size_t>(sysconf(_SC_PAGESIZE)) + room;
    setrlimit(RLIMIT_AS, &limit);
  }
  ~AddressSpaceLimit() { setrlimit(RLIMIT_AS, &mSaved); }

 private:
  rlimit mSaved{};
};

// Memory a script asks for beyond what the process may have raises
// OutOfMemoryException in the script, from the engine's strings and arrays
// and from the host's built-in functions and Variants alike; the array asked to grow
// keeps its size, and the host goes on.
TEST_F(ScriptRun, MemoryBeyondTheLimitRaisesInTheScript) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's shadow memory needs the whole address space";
#endif
  std::vector<std::string> events;
  {
    AddressSpaceLimit limit(192u << 20);
    events = Run(R"(Dim s As String = "0123456789abcdef"
Try
  For i As Integer = 1 To 40
    s = s + s
  Next
Catch e As OutOfMemoryException
  Print "append"
End Try
s = "a"
For i As Integer = 1 To 20
  s = s + s
Next
Dim r As String = Left(s, 1000)
Try
  Print Str(Len(ReplaceAll(s, "a", r)))
Catch e As OutOfMemoryException
  Print "replace"
End Try
Try
  Dim a(100000000) As Double
  Print Str(UBound(a))
Catch e As OutOfMemoryException
  Print "array"
End Try
Dim joined As Variant = s
Try
  For i As Integer = 1 To 12
    joined = joined + joined
  Next
Catch e As OutOfMemoryException
  Print "variant"
End Try
joined = Nil
Dim d(3) As Integer
Try
  Redim d(100000000)
Catch e As OutOfMemoryException
  Print "redim " + Str(UBound(d))
End Try
Print "done"
)");
  }
  EXPECT_THAT(events, ElementsAre("Print append", "Print replace", "Print array", "Print variant", "Print redim 3", "Print done"));
  EXPECT_EQ(State(), kFinished);
  EXPECT_THAT(Run("Print \"ok\"\n"), ElementsAre("Print ok"));
}

}  // namespace
