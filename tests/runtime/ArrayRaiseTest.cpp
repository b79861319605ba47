// Every array entry that raises hands its exception to a handler of
// generated code, directly and through a routine in between, and the
// array is left as it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ArrayTestSupport.h"
#include "engine/GeneratedCodeCall.h"
#include "runtime/ArrayCastWrapper.h"
#include "runtime/HandAssembly.h"

namespace {

using namespace array_test;

// The in-between routine gets this address when the fixture is built. The test zeroes it before
// each run through that routine and expects 1 afterwards.
uint32_t gGoneOn = 0;

// Arguments reach generated code as 32-bit words, so an address is narrowed here; nothing is lost
// where pointers have 32 bits. For a function name such as CreateArray, T is deduced as a function
// type.
template <typename T>
uint32_t Word(T* p) {
  return uint32_t(reinterpret_cast<uintptr_t>(p));
}
uint32_t Word(ArraySlot slot) { return uint32_t(reinterpret_cast<uintptr_t>(slot)); }

class ArrayRaise : public ArrayTest {
 protected:
  // The class of the exception the handler caught, released.
  std::string Run(std::vector<uint32_t> words) {
    // The longest case has four words, the entry and three arguments, and the pass-on routine in
    // front makes five. Shorter lists are padded with 0; a longer one would be cut off.
    words.resize(5, 0);
    auto* caught = reinterpret_cast<ObjectHeader*>(
        uintptr_t(CallGeneratedCode(kTry, words.data(), uint32_t(words.size()))));
    if (caught == nullptr) return "nothing";
    // The name is read before the unlock, which may free the exception.
    std::string name = ClassName(caught);
    RuntimeUnlockObject(caught);
    return name;
  }

  // Members are built in the order they stand: the code block takes the addresses of both
  // routines, and the entries come from the finished block, so moving one up would read a member
  // not yet built.
  Routine mTry = TryCall(kCatchSlot, 4);
  Routine mPassOn = PassOn(&gGoneOn);
  CodeBlock mCode{{&mTry, &mPassOn}};
  const void* const kTry = mCode.Entry(0);
  const void* const kPassOn = mCode.Entry(1);
};

TEST_F(ArrayRaise, EveryRaisingEntryReachesTheHandler) {
  ArrayRecord* ints = CreateArray(1, kArrayInt32, 2);
  ArrayRecord* grid = CreateArray(2, kArrayInt32, 1, 1);
  ArrayRecord* shorter = CreateArray(1, kArrayInt32, 1);
  ArrayRecord* objects = CreateArray(1, kArrayObject, 2);
  ArrayHeader* wrapper = RuntimeCreateArrayCastWrapper(reinterpret_cast<ArrayHeader*>(objects),
                                                       mTrackedChild);
  ObjectHeader* sibling = NewTracked(mTrackedSibling);
  StructureArrayRecord* structures = RuntimeCreateStructureArray(1, 12, 2);
  const ArrayFunctionTable* t = ints->functions;
  const ArrayFunctionTable* w = wrapper->functions;
  const ArrayFunctionTable* st = structures->functions;
  struct Case {
    const char* entry;
    std::vector<uint32_t> words;
    std::string caught;
  };
  // Set takes the value before the index, so 5 and -1 mean value 5 at index -1. Insert takes the
  // index first, so 4 and 7 mean value 7 at index 4, one past the last place open to an array of
  // three. CreateArray is asked for 300000001 * 8 = 2400000008 bytes, more than 2^31 - 1.
  const Case cases[] = {
      {"Get", {Word(t->get), Word(ints), 3}, "OutOfBoundsException"},
      {"Get two dimensions", {Word(grid->functions->get), Word(grid), 9, uint32_t(-1)},
       "OutOfBoundsException"},
      {"Set", {Word(t->set), Word(ints), 5, uint32_t(-1)}, "OutOfBoundsException"},
      {"UBound", {Word(t->uBound), Word(ints), 2}, "OutOfBoundsException"},
      {"RuntimeUBound", {Word(RuntimeUBound), 0}, "NilObjectException"},
      {"RuntimeUBound2Param", {Word(RuntimeUBound2Param), 0, 1}, "NilObjectException"},
      {"Insert", {Word(t->insert), Word(ints), 4, 7}, "OutOfBoundsException"},
      {"Insert nil", {Word(t->insert), 0, 0, 7}, "NilObjectException"},
      {"Remove", {Word(t->remove), Word(ints), 3}, "OutOfBoundsException"},
      {"Redim", {Word(t->redim), Word(ints), uint32_t(-2)}, "OutOfBoundsException"},
      {"Redim too large", {Word(t->redim), Word(ints), 0x7FFFFFFE}, "OutOfMemoryException"},
      {"IndexOf", {Word(t->indexOf), Word(ints), 0, 3}, "OutOfBoundsException"},
      {"SortWith", {Word(t->sortWith), Word(ints), Word(shorter), 0}, "OutOfBoundsException"},
      {"wrapper Set", {Word(w->set), Word(wrapper), Word(sibling), 0}, "IllegalCastException"},
      {"wrapper Insert", {Word(w->insert), Word(wrapper), 0, Word(sibling)},
       "IllegalCastException"},
      {"structure Get", {Word(st->get), Word(structures), 3}, "OutOfBoundsException"},
      {"structure Remove", {Word(st->remove), Word(structures), 3}, "OutOfBoundsException"},
      {"CreateArray too large", {Word(CreateArray), 1, kArrayDouble, 300000000},
       "OutOfMemoryException"},
  };
  for (const Case& c : cases) {
    std::vector<uint32_t> words = c.words;
    EXPECT_EQ(Run(words), c.caught) << c.entry;
    // The pass-on routine becomes the call target and the real entry its first argument. The words
    // are still unpadded here, because Run resized its own copy.
    words.insert(words.begin(), Word(kPassOn));
    gGoneOn = 0;
    EXPECT_EQ(Run(words), c.caught) << c.entry << " one routine up";
    EXPECT_EQ(gGoneOn, 1u) << c.entry;
  }
  EXPECT_TRUE(Unhandled().empty());
  EXPECT_EQ(ints->upperBounds[0], 2);
  EXPECT_EQ(ints->bufferLength, 12);
  EXPECT_EQ(Slots<kArrayObject>::Peek(objects, 0), nullptr);
  // The refused Set and Insert through the wrapper have kept no reference to the sibling.
  EXPECT_EQ(sibling->refCount, 1);
  RuntimeUnlockObject(sibling);
  for (ArrayRecord* a : {ints, grid, shorter, objects}) Release(a);
  // The wrapper has its own reference to the objects array, so the array outlives the Release
  // above until this unlock.
  RuntimeUnlockArray(wrapper);
  RuntimeUnlockArray(reinterpret_cast<ArrayHeader*>(structures));
}

}  // namespace
