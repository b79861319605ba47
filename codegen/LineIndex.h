// LineIndex: the code-offset-to-source-line table of one routine, filled by
// the code generator before each intermediate-code line. Every routine
// storage carries one as a base.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/EngineAssert.h"
#include "engine/QUORstring.h"

// The code from offset (from the routine's start) up to the next entry's
// offset belongs to line.
struct LineIndexEntry {
  uint32_t offset;
  uint32_t line;
};

class LineIndex {
 public:
  LineIndex() = default;
  LineIndex(const LineIndex&) = delete;
  LineIndex& operator=(const LineIndex&) = delete;
  virtual ~LineIndex() = default;

  // Starts a run of code for line at offset; a line that continues the last
  // entry's line adds nothing. Offsets never go back. Most intermediate lines
  // continue their source line, so that test is inline.
  void Add(uint32_t offset, uint32_t line) {
    if (mIndex.empty() || mLastLine != line) AddEntry(offset, line);
  }
  // Room for n entries, so that a routine as long as the last one fills its
  // index without regrowing it.
  void ReserveEntries(uint32_t n) { mIndex.reserve(n); }
  // Moves every entry by delta, for a prologue put in front of the body.
  void Offset(uint32_t delta);
  // Adds the body's entries behind a prologue of delta bytes, as Add would
  // one by one.
  void AppendMoved(const LineIndex& body, uint32_t delta);
  std::unique_ptr<LineIndex> Clone() const;
  // Replaces this index by a copy of source (its unit name and entries).
  void CopyFrom(const LineIndex* source);

  uint32_t Count() const { return static_cast<uint32_t>(mIndex.size()); }
  // Past the count: reported, and an empty entry.
  const LineIndexEntry& Entry(uint32_t i) const { return ENGINE_ASSERT(i < mIndex.size()) ? mIndex[i] : kNoEntry; }

  const QUORstring& UnitName() const { return mUnitName; }
  void SetUnitName(const QUORstring& name) { mUnitName = name; }

 private:
  void AddEntry(uint32_t offset, uint32_t line);

  // A plain vector: a routine's entries are copied whole behind its
  // prologue, in one pass over the raw entries.
  std::vector<LineIndexEntry> mIndex;
  static constexpr LineIndexEntry kNoEntry{0, 0};
  uint32_t mLastLine = 0;  // the last entry's line, once there is one
  QUORstring mUnitName;
};
