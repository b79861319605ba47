// String maps: case rules, keys in several encodings, growth, insertion
// order, iterators; the pointer map's shared bins and removal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/stringmap.h"
#include "support/AssertionCapture.h"

namespace {

// Checks string maps that ignore letter case (stringmap, StringSet) or respect it (NameMap), and
// the integer-keyed PointerMap. Tests fill a map through SetEntry or Set, then look keys up under
// other spellings, encodings or hashes, and walk it with NameMapIterator, which yields entries in
// insertion order whatever bins they fall in. Keys here are made from C texts, so they end at the
// first NUL.
QUORstring Key(const std::string& text) { return QUORstring(text.c_str()); }

template <class V>
std::vector<std::string> KeysInOrder(const stringmap<V>& map) {
  std::vector<std::string> keys;
  // A new iterator stands before the first entry, so Next() must succeed before Key() is read.
  for (NameMapIterator<V> it(map); it.Next();) keys.push_back(it.Key().CString());
  return keys;
}

}  // namespace

TEST(stringmap, CaseRuleIsTheClasses) {
  stringmap<int> blind;
  NameMap<int> exact;
  blind.SetEntry(Key("Print"), 1);
  exact.SetEntry(Key("Print"), 1);
  int value = 0;
  EXPECT_TRUE(blind.GetEntry(Key("PRINT"), &value));
  EXPECT_EQ(value, 1);
  EXPECT_FALSE(exact.GetEntry(Key("PRINT"), &value));
  EXPECT_TRUE(exact.Contains(Key("Print")));
}

TEST(stringmap, KeyInAnotherEncodingFindsTheEntry) {
  stringmap<int> map;
  NameMap<int> exact;
  map.SetEntry(Key("name"), 7);
  exact.SetEntry(Key("name"), 7);
  QUORstring wide;
  const char16_t units[] = {u'N', u'A', u'M', u'E'};
  // The key now holds 16-bit units, so neither its bytes nor its length match the stored "name";
  // the match depends on conversion before hashing and comparing.
  wide.SetWide(units, 4);
  int value = 0;
  EXPECT_TRUE(map.GetEntry(wide, &value));
  EXPECT_EQ(value, 7);
  const char16_t lower[] = {u'n', u'a', u'm', u'e'};
  wide.SetWide(lower, 4);
  EXPECT_TRUE(exact.Contains(wide));
}

// ASCII and UTF-8 keys are looked up as they stand, other labels through
// their conversion; either way in any letter case.
TEST(stringmap, NamesOfEveryLabelMeetInAnyCase) {
  auto labelled = [](const char* text, uint32_t encoding) {
    QUORstring s(text);
    s.SetEncoding(encoding);
    return s;
  };
  stringmap<int> map;
  map.SetEntry(labelled("Total", kEncodingUTF8), 1);
  map.SetEntry(labelled("Gr\xC3\xB6\xC3\x9F" "e", kEncodingUTF8), 2);
  // The loop turns a miss into 0, which is why the stored values start at 1.
  const struct {
    QUORstring key;
    int value;  // 0: absent
  } rows[] = {
      {labelled("TOTAL", kEncodingASCII), 1}, {labelled("total", kEncodingUTF8), 1},
      {labelled("tOtAl", kEncodingUnset), 1}, {labelled("Totals", kEncodingUTF8), 0},
      {labelled("Gr\xC3\xB6\xC3\x9F" "e", kEncodingUTF8), 2}, {labelled("GR\xC3\xB6\xC3\x9F" "E", kEncodingUTF8), 2},
      {labelled("Gr\xC3\xB6\xC3\x9F", kEncodingUTF8), 0},
  };
  for (const auto& row : rows) {
    int value = 0;
    EXPECT_EQ(map.GetEntry(row.key, &value) ? value : 0, row.value) << row.key.CString();
    EXPECT_EQ(map.Contains(row.key), row.value != 0) << row.key.CString();
  }
  QUORstring wide;
  // These five units are the same text as the seven UTF-8 bytes stored above, where the two middle
  // letters take two bytes each.
  const char16_t units[] = {u'G', u'r', u'\u00F6', u'\u00DF', u'e'};
  wide.SetWide(units, 5);
  int value = 0;
  EXPECT_TRUE(map.GetEntry(wide, &value));
  EXPECT_EQ(value, 2);
  map.SetEntry(labelled("TOTAL", kEncodingASCII), 3);  // replaces, keeps the first key
  // "TOTAL" met the entry "Total", so its value was replaced and no third entry was added.
  EXPECT_EQ(map.Count(), 2u);
  EXPECT_EQ(KeysInOrder(map)[0], "Total");
}

// A lookup under a hash taken before finds what GetEntry finds: ASCII and
// UTF-8 keys under that hash, others through their conversion.
TEST(stringmap, LookupUnderAGivenHashFindsWhatGetEntryFinds) {
  // Starting at 4 bins makes the map grow during the 21 insertions, so the lookups run on entries
  // that have been put in new bins.
  stringmap<int> map(4);
  for (int i = 0; i < 20; ++i) map.SetEntry(Key("v" + std::to_string(i)), i);
  map.SetEntry(Key("Gr\xC3\xB6\xC3\x9F" "e"), 99);
  QUORstring wide;
  const char16_t units[] = {u'V', u'7'};
  wide.SetWide(units, 2);
  QUORstring utf8("gr\xC3\xB6\xC3\x9F" "E");
  utf8.SetEncoding(kEncodingUTF8);
  // "v20", "x" and the empty key are absent; the others differ from their stored keys in case or
  // encoding, except "v0".
  const QUORstring keys[] = {Key("V13"), Key("v0"), Key("v20"), Key("x"), utf8, wide, QUORstring()};
  for (const QUORstring& key : keys) {
    // Both start at -1 so that a miss under the given hash is also seen to leave the output
    // untouched.
    int expected = -1;
    int value = -1;
    bool present = map.GetEntry(key, &expected);
    EXPECT_EQ(map.GetEntry(key, CaseBlindHash(key), &value), present) << key.CString();
    EXPECT_EQ(value, present ? expected : -1) << key.CString();
  }
  int value = -1;
  EXPECT_TRUE(map.GetEntry(wide, CaseBlindHash(wide), &value));
  EXPECT_EQ(value, 7);
  EXPECT_TRUE(map.GetEntry(utf8, CaseBlindHash(utf8), &value));
  EXPECT_EQ(value, 99);
}

TEST(stringmap, KeysThatCannotBeConvertedStayApart) {
  stringmap<int> map;
  QUORstring a("a");
  QUORstring b("b");
  a.SetEncoding(0xFFFF0000 + 12345);  // no such code page
  b.SetEncoding(0xFFFF0000 + 12345);
  // The two keys differ in this one byte, which has no meaning under an unknown code page.
  a[0] = static_cast<char>(0xE1);
  b[0] = static_cast<char>(0xE2);
  map.SetEntry(a, 1);
  map.SetEntry(b, 2);
  // If a failed conversion turned both keys into the same empty text, the second would replace the
  // first and the empty key below would be found.
  EXPECT_EQ(map.Count(), 2u);
  int value = 0;
  EXPECT_TRUE(map.GetEntry(a, &value));
  EXPECT_EQ(value, 1);
  EXPECT_FALSE(map.Contains(QUORstring()));
}

TEST(stringmap, HashIsThatOfTheCapitalisedBytes) {
  // Bins from Python: h = h * 31 + byte over "PRINT", modulo 256.
  stringmap<int> map;
  // Modulo 256 the steps are P 80, R 80 * 31 + 82 = 2, I 135, N 167, T 141. Both spellings fold to
  // these bytes.
  EXPECT_EQ(map.Hash(Key("print")), 141u);
  EXPECT_EQ(map.Hash(Key("PRINT")), 141u);
  NameMap<int> exact;
  EXPECT_EQ(exact.Hash(Key("PRINT")), 141u);
  // The case-respecting map hashes the bytes as they are, so lower case lands in another bin.
  EXPECT_NE(exact.Hash(Key("print")), 141u);
}

// Words of ASCII are hashed four bytes at a time: every length, letters'
// edges and bytes past 0x7F (taken as negative) must hash as byte by byte.
TEST(stringmap, HashOfWordsIsTheHashOfTheirBytes) {
  // Holds both ends of the letter ranges and their direct neighbours, where a fold of four bytes
  // at once could carry into the wrong byte or change a non-letter. The list has no closing NUL,
  // so sizeof is the number of characters.
  const char alphabet[] = {'a', 'z', 'A', 'Z', '@', '[', '`', '{', '0', '_', '\x7f', '\x80', '\xe9', '\xff'};
  uint32_t seed = 12345;
  // Lengths up to 23 give zero to five whole words, with tails of 0 to 3 bytes after them.
  for (uint32_t length = 0; length <= 23; ++length) {
    for (int trial = 0; trial < 40; ++trial) {
      std::string text;
      for (uint32_t i = 0; i < length; ++i) {
        // A fixed seed makes failures repeatable. The index comes from the upper half because the
        // low bits of such a generator repeat after short periods.
        seed = seed * 1103515245u + 12345u;
        text += alphabet[(seed >> 16) % sizeof(alphabet)];
      }
      for (bool foldCase : {false, true}) {
        uint32_t expected = 0;
        for (char c : text) {
          // The sign matters: 0xFF counts as -1, so a text of that single byte hashes to
          // 0xFFFFFFFF and not to 255.
          int8_t b = static_cast<int8_t>(c);
          if (foldCase && b >= 'a' && b <= 'z') b = static_cast<int8_t>(b - 32);
          expected = expected * 31 + static_cast<uint32_t>(static_cast<int32_t>(b));
        }
        EXPECT_EQ(stringmap_detail::HashBytes(Key(text), foldCase), expected) << text << foldCase;
      }
    }
  }
}

TEST(stringmap, GrowsPastThreeQuartersAndKeepsOrder) {
  stringmap<int> map;
  // A lookup in an empty map needs no bins and must not allocate them; the value pointer may be
  // null on a miss.
  EXPECT_FALSE(map.GetEntry(Key("absent"), nullptr));
  EXPECT_FALSE(map.BinsAllocated());
  std::vector<std::string> keys;
  for (int i = 0; i < 193; ++i) {
    keys.push_back("key" + std::to_string(i));
    map.SetEntry(Key(keys.back()), i);
    // Three quarters of 256 is 192. The 192nd entry (i = 191) still fits, and the 193rd doubles
    // the bins.
    EXPECT_EQ(map.BinCount(), i < 192 ? 256u : 512u) << i;
  }
  EXPECT_EQ(KeysInOrder(map), keys);
  int value = -1;
  EXPECT_TRUE(map.GetEntry(Key("KEY100"), &value));
  EXPECT_EQ(value, 100);
}

// Keys of one full hash ("A@" and "B!" fold to one; "Aa" and "BB" have one
// exactly) and keys of one bin stay apart while the map grows from a
// single bin; each is found under its own key in any letter case.
TEST(stringmap, KeysOfOneHashOrBinStayApartThroughGrowth) {
  // "A@" is 65 * 31 + 64 and "B!" is 66 * 31 + 33, both 2079; "Aa" and "BB" both give 2112. Equal
  // hashes alone must therefore never count as equal keys.
  stringmap<int> blind(1);
  NameMap<int> exact(1);
  const std::vector<std::string> keys = {"A@", "B!", "Aa", "BB", "Gr\xC3\xB6\xC3\x9F" "e", "x", "X1", "y"};
  for (int i = 0; i < 40; ++i) {
    // The nine special keys come first, then "name9" to "name39"; the value is the insertion index
    // in both maps.
    std::string key = i < static_cast<int>(keys.size()) ? keys[i] : "name" + std::to_string(i);
    blind.SetEntry(Key(key), i);
    exact.SetEntry(Key(key), i);
  }
  EXPECT_EQ(blind.Count(), 40u);
  EXPECT_EQ(exact.Count(), 40u);
  // 40 entries exceed three quarters of 32, so the bins must have doubled beyond that.
  EXPECT_GT(blind.BinCount(), 32u);
  const struct {
    const char* key;
    int blind;  // -1: absent
    int exact;
  } rows[] = {
      {"A@", 0, 0}, {"B!", 1, 1}, {"Aa", 2, 2}, {"AA", 2, -1}, {"BB", 3, 3}, {"bb", 3, -1},
      {"GR\xC3\xB6\xC3\x9F" "E", 4, -1}, {"Gr\xC3\xB6\xC3\x9F" "e", 4, 4}, {"X", 5, -1}, {"x1", 6, -1},
      {"NAME39", 39, -1}, {"name39", 39, 39}, {"name40", -1, -1}, {"C ", -1, -1},
  };
  for (const auto& row : rows) {
    int value = -1;
    EXPECT_EQ(blind.GetEntry(Key(row.key), &value) ? value : -1, row.blind) << row.key;
    value = -1;
    EXPECT_EQ(exact.GetEntry(Key(row.key), &value) ? value : -1, row.exact) << row.key;
  }
  EXPECT_EQ(KeysInOrder(exact)[3], "BB");
}

TEST(stringmap, ReplacingKeepsThePlace) {
  stringmap<QUORstring> map;
  map.SetEntry(Key("a"), Key("1"));
  map.SetEntry(Key("b"), Key("2"));
  // "A" matches "a", so just the value changes: the entry keeps its first spelling and its place
  // before "b".
  map.SetEntry(Key("A"), Key("3"));
  EXPECT_EQ(map.Count(), 2u);
  EXPECT_EQ(KeysInOrder(map), (std::vector<std::string>{"a", "b"}));
  QUORstring value;
  EXPECT_TRUE(map.GetEntry(Key("a"), &value));
  EXPECT_STREQ(value.CString(), "3");
}

TEST(stringmap, ReleasesKeysAndStringValues) {
  QUORstring key = Key("key");
  QUORstring value = Key("value");
  {
    NameMap<QUORstring> map;
    map.SetEntry(key, value);
    // The map shares the string's record instead of copying the text, so the count rises above the
    // local reference.
    EXPECT_GT(value.Record()->refCount, 1u);
  }
  // The inner scope has destroyed the map; a count still above 1 would mean its reference was
  // never given back.
  EXPECT_EQ(value.Record()->refCount, 1u);
}

TEST(stringmap, BinPower) {
  // The argument is an exponent: 2 to the power 4 gives 16 bins.
  stringmap<int> sixteen(stringmap<int>::HashBinPower{4});
  EXPECT_EQ(sixteen.BinCount(), 16u);
  AssertionCapture capture;
  // Exponents 0 and 32 are both outside the accepted range and are reported once each.
  stringmap<int> zero(stringmap<int>::HashBinPower{0});
  stringmap<int> large(stringmap<int>::HashBinPower{32});
  EXPECT_EQ(capture.Count(), 2u);
  zero.SetEntry(Key("still"), 1);  // the map stays usable
  EXPECT_TRUE(zero.Contains(Key("still")));
  // A resize to no bins is reported and leaves the entries reachable.
  zero.Resize(0);
  EXPECT_EQ(capture.Count(), 3u);
  EXPECT_TRUE(zero.Contains(Key("still")));
}

TEST(NameMapIterator, EmptyMapAndIteratorOutlivingItsMap) {
  auto* map = new stringmap<int>;
  NameMapIterator<int> onEmpty(map);
  EXPECT_FALSE(onEmpty.Next());
  map->SetEntry(Key("x"), 1);
  // On the heap so that it can be destroyed after the map.
  auto* late = new NameMapIterator<int>(map);
  NameMapIterator<int> other(*map);
  ASSERT_TRUE(late->Next());
  EXPECT_EQ(late->Value(), 1);
  delete map;
  // The map's destructor has to detach its iterators; otherwise Next() would follow freed entries.
  // Two are attached to see that more than the latest one is told.
  EXPECT_FALSE(late->Next());
  EXPECT_FALSE(other.Next());
  delete late;
}

TEST(StringSet, InsertAndContains) {
  StringSet set;
  set.Insert(Key("Alpha"));
  EXPECT_TRUE(set.Contains(Key("ALPHA")));
  EXPECT_FALSE(set.Contains(Key("Beta")));
}

TEST(PointerMap, SharedBinAndRemovalOfItsHead) {
  PointerMap<int> map;
  map.Set(0, 10);
  map.Set(1028, 20);  // 0 and 1028 both hash to bin 0 of the first 1024
  // Replaces the value in place. A second entry for the key would resurface with 20 after the
  // single Remove below.
  map.Set(1028, 21);
  int value = 0;
  EXPECT_TRUE(map.Get(1028, &value));
  EXPECT_EQ(value, 21);
  map.Remove(1028);
  EXPECT_FALSE(map.Get(1028, &value));
  EXPECT_TRUE(map.Get(0, &value));
  EXPECT_EQ(value, 10);
  map.Remove(77);  // absent: nothing
  map.Remove(0);
  EXPECT_FALSE(map.Get(0, &value));
  map.Set(5, 50);  // the order list is intact after removing its first and last
  map.Set(6, 60);
  // Removes the last entry, so 7 must be linked behind 5; a stale end pointer would lose it or
  // write to a freed entry.
  map.Remove(6);
  map.Set(7, 70);
  EXPECT_TRUE(map.Get(5, &value));
  EXPECT_TRUE(map.Get(7, &value));
}

TEST(PointerMap, KeepsEveryEntryAcrossGrowth) {
  PointerMap<uint32_t> map;
  // Multiples of 1024 agree in their low ten bits, and 5000 entries go far beyond the first 1024
  // bins.
  for (uint32_t key = 0; key < 5000; ++key) map.Set(key * 1024, key);
  for (uint32_t key = 0; key < 5000; key += 2) map.Remove(key * 1024);
  uint32_t value = 0;
  for (uint32_t key = 0; key < 5000; ++key) {
    // The even keys were removed after the growth, so exactly the odd ones must be found.
    EXPECT_EQ(map.Get(key * 1024, &value), key % 2 == 1) << key;
    if (key % 2 == 1) {
      EXPECT_EQ(value, key);
    }
  }
}
