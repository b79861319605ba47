// Code storages, link storages, data blocks, routine storages and compiled
// units.
#include "engine/codestorage.h"

#include <cstring>
#include <utility>

#include "engine/EngineAssert.h"

namespace {

// Grows byte buffers for generated code and data, and merges storages together with the references
// inside them. Appends run through AppendBytes, which has EnsureRoom enlarge the block before
// copying. Link items and try markers hold offsets from the start of their storage, so an append
// that takes them over shifts them by the current length before the bytes move that length.
constexpr uint32_t kMinGrowStep = 16;
constexpr uint32_t kMaxGrowStep = 4096;

}  // namespace

// ---- CodeStorage

CodeStorage::~CodeStorage() { FreeBlock(mBuffer); }

uint8_t* CodeStorage::AllocateBlock(uint32_t n) { return new uint8_t[n]; }

void CodeStorage::FreeBlock(uint8_t* block) { delete[] block; }

// Clearing the pointer matters: ~CodeStorage still runs afterwards and hands mBuffer to its own
// FreeBlock, which then gets null.
void CodeStorage::ReleaseBlock() {
  FreeBlock(mBuffer);
  mBuffer = nullptr;
  mCapacity = 0;
  mCodeLen = 0;
}

void CodeStorage::AppendCodeOf(const SmartRef<CodeStorage>& morecode) {
  if (!ENGINE_ASSERT(morecode)) return;
  AppendBytes(morecode->Bytes(), morecode->Length());
}

void CodeStorage::AppendCode(const CodeStorage* morecode) {
  if (!ENGINE_ASSERT(morecode)) return;
  AppendBytes(morecode->Bytes(), morecode->Length());
}

void CodeStorage::AppendData(const CodeStorage* moredata) {
  if (!ENGINE_ASSERT(moredata)) return;
  AppendBytes(moredata->Bytes(), moredata->Length());
}

void CodeStorage::AppendBytes(const void* buffer, uint32_t n) {
  // Returns before the buffer check, so appending an empty storage, whose Bytes() may be null, is
  // allowed.
  if (n == 0) return;
  EnsureRoom(n);
  if (!ENGINE_ASSERT(buffer)) return;
  if (mCodeLen + n > mCapacity) return;  // the block could not grow
  std::memcpy(mBuffer + mCodeLen, buffer, n);
  mCodeLen += n;
}

void CodeStorage::EnsureRoom(uint32_t n) {
  if (mCodeLen + n <= mCapacity) return;
  // A new storage has step 0, so single-byte appends take the capacity from 0 to 1, then to 17 and
  // 49, as the step goes from 0 to 16, 32 and 64.
  SetCapacity(mCapacity + (n > mGrowStep ? n : mGrowStep));
  mGrowStep *= 2;
  if (mGrowStep > kMaxGrowStep) mGrowStep = kMaxGrowStep;
  if (mGrowStep < kMinGrowStep) mGrowStep = kMinGrowStep;
}

void CodeStorage::SetCapacity(uint32_t n) {
  if (n == mCapacity) return;
  uint8_t* newBuffer = AllocateBlock(n);
  if (!ENGINE_ASSERT(newBuffer)) return;
  // The length is cut before the copy, so the memcpy below cannot overrun the smaller block.
  if (mCodeLen > n) {
    mGrowStep = kMinGrowStep;
    mCodeLen = n;
  }
  if (mBuffer != nullptr) {
    std::memcpy(newBuffer, mBuffer, mCodeLen);
    FreeBlock(mBuffer);
  }
  mBuffer = newBuffer;
  mCapacity = n;
}

void CodeStorage::Write8(uint32_t offset, uint32_t value) {
  if (!ENGINE_ASSERT(mBuffer)) return;
  if (offset < mCapacity) Store(offset, value, 1);
}

void CodeStorage::Write16(uint32_t offset, uint32_t value) {
  if (!ENGINE_ASSERT(mBuffer)) return;
  // Capacity is tested first because mCapacity - 2 would wrap for a smaller block. The limit is
  // the capacity, not the length, and a write never moves the length.
  if (mCapacity >= 2 && offset <= mCapacity - 2) Store(offset, value, 2);
}

void CodeStorage::WriteBytes(uint32_t offset, const void* bytes, uint32_t n) {
  if (!ENGINE_ASSERT(mBuffer)) return;
  // The sum is taken in 64 bits: offset 0xFFFFFFFE plus 4 would wrap to 2 in 32 bits and pass.
  if (uint64_t(offset) + n > mCapacity) return;
  std::memcpy(mBuffer + offset, bytes, n);
}

void CodeStorage::SetLength(uint32_t n) {
  uint32_t oldLength = mCodeLen;
  SetCapacity(n);
  if (mCapacity != n) return;
  if (n > oldLength) std::memset(mBuffer + oldLength, 0, n - oldLength);
  mCodeLen = n;
}

// ---- LinkStorage, DataBlock, UnitStorage

void LinkStorage::AddImport(uint8_t kind, const QUORstring& imported, const QUORstring& library,
                            uint32_t offset) {
  if (!ENGINE_ASSERT(imported.Length() > 0)) return;
  LinkItem item;
  item.kind = kind;
  item.mName = imported;
  item.mSourceLibrary = library;
  item.offset = offset;
  mImports.Append(item);
}

void LinkStorage::AddLocalImport(uint8_t kind, const QUORstring& imported, uint32_t offset) {
  AddImport(kind, imported, QUORstring(), offset);
}

void LinkStorage::TakeOverImports(const LinkStorage& other) {
  for (uint32_t i = 0; i < other.mImports.size(); ++i) {
    LinkItem& item = mImports.AppendSlot();
    item = other.mImports[i];
    // With 100 bytes already here, an item at offset 8 moves to 108. This holds only while the
    // other storage's bytes are not yet appended.
    item.offset += Length();
  }
}

void DataBlock::AppendData(const CodeStorage* moredata) {
  if (!ENGINE_ASSERT(moredata)) return;
  const auto* other = dynamic_cast<const LinkStorage*>(moredata);
  if (!ENGINE_ASSERT(other)) return;
  TakeOverImports(*other);
  CodeStorage::AppendData(moredata);
}

void UnitStorage::AppendCodeOf(const SmartRef<CodeStorage>&) { ENGINE_ASSERT(0); }

void UnitStorage::AppendCode(const CodeStorage* morecode) {
  if (!ENGINE_ASSERT(morecode)) return;
  const auto* other = dynamic_cast<const LinkStorage*>(morecode);
  if (!ENGINE_ASSERT(other)) return;
  TakeOverImports(*other);
  // Only a routine storage has markers; any other link storage contributes just its items and
  // bytes.
  if (const auto* routine = dynamic_cast<const UnitStorage*>(other)) {
    for (uint32_t i = 0; i < routine->mTryMarkers.size(); ++i)
      mTryMarkers.Append(routine->mTryMarkers[i] + Length());
  }
  CodeStorage::AppendCode(morecode);
}

// ---- CompiledUnit

bool CompiledUnit::FamilyIsBigEndian() const {
  ENGINE_ASSERT(mProcessorFamily == kPowerPCFamily || mProcessorFamily == kIA32Family);
  return mProcessorFamily == kPowerPCFamily;
}

// The processor family must be set before this is called, since the byte order is fixed when the
// storage is constructed.
UnitStorage* CompiledUnit::NewStorage() const {
  auto* storage = new UnitStorage(FamilyIsBigEndian());
  storage->SetUnitName(mName);
  return storage;
}

SmartRef<CodeStorage> CompiledUnit::NewPlainStorage() const {
  return SmartRef<CodeStorage>(new CodeStorage(FamilyIsBigEndian()));
}

DataBlock* CompiledUnit::NewDataStorage() const { return new DataBlock(FamilyIsBigEndian()); }
