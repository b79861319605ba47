// The run-time link table: the engine's own entries, found in any letter
// case and never asked of the host; every other intrinsic name as the host
// answers it, a missing one stored as 0.
#include "codegen/Intrinsics.h"
#include "engine/RuntimeLinkTable.h"
#include "engine/ScriptRuntimeEntries.h"
#include "host/HostBinding.h"
#include "runtime/BuiltinExceptions.h"
#include "runtime/RuntimeArrays.h"
#include "runtime/RuntimeObjects.h"
#include "runtime/RuntimeStrings.h"
#include "standin/host/Host.h"
#include "standin/win32/Win32.h"
#include "support/AssertionCapture.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Each test binds the host, builds a link table and compares the addresses stored under given
// names with those of the expected functions and data. Bound does the lookup and AddressOf turns a
// pointer into the same 32-bit form. The host counts how often it is asked for each name, which
// separates an entry the engine supplied from one the host answered. Changes to the host's
// services must come before the table is built, because the answers are stored at that point.
class LinkTable : public ::testing::Test {
 protected:
  void SetUp() override { QUORPluginMain(standin::Host::Resolver()); }

  uint32_t Bound(const char* name) {
    uint32_t address = 0;
    // A missing name fails here and gives 0, so a test that expects 0 still distinguishes a name
    // stored as 0 from one that is absent.
    EXPECT_TRUE(table->GetEntry(QUORstring(name), &address)) << name;
    return address;
  }
  // A template accepts functions of any signature as well as pointers to data.
  template <typename Function>
  static uint32_t AddressOf(Function function) {
    return reinterpret_cast<uint32_t>(function);
  }

  standin::Host host;
  std::unique_ptr<RuntimeLinkTable> table;
};

TEST_F(LinkTable, OwnEntriesWinInAnyLetterCaseAndAreNeverAskedOfTheHost) {
  table.reset(BuildRuntimeLinkTable());
  EXPECT_EQ(Bound("runtimeinit"), AddressOf(&RuntimeInit));
  EXPECT_EQ(Bound("PRINT"), AddressOf(&PrintEntry));
  EXPECT_EQ(Bound("Input"), AddressOf(&InputEntry));
  EXPECT_EQ(Bound("QUORYieldToQV"), AddressOf(&YieldEntry));
  EXPECT_EQ(Bound("RuntimeNewObject"), AddressOf(&RuntimeNewObject));
  EXPECT_EQ(Bound("RuntimeAppendString"), AddressOf(&RuntimeAppendString));
  // These three are data, so the entry is the address of the word, not its current value.
  EXPECT_EQ(Bound("RuntimeStackLimit"), AddressOf(StackLimitWord()));
  EXPECT_EQ(Bound("RuntimeTickCountCell"), AddressOf(TickCountCell()));
  EXPECT_EQ(Bound("RuntimeLastYieldTick"), AddressOf(LastYieldTickWord()));
  for (const char* name : {"RuntimeInit", "QUORYieldToQV", "RuntimeNewObject", "RuntimeRaiseException",
                           "RaiseOutOfBoundsException", "RuntimeCheckStack", "RuntimeAppendString"})
    EXPECT_EQ(host.ResolverAsks(name), 0) << name;
}

TEST_F(LinkTable, TheBuiltinExceptionLookupsAreBound) {
  table.reset(BuildRuntimeLinkTable());
  EXPECT_EQ(Bound("RuntimeExceptionLookup"), AddressOf(&RuntimeExceptionLookup));
  EXPECT_EQ(Bound("StackOverflowExceptionLookup"), AddressOf(&StackOverflowExceptionLookup));
  EXPECT_EQ(Bound("TypeMismatchExceptionLookup"), AddressOf(&TypeMismatchExceptionLookup));
}

TEST_F(LinkTable, OtherIntrinsicNamesTakeTheHostsAnswerEvenNone) {
  host.RemoveService("DebuggerHook");
  table.reset(BuildRuntimeLinkTable());
  // The counts show one question per build, with nothing remembered between tables. They are read
  // before the direct resolver call below, which asks the host again.
  EXPECT_EQ(host.ResolverAsks("RuntimeStringCompare"), 1);
  std::unique_ptr<RuntimeLinkTable> second(BuildRuntimeLinkTable());
  EXPECT_EQ(host.ResolverAsks("RuntimeStringCompare"), 2);
  EXPECT_EQ(Bound("RuntimeStringCompare"),
            reinterpret_cast<uint32_t>(standin::Host::Resolver()("RuntimeStringCompare")));
  EXPECT_NE(Bound("RuntimeStringCompare"), 0u);
  EXPECT_EQ(Bound("DebuggerHook"), 0u);
  EXPECT_FALSE(table->Contains(QUORstring("")));
  // Every non-empty intrinsic name is there, and nothing but them, the
  // engine's own names and data words and the one-dimensional tables.
  const SimpleVector<QUORstring>& names = InitIntrinsicNames();
  // The loop starts at 1 because slot 0 is the empty name, which the table must not contain.
  for (uint32_t i = 1; i < names.size(); ++i) EXPECT_TRUE(table->Contains(names[i])) << names[i].CString();
  for (int32_t kind = 0; kind < kArrayElementKindCount; ++kind)
    EXPECT_EQ(Bound(ArrayTableLinkName(kind).CString()), AddressOf(GetArrayFunctionTable(1, kind))) << kind;
  // Contains cannot reveal an extra entry, but the total can: 156 names plus one table per element
  // kind. Adding a name to the engine or to the intrinsics means adjusting this sum.
  EXPECT_EQ(table->Count(), 139u + 7 + 7 + 3 + kArrayElementKindCount);
}

}  // namespace
