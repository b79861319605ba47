// The engine object on its own: its source text, its program's life from
// compile to the next change, the yield that passes only while it runs, its
// answers as the compile's listener, and the options a compile is made with.
#include "ScriptTestPrograms.h"
#include "codegen/Intrinsics.h"
#include "engine/CompileOptions.h"
#include "host/HostBinding.h"
#include "standin/host/Host.h"
#include "support/AssertionCapture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Exercises the engine through two doubles: a RecordingEngine that turns callbacks into texts in
// its events list, and a ProgramEngine whose Compile adopts a program that runs the test's lambda.
// SetSource comes first, Run compiles when no program is held, and the checks then read
// HasProgram, the counters or events. Tests that go through the real compiler use the EngineInHost
// fixture, whose SetUp calls the plug-in entry. The last tests look at the stored declarations and
// the compile options without a run.
TEST(ScriptEngineSource, EndsInALineFeedAndANul) {
  RecordingEngine engine;
  engine.SetSource("ab", 2);
  // The explicit length makes the comparison take in the NUL: two source bytes give four stored
  // ones, and an empty source still gives two.
  EXPECT_EQ(std::string(engine.SourceText(), 4), std::string("ab\n\0", 4));
  engine.SetSource("", 0);
  EXPECT_EQ(std::string(engine.SourceText(), 2), std::string("\n\0", 2));
}

TEST(ScriptEngineCompile, WithoutSourceNothingIsCompiledOrRun) {
  RecordingEngine engine;
  engine.Compile();
  // Run compiles on its own when no program is held, so it must also stay silent when there was
  // never a source.
  engine.Run();
  EXPECT_FALSE(engine.HasProgram());
  EXPECT_THAT(engine.events, IsEmpty());
}

// An engine that compiles and links in the stand-in host, this binary
// being the plug-in.
class EngineInHost : public ::testing::Test {
 protected:
  void SetUp() override { QUORPluginMain(standin::Host::Resolver()); }

  standin::Host host;
  RecordingEngine engine;
};

TEST_F(EngineInHost, ABlankSourceIsAProgramThatRunsWithoutEvents) {
  // Blank text differs from no text: it compiles to a program, and Run does that without a call to
  // Compile.
  engine.SetSource(" \n\t", 3);
  engine.Run();
  EXPECT_TRUE(engine.HasProgram());
  EXPECT_THAT(engine.events, IsEmpty());
}

TEST_F(EngineInHost, ACompileErrorLeavesNoProgramAndIsReportedAgainByTheNextRun) {
  engine.SetSource("Print \"x\"\n)(", 12);
  engine.Run();
  engine.Run();
  EXPECT_FALSE(engine.HasProgram());
  EXPECT_THAT(engine.events, ElementsAre("CompilerError 1 line 1", "CompilerError 1 line 1"));
}

TEST(ScriptEngineProgram, CompiledOnceRunTwiceAndDroppedByEveryChange) {
  ProgramEngine engine([](ScriptRunCallbacks&) {});
  engine.SetSource("x", 1);
  engine.Run();
  engine.Run();
  EXPECT_EQ(engine.compiles, 1);
  EXPECT_EQ(engine.runs, 2);
  int marker = 0;
  const std::vector<std::function<void()>> changes = {
      [&] { engine.SetSource("y", 1); },
      [&] { engine.SetContextObject(&marker); },
      [&] { engine.AddDeclaration(&marker, 0, "Function F() As Integer"); },
      [&] { engine.AddContextProperty(nullptr, &marker, 0, "P As Integer"); },
      [&] { engine.ClearDeclarations(); },
  };
  for (const auto& change : changes) {
    // Each change has dropped the program, so it is compiled anew before the next; the assertion
    // keeps the check below from passing on an engine that had none.
    engine.Compile();
    ASSERT_TRUE(engine.HasProgram());
    change();
    EXPECT_FALSE(engine.HasProgram());
  }
  EXPECT_EQ(engine.Declarations().size(), 0u);
  EXPECT_EQ(engine.ContextProperties().size(), 0u);
}

TEST(ScriptEngineProgram, RunsAreNotNestedAndYieldsPassOnlyDuringARun) {
  // The body needs the engine it is passed to, so it reads this pointer, which is set before the
  // first Run.
  ProgramEngine* self = nullptr;
  ProgramEngine engine([&](ScriptRunCallbacks& callbacks) {
    EXPECT_TRUE(self->IsRunning());
    callbacks.Yield();
    self->Run();  // ignored
  });
  self = &engine;
  engine.Yield();
  EXPECT_EQ(engine.yields, 0);
  engine.SetSource("x", 1);
  engine.Run();
  EXPECT_EQ(engine.runs, 1);
  // Of the two yields, the one before the run is dropped and the one from the body is counted; a
  // nested Run that was let through would raise runs above 1.
  EXPECT_EQ(engine.yields, 1);
  EXPECT_FALSE(engine.IsRunning());
}

TEST(ScriptEngineListener, EveryErrorReachesCompilerErrorWithItsStartLine) {
  RecordingEngine engine;
  SimpleVector<QUORstring> noArguments;
  SourceRange range{4, 2, 5, 0};
  EXPECT_TRUE(engine.Report(CompileErrorRecord(7, range, noArguments)));
  EXPECT_TRUE(engine.ReportCompileError(CompileErrorRecord(1, LineRange(0), noArguments)));
  EXPECT_FALSE(engine.ShouldStop(3, 10));
  EXPECT_THAT(engine.events, ElementsAre("CompilerError 7 line 4", "CompilerError 1 line 0"));
}

TEST(ScriptEngineLists, DeclarationsAreKeptAsAsciiTextsInOrder) {
  RecordingEngine engine;
  int entry = 0;
  engine.AddDeclaration(&entry, 1, "Sub S(self As C)");
  engine.AddContextProperty(&entry, nullptr, 12, "P As Integer");
  ASSERT_EQ(engine.Declarations().size(), 1u);
  EXPECT_STREQ(engine.Declarations()[0].declaration.CString(), "Sub S(self As C)");
  EXPECT_EQ(engine.Declarations()[0].declaration.Encoding(), kEncodingASCII);
  EXPECT_EQ(engine.Declarations()[0].contextFlag, 1);
  ASSERT_EQ(engine.ContextProperties().size(), 1u);
  EXPECT_EQ(engine.ContextProperties()[0].parameter, 12u);
  EXPECT_EQ(engine.ContextProperties()[0].getter, &entry);
}

TEST(ScriptEngineLists, ADeclarationWithoutEntryIsRefused) {
  RecordingEngine engine;
  AssertionCapture capture;
  engine.AddDeclaration(nullptr, 0, "Function F() As Integer");
  EXPECT_THAT(capture.Messages(), ElementsAre("entry"));
  EXPECT_EQ(engine.Declarations().size(), 0u);
}

TEST(CompileOptionsRecord, StartsWithTheDefaultSwitches) {
  CompileOptions options;
  const PragmaOptions& s = options.mSwitches;
  EXPECT_THAT((std::vector<int>{s.mBoundsChecking, s.mBackgroundTasks, s.mNilObjectChecking,
                                s.mStackOverflowChecking, s.mDebug, s.mAutoWaitCursorDisabled,
                                s.mLockRefCountedParameters, s.mProfileCode}),
              ElementsAre(1, 1, 1, 1, 0, 0, 1, 0));
  EXPECT_EQ(s.mCallingConvention, 0);
  EXPECT_EQ(options.mNoProgramFrame, 0);
  EXPECT_EQ(options.mErrorListener, nullptr);
  options.mConstants.SetEntry(QUORstring("TargetMachO"), 1);
  // Constant names are looked up without regard to case.
  EXPECT_TRUE(options.mConstants.Contains(QUORstring("targetmacho")));
}

TEST(CompileOptionsRecord, TheEnginesCompileIsIA32WithAlignedCalls) {
  RecordingEngine engine;
  CompileOptions options;
  ConfigureScriptCompile(options, &engine);
  EXPECT_EQ(options.mCodeType, kCodeTypeIA32);
  EXPECT_EQ(options.mIA32Options[kIA32AlignCallStack], 1);
  EXPECT_EQ(options.mIA32Options[kIA32UseSSE2FloatingPointMath], 0);
  EXPECT_EQ(options.mErrorListener, &engine);
  ASSERT_EQ(options.mIntrinsicLinkNames.size(), uint32_t(kQtyIntrinsics));
  // Slot 0 has no name, so link names start at 1; the checks at 1 and 118 would catch a table
  // whose entries had shifted.
  EXPECT_EQ(options.mIntrinsicLinkNames[0].Length(), 0u);
  EXPECT_STREQ(options.mIntrinsicLinkNames[1].CString(), "RuntimeInit");
  EXPECT_STREQ(options.mIntrinsicLinkNames[118].CString(), "QUORYieldToQV");
}

}  // namespace
