// The QvScript class in the stand-in host, with this test binary as the
// plug-in: construction and the built-in bindings, the run states, the
// events its engine raises, the guard on changes during a run, the context
// object's members, and what it gives back when destroyed.
#include "ScriptTestPrograms.h"
#include "engine/QVScript.h"
#include "host/HostBinding.h"
#include "standin/host/Host.h"
#include "support/AssertionCapture.h"
#include "support/HostClasses.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// The tests create a QvScript instance through the host, drive it by property writes and method
// calls, and compare what comes back with expected text. MakeScript attaches plain functions as
// event handlers; each appends a line to gEvents, so one list shows which events came and in what
// order. Tests of the run states swap in an engine whose program is a C++ lambda, so code can act
// in the middle of a run. The context tests add a host class, Counter, and read the declarations
// the engine derives from it. The host must be bound before any instance is created.
struct HostBuiltinRow {
  const char* linkName;
  const char* declaration;
};

// The rows are expanded from the definition file, so they keep its order. The new-script test
// relies on the engine listing its declarations in that same order.
const HostBuiltinRow kBuiltinTable[] = {
#define HOST_BUILTIN(linkName, declaration) {#linkName, declaration},
#include "engine/HostBuiltins.def"
};

// Handlers are plain function pointers with no room for captured state, so they share these
// globals with the tests. SetUp resets them because they outlive each fixture.
std::vector<std::string> gEvents;
std::string gInputAnswer;
uint32_t gInputAnswerEncoding = kEncodingUTF8;
std::function<void()> gDuringPrint;

std::string Bytes(const QUORstringRecord* s) { return standin::Host::StringBytes(s); }

void OnCompilerError(void*, int32_t line, int32_t number, QUORstringRecord* message) {
  // The length in parentheses comes from the record itself, which shows that it agrees with the
  // text: "Error found while compiling" is 27 bytes.
  gEvents.push_back("CompilerError " + std::to_string(number) + " line " + std::to_string(line) + " " +
                    Bytes(message) + " (" + std::to_string(message->length) + ")");
}

void OnRuntimeError(void*, int32_t line, void* error) {
  const standin::ClassInfo* info = standin::Host::Current().ClassOf(error);
  // An object the host does not know is logged as "?" so that the test fails on the text instead
  // of on a null pointer.
  gEvents.push_back("RuntimeError line " + std::to_string(line) + " " + (info ? info->name : "?"));
}

void OnPrint(void*, QUORstringRecord* message) {
  // The event is logged before gDuringPrint runs, so it is in the list whatever the callback does
  // to the script.
  gEvents.push_back("Print " + Bytes(message) + (message->encoding == kEncodingUTF8 ? " utf-8" : " ?"));
  if (gDuringPrint) gDuringPrint();
}

QUORstringRecord* OnInput(void*, QUORstringRecord* prompt) {
  gEvents.push_back("Input " + Bytes(prompt));
  // The new string's reference passes to the engine. The print and input test counts 0 live
  // strings at the end, so the engine has to release it.
  return standin::Host::Current().BuildString(gInputAnswer, gInputAnswerEncoding);
}

class QvScriptFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    gEvents.clear();
    gInputAnswer.clear();
    gInputAnswerEncoding = kEncodingUTF8;
    gDuringPrint = nullptr;
    QUORPluginMain(standin::Host::Resolver());
  }
  void TearDown() override {
    // A test that destroys the script itself must set the pointer to null, or it would be unlocked
    // a second time here. The host is a member and so is still alive at this point.
    if (script) host.UnlockObject(script);
    // The callback may have captured the fixture, which is about to go away.
    gDuringPrint = nullptr;
  }

  void MakeScript() {
    script = host.NewInstance("QvScript");
    ASSERT_NE(script, nullptr);
    for (const char* event : {"CompilerError", "RuntimeError", "Print", "Input"}) {
      // The four handlers have different signatures, so each is converted to the common code type
      // separately and picked by event name.
      PluginCode handler = std::strcmp(event, "CompilerError") == 0  ? AsPluginCode(&OnCompilerError)
                           : std::strcmp(event, "RuntimeError") == 0 ? AsPluginCode(&OnRuntimeError)
                           : std::strcmp(event, "Print") == 0        ? AsPluginCode(&OnPrint)
                                                                     : AsPluginCode(&OnInput);
      ASSERT_TRUE(host.AttachEventHandler(script, event, handler));
    }
  }

  QvScriptData* Data() { return static_cast<QvScriptData*>(host.InstanceData(script, "QvScript")); }
  QvScriptEngine& Engine() { return *static_cast<QvScriptEngine*>(Data()->mEngine); }
  int32_t State() { return static_cast<int32_t>(host.ReadProperty(script, "State")); }
  // Methods are looked up by their declaration text, parentheses included, as in "Run()".
  void Call(const char* method) { standin::Host::Call(host.FindMethod("QvScript", method)->function, script); }

  void SetSource(const std::string& text) {
    QUORstringRecord* source = host.BuildString(text);
    host.WriteProperty(script, "Source", reinterpret_cast<uint32_t>(source));
    // The script keeps its own reference to the source, so the one from BuildString is given back
    // here. Without this the live string counts in the tests would be too high.
    host.UnlockString(source);
  }
  void SetContext(void* object) { host.WriteProperty(script, "Context", reinterpret_cast<uint32_t>(object)); }

  // The script's engine becomes one whose program runs body.
  ProgramQvScriptEngine& UseProgram(ProgramBody body) {
    auto* engine = new ProgramQvScriptEngine(std::move(body), script);
    delete &Engine();
    Data()->mEngine = engine;
    return *engine;
  }

  size_t BuiltinsTheHostAnswers() {
    size_t count = 0;
    // The count asks the host as it is now, so a service removed by a test lowers the expected
    // number as well.
    for (const HostBuiltinRow& row : kBuiltinTable) count += standin::Host::Resolver()(row.linkName) != nullptr;
    return count;
  }

  standin::Host host;
  void* script = nullptr;
};

TEST_F(QvScriptFixture, ANewScriptIsIdleAndHasEveryBuiltinTheHostAnswers) {
  MakeScript();
  EXPECT_EQ(State(), kStateIdle);
  const SimpleVector<HostDeclarationItem>& declarations = Engine().Declarations();
  ASSERT_EQ(declarations.size(), BuiltinsTheHostAnswers());
  // The index advances only for rows the host answers, which keeps it in step with a list that has
  // no gaps for missing built-ins.
  uint32_t i = 0;
  for (const HostBuiltinRow& row : kBuiltinTable) {
    void* entry = standin::Host::Resolver()(row.linkName);
    if (entry == nullptr) continue;
    EXPECT_STREQ(declarations[i].declaration.CString(), row.declaration);
    EXPECT_EQ(declarations[i].entry, entry) << row.linkName;
    EXPECT_EQ(declarations[i].contextFlag, 0);
    ++i;
  }
}

TEST_F(QvScriptFixture, ABuiltinTheHostLacksIsLeftOut) {
  // The service has to go before MakeScript, because the built-ins are bound when the instance is
  // created.
  host.RemoveService("StringDBCSLeft");
  MakeScript();
  const SimpleVector<HostDeclarationItem>& declarations = Engine().Declarations();
  EXPECT_EQ(declarations.size(), BuiltinsTheHostAnswers());
  for (uint32_t i = 0; i < declarations.size(); ++i)
    EXPECT_NE(std::string(declarations[i].declaration.CString()).find(" Left("), 0u);
}

TEST_F(QvScriptFixture, RunWithoutSourceEndsFinishedWithoutEvents) {
  MakeScript();
  Call("Run()");
  EXPECT_EQ(State(), kStateFinished);
  EXPECT_THAT(gEvents, IsEmpty());
}

TEST_F(QvScriptFixture, EachCompileErrorRaisesTheEventAndTheScriptEndsInError) {
  MakeScript();
  SimpleVector<QUORstring> noArguments;
  // Errors are reported straight to the engine, with no compile. Each raises its own event, and
  // the state stays at error until a new source returns it to idle.
  Engine().ReportCompileError(CompileErrorRecord(12, LineRange(3), noArguments));
  Engine().ReportCompileError(CompileErrorRecord(1, LineRange(0), noArguments));
  EXPECT_THAT(gEvents, ElementsAre("CompilerError 12 line 3 Error found while compiling (27)",
                                   "CompilerError 1 line 0 Error found while compiling (27)"));
  EXPECT_EQ(State(), kStateError);
  SetSource("x");
  EXPECT_EQ(State(), kStateIdle);
  EXPECT_EQ(host.LiveStringCount(), 1u);  // the Source alone
}

TEST_F(QvScriptFixture, RunTimeErrorsHandOverAnObjectOfTheKindsHostClass) {
  MakeScript();
  size_t objects = host.LiveObjectCount();
  // Kind 9 maps to the out-of-bounds class, 6 and 7 both to the stack overflow class, and 2 and 10
  // to the general one. The object count afterwards shows that each error object is released once
  // its handler returns.
  for (uint8_t kind : {2, 9, 6, 7, 10}) Engine().RuntimeError(kind, 0);
  EXPECT_THAT(gEvents, ElementsAre("RuntimeError line 0 RuntimeException", "RuntimeError line 0 OutOfBoundsException",
                                   "RuntimeError line 0 stackOverflowException",
                                   "RuntimeError line 0 stackOverflowException", "RuntimeError line 0 RuntimeException"));
  EXPECT_EQ(State(), kStateError);
  EXPECT_EQ(host.LiveObjectCount(), objects);
}

TEST_F(QvScriptFixture, PrintAndInputTravelAsUtf8) {
  MakeScript();
  Engine().Print("h\xC3\xA9", 3);
  gInputAnswer = "caf\xE9";
  gInputAnswerEncoding = kEncodingCodePageBase + 1252;
  // The starting 99 shows that Input writes the length: the 4-byte answer in code page 1252
  // becomes 5 bytes of UTF-8.
  uint32_t length = 99;
  uint8_t* answer = Engine().Input("Name?", 5, &length);
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(answer), length), "caf\xC3\xA9");
  // The answer is an array the caller owns. An empty answer comes back as null with length 0, so
  // there is nothing to free.
  delete[] answer;
  gInputAnswer.clear();
  EXPECT_EQ(Engine().Input("", 0, &length), nullptr);
  EXPECT_EQ(length, 0u);
  EXPECT_THAT(gEvents, ElementsAre("Print h\xC3\xA9 utf-8", "Input Name?", "Input "));
  EXPECT_EQ(host.LiveStringCount(), 0u);
}

TEST_F(QvScriptFixture, WithoutHandlersEventsAreSkippedButErrorsStillCount) {
  // The instance is created directly because MakeScript would attach handlers.
  script = host.NewInstance("QvScript");
  uint32_t length = 5;
  EXPECT_EQ(Engine().Input("?", 1, &length), nullptr);
  EXPECT_EQ(length, 0u);
  Engine().Print("x", 1);
  Engine().RuntimeError(2, 0);
  EXPECT_EQ(State(), kStateError);
}

TEST_F(QvScriptFixture, TheProgramIsKeptAcrossRunsUntilTheSourceChanges) {
  MakeScript();
  ProgramQvScriptEngine& engine = UseProgram([](ScriptRunCallbacks&) {});
  SetSource("x");
  Call("Run()");
  Call("Run()");
  Call("Precompile()");
  // The first Run compiles, and the second Run and the Precompile find the program still valid.
  // Precompile alone does not run anything, so after the new source the state is idle, not
  // finished.
  EXPECT_EQ(engine.compiles, 1);
  EXPECT_EQ(engine.runs, 2);
  EXPECT_EQ(State(), kStateFinished);
  SetSource("y");
  Call("Precompile()");
  EXPECT_EQ(engine.compiles, 2);
  EXPECT_EQ(State(), kStateIdle);
}

TEST_F(QvScriptFixture, ChangesDuringARunAreRefusedEvenAfterAReset) {
  MakeScript();
  void* other = host.NewInstance("RuntimeException");
  std::vector<int32_t> states;
  // The body runs inside Run. Its first SetSource is refused while the state is running; after
  // Reset the state reads idle, yet SetSource and SetContext are still refused, so the guard
  // cannot rest on State. That makes three exceptions, and the body carries on after each one.
  ProgramQvScriptEngine& engine = UseProgram([&](ScriptRunCallbacks& callbacks) {
    states.push_back(State());
    SetSource("changed");
    Call("Reset()");
    states.push_back(State());
    SetSource("changed");
    SetContext(other);
    callbacks.Print("done", 4);
  });
  SetSource("original");
  Call("Run()");
  EXPECT_THAT(states, ElementsAre(kStateRunning, kStateIdle));
  EXPECT_EQ(State(), kStateIdle);  // the Reset holds after the run
  EXPECT_TRUE(engine.HasProgram());
  // The engine holds the source with a line end added, and the refused text never reached it.
  EXPECT_STREQ(engine.SourceText(), "original\n");
  EXPECT_EQ(host.ReadProperty(script, "Context"), 0u);
  ASSERT_EQ(host.RaisedExceptions().size(), 3u);
  for (void* raised : host.RaisedExceptions())
    EXPECT_EQ(host.ClassOf(raised)->name, "QvScriptAlreadyRunningException");
  EXPECT_THAT(gEvents, ElementsAre("Print done utf-8"));
  host.UnlockObject(other);
}

TEST_F(QvScriptFixture, AResetFromAPrintHandlerLeavesTheStateIdle) {
  MakeScript();
  UseProgram([](ScriptRunCallbacks& callbacks) { callbacks.Print("x", 1); });
  // Here the reset comes from the host's handler instead of the program. Without it the run would
  // end as finished.
  gDuringPrint = [this] { Call("Reset()"); };
  SetSource("x");
  Call("Run()");
  EXPECT_EQ(State(), kStateIdle);
}

// A context class: public, private and lower-case private methods, field
// and accessor properties.
struct Counter {
  int32_t count;
  QUORstringRecord* label;
  double ratio;
};

// RegisterHostClass receives this definition, and AddTo later reads the data offset from it, so it
// has to outlive every Counter object.
PluginClassDefinition9 gCounterClass{};

int32_t AddTo(void* instance, int32_t n) {
  // The instance pointer addresses the whole host object; the Counter fields start dataOffset
  // bytes into it.
  return reinterpret_cast<Counter*>(static_cast<uint8_t*>(instance) + gCounterClass.dataOffset)->count += n;
}
void Hidden(void*) {}

// Private is spelled in two letter cases so that a case-sensitive filter would let one of them
// through.
const PluginMethod kCounterMethods[] = {
    {AsPluginCode(&AddTo), nullptr, "Add(n As Integer) As Integer", 4},
    {AsPluginCode(&Hidden), nullptr, "Private Hidden()", 4},
    {AsPluginCode(&Hidden), nullptr, "private Lower()", 4},
};

// Count has no setter and so is read-only. The marker from HostAccessesField says that the field
// is reached by its offset, not through a function.
const PluginProperty kCounterProperties[] = {
    {nullptr, "Count", "Integer", 6, HostAccessesField(), nullptr, offsetof(Counter, count), 0, 0, nullptr},
    {nullptr, "Label", "String", 4, HostAccessesField(), HostAccessesField(), offsetof(Counter, label), 0, 0, nullptr},
    {nullptr, "Ratio", "Double", 6, HostAccessesField(), HostAccessesField(), offsetof(Counter, ratio), 0, 0, nullptr},
};

class QvScriptContext : public QvScriptFixture {
 protected:
  // The class is registered after the base SetUp has bound the host and before the script is
  // created.
  void SetUp() override {
    QvScriptFixture::SetUp();
    RegisterHostClass(gCounterClass, "Counter", sizeof(Counter), kCounterMethods, kCounterProperties);
    MakeScript();
  }

  std::vector<std::string> ContextDeclarations() {
    std::vector<std::string> texts;
    const SimpleVector<HostDeclarationItem>& declarations = Engine().Declarations();
    for (uint32_t i = 0; i < declarations.size(); ++i)
      if (declarations[i].contextFlag == 1) texts.push_back(declarations[i].declaration.CString());
    return texts;
  }
};

TEST_F(QvScriptContext, PublicMembersAreOfferedPrivateOnesInAnyCaseAreNot) {
  void* counter = host.NewInstance("Counter");
  SetContext(counter);
  // One reference is the test's own and the other the script's. Clearing the context below gives
  // the second back.
  EXPECT_EQ(host.ObjectRefCount(counter), 2);
  EXPECT_EQ(Engine().ContextObject(), counter);
  // A method becomes a function that takes the object as an explicit first parameter, self.
  EXPECT_THAT(ContextDeclarations(), ElementsAre("Function Add(self As Counter, n As Integer) As Integer"));
  const SimpleVector<ContextPropertyItem>& properties = Engine().ContextProperties();
  ASSERT_EQ(properties.size(), 2u);  // no accessor for the Double field
  EXPECT_STREQ(properties[0].declaration.CString(), "Count As Integer");
  EXPECT_NE(properties[0].getter, nullptr);
  // The marker is not callable code, so the engine has to supply a real accessor in its place.
  EXPECT_NE(properties[0].getter, reinterpret_cast<const void*>(HostAccessesField()));
  EXPECT_EQ(properties[0].setter, nullptr);
  EXPECT_STREQ(properties[1].declaration.CString(), "Label As String");
  SetContext(nullptr);
  EXPECT_EQ(host.ObjectRefCount(counter), 1);
  EXPECT_THAT(ContextDeclarations(), IsEmpty());
  EXPECT_EQ(Engine().Declarations().size(), BuiltinsTheHostAnswers());
  host.UnlockObject(counter);
}

TEST_F(QvScriptContext, TheSameObjectTwiceKeepsTheProgramAnotherRebindsOnce) {
  void* first = host.NewInstance("Counter");
  void* second = host.NewInstance("Counter");
  SetContext(first);
  ProgramQvScriptEngine& engine = UseProgram([](ScriptRunCallbacks&) {});
  SetSource("x");
  Call("Precompile()");
  SetContext(first);
  EXPECT_TRUE(engine.HasProgram());
  // Moving to another object and back drops the program, even though the context ends where it
  // began.
  SetContext(second);
  SetContext(first);
  EXPECT_FALSE(engine.HasProgram());
  // The extra one is Add. Each rebinding replaces the earlier context members, so they do not pile
  // up.
  EXPECT_EQ(engine.Declarations().size(), BuiltinsTheHostAnswers() + 1);
  SetContext(nullptr);
  host.UnlockObject(first);
  host.UnlockObject(second);
}

TEST_F(QvScriptContext, TheDestructorGivesBackSourceFontAndContext) {
  void* counter = host.NewInstance("Counter");
  SetContext(counter);
  SetSource("x");
  // This string is not unlocked afterwards, unlike the one in SetSource. Its single reference
  // passes to the script, whose destructor has to release it for the count to reach 0.
  host.WriteProperty(script, "EncodingFont", reinterpret_cast<uint32_t>(host.BuildString("Font")));
  EXPECT_EQ(host.LiveStringCount(), 2u);
  host.UnlockObject(script);
  script = nullptr;
  EXPECT_EQ(host.LiveStringCount(), 0u);
  EXPECT_EQ(host.ObjectRefCount(counter), 1);
  host.UnlockObject(counter);
}

}  // namespace
