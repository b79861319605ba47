// The keyword table and the table of names met during a scan, looked up
// straight from the source text with the hash the scanner took.
#include "frontend/ScannerWords.h"

#include <array>

#include "engine/SimpleVector.h"
#include "frontend/Scanner.h"

namespace {

struct KeywordText {
  const char* text;
  uint32_t length;
  int32_t code;
};

constexpr KeywordText kKeywordTexts[] = {
#define KEYWORD(code, text, constant) {text, sizeof(text) - 1, code},
#include "frontend/Keywords.def"
};

constexpr uint32_t kLongestKeyword = 15;

constexpr bool FitsSlot(const KeywordText* keywords, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) {
    if (keywords[i].length > kLongestKeyword) return false;
  }
  return true;
}

constexpr uint32_t FoldedHash(const char* text, uint32_t length) {
  uint32_t h = 0;
  for (uint32_t i = 0; i < length; ++i) h = WordHashStep(h, static_cast<uint8_t>(text[i]));
  return h;
}

// The keywords in an open-addressed table, made by the compiler, each with
// its text folded; an empty slot (length 0) ends a probe. Most identifiers
// stop at their first slot.
struct KeywordSlot {
  uint32_t hash = 0;
  uint32_t length = 0;
  uint8_t folded[kLongestKeyword] = {};
  int32_t code = 0;
};

constexpr uint32_t kKeywordSlots = 256;
constexpr uint32_t kKeywordCount = sizeof(kKeywordTexts) / sizeof(kKeywordTexts[0]);
static_assert(kKeywordCount < kKeywordSlots / 2, "keyword table too full");
static_assert(FitsSlot(kKeywordTexts, kKeywordCount), "keyword longer than its slot");

constexpr std::array<KeywordSlot, kKeywordSlots> MakeKeywordSlots() {
  std::array<KeywordSlot, kKeywordSlots> slots{};
  for (const KeywordText& keyword : kKeywordTexts) {
    uint32_t hash = FoldedHash(keyword.text, keyword.length);
    uint32_t i = hash & (kKeywordSlots - 1);
    while (slots[i].length != 0) i = (i + 1) & (kKeywordSlots - 1);
    slots[i].hash = hash;
    slots[i].length = keyword.length;
    for (uint32_t at = 0; at < keyword.length; ++at) {
      slots[i].folded[at] = FoldASCIILetter(static_cast<uint8_t>(keyword.text[at]));
    }
    slots[i].code = keyword.code;
  }
  return slots;
}

constexpr std::array<KeywordSlot, kKeywordSlots> kKeywords = MakeKeywordSlots();

bool SameAsFolded(const uint8_t* folded, const char* text, uint32_t length) {
  for (uint32_t i = 0; i < length; ++i) {
    if (FoldASCIILetter(static_cast<uint8_t>(text[i])) != folded[i]) return false;
  }
  return true;
}

struct Name {
  QUORstring text;
  uint32_t hash;
  int32_t next;  // index of the next name in the bin, or -1
};

bool SameBytes(const char* a, const char* b, uint32_t length) {
  for (uint32_t i = 0; i < length; ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

// Names in bins by hash; the bin count is a power of two and doubles when
// the names outnumber it.
class NameTable {
 public:
  explicit NameTable(uint32_t binCount) { ResetBins(binCount); }

  const Name* Find(const char* text, uint32_t length, uint32_t hash) const {
    for (int32_t i = mBins[hash & (mBins.size() - 1)]; i >= 0; i = mNames[i].next) {
      const Name& name = mNames[i];
      if (name.hash == hash && name.text.Length() == length && SameBytes(name.text.CString(), text, length)) {
        return &name;
      }
    }
    return nullptr;
  }

  const Name& Add(const QUORstring& text, uint32_t hash) {
    if (mNames.size() >= mBins.size()) Grow();
    uint32_t bin = hash & (mBins.size() - 1);
    int32_t index = static_cast<int32_t>(mNames.Append(Name{text, hash, mBins[bin]}));
    mBins[bin] = index;
    return mNames[index];
  }

  // Only the bins in use are emptied: the scanner clears the table at
  // every start, mostly when it holds a few names.
  void Clear() {
    for (uint32_t i = 0; i < mNames.size(); ++i) mBins[mNames[i].hash & (mBins.size() - 1)] = -1;
    mNames = SimpleVector<Name>();
  }

 private:
  void ResetBins(uint32_t binCount) {
    mBins = SimpleVector<int32_t>(binCount);
    for (uint32_t i = 0; i < binCount; ++i) mBins[i] = -1;
  }

  void Grow() {
    ResetBins(mBins.size() * 2);
    for (uint32_t i = 0; i < mNames.size(); ++i) {
      uint32_t bin = mNames[i].hash & (mBins.size() - 1);
      mNames[i].next = mBins[bin];
      mBins[bin] = static_cast<int32_t>(i);
    }
  }

  SimpleVector<int32_t> mBins;
  SimpleVector<Name> mNames;
};

// Lives until the library is unloaded.
NameTable sNames(4096);

}  // namespace

int32_t KeywordCode(const char* text, uint32_t length, uint32_t hash) {
  for (uint32_t i = hash & (kKeywordSlots - 1); kKeywords[i].length != 0; i = (i + 1) & (kKeywordSlots - 1)) {
    const KeywordSlot& slot = kKeywords[i];
    if (slot.hash == hash && slot.length == length && SameAsFolded(slot.folded, text, length)) return slot.code;
  }
  return 0;
}

QUORstring SharedName(const char* text, uint32_t length, uint32_t hash) {
  if (const Name* name = sNames.Find(text, length, hash)) return name->text;
  QUORstring name;
  name.SetBytes(text, length);
  if (length == 0) return name;
  name.SetEncoding(kEncodingUTF8);
  return sNames.Add(name, hash).text;
}

void ForgetNames() { sNames.Clear(); }
