// LineIndex: the code-offset-to-source-line table of one routine, filled by
// the code generator before each intermediate-code line. Every routine
// storage carries one as a base.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/QUORstring.h"
#include "engine/SimpleVector.h"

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
    if (mIndex.size() == 0 || mLastLine != line) AddEntry(offset, line);
  }
  // Room for n entries, so that a routine as long as the last one fills its
  // index without regrowing it.
  void ReserveEntries(uint32_t n) {
    if (n > mIndex.Capacity()) mIndex.SetCapacity(n);
  }
  // Moves every entry by delta, for a prologue put in front of the body.
  void Offset(uint32_t delta);
  // Adds the body's entries behind a prologue of delta bytes, as Add would
  // one by one.
  void AppendMoved(const LineIndex& body, uint32_t delta);
  std::unique_ptr<LineIndex> Clone() const;
  // Replaces this index by a copy of source (its unit name and entries).
  void CopyFrom(const LineIndex* source);

  uint32_t Count() const { return mIndex.size(); }
  const LineIndexEntry& Entry(uint32_t i) const { return mIndex[i]; }

  const QUORstring& UnitName() const { return mUnitName; }
  void SetUnitName(const QUORstring& name) { mUnitName = name; }

 private:
  void AddEntry(uint32_t offset, uint32_t line);

  SimpleVector<LineIndexEntry> mIndex;
  uint32_t mLastLine = 0;  // the last entry's line, once there is one
  QUORstring mUnitName;
};
