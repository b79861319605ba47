// LineIndex: one entry per run of code that belongs to one source line.
#include "codegen/LineIndex.h"

#include "engine/EngineAssert.h"

void LineIndex::AddEntry(uint32_t offset, uint32_t line) {
  if (!mIndex.empty() && !ENGINE_ASSERT(mIndex.back().offset <= offset)) return;
  mIndex.push_back({offset, line});
  mLastLine = line;
}

void LineIndex::Offset(uint32_t delta) {
  for (LineIndexEntry& entry : mIndex) entry.offset += delta;
}

void LineIndex::AppendMoved(const LineIndex& body, uint32_t delta) {
  size_t count = body.mIndex.size();
  if (count == 0) return;
  const LineIndexEntry& first = body.mIndex[0];
  if (!mIndex.empty() && mIndex.back().offset > first.offset + delta) {
    for (const LineIndexEntry& entry : body.mIndex) Add(entry.offset + delta, entry.line);
    return;
  }
  Add(first.offset + delta, first.line);
  // Each later entry of the body starts another line than the one before
  // it, at a later offset: nothing to test.
  size_t at = mIndex.size();
  mIndex.resize(at + count - 1);
  LineIndexEntry* into = mIndex.data() + at;
  const LineIndexEntry* from = body.mIndex.data();
  for (size_t i = 1; i < count; ++i) into[i - 1] = LineIndexEntry{from[i].offset + delta, from[i].line};
  mLastLine = from[count - 1].line;
}

std::unique_ptr<LineIndex> LineIndex::Clone() const {
  auto copy = std::make_unique<LineIndex>();
  copy->CopyFrom(this);
  return copy;
}

void LineIndex::CopyFrom(const LineIndex* source) {
  if (!ENGINE_ASSERT(source)) return;
  mIndex = source->mIndex;
  mLastLine = source->mLastLine;
  mUnitName = source->mUnitName;
}
