// The engine's run-time entries and the run state they share. The state is
// process-wide: one run at a time, except that a run started from inside a
// host yield leaves the outer run's state as it found it.
#include "engine/ScriptRuntimeEntries.h"

#include <pthread.h>

#include "engine/EngineAssert.h"
#include "engine/QUORstring.h"
#include "runtime/BuiltinExceptions.h"
#include "runtime/RuntimeExceptions.h"
#include "runtime/RuntimeObjects.h"
#include "standin/win32/Win32.h"

namespace {

ScriptRunCallbacks* gRunningContext = nullptr;
DWORD gLastYieldTick = 0;
// Below this a routine is not entered; 0 until a run records it.
uintptr_t gStackLimit = 0;

// Room kept for the raise, the handlers' code and the run time they call.
constexpr size_t kStackMargin = 256 * 1024;

uintptr_t RunningThreadStackLimit() noexcept {
  pthread_attr_t attributes;
  if (pthread_getattr_np(pthread_self(), &attributes) != 0) return 0;
  void* low = nullptr;
  size_t size = 0;
  int failed = pthread_attr_getstack(&attributes, &low, &size);
  pthread_attr_destroy(&attributes);
  if (failed != 0) return 0;
  size_t margin = size / 8 < kStackMargin ? size / 8 : kStackMargin;
  return reinterpret_cast<uintptr_t>(low) + margin;
}

constexpr uint32_t kMessageOffset = 28;
constexpr int32_t kFunctionNotFoundInstanceSize = kMessageOffset + 4;

void ReleaseExceptionMessage(ObjectHeader* exception) noexcept {
  auto** message = reinterpret_cast<QUORstringRecord**>(reinterpret_cast<uint8_t*>(exception) +
                                                         kMessageOffset);
  QUORstringRecord::Release(*message);
  *message = nullptr;
}

constexpr char kFunctionNotFoundName[] = "FunctionNotFoundException";

// The exception classes the run time raises, and the hook, as the start of
// a run installs them.
void InstallRunExceptions() noexcept {
  SetUnhandledExceptionHook(&ScriptUnhandledExceptionHook);
  if (InstallBuiltinExceptionClasses()) {
    if (ClassRecord* functionNotFound = FunctionNotFoundExceptionRecord()) {
      SetFunctionNotFoundExceptionClass(functionNotFound);
      return;
    }
  }
  if (gRunningContext != nullptr) gRunningContext->RuntimeError(kRuntimeErrorOutOfMemory, 0);
}

}  // namespace

void PrintEntry(ScriptRunCallbacks* callbacks, QUORstringRecord* message) noexcept {
  if (!ENGINE_ASSERT(callbacks)) return;
  QUORstring text = QUORstring::FromRecord(message).ToUTF8();
  callbacks->Print(text.CString(), text.Length());
}

QUORstringRecord* InputEntry(ScriptRunCallbacks* callbacks, QUORstringRecord* prompt) noexcept {
  if (!ENGINE_ASSERT(callbacks)) return nullptr;
  QUORstring text = QUORstring::FromRecord(prompt).ToUTF8();
  uint32_t length = 0;
  uint8_t* answer = callbacks->Input(text.CString(), text.Length(), &length);
  if (answer == nullptr) return nullptr;
  QUORstring result;
  result.SetBytes(answer, length);
  result.SetEncoding(kEncodingUTF8);
  delete[] answer;
  return result.RetainRecord();
}

void RuntimeInit() noexcept {
  gStackLimit = RunningThreadStackLimit();
  InstallRunExceptions();
}

int32_t RuntimeExit() noexcept {
  while (ClassRecord* head = GetClassListHead()) {
    SetClassListHead(head->next);
    if (IsRuntimeNewClass(head))
      FreeRuntimeClass(head);
    else
      head->next = nullptr;
  }
  return 0;
}

namespace {

// Apart from the entry, so that its usual path (one reading and one
// comparison, on every loop pass) saves no registers for this one.
__attribute__((noinline)) void GiveHostTime() noexcept {
  ScriptRunCallbacks* context = gRunningContext;
  ClassRecord* classes = GetClassListHead();
  if (context != nullptr) context->Yield();
  bool disturbed = gRunningContext != context || GetClassListHead() != classes;
  gRunningContext = context;
  SetClassListHead(classes);
  // A run inside the yield installed records it has freed since.
  if (disturbed) InstallRunExceptions();
  gLastYieldTick = GetTickCount();
}

}  // namespace

void YieldEntry() noexcept {
  if (GetTickCount() == gLastYieldTick) return;
  GiveHostTime();
}

int32_t RuntimeCheckStack() noexcept {
  if (reinterpret_cast<uintptr_t>(__builtin_frame_address(0)) >= gStackLimit) return 0;
  RaiseStackOverflowException();
  return 1;
}

const uintptr_t* StackLimitWord() noexcept { return &gStackLimit; }
const uint32_t* LastYieldTickWord() noexcept { return &gLastYieldTick; }
void RuntimeDebugEntry() noexcept {}
void RemoteDebuggerStartup() noexcept {}

ClassRecord* FunctionNotFoundExceptionRecord() noexcept {
  if (ClassRecord* found = FindRuntimeClass(kFunctionNotFoundName)) return found;
  ClassRecord* superclass = BuiltinExceptionRecord(BuiltinException::RuntimeException);
  ClassRecord* record = superclass != nullptr ? RuntimeNewClass(superclass, 0, 0, 0, 0, 0) : nullptr;
  if (record == nullptr) return nullptr;
  record->name = QUORstring(kFunctionNotFoundName).RetainRecord();
  record->instanceSize = kFunctionNotFoundInstanceSize;
  record->destructor = reinterpret_cast<const void*>(&ReleaseExceptionMessage);
  return record;
}

void ResetRunState() noexcept {
  gRunningContext = nullptr;
  SetClassListHead(nullptr);
}

void SetRunningContext(ScriptRunCallbacks* callbacks) noexcept { gRunningContext = callbacks; }
ScriptRunCallbacks* RunningContext() noexcept { return gRunningContext; }

void ScriptUnhandledExceptionHook(ObjectHeader*) {
  if (gRunningContext != nullptr)
    gRunningContext->RuntimeError(kRuntimeErrorUnhandledException, 0);
}
