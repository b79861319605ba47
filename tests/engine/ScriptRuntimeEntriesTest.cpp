// The engine's run-time entries: output and input through the callbacks
// that compiled calls pass, the records a run starts with and frees, the
// unhandled-exception report, and the yield with its throttle and its care
// for a run that the host starts inside it.
#include "ScriptTestPrograms.h"
#include "engine/ScriptRuntimeEntries.h"
#include "runtime/BuiltinExceptions.h"
#include "runtime/RuntimeExceptions.h"
#include "runtime/RuntimeObjects.h"
#include "standin/win32/Win32Control.h"
#include "support/AssertionCapture.h"
#include "support/TestStrings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Calls the run-time entries directly, as compiled code would, with a RecordingEngine as the
// callbacks argument and as the running context. The running context and the list of class records
// are process-wide, so the fixture resets the run state around each test. RuntimeInit fills the
// class list, unhandled exceptions and yields go to the running context, and RuntimeExit empties
// the list. ClassListNames follows that list from its head to show what a run has in it.
std::vector<std::string> ClassListNames() {
  std::vector<std::string> names;
  for (ClassRecord* record = GetClassListHead(); record != nullptr; record = record->next)
    names.push_back(QUORstring::FromRecord(record->name).CString());
  return names;
}

class RunEntries : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetRunState();
    SetRunningContext(&callbacks);
  }
  void TearDown() override {
    // Frees the class records a test left before the state is reset; after a test's own
    // RuntimeExit the list is empty and this call does nothing.
    RuntimeExit();
    ResetRunState();
    win32standin::SetTickSource(nullptr);
  }

  RecordingEngine callbacks;
};

TEST_F(RunEntries, PrintPassesTheMessageInUtf8) {
  PrintEntry(&callbacks, nullptr);
  QUORstring latin = Text("caf\xE9", kEncodingCodePageBase + 1252);
  PrintEntry(&callbacks, latin.Record());
  EXPECT_THAT(callbacks.events, ElementsAre("Print ", "Print caf\xC3\xA9"));
}

TEST_F(RunEntries, InputGivesTheAnswerAsANewUtf8String) {
  callbacks.answer = "y\xC3\xA9s";
  QUORstring prompt("Go?");
  // AdoptRecord takes over the reference the entry returns, which is why the count is 1 below.
  QUORstring answer = QUORstring::AdoptRecord(InputEntry(&callbacks, prompt.Record()));
  EXPECT_EQ(Bytes(answer), "y\xC3\xA9s");
  EXPECT_EQ(answer.Encoding(), kEncodingUTF8);
  EXPECT_EQ(answer.Record()->refCount, 1u);
  callbacks.answer.clear();
  // An empty answer makes Input return null, and the entry then gives a null record, the form of
  // an empty string.
  EXPECT_EQ(InputEntry(&callbacks, prompt.Record()), nullptr);
  EXPECT_THAT(callbacks.events, ElementsAre("Input Go?", "Input Go?"));
}

TEST_F(RunEntries, PrintAndInputNeedTheirCallbacks) {
  AssertionCapture capture;
  PrintEntry(nullptr, nullptr);
  EXPECT_EQ(InputEntry(nullptr, nullptr), nullptr);
  EXPECT_THAT(capture.Messages(), ElementsAre("callbacks", "callbacks"));
}

TEST_F(RunEntries, RuntimeInitMakesTheRaisedClassesAndRuntimeExitFreesThem) {
  RuntimeInit();
  EXPECT_THAT(ClassListNames(),
              ElementsAre("FunctionNotFoundException", "StackOverflowException", "OutOfBoundsException",
                          "IllegalCastException",
                          "NilObjectException", "OutOfMemoryException", "RuntimeException"));
  ClassRecord* root = FindRuntimeClass("runtimeexception");
  ASSERT_NE(root, nullptr);
  // The root stands last in the list, so the walk covers the six derived classes and stops before
  // it.
  for (ClassRecord* record = GetClassListHead(); record != root; record = record->next)
    EXPECT_EQ(record->superclass, root);
  EXPECT_EQ(FindRuntimeClass("NilObjectException")->instanceSize, 24);
  EXPECT_EQ(RuntimeExit(), 0);
  EXPECT_EQ(GetClassListHead(), nullptr);
  EXPECT_EQ(RuntimeExit(), 0);
}

TEST_F(RunEntries, RuntimeExitOnlyUnlinksARegisteredRecord) {
  // This record lives on the test's stack, so RuntimeExit must unlink it and not delete it as it
  // does the records RuntimeInit made.
  ClassRecord registered{};
  RuntimeRegisterClass(&registered);
  RuntimeInit();
  RuntimeExit();
  EXPECT_EQ(GetClassListHead(), nullptr);
  EXPECT_EQ(registered.next, nullptr);
}

TEST_F(RunEntries, AnUnhandledExceptionIsReportedToTheRunningContext) {
  RuntimeInit();
  int32_t objects = LiveObjectCount();
  RaiseNilObjectException();
  QUORstring function("Gone");
  QUORstring library("libnone");
  RuntimeRaiseFunctionNotFoundException(function.Record(), library.Record());
  EXPECT_THAT(callbacks.events, ElementsAre("RuntimeError 2 line 0", "RuntimeError 2 line 0"));
  // The exception objects are gone once they are reported; the first count was taken after
  // RuntimeInit.
  EXPECT_EQ(LiveObjectCount(), objects);
  SetRunningContext(nullptr);
  RaiseNilObjectException();
  EXPECT_EQ(callbacks.events.size(), 2u);
}

// The tick source is a plain function pointer, so the fake clock's value has to be a global; it
// carries over from one test to the next.
DWORD gTick = 0;
DWORD FakeTick() { return gTick; }

TEST_F(RunEntries, TheHostGetsTimeOncePerTick) {
  ProgramEngine engine([&](ScriptRunCallbacks&) {
    SetRunningContext(&engine);
    win32standin::SetTickSource(&FakeTick);
    // At 1000 the first yield passes and the second is held back; at 1001 the third passes, which
    // makes two.
    gTick = 1000;
    YieldEntry();
    YieldEntry();
    gTick = 1001;
    YieldEntry();
  });
  engine.SetSource("x", 1);
  engine.Run();
  EXPECT_EQ(engine.yields, 2);
}

// A second engine's run inside the host's yield: it resets, fills and frees
// the process-wide run state.
class NestedRun : public RecordingEngine {
 public:
  void YieldToHost() override {
    RecordingEngine::YieldToHost();
    ResetRunState();
    SetRunningContext(&inner);
    RuntimeInit();
    RuntimeExit();
  }
  RecordingEngine inner;
};

TEST_F(RunEntries, ARunInsideTheYieldLeavesTheOuterRunAsItWas) {
  ProgramEngineOf<NestedRun>* outer = nullptr;
  std::vector<std::string> namesAfter;
  ProgramEngineOf<NestedRun> engine([&](ScriptRunCallbacks& callbacks) {
    SetRunningContext(&callbacks);
    RuntimeInit();
    ClassRecord* head = GetClassListHead();
    win32standin::SetTickSource(&FakeTick);
    // Moves the clock to a tick not used yet, so that the throttle lets this yield through
    // whichever tests ran before.
    ++gTick;
    YieldEntry();
    EXPECT_EQ(RunningContext(), outer);
    EXPECT_EQ(GetClassListHead(), head);
    // Reads the records through the restored list, which would touch freed memory if the nested
    // RuntimeExit had deleted the outer run's records; the raises that follow must still reach the
    // outer engine.
    namesAfter = ClassListNames();
    RaiseNilObjectException();
    RaiseOutOfBoundsException();
  });
  outer = &engine;
  engine.SetSource("x", 1);
  engine.Run();
  EXPECT_EQ(engine.yields, 1);
  EXPECT_THAT(namesAfter, ElementsAre("FunctionNotFoundException", "StackOverflowException", "OutOfBoundsException",
                                      "IllegalCastException", "NilObjectException", "OutOfMemoryException",
                                      "RuntimeException"));
  EXPECT_THAT(engine.events, ElementsAre("Yield", "RuntimeError 2 line 0", "RuntimeError 2 line 0"));
  EXPECT_THAT(engine.inner.events, IsEmpty());
}

TEST_F(RunEntries, TheChecksDoNothingWithRoomOnTheStack) {
  RuntimeInit();
  EXPECT_EQ(RuntimeCheckStack(), 0);
  RuntimeDebugEntry();
  RemoteDebuggerStartup();
  EXPECT_THAT(callbacks.events, IsEmpty());
}

}  // namespace
