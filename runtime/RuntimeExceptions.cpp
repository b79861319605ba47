// Raising exceptions: the walk over the saved frame pointers of the run,
// the hand-over to the covering handler, and the exceptions of the run
// time itself.
#include "runtime/RuntimeExceptions.h"

#include "codegen/TryMarker.h"
#include "engine/EngineAssert.h"
#include "engine/QUORstring.h"
#include "runtime/HandlerTable.h"
#include "runtime/RaiseLanding.h"
#include "runtime/RaiseStackContext.h"
#include "runtime/RuntimeObjects.h"

namespace {

ClassRecord* sNilObjectClass = nullptr;
ClassRecord* sIllegalCastClass = nullptr;
ClassRecord* sOutOfBoundsClass = nullptr;
ClassRecord* sOutOfMemoryClass = nullptr;
ClassRecord* sStackOverflowClass = nullptr;
ClassRecord* sFunctionNotFoundClass = nullptr;
UnhandledExceptionHook sHook = nullptr;

// The latest hand-over to a script's handler (not the end of the run):
// which frame's return it redirected, and how many there have been, so
// run-time code that called a routine can tell whether a raise left that
// routine through its own frame.
uintptr_t sLastRedirectedFrame = 0;
uint32_t sHandOverCount = 0;

// Where the function-not-found message goes inside the exception.
constexpr uint32_t kMessageFieldOffset = 28;

struct Frame {
  uintptr_t savedFramePointer;
  const uint8_t* returnAddress;
};

Frame* FrameAt(uintptr_t fp) { return reinterpret_cast<Frame*>(fp); }

// Stores the exception in the handler's catch variable (in the frame of
// the routine that holds the handler, callerFp) and answers what it held.
ObjectHeader* StoreCaught(const TryMarker* marker, uintptr_t callerFp, ObjectHeader* exception) {
  int16_t offset = marker->catchOffset;
  if (offset == 0 || callerFp == 0) return nullptr;
  auto* slot = reinterpret_cast<ObjectHeader**>(callerFp + offset);
  ObjectHeader* earlier = *slot;
  *slot = exception;
  RuntimeLockObject(exception);
  return earlier;
}

// Stores the exception for the handler and makes the return out of the
// frame at fp enter it. A routine whose exit code raised still returns its
// counted result (result names its kind): that return goes through the
// landing pad, which gives the result back.
void HandOver(const TryMarker* marker, uintptr_t fp, uintptr_t callerFp, ObjectHeader* exception,
              ResultRelease result) {
  StoreCaught(marker, callerFp, exception);
  if (result != ResultRelease::kNone && ArmLanding(callerFp, marker, result)) {
    FrameAt(fp)->returnAddress = LandingPadAddress();
  } else {
    FrameAt(fp)->returnAddress = reinterpret_cast<const uint8_t*>(marker) + kTryMarkerSize;
  }
}

// The handler that the return out of the frame at fp enters but whose code
// has not run yet: redirected there, or to the landing pad; null when the
// return is not redirected.
const TryMarker* PendingHandler(const uint8_t* ret, uintptr_t callerFp) {
  if (ret == LandingPadAddress()) return PendingLanding(callerFp);
  return HandlerStartingAt(ret);
}

// A second raise that meets a frame whose return was redirected into a
// handler not yet entered takes the earlier exception's place there; the
// catch variable's reference to the earlier one is given back.
void HandOverAgain(const TryMarker* marker, uintptr_t callerFp, ObjectHeader* exception) {
  RuntimeUnlockObject(StoreCaught(marker, callerFp, exception));
}

uintptr_t CurrentStackBound() {
  RaiseStackContext* context = GetRaiseStackContext();
  return context != nullptr ? context->StackBound() : 0;
}

// After the hook has reported, the run ends: the runner's thunk has a
// handler at the return point of its call, whose return slot lies directly
// below the stack bound. When the walk reached that frame, the return into
// the generated code that raised is redirected there, so none of the
// script goes on and every run-time frame still finishes its work;
// otherwise (the chain broke on the way) the outermost routine's return
// is. Exit code goes on, though: it only releases what its routine (or the
// top level) holds, and a raise out of a destructor there must not leave
// the rest unreleased. So is the exit code of every routine that returns
// into exit code in turn; the first return into other code is the one
// redirected. Only stack between the last frame walked and the bound is
// read. The answer is the frame whose return was redirected, 0 when none
// was.
uintptr_t EndRun(ObjectHeader* exception, uintptr_t bound, uintptr_t lastFp, uintptr_t unwindFp) {
  RuntimeUnhandledException(exception);
  uintptr_t runnerFp = bound - sizeof(Frame);
  if (bound < sizeof(Frame) || lastFp == 0 || runnerFp < lastFp) return 0;
  const TryMarker* marker = FindTryMarker(FrameAt(runnerFp)->returnAddress);
  if (marker == nullptr) return 0;
  uintptr_t fp = lastFp == runnerFp && unwindFp != 0 ? unwindFp : runnerFp;
  const uint8_t* running = nullptr;
  while (fp != runnerFp && InRoutineExitCode(FrameAt(fp)->returnAddress)) {
    running = FrameAt(fp)->returnAddress;
    fp = FrameAt(fp)->savedFramePointer;
  }
  // The returns into frames above fp never come now; fp's own may go through
  // the landing pad into the runner.
  ForgetLandings(fp + 1, bound);
  HandOver(marker, fp, FrameAt(fp)->savedFramePointer, exception, ResultOwedFromExitCode(running));
  return fp;
}

// Walks up from its own frame; the first frame whose return address is
// covered by a handler marker is redirected into that handler. An
// exception that cannot be caught (none could be made) only ends the run.
// The answer is the frame that now returns to the runner, 0 when the run
// goes on.
__attribute__((noinline)) uintptr_t RaiseThroughFrames(ObjectHeader* exception, bool catchable) {
  uintptr_t fp = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
  uintptr_t bound = CurrentStackBound();
  // The lowest frame above which only generated code is active.
  uintptr_t unwindFp = 0;
  // Where the code whose frame is at fp stands.
  const uint8_t* running = nullptr;
  while (fp != 0) {
    uintptr_t next = FrameAt(fp)->savedFramePointer;
    // A caller's frame lies above its callee's, inside the run's stack, at
    // any distance: a routine's locals may take more than a page.
    if (next <= fp || next > bound) break;
    const uint8_t* ret = FrameAt(fp)->returnAddress;
    const TryMarker* pending = catchable && ret != nullptr ? PendingHandler(ret, next) : nullptr;
    if (pending != nullptr) {
      HandOverAgain(pending, next, exception);
      return 0;
    }
    const TryMarker* marker = catchable && ret != nullptr ? FindTryMarker(ret) : nullptr;
    if (marker != nullptr) {
      HandOver(marker, fp, next, exception, ResultOwedFromExitCode(running));
      sLastRedirectedFrame = fp;
      sHandOverCount += 1;
      return 0;
    }
    if (!IsInRegisteredRoutine(ret)) {
      unwindFp = 0;
    } else if (unwindFp == 0) {
      unwindFp = fp;
    }
    running = ret;
    fp = next;
  }
  return EndRun(exception, bound, fp, unwindFp);
}

// Raises a new exception and drops its creator's reference: a catch
// variable keeps it alive, or it goes at once.
void RaiseAndRelease(ObjectHeader* exception) {
  RaiseThroughFrames(exception, true);
  RuntimeUnlockObject(exception);
}

void SetClassSlot(ClassRecord*& slot, ClassRecord* exc) {
  if (!ENGINE_ASSERT(exc)) return;
  slot = exc;
}

}  // namespace

void SetUnhandledExceptionHook(UnhandledExceptionHook hook) noexcept { sHook = hook; }
void SetNilObjectExceptionClass(ClassRecord* exc) noexcept { SetClassSlot(sNilObjectClass, exc); }
void SetIllegalCastExceptionClass(ClassRecord* exc) noexcept {
  SetClassSlot(sIllegalCastClass, exc);
}
void SetOutOfBoundsExceptionClass(ClassRecord* exc) noexcept {
  SetClassSlot(sOutOfBoundsClass, exc);
}
void SetOutOfMemoryExceptionClass(ClassRecord* exc) noexcept {
  SetClassSlot(sOutOfMemoryClass, exc);
}
void SetStackOverflowExceptionClass(ClassRecord* exc) noexcept {
  SetClassSlot(sStackOverflowClass, exc);
}
void SetFunctionNotFoundExceptionClass(ClassRecord* exc) noexcept {
  SetClassSlot(sFunctionNotFoundClass, exc);
}

RaiseSettings CurrentRaiseSettings() noexcept {
  return RaiseSettings{sHook,             sNilObjectClass,     sIllegalCastClass,     sOutOfBoundsClass,
                       sOutOfMemoryClass, sStackOverflowClass, sFunctionNotFoundClass};
}

void RestoreRaiseSettings(const RaiseSettings& settings) noexcept {
  sHook = settings.hook;
  sNilObjectClass = settings.nilObjectClass;
  sIllegalCastClass = settings.illegalCastClass;
  sOutOfBoundsClass = settings.outOfBoundsClass;
  sOutOfMemoryClass = settings.outOfMemoryClass;
  sStackOverflowClass = settings.stackOverflowClass;
  sFunctionNotFoundClass = settings.functionNotFoundClass;
}

uint32_t RaiseHandOverCount() noexcept { return sHandOverCount; }

bool RaiseRedirected(uint32_t handOversBefore, const void* frame) noexcept {
  return sHandOverCount != handOversBefore && sLastRedirectedFrame == reinterpret_cast<uintptr_t>(frame);
}

void RuntimeRaiseException(ObjectHeader* exception) noexcept {
  if (exception != nullptr) RaiseThroughFrames(exception, true);
}

// The handler that passes an exception on owns a reference to it, which
// its code releases after this call. When the exception ends the run right
// from this call, that code never runs, so the reference goes here.
void RuntimeReraiseException(ObjectHeader* exception) noexcept {
  if (exception == nullptr) return;
  uintptr_t ownFrame = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
  if (RaiseThroughFrames(exception, true) == ownFrame) RuntimeUnlockObject(exception);
}

void RaiseExceptionClass(ClassRecord* exclass) noexcept {
  if (!ENGINE_ASSERT(exclass)) return;
  ObjectHeader* exception = RuntimeNewObject(exclass);
  if (exception != nullptr) RaiseAndRelease(exception);
}

void RaiseNilObjectException() noexcept { RaiseExceptionClass(sNilObjectClass); }
void RaiseIllegalCastException() noexcept { RaiseExceptionClass(sIllegalCastClass); }
void RaiseOutOfBoundsException() noexcept { RaiseExceptionClass(sOutOfBoundsClass); }
void RaiseStackOverflowException() noexcept { RaiseExceptionClass(sStackOverflowClass); }

// Its object is made without a raise of its own; when even that fails the
// exception cannot be caught and ends the run as an unhandled one.
void RaiseOutOfMemoryException() noexcept {
  ClassRecord* exclass = sOutOfMemoryClass;
  if (!ENGINE_ASSERT(exclass)) return;
  ObjectHeader* exception = NewObjectOrNull(exclass);
  if (exception == nullptr) {
    RaiseThroughFrames(nullptr, false);
    return;
  }
  RaiseAndRelease(exception);
}

void RuntimeRaiseFunctionNotFoundException(QUORstringRecord* function,
                                           QUORstringRecord* library) noexcept {
  QUORstring message = QUORstring("Could not load ") + QUORstring::FromRecord(function) +
                       QUORstring(" from ") + QUORstring::FromRecord(library);
  ObjectHeader* exception = RuntimeNewObject(sFunctionNotFoundClass);
  if (exception == nullptr) return;
  // A class without room for the message still gets raised, message-less.
  if (exception->classRecord->instanceSize >= int32_t(kMessageFieldOffset + 4)) {
    *reinterpret_cast<QUORstringRecord**>(reinterpret_cast<uint8_t*>(exception) +
                                          kMessageFieldOffset) = message.RetainRecord();
  }
  RaiseAndRelease(exception);
}

void RuntimeUnhandledException(ObjectHeader* exception) noexcept {
  if (sHook == nullptr) {
    ENGINE_ASSERT(0);
    return;
  }
  sHook(exception);
}
