// Joining a unit's routines, static data and literals into single images.
#include "engine/Linker.h"

#include "engine/EngineAssert.h"

namespace {

// Exactly the room for all the parts' link items and bytes, so that joining
// them never grows anything.
template <class Part>
void ReserveForJoining(LinkStorage& joined, const OwningVector<Part>& parts) {
  uint32_t items = 0;
  uint32_t bytes = 0;
  for (uint32_t i = 0; i < parts.size(); ++i) {
    items += parts[i]->mImports.size();
    bytes += parts[i]->Length();
  }
  joined.mImports.SetCapacity(items);
  joined.SetCapacity(bytes);
}

}  // namespace

Linker::Linker() = default;

Linker::~Linker() {
  delete mOneCode;
  delete mStaticData;
}

void Linker::Link(const SmartRef<CompiledUnit>& unit) {
  // The second check makes a linker single-use: JoinCode sets mOneCode, so another call returns
  // before it touches the unit or the joined images.
  if (!ENGINE_ASSERT(unit) || !ENGINE_ASSERT(NULL == mOneCode)) return;
  mSrc = unit;
  // This must come before the joining, because JoinCode copies only the routines that stand in
  // mStorages when it runs. JoinLiterals comes after both other joins, since it reads the link
  // items of the joined code and the joined data.
  MakeInitFinalizeRoutines();
  BeforeJoin();
  JoinCode();
  JoinStaticData();
  JoinLiterals();
  LinkUnit();
}

void Linker::MakeInitFinalizeRoutines() {
  MakeCallListRoutine(QUORstring("% initialize"), mSrc->mInitializers);
  MakeCallListRoutine(QUORstring("% finalize"), mSrc->mFinalizers);
}

void Linker::JoinCode() {
  if (!ENGINE_ASSERT(mSrc) || !ENGINE_ASSERT(NULL == mOneCode)) return;
  mOneCode = mSrc->NewStorage();
  const OwningVector<UnitStorage>& storages = mSrc->mStorages;
  ReserveForJoining(*mOneCode, storages);
  uint32_t markers = 0;
  for (uint32_t i = 0; i < storages.size(); ++i) markers += storages[i]->mTryMarkers.size();
  mOneCode->mTryMarkers.SetCapacity(markers);
  for (uint32_t i = 0; i < storages.size(); ++i) {
    const UnitStorage& routine = *storages[i];
    PlacedRoutine placed;
    // The offset is taken before the append, so it marks the routine's first byte: with a first
    // routine of 40 bytes, the second is placed at 40.
    placed.offset = mOneCode->Length();
    placed.size = routine.Length();
    placed.result = routine.mResultRelease;
    // The markers are copied as the routine holds them; placed.offset is not added to them here.
    for (uint32_t m = 0; m < routine.mTryMarkers.size(); ++m)
      placed.markers.push_back(routine.mTryMarkers[m]);
    mRoutines.push_back(std::move(placed));
    mEntrypoints.SetEntry(routine.mName, mOneCode->Length());
    mOneCode->AppendCode(&routine);
  }
}

void Linker::JoinStaticData() {
  if (!ENGINE_ASSERT(mSrc) || !ENGINE_ASSERT(NULL == mStaticData)) return;
  mStaticData = mSrc->NewDataStorage();
  const OwningVector<DataBlock>& blocks = mSrc->mDataBlocks;
  ReserveForJoining(*mStaticData, blocks);
  for (uint32_t i = 0; i < blocks.size(); ++i) {
    mStaticDataOffsets.SetEntry(blocks[i]->mName, mStaticData->Length());
    mStaticData->AppendData(blocks[i]);
  }
}

void Linker::JoinLiterals() {
  if (!ENGINE_ASSERT(mOneCode) || !ENGINE_ASSERT(NULL == mLiteralData.Get()) ||
      !ENGINE_ASSERT(mStaticData))
    return;
  mLiteralData = mSrc->NewPlainStorage();
  CollectLiterals(*mOneCode);
  CollectLiterals(*mStaticData);
}

void Linker::CollectLiterals(const LinkStorage& storage) {
  for (uint32_t i = 0; i < storage.mImports.size(); ++i) {
    const LinkItem& item = storage.mImports[i];
    // For a literal item, mName is the literal's text itself.
    if (IsLiteralLinkItem(item.kind)) AddLiteral(item.mName);
  }
}

void Linker::AddLiteral(const QUORstring& text) {
  if (!ENGINE_ASSERT(mLiteralData)) return;
  // A text used many times gets one image. An empty text gets none, so it has no entry in
  // mLiterals.
  if (mLiterals.Contains(text) || text.Length() == 0) return;
  while (mLiteralData->Length() % kLiteralImageAlignment != 0) mLiteralData->Append8(0);
  // Taken after the padding, so each image starts on a multiple of 4. The image of "abc" takes 20
  // + 1 + 3 + 1 = 25 bytes, so the next one starts at 28.
  mLiterals.SetEntry(text, mLiteralData->Length());
  uint32_t length = text.Length();
  mLiteralData->Append32(1);
  mLiteralData->Append32(0);
  // Room for the length byte, the text and the closing NUL, counted as NewStringRecord counts a
  // capacity.
  mLiteralData->Append32(length + 2);
  mLiteralData->Append32(length);
  mLiteralData->Append32(text.Encoding());
  // A text of 300 bytes stores 255 here; its full length stands in the word written above.
  mLiteralData->Append8(length < 255 ? length : 255);
  mLiteralData->AppendBytes(text.CString(), length);
  mLiteralData->Append8(0);
}
