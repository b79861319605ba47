// The table of names met by the scans of a compile, looked up straight
// from the source text with the hash the scanner took.
#include "frontend/ScannerWords.h"

#include <vector>

#include "engine/SimpleVector.h"
#include "frontend/Scanner.h"

namespace {

using name_table::Entry;
using name_table::Slot;

// The slots of the names, slot i for name i, in blocks that never move:
// token values point at their name's text and identifiers keep its facts.
// Blocks are kept for the next names.
class NameSlots {
 public:
  NameSlots() = default;
  NameSlots(const NameSlots&) = delete;
  NameSlots& operator=(const NameSlots&) = delete;
  ~NameSlots() {
    for (uint32_t i = 0; i < mBlocks.size(); ++i) delete[] mBlocks[i];
  }

  // Slot index, made fresh for the name.
  Slot* Renew(uint32_t index, const QUORstring& name) {
    while (index / kPerBlock >= mBlocks.size()) mBlocks.Append(new Slot[kPerBlock]);
    Slot* slot = At(index);
    slot->text = name;
    slot->facts = NameFacts();
    slot->facts.record = name.Record();
    return slot;
  }

  // Lets the first count names' records go; their facts stay until the
  // slot is renewed, and answer for no other record meanwhile.
  void Release(uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) At(i)->text = QUORstring();
  }

 private:
  Slot* At(uint32_t index) { return &mBlocks[index / kPerBlock][index % kPerBlock]; }

  static constexpr uint32_t kPerBlock = 1024;
  SimpleVector<Slot*> mBlocks;
};

// Names in bins by hash; the bin count is a power of two and doubles when
// the names outnumber it. Plain vectors: every identifier read probes
// here, through the index, which each change of the arrays renews.
class NameTable {
 public:
  explicit NameTable(uint32_t binBits) { ResetBins(binBits); }

  const QUORstring& Add(const QUORstring& text, uint32_t hash, NameFacts** facts) {
    if (mEntries.size() >= mBins.size()) Grow();
    uint32_t bin = BinOf(hash);
    auto index = static_cast<uint32_t>(mEntries.size());
    Slot* slot = mSlots.Renew(index, text);
    mEntries.push_back(Entry{hash, text.Length(), name_table::HeadOf(text.CString(), text.Length()), slot->text.CString(), slot, mBins[bin]});
    mBins[bin] = static_cast<int32_t>(index);
    Publish();
    *facts = &slot->facts;
    return slot->text;
  }

  uint32_t Count() const { return static_cast<uint32_t>(mEntries.size()); }

  // Only the bins in use are emptied: most compiles meet few names.
  void Clear() {
    for (const Entry& entry : mEntries) mBins[BinOf(entry.hash)] = -1;
    mSlots.Release(Count());
    std::vector<Entry>().swap(mEntries);
    Publish();
  }

 private:
  void ResetBins(uint32_t binBits) {
    mBinShift = 32 - binBits;
    mBins.assign(size_t{1} << binBits, -1);
    Publish();
  }

  uint32_t BinOf(uint32_t hash) const { return name_table::BinOf(hash, mBinShift); }

  void Grow() {
    ResetBins(33 - mBinShift);
    for (uint32_t i = 0; i < mEntries.size(); ++i) {
      uint32_t bin = BinOf(mEntries[i].hash);
      mEntries[i].next = mBins[bin];
      mBins[bin] = static_cast<int32_t>(i);
    }
  }

  void Publish() {
    name_table::gIndex = name_table::Index{mBins.data(), mBinShift, mEntries.data()};
  }

  uint32_t mBinShift = 0;
  std::vector<int32_t> mBins;
  std::vector<Entry> mEntries;
  NameSlots mSlots;
};

// Lives until the library is unloaded; 2^12 bins to start.
NameTable sNames(12);
const QUORstring sEmptyName;

}  // namespace

namespace name_table {

// An empty table's: its two bins are empty.
const int32_t kNoEntries[2] = {-1, -1};
Index gIndex{kNoEntries, 31, nullptr};

const QUORstring& AddName(const char* text, uint32_t length, uint32_t hash, NameFacts** facts) {
  if (length == 0) {
    *facts = nullptr;
    return sEmptyName;
  }
  QUORstring name;
  name.SetBytes(text, length);
  name.SetEncoding(kEncodingUTF8);
  return sNames.Add(name, hash, facts);
}

}  // namespace name_table

DataType TypeFromName(const QUORstring& name, NameFacts* facts) {
  facts = FactsOfSharedName(facts, name);
  if (facts == nullptr) return DataType::FromName(name);
  if (!facts->typeKnown) {
    facts->type = DataType::FromName(name);
    facts->typeKnown = true;
  }
  return facts->type;
}

void ForgetNames() { sNames.Clear(); }

void ForgetNamesIfMany() {
  // Far more names than a large compile meets.
  constexpr uint32_t kManyNames = 1u << 16;
  if (sNames.Count() >= kManyNames) sNames.Clear();
}
