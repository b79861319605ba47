// The scanner's words: the keyword table, and the names met during one
// scan, kept so that every use of a spelling shares one name string. A
// lookup of either allocates nothing.
#pragma once

#include <array>
#include <cstdint>

#include "declarations/datatypes.h"
#include "engine/QUORstring.h"
#include "engine/stringmap.h"

class PropertyDeclaration;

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
constexpr uint32_t WordHashStep(uint32_t hash, uint8_t c) { return hash * 31 + FoldASCIILetter(c); }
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

struct KeywordText {
  const char* text;
  uint32_t length;
  int32_t code;
};

inline constexpr KeywordText kKeywordTexts[] = {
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

// Over five times the keywords: a word that is none mostly finds its
// first slot empty.
constexpr uint32_t kKeywordSlots = 512;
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

inline constexpr std::array<KeywordSlot, kKeywordSlots> kKeywords = MakeKeywordSlots();

inline bool SameAsFolded(const uint8_t* folded, const char* text, uint32_t length) {
  for (const char* end = text + length; text != end; ++text, ++folded) {
    if (FoldASCIILetter(static_cast<uint8_t>(*text)) != *folded) return false;
  }
  return true;
}

}  // namespace keyword_table

// The token code of a keyword (letter case ignored), or 0.
inline int32_t KeywordCode(const char* text, uint32_t length, uint32_t hash) {
  using keyword_table::kKeywords;
  constexpr uint32_t kMask = keyword_table::kKeywordSlots - 1;
  for (uint32_t i = hash & kMask; kKeywords[i].length != 0; i = (i + 1) & kMask) {
    const keyword_table::KeywordSlot& slot = kKeywords[i];
    if (slot.hash == hash && slot.length == length && keyword_table::SameAsFolded(slot.folded, text, length)) {
      return slot.code;
    }
  }
  return 0;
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
};

// An identifier's name in UTF-8, one record per spelling from the scan
// that first meets it until the names are forgotten: the miner's scan and
// the parser's scan of one compile hand out the same records, so lookups
// of a parsed name among the mined declarations find the record itself.
// *facts is set to the name's facts (null for the empty name).
QUORstring SharedName(const char* text, uint32_t length, uint32_t hash, NameFacts** facts);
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
