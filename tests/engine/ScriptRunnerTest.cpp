// A run of hand-written machine code in the place of a linked main body:
// the program frame's entries called from generated code, output through
// the engine pointer that compiled calls pass, and an exception no handler
// takes, which the engine hears of and which ends the run.
#include "ScriptTestPrograms.h"
#include "engine/ExecutableMemory.h"
#include "engine/ScriptRunner.h"
#include "engine/ScriptRuntimeEntries.h"
#include "runtime/RuntimeExceptions.h"
#include "runtime/RuntimeObjects.h"
#include "support/AssertionCapture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using ::testing::ElementsAre;

namespace {

// A main body: a frame, then calls through EAX with the stack 16-byte
// aligned at each call, then the frame's end.
class MainBody {
 public:
  MainBody() { Emit({0x55, 0x89, 0xE5, 0x83, 0xEC, 0x08}); }  // push ebp; mov ebp,esp; sub esp,8

  MainBody& Call(const void* routine) {
    Emit({0xB8});
    Word(reinterpret_cast<uint32_t>(routine));
    Emit({0xFF, 0xD0});  // call eax
    return *this;
  }
  // Two argument words, the first pushed last.
  MainBody& Call(const void* routine, const void* first, const void* second) {
    Emit({0x83, 0xEC, 0x08});  // sub esp,8
    Emit({0x68});
    Word(reinterpret_cast<uint32_t>(second));
    Emit({0x68});
    Word(reinterpret_cast<uint32_t>(first));
    Call(routine);
    Emit({0x83, 0xC4, 0x10});  // add esp,16
    return *this;
  }

  ExecutableMemory Seal() {
    Emit({0xC9, 0xC3});  // leave; ret
    ExecutableMemory block(mBytes.size());
    std::memcpy(block.Bytes(), mBytes.data(), mBytes.size());
    block.Seal();
    return block;
  }

 private:
  void Emit(std::initializer_list<uint8_t> bytes) { mBytes.insert(mBytes.end(), bytes); }
  void Word(uint32_t word) {
    for (int i = 0; i < 4; ++i) mBytes.push_back(static_cast<uint8_t>(word >> (8 * i)));
  }
  std::vector<uint8_t> mBytes;
};

template <typename Function>
const void* Address(Function function) {
  return reinterpret_cast<const void*>(function);
}

TEST(ScriptRunner, RunsTheMainBodyWithTheEngineAsItsContext) {
  RecordingEngine engine;
  QUORstring message("hello");
  ExecutableMemory code = MainBody()
                              .Call(Address(&RuntimeInit))
                              .Call(Address(&PrintEntry), static_cast<ScriptRunCallbacks*>(&engine), message.Record())
                              .Call(Address(&RuntimeExit))
                              .Seal();
  ASSERT_TRUE(code.IsSealed());
  RunLinkedEntry(code.Bytes(), engine);
  RunLinkedEntry(code.Bytes(), engine);
  EXPECT_THAT(engine.events, ElementsAre("Print hello", "Print hello"));
  EXPECT_EQ(RunningContext(), &engine);
  EXPECT_EQ(GetClassListHead(), nullptr);
}

TEST(ScriptRunner, AnExceptionNoHandlerTakesIsReportedAndEndsTheRun) {
  RecordingEngine engine;
  int32_t objects = LiveObjectCount();
  ExecutableMemory code = MainBody()
                              .Call(Address(&RuntimeInit))
                              .Call(Address(&RaiseNilObjectException))
                              .Seal();
  RunLinkedEntry(code.Bytes(), engine);
  EXPECT_THAT(engine.events, ElementsAre("RuntimeError 2 line 0"));
  EXPECT_EQ(GetClassListHead(), nullptr);  // freed by the runner's RuntimeExit
  EXPECT_EQ(LiveObjectCount(), objects);
}

}  // namespace
