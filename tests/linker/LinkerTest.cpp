// Joining, placing and patching: the call-list routines, the literal images,
// the globals block and the three IA-32 patches, checked on hand-built units
// and read back through objdump where the bytes are instructions.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "LinkTestUnits.h"
#include "codegen/CodeFixture.h"
#include "engine/ScriptLinkerIA32.h"
#include "engine/UnresolvedRoutineStub.h"
#include "support/AssertionCapture.h"

using ::testing::ElementsAre;

namespace {

// Resolves names from a fixed list.
class ListDelegate : public ScriptLinkerDelegate {
 public:
  // The comparison is exact, case included, and the first matching entry wins. Zero tells the
  // linker that the name was not found, so an entry bound to 0 would count as missing.
  uint32_t FindFunction(const QUORstring& name) override {
    for (const auto& entry : entries)
      if (std::string(name.CString()) == entry.first) return entry.second;
    return 0;
  }
  std::vector<std::pair<std::string, uint32_t>> entries;
};

// The linker with its patching steps open to the tests.
class OpenLinker : public ScriptLinkerIA32 {
 public:
  using ScriptLinkerIA32::AddToWord;
  using ScriptLinkerIA32::PatchCallToAddress;
  using ScriptLinkerIA32::PatchCallToOffset;

  // A writable code block holding these bytes, as during a link.
  void HoldCode(const std::vector<uint8_t>& bytes) {
    mCode = SmartRef<CodeBlockStorage>(new CodeBlockStorage(false));
    mCode->SetCapacity(static_cast<uint32_t>(bytes.size()));
    mCode->AppendBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
  }
  uint32_t Word(uint32_t offset) const { return mCode->Read32(offset); }
  uint32_t Start() const { return CodeStart(); }
};

uint32_t EntryOf(const Linker& linker, const char* name) {
  // Zero is a real offset, that of "% main", so the search starts from a value no routine in these
  // tests can have.
  uint32_t offset = 0xFFFFFFFF;
  linker.Entrypoints().GetEntry(QUORstring(name), &offset);
  return offset;
}

// Prints the way objdump prints call targets. The value is unsigned, so a target before the
// routine wraps: 1 - 17 gives 0xfffffff0.
std::string Hex(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%x", value);
  return text;
}

// One unit with its linker and delegate. The delegate is declared before the linker, so it is
// destroyed after the linker that holds its address. Fill the unit and the delegate's entries
// first, then call Link once; the readers below need the linked blocks.
struct Linked {
  SmartRef<CompiledUnit> unit = NewIA32Unit();
  ListDelegate delegate;
  ScriptLinkerIA32 linker;

  void Link() {
    linker.SetDelegate(&delegate);
    linker.Link(unit);
  }
  // The offset counts from the start of the joined code. It equals an item's own offset only for
  // the routine placed first, which is why the tests add "% main" before the others.
  uint32_t CodeWord(uint32_t offset) const { return linker.GetCode()->Read32(offset); }
  uint32_t GlobalsStart() const {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(linker.GetGlobals()->Bytes()));
  }
};

// The unit has finalizers but no initializers, so one link shows both an empty and a filled list.
// The keys are listed as "Second" then "First", which tells list order apart from alphabetical
// order.
TEST(CallListRoutines, AreMadeForEmptyAndFullListsAndCallInListOrder) {
  Linked l;
  AddRoutine(*l.unit, "% main", Code().Bytes({0xC3}));
  AddRoutine(*l.unit, "second", Code().Bytes({0xC3}));
  AddRoutine(*l.unit, "first", Code().Bytes({0x90, 0xC3}));
  l.unit->mFinalizers.SetEntry(QUORstring("Second"), QUORstring("second"));
  l.unit->mFinalizers.SetEntry(QUORstring("First"), QUORstring("first"));
  l.Link();

  const UnitStorage* initialize = RoutineNamed(*l.unit, "% initialize");
  ASSERT_NE(initialize, nullptr);
  // With no calls to make, the routine still lowers and raises the stack: two six-byte
  // instructions and a RET, 13 bytes.
  EXPECT_EQ(BytesOf(*initialize), (std::vector<uint8_t>{0x81, 0xEC, 0x0C, 0x00, 0x00, 0x00, 0x81, 0xC4,
                                                        0x0C, 0x00, 0x00, 0x00, 0xC3}));
  EXPECT_EQ(initialize->mImports.size(), 0u);
  EXPECT_THAT(Disassembly(BytesOf(*initialize)), ElementsAre("sub esp,0xc", "add esp,0xc", "ret"));

  const UnitStorage* finalize = RoutineNamed(*l.unit, "% finalize");
  ASSERT_NE(finalize, nullptr);
  // Six bytes of SUB, two five-byte calls, six bytes of ADD and one RET make 23. The calls start
  // at 6 and 11, so their fields are at 7 and 12.
  EXPECT_EQ(finalize->Length(), 23u);
  ASSERT_EQ(finalize->mImports.size(), 2u);
  EXPECT_EQ(finalize->mImports[0].kind, kLinkCallByName);
  EXPECT_EQ(finalize->mImports[0].offset, 7u);
  EXPECT_STREQ(finalize->mImports[0].mName.CString(), "second");
  EXPECT_EQ(finalize->mImports[1].offset, 12u);
  EXPECT_STREQ(finalize->mImports[1].mName.CString(), "first");

  // Routines follow one another from "% main" at 0; the calls reach them.
  EXPECT_EQ(EntryOf(l.linker, "% main"), 0u);
  EXPECT_EQ(EntryOf(l.linker, "second"), 1u);
  EXPECT_EQ(EntryOf(l.linker, "first"), 2u);
  // No padding separates routines: the sizes 1, 1 and 2 put this one at 4, and its 13 bytes put "%
  // finalize" at 17.
  EXPECT_EQ(EntryOf(l.linker, "% initialize"), 4u);
  const uint32_t at = EntryOf(l.linker, "% finalize");
  EXPECT_EQ(at, 17u);
  std::vector<uint8_t> code = BytesOf(*l.linker.GetCode());
  // "% finalize" is the last routine placed, so the rest of the code is its body and nothing else.
  std::vector<uint8_t> finalCode(code.begin() + at, code.end());
  // objdump reads the routine as placed at 0: targets are relative to it.
  EXPECT_THAT(Disassembly(finalCode),
              ElementsAre("sub esp,0xc", "call " + Hex(1 - at), "call " + Hex(2 - at), "add esp,0xc", "ret"));
}

TEST(CallListRoutines, KeepTheStackAlignedAtEveryCall) {
  // Entered with ESP = 12 (mod 16) after an aligned call; SUB ESP,12 makes
  // it 0 at each call made inside.
  Linked l;
  AddRoutine(*l.unit, "% main", Code().Bytes({0xC3}));
  l.Link();
  const UnitStorage* initialize = RoutineNamed(*l.unit, "% initialize");
  ASSERT_NE(initialize, nullptr);
  // The immediate of SUB ESP follows two opcode bytes, hence the read at 2. With 12 there the sum
  // is 12 + 16 - 12 = 16, which leaves 0; the added 16 keeps the unsigned subtraction from
  // wrapping.
  EXPECT_EQ((12 + 16 - initialize->Read32(2)) % 16, 0u);
}

TEST(IA32Patches, WriteDisplacementsAndAddToWords) {
  AssertionCapture capture;
  OpenLinker linker;
  std::vector<uint8_t> bytes(128, 0);
  // The low bytes of two little-endian words, which therefore read as 8 at offset 0 and 32 at
  // offset 4. They are the starting values for the additions below.
  bytes[0] = 8;
  bytes[4] = 32;
  linker.HoldCode(bytes);

  // A displacement counts from the end of its field: 40 - (100 + 4) = -64. Both ends lie in the
  // same block, so the block's address plays no part.
  linker.PatchCallToOffset(100, 40);
  EXPECT_EQ(linker.Word(100), 0xFFFFFFC0u);  // -64

  LinkItem call{kLinkCallByName, QUORstring("f"), QUORstring(), 60};
  linker.PatchCallToAddress(call, 0x12345678);
  // The target is an absolute address here, so the block's own start has to be subtracted too,
  // along with the field's offset and its four bytes.
  EXPECT_EQ(linker.Word(60), 0x12345678u - linker.Start() - 60 - 4);

  LinkItem data{kLinkDataAddress, QUORstring("d"), QUORstring(), 0};
  // AddToWord adds to what the field already holds instead of replacing it: 8 + 4096 = 4104.
  linker.AddToWord(data, 4096);
  EXPECT_EQ(linker.Word(0), 4104u);
  LinkItem literal{kLinkStringLiteral, QUORstring("s"), QUORstring(), 4};
  // The addition wraps at 32 bits, so this word acts as -16 and turns 32 into 16.
  linker.AddToWord(literal, 0xFFFFFFF0u);
  EXPECT_EQ(linker.Word(4), 16u);

  // Kinds the IA-32 generator never records are reported and left alone.
  for (uint8_t kind : {2, 9, 13}) {
    LinkItem other{kind, QUORstring("x"), QUORstring(), 0};
    linker.AddToWord(other, 1);
  }
  // The word still has the value from the data item above, so none of the three rejected kinds
  // added its 1.
  EXPECT_EQ(linker.Word(0), 4104u);
  EXPECT_EQ(capture.Messages(), (std::vector<std::string>{"0", "0", "0"}));

  // A write that would reach past the block is ignored.
  linker.PatchCallToOffset(126, 0);
  EXPECT_EQ(linker.Word(124), 0u);
}

// Texts are compared with case, so "abc" twice gives one image and "ABC" another. The data block
// adds a third text that no code uses.
TEST(Literals, OneImagePerDistinctTextFromCodeAndStaticData) {
  Linked l;
  AddRoutine(*l.unit, "% main",
             Code()
                 .Bytes({0xB8}).Item(kLinkStringLiteral, "abc")
                 .Bytes({0xB8}).Item(kLinkStringLiteral, "abc")
                 .Bytes({0xB8}).Item(kLinkStringLiteral, "ABC")
                 .Bytes({0xC3}));
  AddDataBlock(*l.unit, "table", Code().Item(kLinkStringLiteral, "only in data"));
  l.Link();

  // Starting from 1 makes the expected offset 0 for "abc" proof that GetEntry stored a result.
  uint32_t abc = 1, upper = 1, dataOnly = 1;
  ASSERT_TRUE(l.linker.Literals().GetEntry(QUORstring("abc"), &abc));
  ASSERT_TRUE(l.linker.Literals().GetEntry(QUORstring("ABC"), &upper));
  ASSERT_TRUE(l.linker.Literals().GetEntry(QUORstring("only in data"), &dataOnly));
  EXPECT_EQ(l.linker.Literals().Count(), 3u);
  EXPECT_EQ(abc, 0u);
  // Each image of a three-letter text takes 28 bytes: 20 before the length byte, then that byte,
  // the letters and zeros up to the end. The second image therefore starts at 28.
  EXPECT_EQ(upper, 28u);
  const CodeStorage& images = *l.linker.LiteralData();
  EXPECT_EQ(images.Read32(0), 1u);
  EXPECT_EQ(images.Read32(8), 5u);
  EXPECT_EQ(images.Read32(12), 3u);
  EXPECT_EQ(images.Read32(16), kEncodingASCII);
  EXPECT_EQ(std::vector<uint8_t>(images.Bytes() + 20, images.Bytes() + 28),
            (std::vector<uint8_t>{3, 'a', 'b', 'c', 0, 0, 0, 0}));

  // The code refers to one engine string per text; only code items make one.
  ASSERT_EQ(l.linker.LiteralStrings().size(), 2u);
  // Every load is one opcode byte and a four-byte field, so the fields are at 1, 6 and 11. The
  // first two name the same text and must hold the same record address.
  EXPECT_EQ(l.CodeWord(1), l.CodeWord(6));
  EXPECT_NE(l.CodeWord(1), l.CodeWord(11));
  // The patched word is the address of the string record itself, so it can be turned back into a
  // pointer and compared with the record the linker keeps.
  auto* record = reinterpret_cast<QUORstringRecord*>(static_cast<uintptr_t>(l.CodeWord(1)));
  EXPECT_EQ(record, l.linker.LiteralStrings()[0].Record());
  EXPECT_EQ(std::string(QUORstringRecord::CString(record), record->length), "abc");
  EXPECT_EQ(record->encoding, kEncodingASCII);
}

// The sizes are chosen so that rounding shows at several steps, and "WHOLE" and "Real" are spelled
// unlike their entries to show that data names are matched without regard to case.
TEST(Globals, FollowTheStaticDataEachAtAMultipleOfItsSize) {
  Linked l;
  AddDataBlock(*l.unit, "statics", Code().Bytes({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  l.unit->mGlobals.SetEntry(QUORstring("small"), 1);
  l.unit->mGlobals.SetEntry(QUORstring("real"), 8);
  l.unit->mGlobals.SetEntry(QUORstring("whole"), 4);
  // This name also belongs to the data block. The reference must reach the block at 0, and the 64
  // bytes asked for here must not be added to the total.
  l.unit->mGlobals.SetEntry(QUORstring("statics"), 64);  // the block wins
  l.unit->mGlobals.SetEntry(QUORstring("empty"), 0);
  l.unit->mGlobals.SetEntry(QUORstring("record"), 12);
  AddRoutine(*l.unit, "% main",
             Code()
                 .Bytes({0xA1}).Item(kLinkDataAddress, "small")
                 .Bytes({0xA1}).Item(kLinkDataAddress, "real")
                 .Bytes({0xA1}).Item(kLinkDataAddress, "WHOLE")
                 .Bytes({0xA1}).Item(kLinkDataAddress, "statics")
                 .Bytes({0xA1}).Item(kLinkDataAddress, "Real")
                 .Bytes({0xA1}).Item(kLinkDataAddress, "empty")
                 .Bytes({0xA1}).Item(kLinkDataAddress, "record")
                 .Bytes({0xC3}));
  l.Link();

  const uint32_t base = l.GlobalsStart();
  // The block takes 0 to 9, so the one-byte global follows at 10. The next free byte is 11, which
  // rounds up to 16 for the eight-byte "real"; that ends at 24, already a multiple of 4 for
  // "whole".
  EXPECT_EQ(l.CodeWord(1), base + 10);
  EXPECT_EQ(l.CodeWord(6), base + 16);
  EXPECT_EQ(l.CodeWord(11), base + 24);
  EXPECT_EQ(l.CodeWord(16), base + 0);
  EXPECT_EQ(l.CodeWord(21), base + 16);
  EXPECT_EQ(l.CodeWord(26), base + 28);  // size 0: no rounding, no room
  EXPECT_EQ(l.CodeWord(31), base + 36);  // the next multiple of 12
  const CodeStorage& globals = *l.linker.GetGlobals();
  // The last global starts at 36 and has 12 bytes, which gives 48. Everything after the ten static
  // bytes is expected to be zero.
  ASSERT_EQ(globals.Length(), 48u);
  std::vector<uint8_t> expected{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  expected.resize(48, 0);
  EXPECT_EQ(BytesOf(globals), expected);
}

TEST(Globals, WithoutStaticDataOrGlobalsTheBlockIsEmpty) {
  Linked l;
  AddRoutine(*l.unit, "% main", Code().Bytes({0xC3}));
  l.Link();
  // The linker still provides a globals block in this case, so its length can be read without a
  // null check.
  EXPECT_EQ(l.linker.GetGlobals()->Length(), 0u);
}

TEST(Resolution, OwnRoutinesWinOverTheDelegateUnlessALibraryIsNamed) {
  Linked l;
  // "helper" is known to both the unit and the delegate, "outside" to the delegate alone. The two
  // addresses differ, so each patched word shows which of them answered.
  l.delegate.entries = {{"helper", 0x11110000}, {"outside", 0x22220000}};
  AddRoutine(*l.unit, "% main",
             Code()
                 .Call("helper")                // 1
                 .Call("helper", "somelib")     // 6
                 .Call("outside")               // 11
                 .Bytes({0xB8}).Item(kLinkCodeAddress, "helper")    // 16
                 .Bytes({0xB8}).Item(kLinkCodeAddress, "outside")   // 21
                 .Bytes({0xC3}));
  AddRoutine(*l.unit, "helper", Code().Bytes({0xC3}));
  l.Link();
  const uint32_t start = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(l.linker.GetCode()->Bytes()));
  const uint32_t helper = EntryOf(l.linker, "helper");
  // A call within the program needs no block address. "% main" has 26 bytes, so helper is at 26
  // and the field at 1 holds 26 - 5 = 21.
  EXPECT_EQ(l.CodeWord(1), helper - 1 - 4);
  // Naming a library passes over the unit's own helper, so this call goes to the delegate's
  // address although the name is the same.
  EXPECT_EQ(l.CodeWord(6), 0x11110000u - start - 6 - 4);
  EXPECT_EQ(l.CodeWord(11), 0x22220000u - start - 11 - 4);
  // Address items hold the absolute address, without the displacement arithmetic of the calls: the
  // block's start plus the offset for an own routine, the delegate's word as it is for an outside
  // one.
  EXPECT_EQ(l.CodeWord(16), start + helper);
  EXPECT_EQ(l.CodeWord(21), 0x22220000u);
  // "% main" was placed at offset 0, so the entry point and the start of the code are the same
  // address.
  EXPECT_EQ(l.linker.GetEntryPoint(), start);
}

// A script may name its own routine like a run-time entry: its own calls
// reach it, the generator's calls of the entry reach the run time, and a
// missing entry is never made up from the script's routine.
TEST(Resolution, RunTimeCallsPassOverTheProgramsRoutineOfTheSameName) {
  AssertionCapture capture;
  Linked l;
  // "RuntimeLockString" is left out on purpose. The unit has a routine of that name, so only the
  // last call can show whether the linker would fall back on it.
  l.delegate.entries = {{"RuntimeAppendString", 0x11110000}, {"QUORYieldToQV", 0x22220000}};
  AddRoutine(*l.unit, "% main",
             Code()
                 .Call("RuntimeAppendString")                                        // 1
                 .Bytes({0xE8}).Item(kLinkRuntimeCall, "RuntimeAppendString")       // 6
                 .Bytes({0xE8}).Item(16, "QUORYieldToQV")                            // 11
                 .Bytes({0xE8}).Item(kLinkRuntimeCall, "RuntimeLockString")          // 16
                 .Bytes({0xC3}));
  AddRoutine(*l.unit, "RuntimeAppendString", Code().Bytes({0xC3}));
  AddRoutine(*l.unit, "QUORYieldToQV", Code().Bytes({0xC3}));
  AddRoutine(*l.unit, "RuntimeLockString", Code().Bytes({0xC3}));
  l.Link();
  EXPECT_FALSE(l.linker.LinkFailed());
  const uint32_t start = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(l.linker.GetCode()->Bytes()));
  const uint32_t stub = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&UnresolvedRoutineStub));
  // The plain call by name reaches the script's routine, while the next field, with the same name
  // but another item kind, gets the delegate's address.
  EXPECT_EQ(l.CodeWord(1), EntryOf(l.linker, "RuntimeAppendString") - 1 - 4);
  EXPECT_EQ(l.CodeWord(6), 0x11110000u - start - 6 - 4);
  EXPECT_EQ(l.CodeWord(11), 0x22220000u - start - 11 - 4);
  // The run-time call with no entry goes to the stub, not to the script's routine, and the link
  // still counts as successful.
  EXPECT_EQ(l.CodeWord(16), stub - start - 16 - 4);
  EXPECT_EQ(capture.Messages(), std::vector<std::string>{"failed assertion: \rRuntimeLockString"});
}

TEST(Resolution, MissingNamesAreReportedAndTheLinkCompletes) {
  AssertionCapture capture;
  Linked l;
  AddRoutine(*l.unit, "% main",
             Code()
                 .Call("Nowhere")
                 .Bytes({0xB8}).Item(kLinkCodeAddress, "Absent")
                 .Bytes({0xA1}).Item(kLinkDataAddress, "Ghost")
                 .Bytes({0xB8}).Item(kLinkCodeAddress, "Afar", "otherlib")
                 .Bytes({0xC3}));
  l.Link();
  EXPECT_FALSE(l.linker.LinkFailed());

  std::vector<std::string> texts;
  for (const CapturedAssertion& report : capture.Reports()) {
    // Reports from other files are passed over, and the reported line is added to the text so that
    // messages raised at different places can be told apart.
    if (report.file == "QVScriptLinker") texts.push_back(report.message + " @" + std::to_string(report.line));
  }
  // The reports follow the order of the items. "Afar" gives two: one because its item names a
  // library, then one because the name is not found.
  EXPECT_THAT(texts, ElementsAre("failed assertion: \rNowhere @73",
                                 "failed assertion: \rThe function Absent could not be found. @139",
                                 "failed assertion: \rCould not find data: Ghost @145",
                                 "failed assertion: \rA function to another library was found. @126",
                                 "failed assertion: \rThe function Afar could not be found. @139"));

  // Nothing points at address 0: calls and addresses go to the stub, the
  // datum to a zeroed slot of the globals block.
  const uint32_t start = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(l.linker.GetCode()->Bytes()));
  const uint32_t stub = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&UnresolvedRoutineStub));
  EXPECT_EQ(l.CodeWord(1), stub - start - 1 - 4);
  EXPECT_EQ(l.CodeWord(6), stub);
  const CodeStorage& globals = *l.linker.GetGlobals();
  EXPECT_GE(globals.Length(), kUnresolvedDatumSize);
  // The slot for the missing datum lies at the very end of the globals block, hence the offset
  // from its length.
  EXPECT_EQ(l.CodeWord(11), l.GlobalsStart() + globals.Length() - kUnresolvedDatumSize);
  EXPECT_EQ(l.CodeWord(16), stub);
}

TEST(Resolution, ARunTimeDataWordIsTheDelegatesAddressElseAZeroedSlot) {
  AssertionCapture capture;
  Linked l;
  l.delegate.entries = {{"RuntimeStackLimit", 0x33330000}};
  l.unit->mGlobals.SetEntry(QUORstring("RuntimeStackLimit"), 4);  // a script's global is another thing
  // Each compare has two opcode bytes before its field, so the fields are at 2 and 8 and not at
  // the 1 and 6 of the one-byte loads.
  AddRoutine(*l.unit, "% main",
             Code()
                 .Bytes({0x3B, 0x25}).Item(kLinkRuntimeDataAddress, "RuntimeStackLimit")  // 2
                 .Bytes({0x3B, 0x25}).Item(kLinkRuntimeDataAddress, "NoSuchWord")         // 8
                 .Bytes({0xC3}));
  l.Link();
  EXPECT_FALSE(l.linker.LinkFailed());
  EXPECT_EQ(l.CodeWord(2), 0x33330000u);
  EXPECT_EQ(capture.Messages(), std::vector<std::string>{"failed assertion: \rCould not find data: NoSuchWord"});
  // The only unresolved datum still gets its zeroed slot.
  const CodeStorage& globals = *l.linker.GetGlobals();
  // The block holds nothing but the slot. The four-byte global above is not referred to as the
  // script's own datum in this program and takes no room.
  ASSERT_EQ(globals.Length(), kUnresolvedDatumSize);
  EXPECT_EQ(l.CodeWord(8), l.GlobalsStart());
  EXPECT_EQ(BytesOf(globals), std::vector<uint8_t>(kUnresolvedDatumSize, 0));
}

TEST(Resolution, AnAnchoredDatumOnIA32IsReportedAndLeftAlone) {
  AssertionCapture capture;
  Linked l;
  AddRoutine(*l.unit, "% main",
             Code()
                 .Bytes({0xE8, 0, 0, 0, 0})
                 .Bytes({0xB8}).Item(kLinkAnchor, "base")
                 .Bytes({0xB8}).Word(0x1234).Bytes({0xC3}));
  // The anchored item is added to the stored routine directly, since Code has no call for it.
  // Offset 11 is the word 0x1234: five bytes of CALL, five of the anchored load and one opcode
  // come before it.
  l.unit->mStorages[0]->AddLocalImport(13, QUORstring("base"), 11);
  l.Link();
  // Kind 13 gives the same bare "0" as in the patch test. There is a single report, so the anchor
  // item itself raises none.
  EXPECT_EQ(capture.Messages(), (std::vector<std::string>{"0"}));
  EXPECT_EQ(l.CodeWord(11), 0x1234u);
  EXPECT_EQ(l.CodeWord(6), 0u);  // an anchor writes nothing
}

TEST(Linker, ASecondLinkIsAnInternalError) {
  AssertionCapture capture;
  Linked l;
  AddRoutine(*l.unit, "% main", Code().Bytes({0xC3}));
  l.Link();
  // The first link must be silent, so that the message checked below can only come from the
  // second.
  ASSERT_EQ(capture.Count(), 0u);
  l.linker.Link(l.unit);
  EXPECT_THAT(capture.Messages(), ::testing::Contains("NULL == mOneCode"));
}

}  // namespace
