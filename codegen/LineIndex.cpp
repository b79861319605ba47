// LineIndex: one entry per run of code that belongs to one source line.
#include "codegen/LineIndex.h"

#include "engine/EngineAssert.h"

void LineIndex::AddEntry(uint32_t offset, uint32_t line) {
  if (mIndex.size() > 0 && !ENGINE_ASSERT(mIndex.peek_back().offset <= offset)) return;
  mIndex.Append({offset, line});
  mLastLine = line;
}

void LineIndex::Offset(uint32_t delta) {
  for (uint32_t i = 0; i < mIndex.size(); ++i) mIndex[i].offset += delta;
}

void LineIndex::AppendMoved(const LineIndex& body, uint32_t delta) {
  uint32_t count = body.mIndex.size();
  if (count == 0) return;
  if (mIndex.Capacity() < mIndex.size() + count) mIndex.SetCapacity(mIndex.size() + count);
  const LineIndexEntry& first = body.mIndex[0];
  if (mIndex.size() != 0 && mIndex.peek_back().offset > first.offset + delta) {
    for (uint32_t i = 0; i < count; ++i) Add(body.mIndex[i].offset + delta, body.mIndex[i].line);
    return;
  }
  Add(first.offset + delta, first.line);
  // Each later entry of the body starts another line than the one before
  // it, at a later offset: nothing to test.
  for (uint32_t i = 1; i < count; ++i) mIndex.Append({body.mIndex[i].offset + delta, body.mIndex[i].line});
  mLastLine = body.mIndex[count - 1].line;
}

std::unique_ptr<LineIndex> LineIndex::Clone() const {
  auto copy = std::make_unique<LineIndex>();
  copy->CopyFrom(this);
  return copy;
}

void LineIndex::CopyFrom(const LineIndex* source) {
  if (!ENGINE_ASSERT(source)) return;
  SimpleVector<LineIndexEntry> entries;
  entries.SetCapacity(source->mIndex.size());
  for (uint32_t i = 0; i < source->mIndex.size(); ++i) entries.Append(source->mIndex[i]);
  mIndex = entries;
  mLastLine = source->mLastLine;
  mUnitName = source->mUnitName;
}
