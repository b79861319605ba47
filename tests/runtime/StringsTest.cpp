// Run-time strings: counts, concatenation, structure fields and the
// external text forms.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/RuntimeStrings.h"
#include "support/AssertionCapture.h"
#include "support/TestStrings.h"

namespace {

using std::string_literals::operator""s;

// Takes over the reference a string result carries.
QUORstring Adopted(QUORstringRecord* record) { return QUORstring::AdoptRecord(record); }

TEST(RuntimeStrings, CountsAndConcatenation) {
  QUORstring a = Text("ab", kEncodingASCII);
  QUORstring b = Text("cd", kEncodingASCII);
  QUORstringRecord* record = a.Record();
  RuntimeLockString(record);
  EXPECT_EQ(record->refCount, 2u);
  // The same record on both sides is locked and unlocked once, which leaves its count alone.
  RuntimeLockUnlockStrings(record, record);
  EXPECT_EQ(record->refCount, 2u);
  // The first argument gains a reference and the second loses one: b goes from 1 to 2, a from 2 to
  // 1.
  RuntimeLockUnlockStrings(b.Record(), record);
  EXPECT_EQ(record->refCount, 1u);
  EXPECT_EQ(b.Record()->refCount, 2u);
  RuntimeUnlockString(b.Record());
  RuntimeLockString(nullptr);
  RuntimeUnlockString(nullptr);

  QUORstring joined = Adopted(RuntimeAddString(a.Record(), b.Record()));
  EXPECT_EQ(Bytes(joined), "abcd");
  EXPECT_EQ(joined.Record()->refCount, 1u);
  EXPECT_EQ(a.Record()->refCount, 1u) << "operands are only read";
  // Joining with an empty string makes no copy. The result is the other operand with one more
  // reference, which Adopted takes over.
  QUORstring shared = Adopted(RuntimeAddString(nullptr, a.Record()));
  EXPECT_EQ(shared.Record(), a.Record());
  EXPECT_EQ(RuntimeAddString(nullptr, nullptr), nullptr);
}

// A slot as a variable holds it: one reference of its own.
QUORstringRecord* Slot(const std::string& text, uint32_t encoding = kEncodingASCII) {
  // The temporary string gives up its own reference at the end of this statement, which leaves the
  // slot with the one taken here.
  return Text(text, encoding).RetainRecord();
}

// Goes by the stored length, so zero bytes inside the text are kept.
std::string SlotBytes(QUORstringRecord* slot) {
  return std::string(QUORstringRecord::CString(slot), QUORstringRecord::Length(slot));
}

TEST(RuntimeStrings, AppendingToASoleStringReusesItsRoom) {
  QUORstringRecord* slot = Slot("ab");
  QUORstring x = Text("x", kEncodingASCII);
  std::vector<QUORstringRecord*> records{slot};
  for (int i = 0; i < 10000; ++i) {
    RuntimeAppendString(&slot, slot, x.Record());
    // A changed pointer means that the append moved the string to another record.
    if (slot != records.back()) records.push_back(slot);
  }
  EXPECT_EQ(SlotBytes(slot), "ab" + std::string(10000, 'x'));
  EXPECT_EQ(slot->refCount, 1u);
  // The buffer starts with a length byte that stops at 255, and the text follows from index 1.
  // With 10002 bytes of text the closing zero is at index 10003, hence a capacity of at least the
  // length plus 2.
  EXPECT_EQ(slot->buffer[0], 255);
  EXPECT_EQ(slot->buffer[slot->length + 1], 0);
  EXPECT_GE(slot->capacity, slot->length + 2);
  // So few moves in 10000 appends are possible only if a record grows by much more than the one
  // byte asked for.
  EXPECT_LT(records.size(), 30u) << "each append copied the string";
  // Here the slot's string is also the right operand, so its bytes must survive any move of the
  // buffer they are read from.
  RuntimeAppendString(&slot, slot, slot);
  EXPECT_EQ(SlotBytes(slot), "ab" + std::string(10000, 'x') + "ab" + std::string(10000, 'x'));
  RuntimeUnlockString(slot);
}

// A record too small for the join grows: large texts (past the heap's
// mapping threshold) and a join with itself keep every byte; a record whose
// buffer lies apart from it is copied instead and released once.
TEST(RuntimeStrings, AppendingGrowsTheSoleRecord) {
  const std::string big(700000, 'a');
  QUORstringRecord* slot = Slot(big);
  RuntimeAppendString(&slot, slot, slot);
  std::string twice = big + big;
  EXPECT_EQ(SlotBytes(slot), twice);
  // The single c at the end makes a join that loses its last byte visible.
  QUORstring tail = Text(std::string(900000, 'b') + "c", kEncodingASCII);
  RuntimeAppendString(&slot, slot, tail.Record());
  EXPECT_EQ(SlotBytes(slot), twice + Bytes(tail));
  EXPECT_EQ(slot->refCount, 1u);
  // The text lies in the same block as its record, so when growth moves the block, the buffer
  // pointer has to move along with it.
  EXPECT_EQ(slot->buffer, reinterpret_cast<uint8_t*>(slot) + kStringRecordBufferOffset);
  EXPECT_EQ(slot->buffer[0], 255);
  EXPECT_EQ(slot->buffer[slot->length + 1], 0);
  EXPECT_GE(slot->capacity, slot->length + 2);
  EXPECT_EQ(tail.Record()->refCount, 1u);
  RuntimeUnlockString(slot);

  // Laid out as a record's buffer: the length byte 2, two characters and the closing zero, which
  // makes the capacity 4.
  std::vector<uint8_t> apart{2, 'a', 'b', 0};
  // The record comes from malloc so that the run time can free it, while its bytes stay with the
  // vector.
  auto* foreign = static_cast<QUORstringRecord*>(std::malloc(sizeof(QUORstringRecord)));
  *foreign = QUORstringRecord{1, apart.data(), 4, 2, kEncodingASCII};
  slot = foreign;
  RuntimeAppendString(&slot, slot, slot);
  EXPECT_NE(slot, foreign);
  EXPECT_EQ(SlotBytes(slot), "abab");
  EXPECT_EQ(slot->refCount, 1u);
  RuntimeUnlockString(slot);
}

TEST(RuntimeStrings, AppendingLeavesEveryOtherHolderAlone) {
  QUORstringRecord* slot = Slot("ab");
  // The alias brings the count to 2, so the append below may not write into the shared buffer. It
  // makes a new record for the slot and leaves the old one to the alias.
  QUORstring alias = QUORstring::FromRecord(slot);
  QUORstring cd = Text("cd", kEncodingASCII);
  RuntimeAppendString(&slot, slot, cd.Record());
  EXPECT_EQ(SlotBytes(slot), "abcd");
  EXPECT_EQ(Bytes(alias), "ab");
  EXPECT_EQ(alias.Record()->refCount, 1u) << "the slot's reference to the old string is released";
  // An alias made after growth must not see the next append.
  alias = QUORstring::FromRecord(slot);
  RuntimeAppendString(&slot, slot, cd.Record());
  EXPECT_EQ(Bytes(alias), "abcd");
  EXPECT_EQ(SlotBytes(slot), "abcdcd");
  // Also one byte, which has a way of its own.
  alias = QUORstring::FromRecord(slot);
  RuntimeAppendString(&slot, slot, Text("x", kEncodingASCII).Record());
  EXPECT_EQ(Bytes(alias), "abcdcd");
  EXPECT_EQ(SlotBytes(slot), "abcdcdx");
  // A join of other strings replaces the slot's string.
  QUORstring other = Text("zz", kEncodingASCII);
  // Neither operand is the slot's own string. The slot's old string is released, and the new one
  // is built without changing the operands.
  RuntimeAppendString(&slot, other.Record(), cd.Record());
  EXPECT_EQ(SlotBytes(slot), "zzcd");
  EXPECT_EQ(Bytes(other), "zz");
  RuntimeUnlockString(slot);
}

TEST(RuntimeStrings, AppendingEmptyStringsAndMixedEncodings) {
  QUORstring ab = Text("ab", kEncodingASCII);
  QUORstringRecord* slot = nullptr;
  RuntimeAppendString(&slot, slot, nullptr);
  EXPECT_EQ(slot, nullptr);
  RuntimeAppendString(&slot, slot, ab.Record());
  // The slot shares ab's record instead of copying it, which the count of 2 confirms.
  EXPECT_EQ(slot, ab.Record()) << "empty + s is s itself";
  EXPECT_EQ(ab.Record()->refCount, 2u);
  RuntimeAppendString(&slot, slot, nullptr);
  EXPECT_EQ(slot, ab.Record());
  RuntimeUnlockString(slot);

  // Each pair joins different encodings, so the right side cannot always be appended byte for
  // byte. The bytes in rightBytes are meant in the right encoding: the accented letter takes two
  // bytes in UTF-8 and one in the unset case.
  const struct {
    uint32_t left, right;
    std::string rightBytes;
  } cases[] = {
      {kEncodingASCII, kEncodingUTF8, "\xC3\xA9"},
      {kEncodingUTF8, kEncodingUnset, "\xE9"},
      {kEncodingUTF16, kEncodingASCII, "c"},
      {kEncodingCodePageBase + 1252, kEncodingUTF8, "\xC3\xA9"},
  };
  for (const auto& c : cases) {
    QUORstring right = Text(c.rightBytes, c.right);
    // Grown once first, so that the next append has room in place.
    std::string unit = c.left == kEncodingUTF16 ? std::string("a\0", 2) : "a";
    slot = Slot(unit, c.left);
    RuntimeAppendString(&slot, slot, Text(unit, c.left).Record());
    // The plain join is made first, while the slot still holds the left operand. It serves as the
    // measure for both the bytes and the encoding of the append.
    QUORstring expected = Adopted(RuntimeAddString(slot, right.Record()));
    RuntimeAppendString(&slot, slot, right.Record());
    EXPECT_EQ(SlotBytes(slot), Bytes(expected)) << c.left << " " << c.right;
    EXPECT_EQ(slot->encoding, expected.Encoding()) << c.left << " " << c.right;
    RuntimeUnlockString(slot);
  }
}

// A text shorter than the field is filled up with zeros, and a longer one is cut at the field size
// without a closing zero.
TEST(RuntimeStrings, StructureStringFields) {
  struct Case {
    std::string text;
    std::string field;  // the 10 bytes after the store
  };
  const Case cases[] = {
      {"abc", "abc\0\0\0\0\0\0\0"s},
      {"abcdefghijkl", "abcdefghij"},
      {"", std::string(10, '\0')},
  };
  for (const Case& c : cases) {
    uint8_t structure[16];
    std::memset(structure, 0x55, sizeof structure);
    // Offset 3 and size 10 cover bytes 3 to 12, so bytes 2 and 13 are the neighbours that must
    // keep their 0x55.
    RuntimeSetStructureString(structure, 3, 10, Text(c.text, kEncodingASCII).Record());
    EXPECT_EQ(std::string(reinterpret_cast<char*>(structure) + 3, 10), c.field) << c.text;
    EXPECT_EQ(structure[2], 0x55);
    EXPECT_EQ(structure[13], 0x55);
  }

  const struct {
    std::string field;
    std::string read;
  } reads[] = {{std::string(5, '\0'), ""}, {"a\0b\0\0"s, "a\0b"s}, {"abcde", "abcde"}};
  for (const auto& r : reads) {
    // Only the zeros at the end are dropped: the five bytes of the second case give three, with
    // the zero in the middle kept. A full field needs no closing zero.
    QUORstring s = Adopted(
        RuntimeGetStructureString(reinterpret_cast<const uint8_t*>(r.field.data()), 0, 5));
    EXPECT_EQ(Bytes(s), r.read);
    if (!r.read.empty()) {
      EXPECT_EQ(s.Encoding(), kEncodingUnset);
    }
  }
  QUORstring contents = Adopted(
      RuntimeGetStructureContents(reinterpret_cast<const uint8_t*>("a\0b\0\0"), 5));
  // Unlike the field read above, this keeps all five bytes, trailing zeros included.
  EXPECT_EQ(Bytes(contents), "a\0b\0\0"s);
  EXPECT_EQ(contents.Encoding(), kEncodingUnset);
}

// Wide fields always end in a zero unit, so 10 bytes hold at most four units of text. In the last
// case the emoji takes two units, which makes three with the letter before it.
TEST(RuntimeStrings, StructureWideStringFields) {
  struct Case {
    std::string text;
    std::u16string field;  // the 5 units of the 10-byte field
  };
  const Case cases[] = {
      {"abcdef", std::u16string(u"abcd\0", 5)},
      {"ab", std::u16string(u"ab\0\0\0", 5)},
      {"\xC3\xA9\xF0\x9F\x98\x80", std::u16string(u"\u00E9\U0001F600\0\0", 5)},
  };
  for (const Case& c : cases) {
    char16_t field[6];
    std::memset(field, 0x55, sizeof field);
    RuntimeSetStructureWString(reinterpret_cast<uint8_t*>(field), 0, 10,
                               Text(c.text, kEncodingUTF8).Record());
    EXPECT_EQ(std::u16string(field, 5), c.field) << c.text;
    EXPECT_EQ(field[5], 0x5555);
  }
  // An odd size takes whole units: the unit after them is zero, no half
  // unit is written, and the byte after the field stays.
  uint8_t odd[8];
  std::memset(odd, 0x55, sizeof odd);
  // Seven bytes hold three whole units: a, b and the closing zero in bytes 0 to 5. Byte 6 is left
  // over and set to zero, and byte 7 is outside the field.
  RuntimeSetStructureWString(odd, 0, 7, Text("abcdef", kEncodingUTF8).Record());
  const uint8_t expected[8] = {'a', 0, 'b', 0, 0, 0, 0, 0x55};
  EXPECT_EQ(std::memcmp(odd, expected, sizeof odd), 0);
}

TEST(RuntimeStrings, BrokenFieldStoresAreReported) {
  uint8_t structure[4] = {1, 2, 3, 4};
  AssertionCapture capture;
  QUORstring s = Text("x", kEncodingASCII);
  RuntimeSetStructureString(structure, -1, 2, s.Record());
  RuntimeSetStructureWString(nullptr, 0, 2, s.Record());
  RuntimeSetStructureString(structure, -1, 0, s.Record());  // size 0: nothing at all
  // Three calls give two messages, because a size of 0 returns before the offset is checked.
  EXPECT_EQ(capture.Messages(), (std::vector<std::string>{"offset >= 0", "buf"}));
  EXPECT_EQ(structure[0], 1);
}

TEST(RuntimeStrings, PascalAndCForms) {
  QUORstring s = Text("hello", kEncodingASCII);
  const uint8_t* p = StringToPString(s.Record());
  EXPECT_EQ(p[0], 5);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(p + 1), 5), "hello");
  EXPECT_STREQ(StringToCString(s.Record()), "hello");
  // A null string gives an empty text in both forms, not a null pointer.
  EXPECT_EQ(StringToPString(nullptr)[0], 0);
  EXPECT_STREQ(StringToCString(nullptr), "");
  QUORstring longText = Text(std::string(300, 'x'), kEncodingASCII);
  // The length byte cannot hold 300, so it stops at 255.
  EXPECT_EQ(StringToPString(longText.Record())[0], 255);

  // The length byte says 3, so the d is not read. An octal escape ends after three digits, whereas
  // a hexadecimal one would swallow the letters behind it.
  QUORstring fromP = Adopted(StringFromPString(reinterpret_cast<const uint8_t*>("\003abcd")));
  EXPECT_EQ(Bytes(fromP), "abc");
  EXPECT_EQ(fromP.Encoding(), kEncodingASCII);
  QUORstring fromC = Adopted(StringFromCString("text"));
  EXPECT_EQ(Bytes(fromC), "text");
  EXPECT_EQ(fromC.Encoding(), kEncodingASCII);
  EXPECT_EQ(StringFromPString(nullptr), nullptr);
  EXPECT_EQ(StringFromCString(nullptr), nullptr);
}

TEST(RuntimeStrings, FourCharacterCodes) {
  // No string gives four question marks, 0x3F each. A short one is filled up with zero bytes and a
  // long one is cut after four characters.
  EXPECT_EQ(StringToOSType(nullptr), 0x3F3F3F3Fu);
  EXPECT_EQ(StringToOSType(Text("ab", kEncodingASCII).Record()), 0x61620000u);
  EXPECT_EQ(StringToOSType(Text("TEXTmore", kEncodingASCII).Record()), 0x54455854u);
  QUORstring code = Adopted(StringFromOSType(0x61620000));
  // The way back keeps all four bytes, so a code made from two characters returns with two zeros
  // at its end.
  EXPECT_EQ(Bytes(code), "ab\0\0"s);
  EXPECT_EQ(code.Encoding(), 0u);
}

TEST(RuntimeStrings, WideStringsAndTheirLocks) {
  // Even a null string gives an allocated text, with one lock that the caller must release.
  char16_t* empty = StringToWString(nullptr);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty[0], 0);
  UnlockWString(empty);  // freed here; valgrind checks the second unlock is ignored
  UnlockWString(empty);

  char16_t* wide = StringToWString(Text("\xC3\xA9t\xC3\xA9", kEncodingUTF8).Record());
  EXPECT_EQ(std::u16string(wide), u"\u00E9t\u00E9");
  LockWString(wide);
  // The lock before this makes two and the swap with itself changes nothing, so one is left after
  // the unlock. The swap with null further down releases that one.
  SwapWStringLocks(wide, wide);
  UnlockWString(wide);
  EXPECT_EQ(wide[1], u't') << "still held once";
  QUORstring back = Adopted(StringFromWString(wide));
  EXPECT_EQ(back.Encoding(), kEncodingUTF16);
  // Three units of two bytes each, low byte first.
  EXPECT_EQ(Bytes(back), std::string("\xE9\0t\0\xE9\0", 6));
  SwapWStringLocks(nullptr, wide);

  // This array was not made by StringToWString, so locking and unlocking must leave it alone;
  // freeing memory on the stack would break the heap.
  char16_t foreign[2] = {u'x', 0};
  LockWString(foreign);
  UnlockWString(foreign);
  EXPECT_EQ(foreign[0], u'x');
  EXPECT_EQ(StringFromWString(nullptr), nullptr);
}

TEST(RuntimeStrings, NoCFStringsOnThisPlatform) {
  EXPECT_EQ(StringToCFString(Text("x", kEncodingASCII).Record()), nullptr);
  // 8 is no readable address, so the call has to return without looking at what it points to.
  EXPECT_EQ(StringFromCFString(reinterpret_cast<void*>(8)), nullptr);
  LockCFString(nullptr);
  UnlockCFString(nullptr);
  SwapCFStringLocks(nullptr, nullptr);
}

}  // namespace
