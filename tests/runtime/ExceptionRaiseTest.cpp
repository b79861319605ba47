// Raising into handlers of generated code: hand-assembled routines with
// real try markers, registered as the linker registers routines, called
// through the call thunk. Every run-time entry that raises is raised
// through into a handler.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/GeneratedCodeCall.h"
#include "runtime/HandAssembly.h"
#include "runtime/RaiseStackContext.h"
#include "runtime/RuntimeFixture.h"
#include "runtime/RuntimeStrings.h"

namespace {

// Routine(a, b, c), each a callee taken without arguments:
//   Try
//     a()   [bytes that look like a routine end and like a handler marker]
//     Try
//       b()
//     Catch: return 2
//     End Try
//     c()
//   Catch: return 3
//   End Try
//   return 0
Routine NestedTry() {
  Routine r;
  r.Prologue(8).CallArgument(0);
  r.MoveToEax(50013);                                             // B8 5D C3 00 00
  r.MoveToEax(233).Bytes({0xB9}).Word(kTryHandlerMarker);        // B8 E9 .. B9 11 04 ..
  r.Marker(kTryBeginMarker).CallArgument(1);
  r.Marker(kTryHandlerMarker, 0, Routine::kHandlerReturningSize).HandlerReturning(2);
  r.Marker(kTryEndMarker).CallArgument(2);
  r.MoveToEax(0).Return();
  return r.Marker(kTryHandlerMarker, 0).HandlerReturning(3);
}

QUORstringRecord*& Message(ObjectHeader* exception) {
  return *reinterpret_cast<QUORstringRecord**>(reinterpret_cast<uint8_t*>(exception) + 28);
}
// The finalizer of the function-not-found class: its message field holds a
// reference.
void ReleaseMessage(ObjectHeader* exception) { QUORstringRecord::Release(Message(exception)); }

uint32_t gGoneOn = 0;
uint32_t gNothingCalls = 0;
void Nothing() { gNothingCalls += 1; }

template <typename Function>
uint32_t Word(Function* function) {
  return uint32_t(reinterpret_cast<uintptr_t>(function));
}
uint32_t Word(const void* p) { return uint32_t(reinterpret_cast<uintptr_t>(p)); }

class ExceptionRaise : public RuntimeFixture {
 protected:
  void SetUp() override {
    RuntimeFixture::SetUp();
    gGoneOn = 0;
    gNothingCalls = 0;
  }

  // Calls the routine through the thunk with the argument words.
  static uint32_t Run(const void* routine, std::vector<uint32_t> words) {
    return CallGeneratedCode(routine, words.data(), uint32_t(words.size()));
  }

  ClassRecord* MakeFunctionNotFoundClass() {
    ClassRecord* notFound = MakeClass("FunctionNotFoundException", mRuntimeException, 8);
    notFound->finalizer = reinterpret_cast<const void*>(&ReleaseMessage);
    SetFunctionNotFoundExceptionClass(notFound);
    return notFound;
  }

  // The caught exception's class, with its count, released afterwards.
  static std::string Caught(uint32_t result) {
    auto* exception = reinterpret_cast<ObjectHeader*>(uintptr_t(result));
    if (exception == nullptr) return "nothing";
    std::string caught = ClassName(exception) + " count " + std::to_string(exception->refCount);
    RuntimeUnlockObject(exception);
    return caught;
  }

  Routine mTry = TryCall();
  Routine mTryWithoutCatch = TryCall(0);
  Routine mPassOn = PassOn(&gGoneOn);
  Routine mNested = NestedTry();
  Routine mBigFrame = PassOn(&gGoneOn, 8192);
  CodeBlock mCode{{&mTry, &mTryWithoutCatch, &mPassOn, &mNested, &mBigFrame}};
  const void* const kTry = mCode.Entry(0);
  const void* const kTryWithoutCatch = mCode.Entry(1);
  const void* const kPassOn = mCode.Entry(2);
  const void* const kNested = mCode.Entry(3);
  const void* const kBigFrame = mCode.Entry(4);
};

TEST_F(ExceptionRaise, EveryRaisingEntryReachesTheHandler) {
  ClassRecord* unrelated = MakeClass("Unrelated", nullptr);
  ClassRecord* interface = MakeInterface("IThing");
  ObjectHeader* object = RuntimeNewObject(unrelated);
  QUORstring function("Foo");
  QUORstring library("libbar.so");
  MakeFunctionNotFoundClass();
  struct Case {
    const char* entry;
    std::vector<uint32_t> arguments;
    std::string caught;
  };
  const Case cases[] = {
      {"RuntimeNewObject", {Word(RuntimeNewObject), 0}, "NilObjectException count 1"},
      {"RuntimeCheckCast", {Word(RuntimeCheckCast), Word(object), Word(interface)},
       "IllegalCastException count 1"},
      {"RuntimeLookupInterfaceVtable nil", {Word(RuntimeLookupInterfaceVtable), 0, Word(interface)},
       "NilObjectException count 1"},
      {"RuntimeLookupInterfaceVtable missing",
       {Word(RuntimeLookupInterfaceVtable), Word(object), Word(interface)},
       "IllegalCastException count 1"},
      {"RuntimeLookupInterfaceVtable class",
       {Word(RuntimeLookupInterfaceVtable), Word(object), Word(unrelated)},
       "IllegalCastException count 1"},
      {"RaiseNilObjectException", {Word(RaiseNilObjectException)}, "NilObjectException count 1"},
      {"RaiseIllegalCastException", {Word(RaiseIllegalCastException)},
       "IllegalCastException count 1"},
      {"RaiseOutOfBoundsException", {Word(RaiseOutOfBoundsException)},
       "OutOfBoundsException count 1"},
      {"RaiseOutOfMemoryException", {Word(RaiseOutOfMemoryException)},
       "OutOfMemoryException count 1"},
      {"RuntimeNewVtable", {Word(RuntimeNewVtable), 0x10000000}, "OutOfMemoryException count 1"},
      {"RaiseExceptionClass", {Word(RaiseExceptionClass), Word(mOutOfBounds)},
       "OutOfBoundsException count 1"},
      {"RuntimeRaiseException", {Word(RuntimeRaiseException), Word(object)}, "Unrelated count 2"},
      {"RuntimeReraiseException", {Word(RuntimeReraiseException), Word(object)},
       "Unrelated count 2"},
      {"RuntimeRaiseFunctionNotFoundException",
       {Word(RuntimeRaiseFunctionNotFoundException), Word(function.Record()),
        Word(library.Record())},
       "FunctionNotFoundException count 1"},
  };
  for (const Case& c : cases) {
    std::vector<uint32_t> words = c.arguments;
    words.resize(4, 0);
    EXPECT_EQ(Caught(Run(kTry, words)), c.caught) << c.entry;
    // The same with a routine in between, which goes on after the raise.
    words.insert(words.begin(), Word(kPassOn));
    words.resize(4);
    gGoneOn = 0;
    EXPECT_EQ(Caught(Run(kTry, words)), c.caught) << c.entry << " one routine up";
    EXPECT_EQ(gGoneOn, 1u) << c.entry;
  }
  EXPECT_TRUE(Unhandled().empty());
  EXPECT_EQ(object->refCount, 1);
  RuntimeUnlockObject(object);
}

TEST_F(ExceptionRaise, FunctionNotFoundCarriesItsMessage) {
  MakeFunctionNotFoundClass();
  QUORstring function("Foo");
  QUORstring library("libbar.so");
  auto* exception = reinterpret_cast<ObjectHeader*>(uintptr_t(
      Run(kTry, {Word(RuntimeRaiseFunctionNotFoundException), Word(function.Record()),
                 Word(library.Record()), 0})));
  ASSERT_NE(exception, nullptr);
  QUORstringRecord* message = Message(exception);
  EXPECT_STREQ(QUORstringRecord::CString(message), "Could not load Foo from libbar.so");
  EXPECT_EQ(message->encoding, kEncodingASCII);
  EXPECT_EQ(message->refCount, 1u);
  RuntimeUnlockObject(exception);

  // A class without room for the message is raised without one.
  SetFunctionNotFoundExceptionClass(mRuntimeException);
  EXPECT_EQ(Caught(Run(kTry, {Word(RuntimeRaiseFunctionNotFoundException),
                             Word(function.Record()), Word(library.Record()), 0})),
            "RuntimeException count 1");
}

TEST_F(ExceptionRaise, HandlerWithoutCatchVariableOnlyRedirects) {
  EXPECT_EQ(Run(kTryWithoutCatch, {Word(RaiseOutOfBoundsException), 0, 0, 0}), 1u);
  EXPECT_EQ(Run(kTryWithoutCatch, {Word(Nothing), 0, 0, 0}), 0u);
}

TEST_F(ExceptionRaise, NestedRegionsCoverTheirOwnCalls) {
  const uint32_t raise = Word(RaiseNilObjectException);
  const uint32_t nothing = Word(Nothing);
  EXPECT_EQ(Run(kNested, {raise, nothing, nothing}), 3u) << "before the nested region";
  EXPECT_EQ(Run(kNested, {nothing, raise, nothing}), 2u) << "inside the nested region";
  EXPECT_EQ(Run(kNested, {nothing, nothing, raise}), 3u) << "after the nested region";
  EXPECT_EQ(Run(kNested, {nothing, nothing, nothing}), 0u);
  EXPECT_TRUE(Unhandled().empty());
}

TEST_F(ExceptionRaise, UnhandledExceptionIsReportedAndEndsTheRun) {
  Run(kPassOn, {Word(RaiseNilObjectException), 0, 0, 0});
  EXPECT_EQ(Unhandled(), std::vector<std::string>{"NilObjectException"});
  EXPECT_EQ(gGoneOn, 0u) << "the script went on after an unhandled exception";

  // A run that raises nothing is unaffected, and the thunk stays usable.
  EXPECT_EQ(Run(kPassOn, {Word(Nothing), 0, 0, 0}), 7u);
  EXPECT_EQ(gGoneOn, 1u);
}

// A re-raising handler owns a reference that its code, never resumed once
// the run ends, would have released after the call.
TEST_F(ExceptionRaise, AnUnhandledReraiseReleasesTheHandlersReference) {
  ObjectHeader* object = RuntimeNewObject(MakeClass("Unrelated", nullptr));
  RuntimeLockObject(object);
  Run(kPassOn, {Word(RuntimeReraiseException), Word(object), 0, 0});
  EXPECT_EQ(Unhandled(), std::vector<std::string>{"Unrelated"});
  EXPECT_EQ(object->refCount, 1);
  // A raise carries no reference of the raiser's.
  Run(kPassOn, {Word(RuntimeRaiseException), Word(object), 0, 0});
  EXPECT_EQ(object->refCount, 1);
  RuntimeUnlockObject(object);
}

TEST_F(ExceptionRaise, FrameMoreThanAPageUpStillReachesTheHandler) {
  // Try -> routine with 8 KB of locals -> raise: the walk passes the big frame.
  EXPECT_EQ(Caught(Run(kTry, {Word(kBigFrame), Word(RaiseOutOfBoundsException), 0, 0})),
            "OutOfBoundsException count 1");
  EXPECT_TRUE(Unhandled().empty());
}

TEST_F(ExceptionRaise, RaiseOutsideGeneratedCodeOnlyReports) {
  RaiseIllegalCastException();
  RuntimeRaiseException(nullptr);
  RuntimeReraiseException(nullptr);
  EXPECT_EQ(Unhandled(), std::vector<std::string>{"IllegalCastException"});
}

TEST_F(ExceptionRaise, WithoutHookTheReportIsAnAssertion) {
  SetUnhandledExceptionHook(nullptr);
  AssertionCapture capture;
  RaiseNilObjectException();
  EXPECT_EQ(capture.Messages(), std::vector<std::string>{"0"});
}

TEST_F(ExceptionRaise, MissingClassesAreAssertions) {
  AssertionCapture capture;
  SetNilObjectExceptionClass(nullptr);
  RaiseExceptionClass(nullptr);
  EXPECT_EQ(capture.Messages(), (std::vector<std::string>{"exc", "exclass"}));
}

// The walk stops at the bound of the installed stack context: a runner
// whose bound lies below the handler's frame keeps the handler out.
TEST_F(ExceptionRaise, TheInstalledStackContextBoundsTheWalk) {
  struct LowBound final : RaiseStackContext {
    uintptr_t StackBound() const noexcept override { return 4096; }
  } low;
  EXPECT_EQ(SetRaiseStackContext(&low), nullptr);
  EXPECT_EQ(GetRaiseStackContext(), &low);
  EXPECT_EQ(Caught(Run(kTry, {Word(RaiseNilObjectException), 0, 0, 0})), "nothing");
  EXPECT_EQ(SetRaiseStackContext(nullptr), &low);
  EXPECT_EQ(Unhandled(), std::vector<std::string>{"NilObjectException"});
  EXPECT_EQ(GetRaiseStackContext()->StackBound(), 0u) << "no generated code runs";
}

// destructor(object) of generated code that raises: the exception leaves
// the destructor, passes the run-time frames of the unlock and reaches the
// script's handler around the unlock. The code that called the unlock never
// cleared its copy, so the object waits for its handler to give that back;
// then it is freed, its destructor not run again.
TEST_F(ExceptionRaise, ExceptionFromADestructorReachesTheScriptHandler) {
  Routine destructor;
  destructor.Prologue(8).MoveToEax(Word(RaiseIllegalCastException)).Bytes({0xFF, 0xD0});  // call eax
  destructor.Increment(&gGoneOn).Return();
  CodeBlock block({&destructor});
  ClassRecord* raising = MakeClass("Raising", nullptr);
  raising->destructor = block.Entry(0);
  ObjectHeader* object = RuntimeNewObject(raising);
  EXPECT_EQ(Caught(Run(kTry, {Word(RuntimeUnlockObject), Word(object), 0, 0})),
            "IllegalCastException count 1");
  EXPECT_EQ(gGoneOn, 1u) << "the destructor goes on after the raise";
  EXPECT_EQ(object->refCount, 1);
  RuntimeUnlockObject(object);
  EXPECT_EQ(gGoneOn, 1u) << "destroyed once";
}

// A routine that pops its own argument (StdCall) called as a finalizer.
TEST_F(ExceptionRaise, ClassRoutinesThatPopTheirArgumentAreSurvived) {
  Routine finalizer;
  finalizer.Bytes({0x55, 0x89, 0xE5}).Increment(&gGoneOn).Bytes({0x5D, 0xC2, 0x04, 0x00});
  CodeBlock block({&finalizer});
  ClassRecord* stdcall = MakeClass("StdCall", nullptr);
  stdcall->initializer = block.Entry(0);
  stdcall->finalizer = block.Entry(0);
  RuntimeUnlockObject(RuntimeNewObject(stdcall));
  EXPECT_EQ(gGoneOn, 2u);
}

TEST(HandlerTable, RegistrationIsCheckedAndLookupsStayInsideRoutines) {
  Routine routine = TryCall();
  CodeBlock block({&routine});
  const auto* start = static_cast<const uint8_t*>(block.Entry(0));
  const uint32_t size = uint32_t(routine.Code().size());
  const uint32_t marker = routine.MarkerOffsets()[0];
  EXPECT_EQ(FindTryMarker(start + marker - 1), reinterpret_cast<const TryMarker*>(start + marker));
  EXPECT_EQ(FindTryMarker(start + marker + 1), nullptr) << "after the handler";
  EXPECT_EQ(FindTryMarker(start + size), nullptr) << "outside the routine";
  EXPECT_TRUE(IsInRegisteredRoutine(start));
  EXPECT_FALSE(IsInRegisteredRoutine(start + size));

  const uint32_t inside[] = {marker};
  const uint32_t notAMarker[] = {0};
  const uint32_t beyond[] = {size - 4};
  EXPECT_FALSE(RegisterRoutineHandlers(start + 4, 8, nullptr, 0)) << "overlap";
  EXPECT_FALSE(RegisterRoutineHandlers(start - 4, 8, nullptr, 0)) << "overlap";
  EXPECT_FALSE(RegisterRoutineHandlers(start + size, 4, inside, 1)) << "marker outside";
  EXPECT_FALSE(RegisterRoutineHandlers(start + size, 64, notAMarker, 1)) << "not a marker";
  EXPECT_FALSE(RegisterRoutineHandlers(start, size, beyond, 1));

  UnregisterRoutineHandlers(start, size);
  EXPECT_EQ(FindTryMarker(start + marker - 1), nullptr);
}

// Exit code is what follows a routine's handler of last resort, the one
// outside every try region, where no handler covers it. Top-level code with
// nothing to release has no such handler, so what follows its Try regions
// is not exit code: a raise there still ends the run at once.
TEST(HandlerTable, ExitCodeFollowsTheHandlerOutsideEveryRegion) {
  Routine withExit;
  withExit.Prologue(8).Marker(kTryBeginMarker).CallArgument(0);
  const uint32_t inRegion = uint32_t(withExit.Code().size());
  withExit.Marker(kTryHandlerMarker, 0, Routine::kHandlerReturningSize).HandlerReturning(1);
  withExit.Marker(kTryEndMarker).CallArgument(1);
  const uint32_t afterRegion = uint32_t(withExit.Code().size());
  Routine withoutExit = withExit;
  withoutExit.Return();
  withExit.Marker(kTryHandlerMarker, 0, Routine::kHandlerReturningSize).HandlerReturning(2);
  withExit.CallArgument(2);
  const uint32_t inExit = uint32_t(withExit.Code().size());
  withExit.Return();
  CodeBlock block({&withExit, &withoutExit});
  const auto* exiting = static_cast<const uint8_t*>(block.Entry(0));
  const auto* plain = static_cast<const uint8_t*>(block.Entry(1));

  EXPECT_FALSE(InRoutineExitCode(exiting + inRegion)) << "inside a region";
  EXPECT_FALSE(InRoutineExitCode(exiting + afterRegion)) << "covered by the last resort";
  EXPECT_TRUE(InRoutineExitCode(exiting + inExit));
  EXPECT_FALSE(InRoutineExitCode(plain + afterRegion)) << "no last resort";
  EXPECT_EQ(ResultOwedFromExitCode(exiting + inExit), ResultRelease::kNone) << "no counted result";

  // Registered as a function with a String result.
  const uint32_t size = uint32_t(withExit.Code().size());
  const std::vector<uint32_t>& markers = withExit.MarkerOffsets();
  UnregisterRoutineHandlers(exiting, size);
  ASSERT_TRUE(RegisterRoutineHandlers(exiting, size, markers.data(), uint32_t(markers.size()),
                                      ResultRelease::kString));
  EXPECT_EQ(ResultOwedFromExitCode(exiting + inExit), ResultRelease::kString);
  EXPECT_EQ(ResultOwedFromExitCode(exiting + afterRegion), ResultRelease::kNone);
}

}  // namespace
