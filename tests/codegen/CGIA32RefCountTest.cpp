// Reference counting: each Lock, Unlock and SwapLocks line calls the entry
// of its value's type with the values in order, and the operand that lost
// its reference holds 0 afterwards.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CodeFixture.h"
#include "TestLinker.h"
#include "engine/GeneratedCodeCall.h"
#include "support/AssertionCapture.h"

namespace {

using Texts = std::vector<std::string>;

// One recorded call: the entry's link name and its argument words. Equality covers both, so
// comparing vectors of these checks the entries, their values and the order of the calls together.
struct Call {
  std::string entry;
  std::vector<uint32_t> arguments;
  bool operator==(const Call& other) const { return entry == other.entry && arguments == other.arguments; }
};
// Shared by the probes, which append in the order the generated code calls them; a test clears it
// before each run.
std::vector<Call> gCalls;

// The name is turned into a string for the record, so what a probe logs matches the name the
// generated code links to.
#define ONE_ARGUMENT_PROBE(name) \
  extern "C" void Probe##name(uint32_t value) { gCalls.push_back({#name, {value}}); }
// Keeps both words in argument order, so exchanged operands give a different record.
#define TWO_ARGUMENT_PROBE(name) \
  extern "C" void Probe##name(uint32_t a, uint32_t b) { gCalls.push_back({#name, {a, b}}); }
ONE_ARGUMENT_PROBE(RuntimeLockString)
ONE_ARGUMENT_PROBE(RuntimeUnlockString)
TWO_ARGUMENT_PROBE(RuntimeLockUnlockStrings)
ONE_ARGUMENT_PROBE(RuntimeLockObject)
ONE_ARGUMENT_PROBE(RuntimeUnlockObject)
TWO_ARGUMENT_PROBE(RuntimeLockUnlockObjects)
ONE_ARGUMENT_PROBE(RuntimeLockArray)
ONE_ARGUMENT_PROBE(RuntimeUnlockArray)
TWO_ARGUMENT_PROBE(RuntimeLockUnlockArrays)
ONE_ARGUMENT_PROBE(LockWString)
ONE_ARGUMENT_PROBE(UnlockWString)
TWO_ARGUMENT_PROBE(SwapWStringLocks)
ONE_ARGUMENT_PROBE(LockCFString)
ONE_ARGUMENT_PROBE(UnlockCFString)
TWO_ARGUMENT_PROBE(SwapCFStringLocks)

std::map<std::string, const void*> Probes() {
  std::map<std::string, const void*> probes;
// The key is the bare entry name the linker looks up, the value the address of the probe that
// replaces it.
#define ENTRY(name) probes[#name] = reinterpret_cast<const void*>(&Probe##name)
  ENTRY(RuntimeLockString);
  ENTRY(RuntimeUnlockString);
  ENTRY(RuntimeLockUnlockStrings);
  ENTRY(RuntimeLockObject);
  ENTRY(RuntimeUnlockObject);
  ENTRY(RuntimeLockUnlockObjects);
  ENTRY(RuntimeLockArray);
  ENTRY(RuntimeUnlockArray);
  ENTRY(RuntimeLockUnlockArrays);
  ENTRY(LockWString);
  ENTRY(UnlockWString);
  ENTRY(SwapWStringLocks);
  ENTRY(LockCFString);
  ENTRY(UnlockCFString);
  ENTRY(SwapCFStringLocks);
#undef ENTRY
  return probes;
}

TEST(CGIA32RefCount, EachTypeCallsItsEntriesAndClearsWhatLostItsReference) {
  struct Case {
    MainType type;
    const char* lock;
    const char* unlock;
    const char* swap;
    bool nilIsCalled;  // the engine's own entries are not called with Nil
  };
  // Variant and Object expect the same three entries; the other types have their own.
  const Case cases[] = {
      {kStringType, "RuntimeLockString", "RuntimeUnlockString", "RuntimeLockUnlockStrings", false},
      {kVariantType, "RuntimeLockObject", "RuntimeUnlockObject", "RuntimeLockUnlockObjects", false},
      {kObjectType, "RuntimeLockObject", "RuntimeUnlockObject", "RuntimeLockUnlockObjects", false},
      {kArrayType, "RuntimeLockArray", "RuntimeUnlockArray", "RuntimeLockUnlockArrays", false},
      {kExternalWStringType, "LockWString", "UnlockWString", "SwapWStringLocks", true},
      {kCFStringRefType, "LockCFString", "UnlockCFString", "SwapCFStringLocks", true},
  };
  for (const Case& c : cases) {
    CodeFixture f;
    f.Begin("F");
    TacAddr* a = f.Local(c.type);
    TacAddr* b = f.Local(c.type);
    TacAddr* sum = f.Local(kSInt32Type);
    f.Params({a, b});
    // With a = 0x1000 and b = 0x2000, the swap passes both values and leaves b at 0, while a keeps
    // its value for the first Unlock, which then sets it to 0.
    f.Line(Lock, a);
    f.Line(SwapLocks, a, b);
    f.Line(Unlock, a);
    // This second Unlock finds a at 0, and the Lock after it finds b at 0: they show whether an
    // entry is called with Nil.
    f.Line(Unlock, a);
    f.Line(Lock, b);
    // Both operands must be 0 by now. Had the swap not cleared b, the sum would be 0x2000.
    f.Line(Add, a, b, sum);
    f.End(sum);
    SmartRef<CompiledUnit> unit = f.Generate(AlignedOptions());
    ASSERT_TRUE(unit);
    TestLinker linker(Probes());
    ASSERT_TRUE(linker.Link(*unit)) << linker.Failure();
    // Drops the records of the type tested before.
    gCalls.clear();
    uint32_t left = GeneratedCallArguments().Word(0x1000).Word(0x2000).Call(linker.Entry("F"));
    EXPECT_EQ(left, 0u) << int(c.type);
    std::vector<Call> expected{{c.lock, {0x1000}}, {c.swap, {0x1000, 0x2000}}, {c.unlock, {0x1000}}};
    // These two calls come from the second Unlock of a and the last Lock of b.
    if (c.nilIsCalled) {
      expected.push_back({c.unlock, {0}});
      expected.push_back({c.lock, {0}});
    }
    EXPECT_EQ(gCalls, expected) << int(c.type);
  }
}

TEST(CGIA32RefCount, ANilValueJumpsOverTheEntry) {
  CodeFixture f;
  f.Begin("F");
  TacAddr* s = f.Local(kStringType);
  f.Line(Unlock, s);
  f.End();
  SmartRef<CompiledUnit> unit = f.Generate(AlignedOptions());
  ASSERT_TRUE(unit);
  // The code is not linked yet, so the call's displacement is 0 and it shows as a call of the next
  // instruction, at 0x1c. The two-byte xor and the three-byte store from there end at 0x21.
  Texts code = Disassembly(*FindRoutine(*unit, "F"));
  ASSERT_GE(code.size(), 12u);
  // The jump lands behind the clearing store, at the epilogue.
  EXPECT_EQ(Texts(code.begin() + 3, code.begin() + 10),
            (Texts{"mov eax,DWORD PTR [ebp-0x4]", "test eax,eax", "je 0x21", "mov DWORD PTR [esp],eax",
                   "call 0x1c", "xor eax,eax", "mov DWORD PTR [ebp-0x4],eax"}));
  EXPECT_EQ(code[10], "leave");  // at 0x21
}

TEST(CGIA32RefCount, OtherTypesAreReportedAndEmitNothing) {
  CodeFixture f;
  f.BeginWithoutScope("F");
  TacAddr* a = f.Global(kSInt32Type, "a");
  f.Line(Lock, a);
  f.Line(Unlock, a);
  f.Line(SwapLocks, a, a);
  f.End();
  // Must be in place before Generate, which is where the lines are turned into code and the
  // assertions are raised.
  AssertionCapture capture;
  SmartRef<CompiledUnit> unit = f.Generate();
  ASSERT_TRUE(unit);
  // Each rejected line reports twice, first the failed condition and then its text, in line order.
  EXPECT_EQ(capture.Messages(),
            (std::vector<std::string>{"line.opA->mType.RefCounted()", "failed assertion: \rLocking invalid data type",
                                      "line.opA->mType.RefCounted()", "failed assertion: \rUnlocking invalid data type",
                                      "line.opA->mType.RefCounted()",
                                      "failed assertion: \rSwapping locks on invalid data type"}));
  // A near call alone takes five bytes, so a routine of this length has no room for one beside its
  // return.
  EXPECT_EQ(FindRoutine(*unit, "F")->Length(), 5u);
}

}  // namespace
