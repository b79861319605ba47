// A program made by the IA-32 code generator, linked and run: the program
// frame's entries, a global, a call to a routine the link cannot find
// inside a Try, whose handler the generator's markers reach.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "codegen/CodeFixture.h"
#include "engine/MiniLinker.h"
#include "engine/ScriptRuntimeEntries.h"
#include "runtime/RuntimeObjects.h"
#include "support/AssertionCapture.h"

using ::testing::ElementsAre;

namespace {

// Global because the generated program calls the two functions below by address, with nothing but
// the argument it pushed.
std::vector<std::string> gSeen;

void SeeValue(int32_t value) { gSeen.push_back(std::to_string(value)); }

// Takes over the catch variable's reference.
void SeeException(ObjectHeader* exception) {
  // The name is copied out before the reference is released, as the exception may be gone
  // afterwards.
  gSeen.push_back(QUORstringRecord::CString(exception->classRecord->name));
  RuntimeUnlockObject(exception);
}

// Records the errors a run reports. The test expects none, since the program handles its exception
// itself.
class SilentCallbacks : public ScriptRunCallbacks {
 public:
  void RuntimeError(uint8_t kind, int32_t) override { errors.push_back(kind); }
  std::vector<uint8_t> errors;
};

// The link table holds 32-bit addresses, so the cast keeps the whole address only in a 32-bit
// process.
template <typename Function>
uint32_t AddressWord(Function function) {
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(function));
}

TEST(GeneratedProgram, RunsWithItsHandlersFoundAndItsGlobalsRestored) {
  CodeFixture f;
  f.Begin("% main");
  TacAddr* caught = f.Local(kObjectType);
  TacAddr* counter = f.Global(kSInt32Type, "counter");
  f.Line(CallByName, f.LinkName("RuntimeInit"));
  f.Line(CallByName, f.LinkName("% initialize"));
  // Raises the global from 0 to 1. Both runs report 1, not 1 and then 2, because the global is
  // restored between them.
  f.Line(Add, counter, f.Int(1), counter);
  f.Line(Argument, counter);
  f.Line(CallByName, f.LinkName("SeeValue"));
  f.Line(TryBegin);
  f.Line(CallByName, f.LinkName("Nowhere"));
  // The label number here and in the Label line after the handler's body must be the same.
  f.Line(TryHandler, caught, nullptr, f.Int(1));
  f.Line(Argument, caught);
  f.Line(CallByName, f.LinkName("SeeException"));
  f.Line(Label, f.Int(1));
  f.Line(TryEnd);
  f.Line(Argument, f.Int(42));
  f.Line(CallByName, f.LinkName("SeeValue"));
  f.Line(CallByName, f.LinkName("% finalize"));
  f.Line(CallByName, f.LinkName("RuntimeExit"));
  f.End();
  SmartRef<CompiledUnit> unit = f.Generate(AlignedOptions());
  ASSERT_TRUE(unit);

  std::unique_ptr<RuntimeLinkTable> table(BuildRuntimeLinkTable());
  table->SetEntry(QUORstring("SeeValue"), AddressWord(&SeeValue));
  table->SetEntry(QUORstring("SeeException"), AddressWord(&SeeException));
  std::unique_ptr<MiniLinker> program;
  {
    AssertionCapture capture;
    program.reset(MakeMiniLinker(unit, *table));
    // The unknown routine costs one assertion but doesn't stop the link. The call to it raises
    // FunctionNotFoundException only when the program runs.
    EXPECT_EQ(capture.Messages(), std::vector<std::string>{"failed assertion: \rNowhere"});
  }
  ASSERT_NE(program, nullptr);

  // Taken after linking and before the first run, so an exception object left over from either run
  // would raise the later count.
  int32_t objects = LiveObjectCount();
  SilentCallbacks callbacks;
  gSeen.clear();
  program->RunLinkedCode(callbacks);
  program->RunLinkedCode(callbacks);
  EXPECT_THAT(gSeen, ElementsAre("1", "FunctionNotFoundException", "42", "1", "FunctionNotFoundException", "42"));
  EXPECT_TRUE(callbacks.errors.empty());
  EXPECT_EQ(LiveObjectCount(), objects);
  EXPECT_EQ(GetClassListHead(), nullptr);
}

}  // namespace
