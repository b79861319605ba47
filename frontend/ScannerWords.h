// The scanner's words: the keyword table, and the names met during one
// scan, kept so that every use of a spelling shares one name string. A
// lookup of either allocates nothing.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

#include "declarations/datatypes.h"
#include "engine/QUORstring.h"
#include "engine/stringmap.h"

class PropertyDeclaration;
class Symbol;

// Every byte with ASCII lower-case letters made upper-case, as a table:
// the scanner folds each byte of every word it reads.
constexpr std::array<uint8_t, 256> MakeFoldedBytes() {
  std::array<uint8_t, 256> folded{};
  for (uint32_t c = 0; c < 256; ++c) folded[c] = static_cast<uint8_t>(c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c);
  return folded;
}
inline constexpr std::array<uint8_t, 256> kFoldedBytes = MakeFoldedBytes();
constexpr uint8_t FoldASCIILetter(uint8_t c) { return kFoldedBytes[c]; }
// The hash both tables file a word under, taken once per word read: each
// byte in turn, ASCII letters folded, so the scanner takes it as it reads.
// A rotation and an exclusive or: two instructions a byte, and no byte's
// part is lost. Its low bits hold only the last bytes, so the name table
// mixes it before taking a bin (name_table::BinOf).
constexpr uint32_t WordHashStepFolded(uint32_t hash, uint8_t folded) { return (hash << 5 | hash >> 27) ^ folded; }
constexpr uint32_t WordHashStep(uint32_t hash, uint8_t c) { return WordHashStepFolded(hash, FoldASCIILetter(c)); }
// Equal bytes, ASCII letters folded: the letter-case rule of keywords and
// directive words, which are ASCII.
inline bool SameWordFolded(const char* a, const char* b, uint32_t length) {
  for (uint32_t i = 0; i < length; ++i) {
    if (FoldASCIILetter(static_cast<uint8_t>(a[i])) != FoldASCIILetter(static_cast<uint8_t>(b[i]))) return false;
  }
  return true;
}
// The keyword table, inline because the scanner looks up every word it
// reads in it.
namespace keyword_table {

// A word's bytes four at a time, as a little-endian load gives them, with
// bit 5 of each set: on the bytes a word can hold (letters, digits, "_",
// bytes from 0x80) that lowers ASCII letters and merges no two others with
// a letter or digit, so equal chunks are the keyword's letter-case rule.
constexpr uint32_t kLowered = 0x20202020u;

constexpr uint32_t PackedBytes(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3) {
  return (b0 | static_cast<uint32_t>(b1) << 8 | static_cast<uint32_t>(b2) << 16 | static_cast<uint32_t>(b3) << 24) |
         kLowered;
}

constexpr uint32_t kLongestKeyword = 15;
constexpr uint32_t kMostChunks = (kLongestKeyword + 3) / 4;

// A word of 1 to 3 bytes as one chunk: its first two bytes and its last
// one. Of a one-byte word the second is the byte after it, which is in
// the text (at worst its NUL): no keyword has one byte.
constexpr uint32_t ShortWordChunk(const char* text, uint32_t length) {
  return PackedBytes(static_cast<uint8_t>(text[0]), static_cast<uint8_t>(text[1]),
                     static_cast<uint8_t>(text[length - 1]), 0);
}

// A longer word's chunk at byte at (the last one taken at length - 4, so
// that it overlaps the one before rather than reading past the word).
constexpr uint32_t WordChunkAt(const char* text, uint32_t at) {
  return PackedBytes(static_cast<uint8_t>(text[at]), static_cast<uint8_t>(text[at + 1]),
                     static_cast<uint8_t>(text[at + 2]), static_cast<uint8_t>(text[at + 3]));
}

inline uint32_t LoadedChunk(const char* text) {
  uint32_t bytes;
  std::memcpy(&bytes, text, 4);
  return bytes | kLowered;
}

struct Keyword {
  uint32_t hash = 0;
  uint32_t length = 0;
  int32_t code = 0;
  uint32_t chunks[kMostChunks] = {};
};

constexpr uint32_t FoldedHash(const char* text, uint32_t length) {
  uint32_t h = 0;
  for (uint32_t i = 0; i < length; ++i) h = WordHashStep(h, static_cast<uint8_t>(text[i]));
  return h;
}

constexpr uint32_t TextLength(const char* text) {
  uint32_t length = 0;
  while (text[length] != 0) ++length;
  return length;
}

constexpr Keyword MakeKeyword(const char* text, int32_t code) {
  Keyword keyword;
  keyword.length = TextLength(text);
  keyword.hash = FoldedHash(text, keyword.length);
  keyword.code = code;
  if (keyword.length < 4) {
    keyword.chunks[0] = ShortWordChunk(text, keyword.length);
    return keyword;
  }
  uint32_t chunk = 0;
  for (uint32_t at = 0; at + 4 < keyword.length; at += 4) keyword.chunks[chunk++] = WordChunkAt(text, at);
  keyword.chunks[chunk] = WordChunkAt(text, keyword.length - 4);
  return keyword;
}

// The directive words ("#if") are no words: the scanner reads them apart.
constexpr uint32_t CountWordKeywords() {
  uint32_t count = 0;
#define KEYWORD(code, text, constant) count += text[0] != '#' ? 1 : 0;
#include "frontend/Keywords.def"
  return count;
}
constexpr uint32_t kKeywordCount = CountWordKeywords();

constexpr std::array<Keyword, kKeywordCount> MakeKeywords() {
  std::array<Keyword, kKeywordCount> keywords{};
  uint32_t next = 0;
#define KEYWORD(code, text, constant) \
  if (text[0] != '#') keywords[next++] = MakeKeyword(text, code);
#include "frontend/Keywords.def"
  return keywords;
}
inline constexpr std::array<Keyword, kKeywordCount> kKeywords = MakeKeywords();

static_assert([] {
  for (const Keyword& keyword : kKeywords) {
    if (keyword.length > kLongestKeyword || keyword.code <= 0) return false;
  }
  return true;
}(), "a keyword fits its chunks and has a positive code");

// A perfect hash: each keyword's hash times the multiplier has its own top
// bits, so a lookup reads one slot. The multiplier is the first that gives
// no two keywords one slot, searched by the compiler.
constexpr uint32_t kSlotBits = 9;
constexpr uint32_t kSlotCount = 1u << kSlotBits;

constexpr uint32_t SlotOf(uint32_t hash, uint32_t multiplier) { return (hash * multiplier) >> (32 - kSlotBits); }

constexpr bool SeparatesKeywords(uint32_t multiplier) {
  bool taken[kSlotCount] = {};
  for (const Keyword& keyword : kKeywords) {
    uint32_t slot = SlotOf(keyword.hash, multiplier);
    if (taken[slot]) return false;
    taken[slot] = true;
  }
  return true;
}

constexpr uint32_t FindMultiplier() {
  uint32_t multiplier = 0x9E3779B1u;
  for (uint32_t tries = 0; tries < 100000 && !SeparatesKeywords(multiplier); ++tries) multiplier += 2;
  return multiplier;
}
constexpr uint32_t kMultiplier = FindMultiplier();
static_assert(SeparatesKeywords(kMultiplier), "no multiplier separates the keywords");

// The keywords by slot; a slot no keyword has holds one of length 0,
// which no word has.
constexpr std::array<Keyword, kSlotCount> MakeSlots() {
  std::array<Keyword, kSlotCount> slots{};
  for (const Keyword& keyword : kKeywords) slots[SlotOf(keyword.hash, kMultiplier)] = keyword;
  return slots;
}
inline constexpr std::array<Keyword, kSlotCount> kSlots = MakeSlots();

inline bool SameChunks(const Keyword& keyword, const char* text, uint32_t length) {
  if (length < 4) return ShortWordChunk(text, length) == keyword.chunks[0];
  const uint32_t* expected = keyword.chunks;
  const char* last = text + length - 4;
  for (; text < last; text += 4, ++expected) {
    if (LoadedChunk(text) != *expected) return false;
  }
  return LoadedChunk(last) == *expected;
}

}  // namespace keyword_table

// The token code of a keyword (letter case ignored), or 0. text holds a
// word's bytes (letters, digits, "_", "~" first, bytes from 0x80), and hash
// is their WordHashStep hash.
inline int32_t KeywordCode(const char* text, uint32_t length, uint32_t hash) {
  using namespace keyword_table;
  const Keyword& keyword = kSlots[SlotOf(hash, kMultiplier)];
  if (keyword.hash != hash || keyword.length != length || !SameChunks(keyword, text, length)) return 0;
  // A word has a byte at least, so a slot that matches holds one of the
  // table's keywords, whose codes are positive: told to the compiler, which
  // then leaves out the caller's test for 0.
  if (keyword.code <= 0) __builtin_unreachable();
  return keyword.code;
}

// What the compiler works out from a shared name at its first use and
// reads at every later one, kept beside the record. A slot is handed to
// the next name once the names are forgotten: record tells whose it is.
struct NameFacts {
  const QUORstringRecord* record = nullptr;
  // CaseBlindHash of the name, taken at the first lookup: many names are
  // never looked up.
  bool hashKnown = false;
  uint32_t caseBlindHash = 0;
  // DataType::FromName of the name, once typeKnown is set: it depends on
  // the spelling alone.
  bool typeKnown = false;
  DataType type;
  // The module variable last found under the name in a module's own index;
  // good while that module holds as many variables, in the same compile.
  const void* propertyModule = nullptr;
  uint32_t propertyCompile = 0;
  uint32_t propertyCount = 0;
  PropertyDeclaration* property = nullptr;
  // The routine's or block's variable a lookup from that scope found last
  // (null: none); good while the symbol tables' names stamp stays the same.
  const void* servedScope = nullptr;
  uint32_t servedStamp = 0;
  Symbol* served = nullptr;
};

// The table of shared names, inline because the scanner looks up every
// identifier it reads in it; ScannerWords.cpp keeps it.
namespace name_table {

// A name's text and facts, at a place that does not move while the names
// live.
struct Slot {
  QUORstring text;
  NameFacts facts;
};

// A name as the lookup compares it: hash, length and head first, then the
// rest of the slot's text.
struct Entry {
  uint32_t hash;
  uint32_t length;
  uint32_t head;  // see HeadOf
  const char* bytes;
  Slot* slot;
  int32_t next;  // index of the next entry in the bin, or -1
};

// Where the table's arrays are now; the table renews this whenever they
// move. The bins are 2^(32 - binShift), at least two.
struct Index {
  const int32_t* bins;
  uint32_t binShift;
  const Entry* entries;
};
extern Index gIndex;

// The bin of a hash: its top bits once multiplied, so that every byte of
// the word counts.
constexpr uint32_t BinOf(uint32_t hash, uint32_t binShift) { return (hash * 0x9E3779B1u) >> binShift; }

inline uint32_t LoadedWord(const char* bytes) {
  uint32_t word;
  std::memcpy(&word, bytes, 4);
  return word;
}

// A text's first four bytes; under four bytes, the first, the middle and
// the last, which are all of them. Texts of one length are equal up to
// four bytes when their heads are.
inline uint32_t HeadOf(const char* text, uint32_t length) {
  if (length >= 4) return LoadedWord(text);
  if (length == 0) return 0;
  return static_cast<uint8_t>(text[0]) | static_cast<uint32_t>(static_cast<uint8_t>(text[length / 2])) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(text[length - 1])) << 16;
}

// The bytes past the head of two texts of one length, four at a time, the
// last four overlapping the ones before, so that neither is read past its
// length.
inline bool SameTail(const char* a, const char* b, uint32_t length) {
  if (length <= 4) return true;
  for (uint32_t at = 4; at + 4 < length; at += 4) {
    if (LoadedWord(a + at) != LoadedWord(b + at)) return false;
  }
  return LoadedWord(a + length - 4) == LoadedWord(b + length - 4);
}

// A name the table does not hold yet, filed under hash.
const QUORstring& AddName(const char* text, uint32_t length, uint32_t hash, NameFacts** facts);

}  // namespace name_table

// An identifier's name in UTF-8, one record per spelling from the scan
// that first meets it until the names are forgotten: the miner's scan and
// the parser's scan of one compile hand out the same records, so lookups
// of a parsed name among the mined declarations find the record itself.
// *facts is set to the name's facts (null for the empty name). The
// reference holds until the names are forgotten. hash is the text's
// WordHashStep hash.
inline const QUORstring& SharedName(const char* text, uint32_t length, uint32_t hash, NameFacts** facts) {
  using namespace name_table;
  const Index index = gIndex;
  const uint32_t head = HeadOf(text, length);
  for (int32_t i = index.bins[BinOf(hash, index.binShift)]; i >= 0; i = index.entries[i].next) {
    const Entry& entry = index.entries[i];
    if (entry.hash == hash && entry.length == length && entry.head == head && SameTail(entry.bytes, text, length)) {
      *facts = &entry.slot->facts;
      return entry.slot->text;
    }
  }
  return AddName(text, length, hash, facts);
}
// The facts when they are still name's (a token's or an identifier's facts
// outlive the table's names when those are forgotten); else null. Inline:
// every name the compiler resolves asks.
inline NameFacts* FactsOfSharedName(NameFacts* facts, const QUORstring& name) {
  return facts != nullptr && facts->record == name.Record() ? facts : nullptr;
}
// CaseBlindHash(name), from the facts when they are name's.
inline uint32_t SharedNameHash(NameFacts* facts, const QUORstring& name) {
  facts = FactsOfSharedName(facts, name);
  if (facts == nullptr) return CaseBlindHash(name);
  if (!facts->hashKnown) {
    facts->caseBlindHash = CaseBlindHash(name);
    facts->hashKnown = true;
  }
  return facts->caseBlindHash;
}
// DataType::FromName, taken once per shared name; facts may be null.
DataType TypeFromName(const QUORstring& name, NameFacts* facts);
// Called when a compile ends.
void ForgetNames();
// Called when a scan starts: scans outside any compile (declaration lines,
// the fuzzers) would otherwise grow the table without end.
void ForgetNamesIfMany();
