// The keyword table and the table of names met during a scan: chained hash
// tables over the word's bytes, looked up straight from the token text.
#include "frontend/ScannerWords.h"

#include <cstring>

#include "engine/SimpleVector.h"
#include "frontend/Scanner.h"

namespace {

uint8_t FoldLetter(uint8_t c) { return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - ('a' - 'A')) : c; }

// ASCII letters folded, so a keyword's spellings meet in one bin.
uint32_t FoldedHash(const char* text, uint32_t length) {
  uint32_t h = 0;
  for (uint32_t i = 0; i < length; ++i) h = WordHashStep(h, static_cast<uint8_t>(text[i]));
  return h;
}

struct Word {
  QUORstring text;
  uint32_t hash;
  int32_t next;  // index of the next word in the bin, or -1
  int32_t code;  // the keyword's token code (names: unused)
};

// Words in bins by hash; the bin count is a power of two and doubles when
// the words outnumber it.
class WordTable {
 public:
  explicit WordTable(uint32_t binCount) { ResetBins(binCount); }

  // The word equal to text under the table's letter-case rule, or null.
  const Word* Find(const char* text, uint32_t length, uint32_t hash, bool foldCase) const {
    for (int32_t i = mBins[hash & (mBins.size() - 1)]; i >= 0; i = mWords[i].next) {
      const Word& word = mWords[i];
      if (word.hash == hash && word.text.Length() == length && SameText(word.text.CString(), text, length, foldCase)) {
        return &word;
      }
    }
    return nullptr;
  }

  const Word& Add(const QUORstring& text, uint32_t hash, int32_t code) {
    if (mWords.size() >= mBins.size()) Grow();
    uint32_t bin = hash & (mBins.size() - 1);
    int32_t index = static_cast<int32_t>(mWords.Append(Word{text, hash, mBins[bin], code}));
    mBins[bin] = index;
    return mWords[index];
  }

  // Only the bins in use are emptied: the scanner clears the table at
  // every start, mostly when it holds a few words.
  void Clear() {
    for (uint32_t i = 0; i < mWords.size(); ++i) mBins[mWords[i].hash & (mBins.size() - 1)] = -1;
    mWords = SimpleVector<Word>();
  }

 private:
  // Keywords are ASCII, so folding ASCII letters is their whole case rule.
  static bool SameText(const char* a, const char* b, uint32_t length, bool foldCase) {
    if (!foldCase) return std::memcmp(a, b, length) == 0;
    for (uint32_t i = 0; i < length; ++i) {
      if (FoldLetter(static_cast<uint8_t>(a[i])) != FoldLetter(static_cast<uint8_t>(b[i]))) return false;
    }
    return true;
  }

  void ResetBins(uint32_t binCount) {
    mBins = SimpleVector<int32_t>(binCount);
    for (uint32_t i = 0; i < binCount; ++i) mBins[i] = -1;
  }

  void Grow() {
    ResetBins(mBins.size() * 2);
    for (uint32_t i = 0; i < mWords.size(); ++i) {
      uint32_t bin = mWords[i].hash & (mBins.size() - 1);
      mWords[i].next = mBins[bin];
      mBins[bin] = static_cast<int32_t>(i);
    }
  }

  SimpleVector<int32_t> mBins;
  SimpleVector<Word> mWords;
};

// Both tables live until the library is unloaded.
WordTable MakeKeywords() {
  WordTable keywords(256);
#define KEYWORD(code, text, constant) \
  keywords.Add(QUORstring(text), FoldedHash(text, sizeof(text) - 1), code);
#include "frontend/Keywords.def"
  return keywords;
}

WordTable& Keywords() {
  static WordTable sKeywords = MakeKeywords();
  return sKeywords;
}

WordTable& Names() {
  static WordTable sNames(4096);
  return sNames;
}

}  // namespace

int32_t KeywordCode(const char* text, uint32_t length, uint32_t hash) {
  const Word* word = Keywords().Find(text, length, hash, true);
  return word != nullptr ? word->code : 0;
}

QUORstring SharedName(const char* text, uint32_t length, uint32_t hash) {
  if (const Word* word = Names().Find(text, length, hash, false)) return word->text;
  QUORstring name;
  name.SetBytes(text, length);
  if (length == 0) return name;
  name.SetEncoding(kEncodingUTF8);
  return Names().Add(name, hash, 0).text;
}

void ForgetNames() { Names().Clear(); }
