// Hash maps of the engine. stringmap is keyed by engine strings, normalised
// to UTF-8 before hashing, and keeps its entries in insertion order; the
// letter-case rule is the class's, through two virtual operations (the base
// class ignores case, NameMap does not). PointerMap is a map keyed by a
// 32-bit value.
#pragma once

#include <cstdint>
#include <cstring>

#include "engine/BlockRecycler.h"
#include "engine/EngineAssert.h"
#include "engine/QUORstring.h"

template <class V>
class NameMapIterator;

namespace stringmap_detail {
// The hash of a key's bytes (taken as signed), h = h * 31 + byte, with
// the letters a to z folded to capitals when foldCase is set. Inline:
// every name the compiler resolves is hashed.
// Four bytes of ASCII, none negative, are taken at a time: the letters
// fold in one step and the four steps of h make three products.
inline uint32_t HashBytes(const QUORstring& key, bool foldCase) {
  uint32_t h = 0;
  const char* bytes = key.CString();
  uint32_t n = key.Length();
  uint32_t i = 0;
  for (; i + 4 <= n; i += 4) {
    uint32_t word;
    std::memcpy(&word, bytes + i, 4);
    if ((word & 0x80808080u) != 0) break;
    if (foldCase) {
      // A byte's top bit after adding 0x1F: at least 'a'; after 0x05: past 'z'.
      uint32_t lower = (word + 0x1F1F1F1Fu) & ~(word + 0x05050505u) & 0x80808080u;
      word -= lower >> 2;
    }
    // Lanes of first*31 + second, for the first and the last two bytes.
    uint32_t pairs = (word & 0x00FF00FFu) * 31u + ((word >> 8) & 0x00FF00FFu);
    h = h * 923521u + (pairs & 0xFFFFu) * 961u + (pairs >> 16);
  }
  for (; i < n; ++i) {
    int8_t b = static_cast<int8_t>(bytes[i]);
    if (foldCase && b >= 'a' && b <= 'z') b = static_cast<int8_t>(b - 32);
    h = h * 31 + static_cast<uint32_t>(static_cast<int32_t>(b));
  }
  return h;
}
// Every bit of the key carried upwards by the multiply and the high half
// folded back, so keys whose low bits are alike (aligned addresses, hashes
// of names that differ in their last letter) spread over power-of-two bins.
inline uint32_t MixBits(uint32_t key) {
  uint32_t mixed = key * 0x9E3779B1u;
  return mixed ^ (mixed >> 16);
}
// The key as the map keeps it: in UTF-8, or as it stands when it cannot be
// converted (so keys that fail to convert never meet as one empty key).
QUORstring MapKey(const QUORstring& key);
// Whether MapKey gives the key itself (ASCII and UTF-8 keys, which names
// of the source are): a lookup then needs no copy of it.
inline bool IsOwnMapKey(const QUORstring& key) {
  const QUORstringRecord* record = key.Record();
  return record == nullptr || record->encoding == kEncodingASCII || record->encoding == kEncodingUTF8;
}
// ASCII text converts to UTF-8 byte for byte, so the two labels name one
// form of a key.
inline uint32_t KeyEncoding(const QUORstringRecord* key) {
  return key->encoding == kEncodingASCII ? kEncodingUTF8 : key->encoding;
}
// Same record, or the same length, encoding and bytes. Keys are names, a
// few bytes long: compared here rather than through a library call.
inline bool ExactlyEqual(const QUORstring& a, const QUORstring& b) {
  const QUORstringRecord* x = a.Record();
  const QUORstringRecord* y = b.Record();
  if (x == y) return true;
  if (x == nullptr || y == nullptr || x->length == 0 || x->length != y->length) return false;
  if (KeyEncoding(x) != KeyEncoding(y)) return false;
  const uint8_t* p = x->buffer + 1;
  const uint8_t* q = y->buffer + 1;
  for (uint32_t i = 0, n = x->length; i < n; ++i) {
    if (p[i] != q[i]) return false;
  }
  return true;
}

// Both maps chain their entries twice: per bin through mBinNext and in
// insertion order through mOrderNext, which owns them.
template <class Entry>
void DeleteEntries(Entry* first) {
  while (first != nullptr) {
    Entry* next = first->mOrderNext;
    delete first;
    first = next;
  }
}

// New empty bins, with every entry linked into the one binOf gives it.
template <class Entry, class BinOf>
Entry** RebuildBins(Entry* first, uint32_t binCount, BinOf binOf) {
  Entry** bins = new Entry*[binCount]();
  for (Entry* e = first; e != nullptr; e = e->mOrderNext) {
    Entry** bin = &bins[binOf(e)];
    e->mBinNext = *bin;
    *bin = e;
  }
  return bins;
}
}  // namespace stringmap_detail

// The hash a case-blind map files a name under, which symbol tables use as
// well: a name resolved through both is hashed once.
inline uint32_t CaseBlindHash(const QUORstring& name) { return stringmap_detail::HashBytes(name, true); }

template <class V>
class stringmap {
 public:
  // A compile enters thousands of names: entries are recycled blocks.
  struct Entry {
    RECYCLED_BLOCKS

    Entry* mBinNext;
    Entry* mOrderNext;
    QUORstring mKey;
    V mValue;
    uint32_t mHash;  // KeyHash of mKey: growth and probes compare it, not the key
  };
  // A bin count given as a power of two.
  struct HashBinPower {
    uint32_t power;
  };

  explicit stringmap(uint32_t binCount = 256) : mBinCount(binCount) {}
  explicit stringmap(HashBinPower p) : mBinCount(2) {
    if (ENGINE_ASSERT(p.power > 0 && p.power < 32)) mBinCount = 1u << p.power;
  }
  stringmap(const stringmap&) = delete;
  stringmap& operator=(const stringmap&) = delete;
  virtual ~stringmap();

  // Keys that Equal takes as one have one hash.
  virtual uint32_t KeyHash(const QUORstring& key) const { return stringmap_detail::HashBytes(key, true); }
  uint32_t Hash(const QUORstring& key) const { return KeyHash(key) % mBinCount; }
  // Texts equal byte for byte compare equal without the case-blind walk.
  virtual bool Equal(const QUORstring& a, const QUORstring& b) const {
    return stringmap_detail::ExactlyEqual(a, b) || a.Compare(b) == 0;
  }

  // Whether the key is present; its value goes to *value when it is.
  bool GetEntry(const QUORstring& key, V* value) const {
    const Entry* entry = stringmap_detail::IsOwnMapKey(key) ? Find(key) : Find(stringmap_detail::MapKey(key));
    if (entry == nullptr) return false;
    if (value != nullptr) *value = entry->mValue;
    return true;
  }
  // GetEntry for a caller that took the key's CaseBlindHash already; only
  // for maps that keep the case-blind KeyHash.
  bool GetEntry(const QUORstring& key, uint32_t caseBlindHash, V* value) const {
    if (!stringmap_detail::IsOwnMapKey(key)) return GetEntry(key, value);
    const Entry* entry = Find(key, caseBlindHash);
    if (entry == nullptr) return false;
    if (value != nullptr) *value = entry->mValue;
    return true;
  }
  bool Contains(const QUORstring& key) const {
    return (stringmap_detail::IsOwnMapKey(key) ? Find(key) : Find(stringmap_detail::MapKey(key))) != nullptr;
  }

  // Inserts the key, or replaces the value of a present key (which keeps
  // its place in the insertion order).
  void SetEntry(const QUORstring& key, const V& value);
  void Resize(uint32_t newSize);

  uint32_t BinCount() const noexcept { return mBinCount; }
  uint32_t Count() const noexcept { return mEntryCount; }
  bool BinsAllocated() const noexcept { return mBins != nullptr; }

 private:
  friend class NameMapIterator<V>;

  const Entry* Find(const QUORstring& k) const { return mBins != nullptr ? Find(k, KeyHash(k)) : nullptr; }
  const Entry* Find(const QUORstring& k, uint32_t hash) const {
    if (mBins == nullptr) return nullptr;
    for (const Entry* e = mBins[hash % mBinCount]; e != nullptr; e = e->mBinNext) {
      // One record is one key whatever the map's equality; names met again
      // are often the very record the map holds.
      if (e->mHash == hash && (e->mKey.Record() == k.Record() || Equal(e->mKey, k))) return e;
    }
    return nullptr;
  }

  uint32_t mBinCount;
  uint32_t mEntryCount = 0;
  Entry** mBins = nullptr;
  Entry* mFirst = nullptr;
  Entry* mLast = nullptr;
  mutable NameMapIterator<V>* mIterators = nullptr;
};

// Walks a map's entries in insertion order:
//   for (NameMapIterator<V> it(map); it.Next();) use(it.Key(), it.Value());
// A map that is destroyed first detaches its iterators, which then end.
template <class V>
class NameMapIterator {
 public:
  explicit NameMapIterator(const stringmap<V>* map) : mMap(map) {
    if (!ENGINE_ASSERT(map)) return;
    mNextIterator = mMap->mIterators;
    mMap->mIterators = this;
  }
  explicit NameMapIterator(const stringmap<V>& map) : NameMapIterator(&map) {}
  NameMapIterator(const NameMapIterator&) = delete;
  NameMapIterator& operator=(const NameMapIterator&) = delete;
  virtual ~NameMapIterator() {
    if (mMap != nullptr) Unregister();
  }

  bool Next() {
    if (mMap == nullptr) return false;
    if (!mStarted) {
      mStarted = true;
      mCurrent = mMap->mFirst;
    } else if (mCurrent != nullptr) {
      mCurrent = mCurrent->mOrderNext;
    }
    return mCurrent != nullptr;
  }
  const QUORstring& Key() const { return mCurrent->mKey; }
  const V& Value() const { return mCurrent->mValue; }

 private:
  friend class stringmap<V>;

  void Unregister() {
    NameMapIterator** link = &mMap->mIterators;
    while (*link != nullptr && *link != this) link = &(*link)->mNextIterator;
    if (*link == this) *link = mNextIterator;
    mMap = nullptr;
    mCurrent = nullptr;
  }

  const stringmap<V>* mMap;
  bool mStarted = false;
  const typename stringmap<V>::Entry* mCurrent = nullptr;
  NameMapIterator* mNextIterator = nullptr;
};

template <class V>
stringmap<V>::~stringmap() {
  while (mIterators != nullptr) mIterators->Unregister();
  stringmap_detail::DeleteEntries(mFirst);
  delete[] mBins;
}

template <class V>
void stringmap<V>::SetEntry(const QUORstring& key, const V& value) {
  QUORstring k = stringmap_detail::IsOwnMapKey(key) ? key : stringmap_detail::MapKey(key);
  if (mBins == nullptr) mBins = new Entry*[mBinCount]();
  uint32_t hash = KeyHash(k);
  uint32_t bin = hash % mBinCount;
  for (Entry* e = mBins[bin]; e != nullptr; e = e->mBinNext) {
    if (e->mHash == hash && Equal(e->mKey, k)) {
      e->mValue = value;
      return;
    }
  }
  Entry* entry = new Entry{mBins[bin], nullptr, k, value, hash};
  mBins[bin] = entry;
  ++mEntryCount;
  (mLast != nullptr ? mLast->mOrderNext : mFirst) = entry;
  mLast = entry;
  if (mEntryCount > (mBinCount * 3) / 4) Resize(mBinCount * 2);
}

template <class V>
void stringmap<V>::Resize(uint32_t newSize) {
  if (newSize == mBinCount) return;
  if (!ENGINE_ASSERT(newSize > 0)) return;
  delete[] mBins;
  mBinCount = newSize;
  mBins = stringmap_detail::RebuildBins(mFirst, newSize, [newSize](const Entry* e) { return e->mHash % newSize; });
}

// A map that tells letter case apart: link names, literal texts.
template <class V>
class NameMap : public stringmap<V> {
 public:
  explicit NameMap(uint32_t binCount = 256) : stringmap<V>(binCount) {}
  uint32_t KeyHash(const QUORstring& key) const override { return stringmap_detail::HashBytes(key, false); }
  bool Equal(const QUORstring& a, const QUORstring& b) const override {
    return stringmap_detail::ExactlyEqual(a, b);
  }
};

// A set of names, case-blind.
class StringSet : public stringmap<bool> {
 public:
  void Insert(const QUORstring& name) { SetEntry(name, true); }
};

template <class V>
class PointerMap {
 public:
  PointerMap() = default;
  PointerMap(const PointerMap&) = delete;
  PointerMap& operator=(const PointerMap&) = delete;
  virtual ~PointerMap() {
    stringmap_detail::DeleteEntries(mFirst);
    delete[] mBins;
  }

  void Set(uint32_t key, const V& value) {
    if (mBins == nullptr) Rehash(kInitialBinCount);
    Entry** bin = &mBins[Bin(key)];
    for (Entry* e = *bin; e != nullptr; e = e->mBinNext) {
      if (e->mKey == key) {
        e->mValue = value;
        return;
      }
    }
    Entry* entry = new Entry{*bin, nullptr, key, value};
    *bin = entry;
    (mLast != nullptr ? mLast->mOrderNext : mFirst) = entry;
    mLast = entry;
    if (++mCount > mBinCount) Rehash(mBinCount * 2);
  }

  bool Get(uint32_t key, V* value) const {
    if (mBins == nullptr) return false;
    for (const Entry* e = mBins[Bin(key)]; e != nullptr; e = e->mBinNext) {
      if (e->mKey == key) {
        if (value != nullptr) *value = e->mValue;
        return true;
      }
    }
    return false;
  }

  void Remove(uint32_t key) {
    if (mBins == nullptr) return;
    Entry** link = &mBins[Bin(key)];
    while (*link != nullptr && (*link)->mKey != key) link = &(*link)->mBinNext;
    if (*link == nullptr) return;
    Entry* entry = *link;
    *link = entry->mBinNext;
    Entry* previous = nullptr;
    for (Entry* e = mFirst; e != entry; e = e->mOrderNext) previous = e;
    (previous != nullptr ? previous->mOrderNext : mFirst) = entry->mOrderNext;
    if (mLast == entry) mLast = previous;
    delete entry;
    --mCount;
  }

 private:
  // The bins double when the entries outnumber them, so a compile with
  // tens of thousands of distinct constants keeps its chains short.
  static constexpr uint32_t kInitialBinCount = 1024;
  struct Entry {
    RECYCLED_BLOCKS

    Entry* mBinNext;
    Entry* mOrderNext;
    uint32_t mKey;
    V mValue;
  };

  // Keys are often aligned addresses whose low bits are all zero.
  uint32_t Bin(uint32_t key) const { return stringmap_detail::MixBits(key) & (mBinCount - 1); }

  void Rehash(uint32_t binCount) {
    delete[] mBins;
    mBinCount = binCount;
    mBins = stringmap_detail::RebuildBins(mFirst, binCount, [this](const Entry* e) { return Bin(e->mKey); });
  }

  Entry** mBins = nullptr;  // made by the first Set
  uint32_t mBinCount = 0;
  uint32_t mCount = 0;
  Entry* mFirst = nullptr;
  Entry* mLast = nullptr;
};
