// Symbol lists keep their order across the move from the inline slots to
// recycled blocks and on to blocks too large to recycle.
#include <gtest/gtest.h>

#include <vector>

#include "declarations/SymbolList.h"
#include "support/AssertionCapture.h"

namespace {

// Stand-ins for symbols: only their addresses are kept.
Symbol* Fake(uint32_t i) {
  // Static storage gives the same address for the same index on every call, which lets lists be
  // compared by pointer. Indices must stay below 256; the largest used here is 199.
  static char slots[256];
  return reinterpret_cast<Symbol*>(&slots[i]);
}

std::vector<Symbol*> Contents(const SymbolList& list) {
  std::vector<Symbol*> out;
  for (uint32_t i = 0; i < list.size(); ++i) out.push_back(list[i]);
  return out;
}

TEST(SymbolListTest, AppendsKeepTheirOrderAtEverySize) {
  for (uint32_t count : {1u, 3u, 5u, 6u, 8u, 9u, 32u, 33u, 200u}) {
    // A fresh list for each count makes growth start from empty every time.
    SymbolList list;
    std::vector<Symbol*> expected;
    for (uint32_t i = 0; i < count; ++i) {
      list.Append(Fake(i));
      expected.push_back(Fake(i));
    }
    EXPECT_EQ(Contents(list), expected) << count;
  }
}

TEST(SymbolListTest, AppendAllJoinsListsOfEverySize) {
  for (uint32_t left : {0u, 2u, 5u, 20u}) {
    for (uint32_t right : {0u, 1u, 3u, 40u}) {
      SymbolList a, b;
      std::vector<Symbol*> expected;
      for (uint32_t i = 0; i < left; ++i) a.Append(Fake(i)), expected.push_back(Fake(i));
      // Starting at 100 keeps these addresses apart from the left list's, which end at 19, so
      // swapped or repeated parts would show.
      for (uint32_t i = 0; i < right; ++i) b.Append(Fake(100 + i)), expected.push_back(Fake(100 + i));
      a.AppendAll(b);
      EXPECT_EQ(Contents(a), expected) << left << "+" << right;
      // Appending from b leaves its own count as it was.
      EXPECT_EQ(b.size(), right);
    }
  }
}

TEST(SymbolListTest, AClearedListStartsOverAndAReadPastTheEndIsReported) {
  SymbolList list;
  for (uint32_t i = 0; i < 20; ++i) list.Append(Fake(i));
  list.Clear();
  EXPECT_EQ(list.size(), 0u);
  list.Append(Fake(7));
  EXPECT_EQ(Contents(list), std::vector<Symbol*>{Fake(7)});
  AssertionCapture capture;
  // Index 1 is just past the only element. That position held Fake(1) before the Clear, so null
  // shows that the old entry is not handed back.
  EXPECT_EQ(list[1], nullptr);
  EXPECT_EQ(capture.Messages(), std::vector<std::string>{"i < mCount"});
}

}  // namespace
