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
  if (mIndex.Capacity() < mIndex.size() + count) mIndex.SetCapacity(mIndex.size() + count);
  for (uint32_t i = 0; i < count; ++i) Add(body.mIndex[i].offset + delta, body.mIndex[i].line);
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
