// Element reads and writes of one-dimensional arrays of kinds without
// references, made inline: the table guard and the bounds test decide
// between the element's own load or store and the slot call, which here is
// a counting stand-in that answers 99.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "CodeFixture.h"
#include "Disassembler.h"
#include "TestLinker.h"
#include "codegen/Intrinsics.h"
#include "engine/GeneratedCodeCall.h"
#include "runtime/ArrayRecord.h"

namespace {

using Texts = std::vector<std::string>;

int gSlotCalls = 0;

template <class Element>
Element SlotGet(ArrayRecord*, int32_t) {
  ++gSlotCalls;
  return static_cast<Element>(99);
}

template <class Value>
void SlotSet(ArrayRecord*, Value, int32_t) {
  ++gSlotCalls;
}

int32_t SlotUBound(ArrayHeader*, int32_t) {
  ++gSlotCalls;
  return 99;
}

// The kind's own table and another one (a cast wrapper's, a structure
// array's) with the same stand-ins.
template <class Element, class Value>
struct Tables {
  static ArrayFunctionTable Make() {
    ArrayFunctionTable table{};
    table.get = reinterpret_cast<ArraySlot>(&SlotGet<Element>);
    table.getUnchecked = table.get;
    table.set = reinterpret_cast<ArraySlot>(&SlotSet<Value>);
    table.setUnchecked = table.set;
    table.uBound = &SlotUBound;
    return table;
  }
  static inline ArrayFunctionTable own = Make();
  static inline ArrayFunctionTable other = Make();
};

constexpr int32_t kGet = offsetof(ArrayFunctionTable, get);
constexpr int32_t kSet = offsetof(ArrayFunctionTable, set);
constexpr int32_t kGetUnchecked = offsetof(ArrayFunctionTable, getUnchecked);
constexpr int32_t kSetUnchecked = offsetof(ArrayFunctionTable, setUnchecked);

// An array record with room for eight elements of up to 8 bytes.
struct TestArray {
  ArrayRecord record{};
  uint64_t elements[8] = {};
  TestArray(const ArrayFunctionTable* table, int32_t upperBound) {
    record.refCount = 1;
    record.functions = table;
    record.buffer = upperBound < 0 ? nullptr : elements;
    record.dimensions = 1;
    record.upperBounds[0] = upperBound;
  }
};

// F(a, i[, v]) with the front end's lines for a(i) or a(i) = v. A Get
// returns the element, or the element plus i when addIndex; a Set returns
// nothing, or i + 1000 when addIndex, read after the access from wherever
// the register cache says it is. A constant Set stores constant.
struct AccessRoutine {
  CodeFixture f;
  SmartRef<CompiledUnit> unit;
  TacAddr* slotTemporary = nullptr;

  AccessRoutine(MainType element, int32_t slot, bool slotReadAfter = false, bool addIndex = false,
                const int32_t* constant = nullptr) {
    bool set = slot == kSet || slot == kSetUnchecked;
    f.Begin("F");
    TacAddr* a = f.Local(DataType(element).MakeArray(1));
    TacAddr* i = f.Local(kSInt32Type);
    TacAddr* v = constant ? f.Const(element, static_cast<uint32_t>(*constant)) : f.Local(element);
    TacAddr* r = set ? nullptr : f.Local(element);
    slotTemporary = f.Global(kPtrType, "0000002A");
    if (set && !constant)
      f.Params({a, i, v});
    else
      f.Params({a, i});
    f.Line(Peek, a, f.Int(4), slotTemporary);
    f.Line(Peek, slotTemporary, f.Int(slot), slotTemporary);
    f.Line(Argument, a);
    if (set) f.Line(Argument, v);
    f.Line(Argument, i);
    f.Line(CallIndirectNative, slotTemporary, nullptr, r);
    if (slotReadAfter) f.Line(Move, slotTemporary, nullptr, f.Global(kPtrType, "seen"));
    if (addIndex) {
      TacAddr* sum = f.Local(kSInt32Type);
      f.Line(Add, set ? i : r, set ? f.Int(1000) : i, sum);
      r = sum;
    }
    f.End(r);
    unit = f.Generate(AlignedOptions());
  }

  Texts Code() const { return Disassembly(*FindRoutine(*unit, "F")); }
};

template <class Element, class Value>
TestLinker LinkerFor(int32_t kind) {
  return TestLinker({{ArrayTableLinkName(kind).CString(), &Tables<Element, Value>::own}});
}

size_t Count(const Texts& code, const char* prefix) {
  return static_cast<size_t>(std::count_if(code.begin(), code.end(), [&](const std::string& line) {
    return line.rfind(prefix, 0) == 0;
  }));
}

// The index cases of an array of upper bound 5 and of an empty one.
struct IndexCase {
  const char* label;
  int32_t upperBound;
  int32_t index;
  bool ownTable;
  bool fast;  // the element itself is read or written, without the call
};
const IndexCase kIndexCases[] = {
    {"first", 5, 0, true, true},
    {"last", 5, 5, true, true},
    {"one past the end", 5, 6, true, false},
    {"negative", 5, -1, true, false},
    {"most negative", 5, INT32_MIN, true, false},
    {"empty array", -1, 0, true, false},
    {"another table", 5, 1, false, false},
};

TEST(CGIA32ArrayElements, AnInt32ReadTakesTheSlotCallOnlyOutsideTheBoundsOrUnderAnotherTable) {
  using T = Tables<int32_t, int32_t>;
  AccessRoutine routine(kSInt32Type, kGet, false, true);
  ASSERT_TRUE(routine.unit);
  TestLinker linker = LinkerFor<int32_t, int32_t>(kArrayInt32);
  ASSERT_TRUE(linker.Link(*routine.unit)) << linker.Failure();
  for (const IndexCase& c : kIndexCases) {
    TestArray array(c.ownTable ? &T::own : &T::other, c.upperBound);
    for (int32_t k = 0; k < 8; ++k) reinterpret_cast<int32_t*>(array.elements)[k] = 1000 + k;
    gSlotCalls = 0;
    uint32_t result = GeneratedCallArguments().Pointer(&array.record).Word(c.index).Call(linker.Entry("F"));
    EXPECT_EQ(gSlotCalls, c.fast ? 0 : 1) << c.label;
    EXPECT_EQ(result, (c.fast ? 1000u + c.index : 99u) + c.index) << c.label;
  }
}

TEST(CGIA32ArrayElements, AWriteLeavesTheArrayToTheSlotCallOutsideTheBounds) {
  using T = Tables<uint8_t, uint32_t>;
  AccessRoutine routine(kBooleanType, kSet, false, true);
  ASSERT_TRUE(routine.unit);
  TestLinker linker = LinkerFor<uint8_t, uint32_t>(kArrayUInt8);
  ASSERT_TRUE(linker.Link(*routine.unit)) << linker.Failure();
  for (const IndexCase& c : kIndexCases) {
    TestArray array(c.ownTable ? &T::own : &T::other, c.upperBound);
    gSlotCalls = 0;
    uint32_t result = GeneratedCallArguments().Pointer(&array.record).Word(c.index).Word(1).Call(linker.Entry("F"));
    EXPECT_EQ(result, static_cast<uint32_t>(c.index) + 1000u) << c.label;
    EXPECT_EQ(gSlotCalls, c.fast ? 0 : 1) << c.label;
    uint8_t expected[64] = {};
    if (c.fast) expected[c.index] = 1;
    EXPECT_EQ(std::memcmp(array.elements, expected, sizeof expected), 0) << c.label;
  }
}

// The common case is a compare with the kind's table, the bounds test and
// the store: the call is there for the other ways only, the slot temporary
// is never stored, and BoundsChecking off leaves out the bounds test.
TEST(CGIA32ArrayElements, TheFastWayIsTheGuardTheBoundsAndTheStore) {
  for (int32_t slot : {kSet, kSetUnchecked}) {
    AccessRoutine routine(kBooleanType, slot);
    ASSERT_TRUE(routine.unit);
    const UnitStorage& code = *FindRoutine(*routine.unit, "F");
    Texts text = Disassembly(code);
    auto guard = std::find(text.begin(), text.end(), "cmp DWORD PTR [ecx+0x4],0x0");
    ASSERT_NE(guard, text.end()) << slot;
    auto call = std::find_if(text.begin(), text.end(), [](const std::string& s) { return s.rfind("call", 0) == 0; });
    ASSERT_NE(call, text.end());
    EXPECT_EQ(Count(text, "call"), 1u);
    std::vector<std::string> between(guard, call);
    EXPECT_NE(std::find(between.begin(), between.end(), "mov BYTE PTR [ecx+edx*1],al"), between.end());
    EXPECT_EQ(std::find(between.begin(), between.end(), "cmp edx,DWORD PTR [ecx+0x18]") != between.end(),
              slot == kSet);
    std::vector<std::string> names = LinkItemNames(code);
    EXPECT_EQ(std::count(names.begin(), names.end(), "RuntimeArrayTable5"), 1);
    EXPECT_EQ(std::count(names.begin(), names.end(), "0000002A"), 0);
    for (uint32_t i = 0; i < code.mImports.size(); ++i) {
      if (std::string(code.mImports[i].mName.CString()) == "RuntimeArrayTable5") {
        EXPECT_EQ(code.mImports[i].kind, kLinkRuntimeDataAddress);
      }
    }
  }
}

// Unchecked, any index goes to the element; another table still goes to
// the call.
TEST(CGIA32ArrayElements, WithoutBoundsCheckingOnlyTheTableDecides) {
  using T = Tables<int32_t, int32_t>;
  AccessRoutine routine(kSInt32Type, kGetUnchecked);
  ASSERT_TRUE(routine.unit);
  TestLinker linker = LinkerFor<int32_t, int32_t>(kArrayInt32);
  ASSERT_TRUE(linker.Link(*routine.unit)) << linker.Failure();
  TestArray array(&T::own, 2);
  reinterpret_cast<int32_t*>(array.elements)[4] = 44;
  gSlotCalls = 0;
  EXPECT_EQ(GeneratedCallArguments().Pointer(&array.record).Word(4).Call(linker.Entry("F")), 44u);
  EXPECT_EQ(gSlotCalls, 0);
  array.record.functions = &T::other;
  EXPECT_EQ(GeneratedCallArguments().Pointer(&array.record).Word(1).Call(linker.Entry("F")), 99u);
  EXPECT_EQ(gSlotCalls, 1);
}

// Each width reads and writes its element's bytes alone and gives the
// result the call would: narrow kinds extended by their sign, 8-byte ones
// in EDX:EAX, floating ones on the x87 stack.
TEST(CGIA32ArrayElements, EveryWidthReadsAndWritesItsOwnElement) {
  struct WidthCase {
    MainType type;
    int32_t kind;
    uint64_t stored;   // the element's bits at index 2
    uint64_t read;     // what F answers for it, as Call64 gives it (low word for 32-bit results)
  };
  const WidthCase cases[] = {
      {kSInt8Type, kArrayInt8, 0xFF, 0xFFFFFFFFu},
      {kUInt8Type, kArrayUInt8, 0xFF, 0xFF},
      {kBooleanType, kArrayUInt8, 0x01, 0x01},
      {kSInt16Type, kArrayInt16, 0x8001, 0xFFFF8001u},
      {kUInt16Type, kArrayUInt16, 0x8001, 0x8001},
      {kSInt32Type, kArrayInt32, 0x80000001u, 0x80000001u},
      {kUInt32Type, kArrayUInt32, 0xFFFFFFFEu, 0xFFFFFFFEu},
      {kSInt64Type, kArrayInt64, 0x8000000000000003ull, 0x8000000000000003ull},
      {kUInt64Type, kArrayUInt64, 0xFFFFFFFF00000001ull, 0xFFFFFFFF00000001ull},
  };
  for (const WidthCase& c : cases) {
    const uint32_t size = DataType(c.type).StorageSize();
    ArrayFunctionTable own = Tables<uint64_t, uint64_t>::Make();
    TestLinker linker({{ArrayTableLinkName(c.kind).CString(), &own}});
    AccessRoutine get(c.type, kGet);
    AccessRoutine set(c.type, kSet);
    ASSERT_TRUE(get.unit && set.unit);
    ASSERT_TRUE(linker.Link(*get.unit)) << linker.Failure();
    TestArray array(&own, 3);
    std::memcpy(reinterpret_cast<uint8_t*>(array.elements) + 2 * size, &c.stored, size);
    gSlotCalls = 0;
    uint64_t result = GeneratedCallArguments().Pointer(&array.record).Word(2).Call64(linker.Entry("F"));
    if (size < 8) result &= 0xFFFFFFFFu;
    EXPECT_EQ(result, c.read) << TypeToName(DataType(c.type)).CString();

    TestLinker setLinker({{ArrayTableLinkName(c.kind).CString(), &own}});
    ASSERT_TRUE(setLinker.Link(*set.unit)) << setLinker.Failure();
    TestArray written(&own, 3);
    std::memset(written.elements, 0xAA, sizeof written.elements);
    GeneratedCallArguments call;
    call.Pointer(&written.record).Word(1);
    if (size == 8)
      call.Int64(c.stored);
    else
      call.Word(static_cast<uint32_t>(c.stored));
    call.Call(setLinker.Entry("F"));
    uint8_t expected[64];
    std::memset(expected, 0xAA, sizeof expected);
    std::memcpy(expected + size, &c.stored, size);
    EXPECT_EQ(std::memcmp(written.elements, expected, sizeof expected), 0) << TypeToName(DataType(c.type)).CString();
    EXPECT_EQ(gSlotCalls, 0);
  }
}

TEST(CGIA32ArrayElements, FloatingElementsGoThroughTheX87) {
  ArrayFunctionTable own = Tables<double, double>::Make();
  TestLinker linker({{ArrayTableLinkName(kArrayDouble).CString(), &own}});
  AccessRoutine get(kReal64Type, kGet);
  ASSERT_TRUE(get.unit);
  ASSERT_TRUE(linker.Link(*get.unit)) << linker.Failure();
  TestArray array(&own, 3);
  reinterpret_cast<double*>(array.elements)[3] = -2.75;
  gSlotCalls = 0;
  EXPECT_EQ(GeneratedCallArguments().Pointer(&array.record).Word(3).CallDouble(linker.Entry("F")), -2.75);
  EXPECT_EQ(GeneratedCallArguments().Pointer(&array.record).Word(4).CallDouble(linker.Entry("F")), 99.0);
  EXPECT_EQ(gSlotCalls, 1);

  ArrayFunctionTable singles = Tables<float, float>::Make();
  TestLinker setLinker({{ArrayTableLinkName(kArraySingle).CString(), &singles}});
  AccessRoutine set(kReal32Type, kSet);
  ASSERT_TRUE(set.unit);
  ASSERT_TRUE(setLinker.Link(*set.unit)) << setLinker.Failure();
  TestArray written(&singles, 3);
  GeneratedCallArguments().Pointer(&written.record).Word(1).Single(0.5f).Call(setLinker.Entry("F"));
  const float* elements = reinterpret_cast<const float*>(written.elements);
  EXPECT_EQ(elements[1], 0.5f);
  EXPECT_EQ(elements[0], 0.0f);
  EXPECT_EQ(elements[2], 0.0f);
}

// A constant is stored as the instruction's immediate, cut to the
// element's width as the slot stores it.
TEST(CGIA32ArrayElements, AConstantGoesIntoTheStoreItself) {
  struct ConstantCase {
    MainType type;
    int32_t kind;
    int32_t value;
    const char* store;
  };
  const ConstantCase cases[] = {
      {kUInt8Type, kArrayUInt8, 0x1FF, "mov BYTE PTR [ecx+edx*1],0xff"},
      {kSInt16Type, kArrayInt16, -2, "mov WORD PTR [ecx+edx*2],0xfffe"},
      {kSInt32Type, kArrayInt32, 0x12345678, "mov DWORD PTR [ecx+edx*4],0x12345678"},
  };
  for (const ConstantCase& c : cases) {
    AccessRoutine routine(c.type, kSet, false, false, &c.value);
    ASSERT_TRUE(routine.unit);
    Texts text = routine.Code();
    EXPECT_NE(std::find(text.begin(), text.end(), c.store), text.end()) << c.store;
    ArrayFunctionTable own = Tables<uint32_t, uint32_t>::Make();
    TestLinker linker({{ArrayTableLinkName(c.kind).CString(), &own}});
    ASSERT_TRUE(linker.Link(*routine.unit)) << linker.Failure();
    TestArray array(&own, 3);
    std::memset(array.elements, 0xAA, sizeof array.elements);
    gSlotCalls = 0;
    GeneratedCallArguments().Pointer(&array.record).Word(2).Call(linker.Entry("F"));
    const uint32_t size = DataType(c.type).StorageSize();
    uint8_t expected[64];
    std::memset(expected, 0xAA, sizeof expected);
    std::memcpy(expected + 2 * size, &c.value, size);
    EXPECT_EQ(std::memcmp(array.elements, expected, sizeof expected), 0) << c.store;
    EXPECT_EQ(gSlotCalls, 0);
  }
}

// The upper bound of the first dimension is read from the record under the
// kind's own table, strings' too; any other dimension asks the slot.
TEST(CGIA32ArrayElements, TheFirstUpperBoundIsReadFromTheRecord) {
  using T = Tables<int32_t, int32_t>;
  for (int32_t dimension : {1, 2}) {
    CodeFixture f;
    f.Begin("F");
    TacAddr* a = f.Local(DataType(kStringType).MakeArray(1));
    TacAddr* r = f.Local(kSInt32Type);
    TacAddr* slot = f.Global(kPtrType, "0000002A");
    f.Params({a});
    f.Line(Peek, a, f.Int(4), slot);
    f.Line(Peek, slot, f.Int(offsetof(ArrayFunctionTable, uBound)), slot);
    f.Line(Argument, a);
    f.Line(Argument, f.Int(dimension));
    f.Line(CallIndirect, slot, nullptr, r);
    f.End(r);
    SmartRef<CompiledUnit> unit = f.Generate(AlignedOptions());
    ASSERT_TRUE(unit);
    TestLinker linker({{ArrayTableLinkName(kArrayString).CString(), &T::own}});
    ASSERT_TRUE(linker.Link(*unit)) << linker.Failure();
    for (const IndexCase& c : kIndexCases) {
      TestArray array(c.ownTable ? &T::own : &T::other, c.upperBound);
      gSlotCalls = 0;
      uint32_t result = GeneratedCallArguments().Pointer(&array.record).Call(linker.Entry("F"));
      bool fast = c.ownTable && dimension == 1;
      EXPECT_EQ(result, fast ? static_cast<uint32_t>(c.upperBound) : 99u) << c.label << " " << dimension;
      EXPECT_EQ(gSlotCalls, fast ? 0 : 1) << c.label << " " << dimension;
    }
  }
}

// A slot temporary read after the call keeps the Peeks and the plain call.
TEST(CGIA32ArrayElements, ASlotTemporaryReadLaterKeepsThePlainCall) {
  AccessRoutine routine(kSInt32Type, kGet, true);
  ASSERT_TRUE(routine.unit);
  Texts text = routine.Code();
  EXPECT_EQ(std::find(text.begin(), text.end(), "cmp DWORD PTR [ecx+0x4],0x0"), text.end());
  std::vector<std::string> names = LinkItemNames(*FindRoutine(*routine.unit, "F"));
  EXPECT_EQ(std::count(names.begin(), names.end(), "RuntimeArrayTable0"), 0);
}

// In a loop, the usual way of a nil test and an element write falls
// through to the step and the jump back; the nil call and the slot call
// lie behind that jump, keep the line of their access in the line index
// and go back to where they left.
void NoNilObject() {}

TestLinker BooleanLinkerWithNilEntry() {
  return TestLinker({{ArrayTableLinkName(kArrayUInt8).CString(), &Tables<uint8_t, uint32_t>::own},
                     {"RuntimeNilObject", reinterpret_cast<const void*>(&NoNilObject)}});
}

// F(a, n) over a Boolean array, with the counter i and the test's Boolean.
struct BooleanLoop {
  CodeFixture f;
  TacAddr* a;
  TacAddr* n;
  TacAddr* i;
  TacAddr* more;
  BooleanLoop() {
    f.Begin("F");
    a = f.Local(DataType(kBooleanType).MakeArray(1));
    n = f.Local(kSInt32Type);
    i = f.Local(kSInt32Type);
    more = f.Local(kBooleanType);
    f.Params({a, n});
  }
};

// The loop's end, i + 1 and the jump back to label 1 while i < n, and the
// routine's code with the position of its nil test's JE.
struct ClosedLoop {
  SmartRef<CompiledUnit> unit;
  std::vector<DecodedInstruction> code;
  size_t nilTest = 0;
};
ClosedLoop CloseLoop(BooleanLoop& loop) {
  CodeFixture& f = loop.f;
  f.Line(Add, loop.i, f.Int(1), loop.i);
  f.Line(CmpLT, loop.i, loop.n, loop.more);
  f.Line(IfNEI, loop.more, f.Int(0), f.Int(1));
  f.End(loop.i);
  ClosedLoop closed;
  closed.unit = f.Generate(AlignedOptions());
  if (!closed.unit) return closed;
  closed.code = DisassembleIA32(BytesOf(*FindRoutine(*closed.unit, "F")));
  while (closed.nilTest < closed.code.size() && closed.code[closed.nilTest].text.rfind("je ", 0) != 0) ++closed.nilTest;
  return closed;
}

// The front end's lines for a(i) = True behind the nil test of a (label 2).
void NilTestedTrueStore(CodeFixture& f, TacAddr* a, TacAddr* i) {
  TacAddr* slot = f.Global(kPtrType, "0000002A");
  f.Line(IfNEI, a, f.Int(0), f.Int(2));
  f.Line(CallIntrinsic, f.Int(kIntrinsicRuntimeNilObject));
  f.Line(Label, f.Int(2));
  f.Line(Peek, a, f.Int(4), slot);
  f.Line(Peek, slot, f.Int(kSet), slot);
  f.Line(Argument, a);
  f.Line(Argument, f.Const(kBooleanType, 1));
  f.Line(Argument, i);
  f.Line(CallIndirectNative, slot);
}

TEST(CGIA32ArrayElements, TheFailingWaysLieBehindTheLoopsJumpWithTheLineOfTheAccess) {
  using T = Tables<uint8_t, uint32_t>;
  BooleanLoop loop;
  CodeFixture& f = loop.f;
  TacAddr *a = loop.a, *n = loop.n, *i = loop.i, *more = loop.more;
  f.SetSourceLine(4);
  f.Line(Move, f.Int(0), nullptr, i);
  f.Line(Label, f.Int(1));
  f.SetSourceLine(5);
  f.Line(CmpLT, i, n, more);
  f.Line(IfEQI, more, f.Int(0), f.Int(3));
  f.SetSourceLine(7);
  NilTestedTrueStore(f, a, i);
  f.SetSourceLine(8);
  f.Line(Add, i, f.Int(1), i);
  f.Line(Jump, nullptr, nullptr, f.Int(1));
  f.Line(Label, f.Int(3));
  f.End(i);
  SmartRef<CompiledUnit> unit = f.Generate(AlignedOptions());
  ASSERT_TRUE(unit);
  const UnitStorage& code = *FindRoutine(*unit, "F");
  std::vector<DecodedInstruction> instructions = DisassembleIA32(BytesOf(code));
  auto startsWith = [](const char* prefix) {
    return [prefix](const DecodedInstruction& d) { return d.text.rfind(prefix, 0) == 0; };
  };
  auto back = std::find_if(instructions.begin(), instructions.end(), startsWith("jmp "));
  ASSERT_NE(back, instructions.end());
  EXPECT_EQ(std::count_if(instructions.begin(), back, startsWith("call")), 0);
  EXPECT_EQ(std::count_if(instructions.begin(), back, startsWith("j")), 5);  // loop test, nil test, guard, two bounds
  auto lineAt = [&code](uint32_t offset) {
    uint32_t line = 0;
    for (uint32_t e = 0; e < code.Count() && code.Entry(e).offset <= offset; ++e) line = code.Entry(e).line;
    return line;
  };
  EXPECT_EQ(lineAt(back->offset), 8u);
  int calls = 0;
  for (auto d = back; d != instructions.end(); ++d) {
    if (!startsWith("call")(*d)) continue;
    ++calls;
    EXPECT_EQ(lineAt(d->offset), 7u) << d->text;
  }
  EXPECT_EQ(calls, 2);

  TestLinker linker = BooleanLinkerWithNilEntry();
  ASSERT_TRUE(linker.Link(*unit)) << linker.Failure();
  struct LoopCase {
    const char* label;
    bool ownTable;
    int32_t upperBound;
    int32_t passes;
    int slotCalls;
  };
  for (const LoopCase& c : {LoopCase{"within", true, 7, 8, 0}, LoopCase{"two past the end", true, 3, 6, 2},
                            LoopCase{"another table", false, 7, 5, 5}, LoopCase{"no pass", true, 7, 0, 0}}) {
    TestArray array(c.ownTable ? &T::own : &T::other, c.upperBound);
    gSlotCalls = 0;
    uint32_t result = GeneratedCallArguments().Pointer(&array.record).Word(c.passes).Call(linker.Entry("F"));
    EXPECT_EQ(result, static_cast<uint32_t>(c.passes)) << c.label;
    EXPECT_EQ(gSlotCalls, c.slotCalls) << c.label;
    uint8_t expected[64] = {};
    for (int32_t k = 0; c.ownTable && k < c.passes && k <= c.upperBound; ++k) expected[k] = 1;
    EXPECT_EQ(std::memcmp(array.elements, expected, sizeof expected), 0) << c.label;
  }
}

// A loop whose head is the nil test of the array it carries: the entry
// makes the test, and the jump back lands behind it, on the table guard.
TEST(CGIA32ArrayElements, TheJumpBackPassesTheNilTestTheEntryMade) {
  using T = Tables<uint8_t, uint32_t>;
  BooleanLoop loop;
  CodeFixture& f = loop.f;
  TacAddr *a = loop.a, *i = loop.i;
  f.Line(Move, f.Int(0), nullptr, i);
  f.Line(Label, f.Int(1));
  NilTestedTrueStore(f, a, i);
  ClosedLoop closed = CloseLoop(loop);
  ASSERT_TRUE(closed.unit);
  SmartRef<CompiledUnit>& unit = closed.unit;
  const std::vector<DecodedInstruction>& code = closed.code;
  ASSERT_LT(closed.nilTest + 1, code.size());
  auto nilTest = code.begin() + static_cast<long>(closed.nilTest);
  EXPECT_EQ((nilTest + 1)->text.find("cmp DWORD PTR ["), 0u) << (nilTest + 1)->text;
  int backJumps = 0;
  for (const DecodedInstruction& d : code) {
    // The cold ways' JMPs back are not the loop's.
    if (d.text[0] != 'j' || d.text.rfind("jmp", 0) == 0 || d.text.find(" 0x") == std::string::npos) continue;
    uint32_t target = static_cast<uint32_t>(std::stoul(d.text.substr(d.text.find(" 0x") + 1), nullptr, 16));
    if (target > d.offset) continue;
    ++backJumps;
    EXPECT_EQ(target, (nilTest + 1)->offset) << d.text;
  }
  EXPECT_EQ(backJumps, 1);

  TestLinker linker = BooleanLinkerWithNilEntry();
  ASSERT_TRUE(linker.Link(*unit)) << linker.Failure();
  for (bool own : {true, false}) {
    TestArray array(own ? &T::own : &T::other, 7);
    gSlotCalls = 0;
    EXPECT_EQ(GeneratedCallArguments().Pointer(&array.record).Word(6).Call(linker.Entry("F")), 6u);
    EXPECT_EQ(gSlotCalls, own ? 0 : 6);
    uint8_t expected[64] = {};
    for (int32_t k = 0; own && k < 6; ++k) expected[k] = 1;
    EXPECT_EQ(std::memcmp(array.elements, expected, sizeof expected), 0) << own;
  }
}

// An If that joins before the jump back: when neither arm writes the array,
// both ways bring it tested and the jump back passes the nil test again;
// when the arm that jumps to the join replaces it, the jump back lands on
// the test.
TEST(CGIA32ArrayElements, AJoinKeepsTheNilTestPassedOnlyWhenNoArmWritesTheArray) {
  using T = Tables<uint8_t, uint32_t>;
  for (bool armReplacesArray : {false, true}) {
    BooleanLoop loop;
    CodeFixture& f = loop.f;
    TacAddr *a = loop.a, *i = loop.i;
    TacAddr* odd = f.Local(kSInt32Type);
    TacAddr* other = f.Local(DataType(kBooleanType).MakeArray(1));
    f.Line(Move, f.Int(0), nullptr, i);
    f.Line(Label, f.Int(1));
    NilTestedTrueStore(f, a, i);
    f.Line(BitAnd, i, f.Int(1), odd);
    f.Line(IfEQI, odd, f.Int(0), f.Int(5));
    if (armReplacesArray) {
      f.Line(Move, other, nullptr, a);
    } else {
      f.Line(Add, odd, f.Int(1), odd);
    }
    f.Line(Jump, nullptr, nullptr, f.Int(4));
    // The other arm tests the array again, so that the flow falls into the
    // join with it tested whichever way the first arm went.
    f.Line(Label, f.Int(5));
    f.Line(IfNEI, a, f.Int(0), f.Int(6));
    f.Line(CallIntrinsic, f.Int(kIntrinsicRuntimeNilObject));
    f.Line(Label, f.Int(6));
    f.Line(Label, f.Int(4));
    ClosedLoop closed = CloseLoop(loop);
    ASSERT_TRUE(closed.unit);
    const std::vector<DecodedInstruction>& code = closed.code;
    ASSERT_TRUE(closed.nilTest > 0 && closed.nilTest + 1 < code.size());
    auto nilTest = code.begin() + static_cast<long>(closed.nilTest);
    uint32_t expected = armReplacesArray ? (nilTest - 1)->offset : (nilTest + 1)->offset;
    const DecodedInstruction& back = *std::find_if(code.rbegin(), code.rend(), [](const DecodedInstruction& d) {
      return d.text.rfind("jl ", 0) == 0;
    });
    ASSERT_NE(back.text.find(" 0x"), std::string::npos) << back.text;
    EXPECT_EQ(std::stoul(back.text.substr(back.text.find(" 0x") + 1), nullptr, 16), expected) << armReplacesArray;
    if (armReplacesArray) continue;
    TestLinker linker = BooleanLinkerWithNilEntry();
    ASSERT_TRUE(linker.Link(*closed.unit)) << linker.Failure();
    TestArray array(&T::own, 7);
    EXPECT_EQ(GeneratedCallArguments().Pointer(&array.record).Word(6).Call(linker.Entry("F")), 6u);
    uint8_t expectedElements[64] = {1, 1, 1, 1, 1, 1};
    EXPECT_EQ(std::memcmp(array.elements, expectedElements, sizeof expectedElements), 0);
  }
}

}  // namespace
