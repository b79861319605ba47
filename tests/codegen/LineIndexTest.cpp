// LineIndex: runs of code per source line, shifting for a prologue, copies.
#include "codegen/LineIndex.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "support/AssertionCapture.h"

namespace {

using Entries = std::vector<std::pair<uint32_t, uint32_t>>;

// Checks an index of code offsets and source lines in which an entry marks where a run of one line
// begins. Filled feeds in pairs of offset and line, and EntriesOf reads the index back as a
// vector, so whole indexes can be compared. After a join or a copy, some tests add further lines,
// because the index must then continue from its new last entry.
Entries EntriesOf(const LineIndex& index) {
  Entries entries;
  for (uint32_t i = 0; i < index.Count(); ++i)
    entries.push_back({index.Entry(i).offset, index.Entry(i).line});
  return entries;
}

// Returns the caller's own index, so a call can be chained onto the filling. Offsets must not go
// down from one pair to the next.
LineIndex* Filled(LineIndex& index, const Entries& adds) {
  for (auto [offset, line] : adds) index.Add(offset, line);
  return &index;
}

TEST(LineIndex, KeepsOneEntryPerRunOfALine) {
  struct Case {
    const char* label;
    Entries adds;
    Entries kept;
  };
  const Case cases[] = {
      {"a line continued adds nothing", {{0, 5}, {4, 5}, {9, 6}}, {{0, 5}, {9, 6}}},
      {"lines without code share an offset", {{8, 6}, {8, 7}}, {{8, 6}, {8, 7}}},
      {"a line coming back starts a new run", {{0, 1}, {3, 2}, {7, 1}}, {{0, 1}, {3, 2}, {7, 1}}},
      {"offsets compare unsigned", {{0, 1}, {0x80000000u, 2}}, {{0, 1}, {0x80000000u, 2}}},
  };
  for (const Case& c : cases) {
    LineIndex index;
    EXPECT_EQ(EntriesOf(*Filled(index, c.adds)), c.kept) << c.label;
  }
}

TEST(LineIndex, AnOffsetGoingBackIsReportedAndNotAdded) {
  LineIndex index;
  Filled(index, {{0, 1}, {10, 2}});
  AssertionCapture capture;
  // 9 lies below the last offset, 10, so the entry is refused and the index stays as it was.
  index.Add(9, 3);
  EXPECT_EQ(capture.Messages(), std::vector<std::string>{"mIndex.back().offset <= offset"});
  EXPECT_EQ(EntriesOf(index), (Entries{{0, 1}, {10, 2}}));
}

TEST(LineIndex, OffsetMovesEveryEntry) {
  LineIndex index;
  Filled(index, {{0, 5}, {9, 6}})->Offset(12);
  EXPECT_EQ(EntriesOf(index), (Entries{{12, 5}, {21, 6}}));

  LineIndex empty;
  empty.Offset(12);
  EXPECT_EQ(empty.Count(), 0u);
}

// A body generated before its prologue joins the routine behind it.
TEST(LineIndex, AppendMovedAddsTheBodyBehindAPrologue) {
  struct Case {
    const char* label;
    Entries head;
    Entries body;
    Entries joined;
  };
  const Case cases[] = {
      {"into an empty index", {}, {{0, 5}, {9, 6}}, {{12, 5}, {21, 6}}},
      {"an empty body", {{0, 1}}, {}, {{0, 1}}},
      {"the body's first line continues the head's last", {{0, 5}}, {{0, 5}, {9, 6}}, {{0, 5}, {21, 6}}},
      {"more entries than the index has room for", {{0, 1}},
       {{0, 2}, {1, 3}, {2, 4}, {3, 5}, {4, 6}, {5, 7}, {6, 8}, {7, 9}, {8, 10}, {9, 11}, {10, 12}, {11, 13},
        {12, 14}, {13, 15}, {14, 16}, {15, 17}, {16, 18}},
       {{0, 1},   {12, 2},  {13, 3},  {14, 4},  {15, 5},  {16, 6},  {17, 7},  {18, 8},  {19, 9},
        {20, 10}, {21, 11}, {22, 12}, {23, 13}, {24, 14}, {25, 15}, {26, 16}, {27, 17}, {28, 18}}},
  };
  for (const Case& c : cases) {
    LineIndex head;
    LineIndex body;
    Filled(head, c.head)->AppendMoved(*Filled(body, c.body), 12);
    EXPECT_EQ(EntriesOf(head), c.joined) << c.label;
    // The offsets are moved on the way into the head; the body keeps its own.
    EXPECT_EQ(EntriesOf(body), c.body) << c.label;
  }
}

// Code added after the join continues the body's last line, not the head's.
TEST(LineIndex, AddAfterAppendMovedContinuesTheBodysLastLine) {
  LineIndex head;
  LineIndex body;
  Filled(head, {{0, 5}});
  Filled(body, {{0, 6}, {9, 7}});
  head.AppendMoved(body, 12);
  head.Add(30, 7);
  head.Add(34, 5);
  EXPECT_EQ(EntriesOf(head), (Entries{{0, 5}, {12, 6}, {21, 7}, {34, 5}}));
}

TEST(LineIndex, CloneCopiesUnitNameAndEntries) {
  LineIndex index;
  index.SetUnitName(QUORstring("Unit1"));
  std::unique_ptr<LineIndex> emptyCopy = index.Clone();
  EXPECT_STREQ(emptyCopy->UnitName().CString(), "Unit1");
  EXPECT_EQ(emptyCopy->Count(), 0u);

  Filled(index, {{0, 5}, {9, 6}});
  std::unique_ptr<LineIndex> copy = index.Clone();
  // Moving the original after cloning shows that the copy has entries of its own.
  index.Offset(100);
  EXPECT_EQ(EntriesOf(*copy), (Entries{{0, 5}, {9, 6}}));
  EXPECT_STREQ(copy->UnitName().CString(), "Unit1");
}

TEST(LineIndex, CopyFromReplacesTheEntries) {
  LineIndex source;
  Filled(source, {{0, 3}, {4, 4}});
  LineIndex target;
  Filled(target, {{0, 9}, {2, 8}, {6, 7}});
  // The target starts with three entries and the source has two, so a leftover third would show.
  target.CopyFrom(&source);
  EXPECT_EQ(EntriesOf(target), (Entries{{0, 3}, {4, 4}}));

  // Copying onto itself must not clear the entries before they are read.
  target.CopyFrom(&target);
  EXPECT_EQ(EntriesOf(target), (Entries{{0, 3}, {4, 4}}));

  AssertionCapture capture;
  target.CopyFrom(nullptr);
  EXPECT_EQ(capture.Messages(), std::vector<std::string>{"source"});
  EXPECT_EQ(EntriesOf(target), (Entries{{0, 3}, {4, 4}}));

  // The copy continues the source's last line, not the one it replaced.
  Filled(target, {{8, 4}, {9, 7}});
  EXPECT_EQ(EntriesOf(target), (Entries{{0, 3}, {4, 4}, {9, 7}}));
}

}  // namespace
