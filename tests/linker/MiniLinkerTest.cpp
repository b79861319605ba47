// Linked programs made from hand-built units and run: globals put back
// between runs, the class list emptied, calls to missing routines raising
// the function-not-found exception, and a run inside another leaving the
// outer run's state as it found it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "LinkTestUnits.h"
#include "engine/MiniLinker.h"
#include "engine/ScriptRuntimeEntries.h"
#include "runtime/HandlerTable.h"
#include "runtime/RuntimeObjects.h"
#include "support/AssertionCapture.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Linked code calls plain functions and passes them no test object, so what they see is kept in
// globals. SetUp clears both lists before each test.
std::vector<int32_t> gObserved;
std::vector<std::string> gCaught;

void ObserveValue(int32_t value) { gObserved.push_back(value); }

// Takes over the catch variable's reference.
void ObserveException(ObjectHeader* exception) {
  const ClassRecord* record = exception->classRecord;
  std::string text = QUORstringRecord::CString(record->name);
  if (record->superclass != nullptr) text += std::string(" < ") + QUORstringRecord::CString(record->superclass->name);
  // The message pointer occupies bytes 28 to 31, so it is read only from instances of at least 32
  // bytes. Smaller exceptions, such as NilObjectException here, are noted by class names alone.
  if (record->instanceSize >= 32) {
    auto* message = *reinterpret_cast<QUORstringRecord**>(reinterpret_cast<uint8_t*>(exception) + 28);
    text += std::string(": ") + QUORstringRecord::CString(message);
  }
  gCaught.push_back(text);
  // This must come last, as the record and message are read through the object. Without it the
  // live object count checked in TearDown would stay one too high.
  RuntimeUnlockObject(exception);
}

class Callbacks : public ScriptRunCallbacks {
 public:
  void RuntimeError(uint8_t kind, int32_t line) override {
    events.push_back("RuntimeError " + std::to_string(kind) + " line " + std::to_string(line));
  }
  void Print(const char* bytes, uint32_t length) override {
    events.push_back("Print " + std::string(bytes, length));
    // The event is recorded before the hook runs, so a hook that starts another program finds the
    // outer event already in the list.
    if (onPrint) onPrint();
  }
  void Yield() override {
    events.push_back("Yield");
    if (onYield) onYield();
  }
  // The cast to the base class comes first, because the number is later used as a
  // ScriptRunCallbacks pointer and a base subobject need not share the address of the whole
  // object.
  uint32_t Word() { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(static_cast<ScriptRunCallbacks*>(this))); }

  std::vector<std::string> events;
  std::function<void()> onPrint;
  std::function<void()> onYield;
};

template <typename Function>
uint32_t AddressWord(Function function) {
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(function));
}

// Print(callbacks, literal) as compiled calls pass it.
Code& CallPrint(Code& code, Callbacks& callbacks, const char* text) {
  // The literal is pushed before the callbacks word, which makes the callbacks the first argument.
  // Their address is written into the code, so the object must outlive every run of the program.
  code.Bytes({0x83, 0xEC, 0x08, 0x68}).Item(kLinkStringLiteral, text).Bytes({0x68}).Word(callbacks.Word());
  return code.Call("Print").Bytes({0x83, 0xC4, 0x10});
}

class MiniLinkerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gObserved.clear();
    gCaught.clear();
    // Each test gets a fresh table, and the two observers are added before any Make call so that
    // links can find them. The object count is taken last, as the level TearDown expects to return
    // to.
    mTable.reset(BuildRuntimeLinkTable());
    mTable->SetEntry(QUORstring("ObserveValue"), AddressWord(&ObserveValue));
    mTable->SetEntry(QUORstring("ObserveException"), AddressWord(&ObserveException));
    mObjects = LiveObjectCount();
  }
  void TearDown() override { EXPECT_EQ(LiveObjectCount(), mObjects); }

  std::unique_ptr<MiniLinker> Make(const SmartRef<CompiledUnit>& unit) {
    return std::unique_ptr<MiniLinker>(MakeMiniLinker(unit, *mTable));
  }

  std::unique_ptr<RuntimeLinkTable> mTable;
  int32_t mObjects = 0;
};

TEST_F(MiniLinkerTest, EachRunStartsFromTheLinkedGlobalsAndLeavesNoClasses) {
  Callbacks callbacks;
  SmartRef<CompiledUnit> unit = NewIA32Unit();
  Code main;
  // RuntimeInit comes first and RuntimeExit last, with the module lists run in between. "%
  // initialize" calls "setup", which is why 100 is observed before the counters.
  main.Enter().Call("RuntimeInit").Call("% initialize");
  main.IncrementDatum("counter").CallWithDatum("ObserveValue", "counter");
  main.IncrementDatum("statics").CallWithDatum("ObserveValue", "statics");
  CallPrint(main, callbacks, "hello");
  main.Call("% finalize").Call("RuntimeExit").LeaveReturn();
  AddRoutine(*unit, "% main", main);
  AddRoutine(*unit, "setup", Code().Enter().CallWith("ObserveValue", 100).LeaveReturn());
  AddDataBlock(*unit, "statics", Code().Word(7));
  unit->mGlobals.SetEntry(QUORstring("counter"), 4);
  unit->mInitializers.SetEntry(QUORstring("Module"), QUORstring("setup"));

  std::unique_ptr<MiniLinker> program = Make(unit);
  ASSERT_NE(program, nullptr);
  // The address is kept apart from the program, since it is looked up once more after the program
  // has been destroyed.
  const void* entry = reinterpret_cast<const void*>(static_cast<uintptr_t>(program->Entry()));
  EXPECT_TRUE(IsInRegisteredRoutine(entry));
  program->RunLinkedCode(callbacks);
  program->RunLinkedCode(callbacks);
  // The counter goes from 0 to 1 and the static word from 7 to 8. Without the globals being put
  // back, the second run would give 2 and 9.
  EXPECT_THAT(gObserved, ElementsAre(100, 1, 8, 100, 1, 8));
  EXPECT_THAT(callbacks.events, ElementsAre("Print hello", "Print hello"));
  EXPECT_EQ(GetClassListHead(), nullptr);
  EXPECT_EQ(RunningContext(), &callbacks);
  // The data block lies at offset 0 of the globals. It reads 7 even after the last run, so the
  // linked values are back before anyone starts another.
  EXPECT_EQ(program->Globals()->Read32(0), 7u);
  program.reset();
  EXPECT_FALSE(IsInRegisteredRoutine(entry));
}

TEST_F(MiniLinkerTest, AMissingRoutineRaisesWhenTheProgramReachesIt) {
  AssertionCapture capture;
  Callbacks callbacks;
  SmartRef<CompiledUnit> caught = NewIA32Unit();
  AddRoutine(*caught, "% main",
             Code()
                 .Enter().Call("RuntimeInit")
                 .Call("Nowhere")
                 .Handler(-4).CallWithLocal("ObserveException", -4).JoinHere()
                 .CallWith("ObserveValue", 5)
                 .Call("RuntimeExit").LeaveReturn());
  SmartRef<CompiledUnit> uncaught = NewIA32Unit();
  AddRoutine(*uncaught, "% main",
             Code()
                 .Enter().Call("RuntimeInit")
                 .Call("Nowhere")
                 .CallWith("ObserveValue", 6)
                 .Call("RuntimeExit").LeaveReturn());
  std::unique_ptr<MiniLinker> catching = Make(caught);
  std::unique_ptr<MiniLinker> ending = Make(uncaught);
  ASSERT_NE(catching, nullptr);
  ASSERT_NE(ending, nullptr);
  // Both reports come from linking. Nothing has run yet, and a missing name does not keep Make
  // from returning a program.
  EXPECT_EQ(capture.Count(), 2u);  // "Nowhere", once per link

  catching->RunLinkedCode(callbacks);
  EXPECT_THAT(gCaught, ElementsAre("FunctionNotFoundException < RuntimeException: Could not load Nowhere from "));
  // Seeing 5 shows that the program went on after its handler instead of ending at the raise.
  EXPECT_THAT(gObserved, ElementsAre(5));
  EXPECT_THAT(callbacks.events, IsEmpty());

  ending->RunLinkedCode(callbacks);
  // With no handler the run ends in a RuntimeError callback and returns to the host. The 6 is not
  // observed, so the list still holds only the 5 of the first program.
  EXPECT_THAT(callbacks.events, ElementsAre("RuntimeError 2 line 0"));
  EXPECT_THAT(gObserved, ElementsAre(5));
  EXPECT_EQ(GetClassListHead(), nullptr);
}

// A run started from inside another, through the yield or from an event of
// the outer run; afterwards the outer run raises with classes of its own.
TEST_F(MiniLinkerTest, ARunInsideAnotherLeavesTheOuterRunsStateAlone) {
  for (const char* trigger : {"QUORYieldToQV", "Print"}) {
    SCOPED_TRACE(trigger);
    // SetUp runs once for the whole test, so the second trigger would otherwise still see the
    // exception caught in the first round.
    gCaught.clear();
    Callbacks outer;
    Callbacks inner;
    SmartRef<CompiledUnit> innerUnit = NewIA32Unit();
    Code innerMain;
    innerMain.Enter().Call("RuntimeInit");
    CallPrint(innerMain, inner, "inner");
    innerMain.Call("RuntimeExit").LeaveReturn();
    AddRoutine(*innerUnit, "% main", innerMain);

    SmartRef<CompiledUnit> outerUnit = NewIA32Unit();
    Code outerMain;
    outerMain.Enter().Call("RuntimeInit");
    if (std::string(trigger) == "Print")
      CallPrint(outerMain, outer, "outer");
    else
      outerMain.Call(trigger);
    // The raise comes after the inner run has finished. It succeeds only if the outer program's
    // classes and handler are still usable by then.
    outerMain.Call("RaiseNilObjectException")
        .Handler(-4).CallWithLocal("ObserveException", -4).JoinHere()
        .Call("RuntimeExit").LeaveReturn();
    AddRoutine(*outerUnit, "% main", outerMain);

    std::unique_ptr<MiniLinker> innerProgram = Make(innerUnit);
    std::unique_ptr<MiniLinker> outerProgram = Make(outerUnit);
    ASSERT_NE(innerProgram, nullptr);
    ASSERT_NE(outerProgram, nullptr);
    auto runInner = [&] { innerProgram->RunLinkedCode(inner); };
    // Both hooks are set, but each outer program reaches only one of them. The inner program
    // prints to its own callbacks, which have no hook, so the nesting stops at one level.
    outer.onYield = runInner;
    outer.onPrint = runInner;
    usleep(20000);  // the yield gives the host time once the tick has moved on
    outerProgram->RunLinkedCode(outer);

    EXPECT_THAT(inner.events, ElementsAre("Print inner"));
    EXPECT_EQ(outer.events.size(), 1u);
    EXPECT_THAT(gCaught, ElementsAre("NilObjectException < RuntimeException"));
    // The inner run had its own context, so this shows that the outer one was put back when the
    // inner run returned.
    EXPECT_EQ(RunningContext(), &outer);
    EXPECT_EQ(GetClassListHead(), nullptr);
  }
}

TEST_F(MiniLinkerTest, TheTableAnswersZeroForAbsentAndZeroBoundNames) {
  mTable->SetEntry(QUORstring("Unbound"), 0);
  AssertionCapture capture;
  SmartRef<CompiledUnit> unit = NewIA32Unit();
  // Three calls but two reports: a name bound to 0 counts as missing, and "runtimeinit" finds the
  // entry despite its case. The program is linked only, not run.
  AddRoutine(*unit, "% main", Code().Call("Unbound").Call("Unknown").Call("runtimeinit").Bytes({0xC3}));
  std::unique_ptr<MiniLinker> program = Make(unit);
  ASSERT_NE(program, nullptr);
  EXPECT_THAT(capture.Messages(), ElementsAre("failed assertion: \rUnbound", "failed assertion: \rUnknown"));
}

}  // namespace
