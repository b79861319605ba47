// The table of names met by the scans of a compile, looked up straight
// from the source text with the hash the scanner took.
#include "frontend/ScannerWords.h"

#include <cstring>
#include <vector>

#include "engine/SimpleVector.h"
#include "frontend/Scanner.h"

namespace {

struct Name {
  QUORstring text;
  uint32_t hash;
  uint32_t length;  // text's, kept here so that a lookup reads no record
  int32_t next;     // index of the next name in the bin, or -1
  NameFacts* facts;
};

// The facts of the names, slot i for name i, in blocks that never move:
// identifiers keep their name's slot. Blocks are kept for the next names.
class FactSlots {
 public:
  FactSlots() = default;
  FactSlots(const FactSlots&) = delete;
  FactSlots& operator=(const FactSlots&) = delete;
  ~FactSlots() {
    for (uint32_t i = 0; i < mBlocks.size(); ++i) delete[] mBlocks[i];
  }

  // Slot index, made fresh for the record.
  NameFacts* Renew(uint32_t index, const QUORstring& name) {
    while (index / kPerBlock >= mBlocks.size()) mBlocks.Append(new NameFacts[kPerBlock]);
    NameFacts* facts = &mBlocks[index / kPerBlock][index % kPerBlock];
    *facts = NameFacts();
    facts->record = name.Record();
    return facts;
  }

 private:
  static constexpr uint32_t kPerBlock = 1024;
  SimpleVector<NameFacts*> mBlocks;
};

uint32_t LoadedWord(const char* bytes) {
  uint32_t word;
  std::memcpy(&word, bytes, 4);
  return word;
}

// Four bytes at a time, the last four overlapping the ones before, so that
// neither text is read past its length; under four bytes, the first, the
// middle and the last are all of them.
bool SameBytes(const char* a, const char* b, uint32_t length) {
  if (length < 4) {
    uint32_t middle = length / 2;
    uint32_t last = length - 1;
    return length == 0 || (a[0] == b[0] && a[middle] == b[middle] && a[last] == b[last]);
  }
  for (uint32_t at = 0; at + 4 < length; at += 4) {
    if (LoadedWord(a + at) != LoadedWord(b + at)) return false;
  }
  return LoadedWord(a + length - 4) == LoadedWord(b + length - 4);
}

// Names in bins by hash; the bin count is a power of two and doubles when
// the names outnumber it. Plain vectors: every identifier read probes here,
// and the probe's indexes are the table's own.
class NameTable {
 public:
  explicit NameTable(uint32_t binCount) { ResetBins(binCount); }

  const Name* Find(const char* text, uint32_t length, uint32_t hash) const {
    for (int32_t i = mBins[hash & (mBins.size() - 1)]; i >= 0; i = mNames[i].next) {
      const Name& name = mNames[i];
      if (name.hash == hash && name.length == length && SameBytes(name.text.CString(), text, length)) {
        return &name;
      }
    }
    return nullptr;
  }

  const Name& Add(const QUORstring& text, uint32_t hash) {
    if (mNames.size() >= mBins.size()) Grow();
    uint32_t bin = hash & (mBins.size() - 1);
    auto index = static_cast<uint32_t>(mNames.size());
    NameFacts* facts = mFacts.Renew(index, text);
    mNames.push_back(Name{text, hash, text.Length(), mBins[bin], facts});
    mBins[bin] = static_cast<int32_t>(index);
    return mNames[index];
  }

  uint32_t Count() const { return static_cast<uint32_t>(mNames.size()); }

  // Only the bins in use are emptied: most compiles meet few names.
  void Clear() {
    for (const Name& name : mNames) mBins[name.hash & (mBins.size() - 1)] = -1;
    std::vector<Name>().swap(mNames);
  }

 private:
  void ResetBins(uint32_t binCount) { mBins.assign(binCount, -1); }

  void Grow() {
    ResetBins(static_cast<uint32_t>(mBins.size() * 2));
    for (uint32_t i = 0; i < mNames.size(); ++i) {
      uint32_t bin = mNames[i].hash & (mBins.size() - 1);
      mNames[i].next = mBins[bin];
      mBins[bin] = static_cast<int32_t>(i);
    }
  }

  std::vector<int32_t> mBins;
  std::vector<Name> mNames;
  FactSlots mFacts;
};

// Lives until the library is unloaded.
NameTable sNames(4096);
const QUORstring sEmptyName;

}  // namespace

const QUORstring& SharedName(const char* text, uint32_t length, uint32_t hash, NameFacts** facts) {
  const Name* known = sNames.Find(text, length, hash);
  if (known == nullptr) {
    *facts = nullptr;
    if (length == 0) return sEmptyName;
    QUORstring name;
    name.SetBytes(text, length);
    name.SetEncoding(kEncodingUTF8);
    known = &sNames.Add(name, hash);
  }
  *facts = known->facts;
  return known->text;
}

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
