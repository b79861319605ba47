// The engine string: record layout, slicing, joins across encodings, copy
// on write, comparison and conversion to UTF-16.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>

#include "engine/QUORstring.h"
#include "engine/utility.h"
#include "support/AssertionCapture.h"
#include "support/TestStrings.h"

// Each test builds engine strings through Text or a QUORstring constructor and reads them back
// through Bytes, CString, PString and Record. A non-empty string is a handle on a counted record,
// and an empty one has no record at all, so comparing Record() pointers tells whether two handles
// share storage or an operation made a copy. In the record, a length byte precedes the text and a
// zero follows it, which is why 300 characters need a capacity of 302. The last test depends on
// the replaced operator new above it, which can be made to fail on demand.
TEST(QUORstring, RecordLayoutOfLongText) {
  QUORstring s = Text(std::string(300, 'x'), kEncodingASCII);
  QUORstringRecord* record = s.Record();
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->refCount, 1u);
  EXPECT_EQ(record->buffer, reinterpret_cast<uint8_t*>(record) + 20);
  EXPECT_EQ(record->capacity, 302u);
  EXPECT_EQ(s.Length(), 300u);
  EXPECT_EQ(s.PString()[0], 255);
  EXPECT_EQ(s.CString()[300], 0);
}

TEST(QUORstring, SetBytesWithoutSourceZeroesTheTail) {
  QUORstring s;
  s.SetBytes(nullptr, 5);
  // The length byte is PString()[0], so five bytes of text occupy indexes 1 to 5. Index 5 is the
  // last text byte and index 6 the terminator.
  ASSERT_EQ(s.Length(), 5u);
  EXPECT_EQ(s.PString()[5], 0);
  EXPECT_EQ(s.PString()[6], 0);
  EXPECT_EQ(s.Encoding(), kEncodingUnset);
  // A count of 0 wins over a valid source pointer: the old record is dropped and the string
  // becomes empty.
  s.SetBytes("abc", 0);
  EXPECT_EQ(s.Record(), nullptr);
}

TEST(QUORstring, EmptyStringForms) {
  QUORstring empty;
  EXPECT_EQ(empty.Length(), 0u);
  EXPECT_STREQ(empty.CString(), "");
  EXPECT_EQ(empty.PString()[0], 0);
  // With no record there is no stored label, so an empty string answers ASCII instead of unset.
  EXPECT_EQ(empty.Encoding(), kEncodingASCII);
  EXPECT_EQ(empty.RetainRecord(), nullptr);
  EXPECT_EQ(QUORstring("").Record(), nullptr);
  EXPECT_EQ(QUORstring(static_cast<const char*>(nullptr)).Record(), nullptr);
  // The static record functions must accept null, because null is how an empty string is
  // represented.
  QUORstringRecord::Release(nullptr);
  EXPECT_EQ(QUORstringRecord::Length(nullptr), 0u);
  EXPECT_STREQ(QUORstringRecord::CString(nullptr), "");
}

TEST(QUORstring, HandlesCountReferences) {
  QUORstring a("abc");
  EXPECT_EQ(a.Encoding(), kEncodingASCII);
  QUORstringRecord* record = a.Record();
  {
    QUORstring b = a;
    // FromRecord adds a reference of its own, so a, b and c together make 3.
    QUORstring c = QUORstring::FromRecord(record);
    EXPECT_EQ(record->refCount, 3u);
    // Self-assignment, and assignment between handles of one record, must leave the count at 3.
    // Giving up the old reference before taking the new one could free a record still in use.
    c = c;
    b = c;
    EXPECT_EQ(record->refCount, 3u);
  }
  EXPECT_EQ(record->refCount, 1u);
  QUORstringRecord* handed = a.RetainRecord();
  EXPECT_EQ(handed->refCount, 2u);
  // AdoptRecord takes over the reference that RetainRecord added, so the count stays at 2. Using
  // FromRecord here would make it 3 and leave one reference that nobody gives back.
  QUORstring adopted = QUORstring::AdoptRecord(handed);
  EXPECT_EQ(record->refCount, 2u);
}

TEST(QUORstring, HeadAndTail) {
  QUORstring s = Text("hello", kEncodingUTF8);
  // The shares column says whether the result must be the source's own record. A negative count or
  // position, or a count at or past the end, gives the whole text without copying; StringHead(s,
  // 2) has to make a new record for "he".
  struct {
    QUORstring result;
    const char* expected;
    bool shares;
  } cases[] = {
      {StringHead(s, 0), "", false},     {StringHead(s, -1), "hello", true},
      {StringHead(s, 5), "hello", true}, {StringHead(s, 9), "hello", true},
      {StringHead(s, 2), "he", false},   {StringTail(s, -3), "hello", true},
      {StringTail(s, 0), "hello", true}, {StringTail(s, 5), "", false},
      {StringTail(s, 2), "llo", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Bytes(c.result), c.expected);
    EXPECT_EQ(c.result.Record() == s.Record(), c.shares) << c.expected;
    // Empty results are left out because they have no record to carry the UTF-8 label.
    if (c.result.Length() != 0) {
      EXPECT_EQ(c.result.Encoding(), kEncodingUTF8) << c.expected;
    }
  }
}

TEST(QUORstring, JoinsTakeTheCombinedEncoding) {
  QUORstring ab("ab");
  QUORstring cd = Text("cd", kEncodingUTF8);
  QUORstring abcd = ab + cd;
  EXPECT_EQ(Bytes(abcd), "abcd");
  EXPECT_EQ(abcd.Encoding(), kEncodingUTF8);

  // A byte above 127 is not ASCII and nothing says which encoding it belongs to, so the joined
  // text loses its label. A plain 'b' keeps ASCII.
  EXPECT_EQ((QUORstring("a") + static_cast<char>(0xE9)).Encoding(), kEncodingUnset);
  EXPECT_EQ((QUORstring("a") + 'b').Encoding(), kEncodingASCII);
  EXPECT_EQ((QUORstring() + 'b').Encoding(), kEncodingASCII);
  EXPECT_EQ((cd + 'e').Encoding(), kEncodingUTF8);
  EXPECT_EQ(Bytes(cd + 'e'), "cde");

  // Joining with an empty string on either side hands back the other operand's record, with no
  // copy.
  EXPECT_EQ((ab + QUORstring()).Record(), ab.Record());
  EXPECT_EQ((QUORstring() + ab).Record(), ab.Record());
}

TEST(QUORstring, AppendForms) {
  QUORstring s;
  s += "ab";
  EXPECT_EQ(s.Encoding(), kEncodingUnset);  // a C text appended to nothing is unlabelled
  s.SetEncoding(kEncodingUTF8);
  s += "cd";
  EXPECT_EQ(Bytes(s), "abcd");
  EXPECT_EQ(s.Encoding(), kEncodingUTF8);
  s += "";
  EXPECT_EQ(Bytes(s), "abcd");

  QUORstring t;
  // Appending a string object to nothing takes that object's label, here ASCII, unlike the C text
  // above. The later UTF-8 piece then raises the whole to UTF-8.
  t += QUORstring("xy");
  EXPECT_EQ(t.Encoding(), kEncodingASCII);
  t += Text("z", kEncodingUTF8);
  EXPECT_EQ(Bytes(t), "xyz");
  EXPECT_EQ(t.Encoding(), kEncodingUTF8);
  t += QUORstring();
  EXPECT_EQ(Bytes(t), "xyz");
}

// A listing built by a hundred thousand appends is copied a handful of
// times, not once per append; a record another handle shares is never
// lengthened under it, and appending a text to itself reads it whole.
TEST(QUORstring, LongAppendsGrowInPlaceUnlessShared) {
  QUORstring listing;
  std::string expected;
  uint32_t moves = 0;
  for (int i = 0; i < 100000; ++i) {
    // The old pointer is only compared, never followed, since the append may have freed that
    // record.
    const QUORstringRecord* before = listing.Record();
    listing += (i % 2) ? "Sub S()\n" : "x";
    expected += (i % 2) ? "Sub S()\n" : "x";
    if (listing.Record() != before) ++moves;
  }
  EXPECT_EQ(Bytes(listing), expected);
  // The text ends at 450,000 bytes, 50,000 pairs of 1 and 8, so fewer than 100 moves requires
  // capacity to grow well ahead of the length.
  EXPECT_LT(moves, 100u);

  // The second handle makes the record shared, so the next append must move listing to its own
  // record and leave kept as the sole holder of the old one.
  QUORstring kept = listing;
  listing += QUORstring("tail");
  EXPECT_EQ(Bytes(kept), expected);
  EXPECT_EQ(Bytes(listing), expected + "tail");
  EXPECT_EQ(kept.Record()->refCount, 1u);

  QUORstring twice = Text(std::string(300, 'y'), kEncodingUTF8);
  twice += QUORstring(" ");
  twice += twice;
  // The source pointer lies inside the string's own buffer, so growing must not lose those bytes
  // before they are copied. The length goes from 301 to 602 to 1204, four copies of the 301-byte
  // text.
  twice += twice.CString();
  EXPECT_EQ(Bytes(twice), std::string(300, 'y') + " " + std::string(300, 'y') + " " + std::string(300, 'y') + " " +
                              std::string(300, 'y') + " ");
  EXPECT_EQ(twice.Encoding(), kEncodingUTF8);
}

TEST(QUORstring, WritingThroughIndexCopiesSharedRecord) {
  QUORstring a = Text("abc", kEncodingUTF8);
  QUORstring b = a;
  b[1] = 'X';
  EXPECT_EQ(Bytes(a), "abc");
  EXPECT_EQ(Bytes(b), "aXc");
  EXPECT_EQ(b.Encoding(), kEncodingUTF8);
  QUORstringRecord* own = b.Record();
  b[0] = 'Y';
  EXPECT_EQ(b.Record(), own);  // a sole holder writes in place
}

// A bad index is reported and execution goes on, so the write must land somewhere harmless. Index
// 0 of an empty string is accepted silently, which is why the count is checked at 2 before
// empty[2] adds the third message.
TEST(QUORstring, OutOfRangeIndexReportsAndChangesNothing) {
  AssertionCapture capture;
  QUORstring s("abc");
  s[3] = 'X';
  s[-1] = 'Y';
  QUORstring empty;
  empty[0] = 'Z';
  EXPECT_EQ(capture.Count(), 2u);
  empty[2] = 'Z';
  EXPECT_EQ(
      capture.Messages(),
      (std::vector<std::string>{"!(pos < 0 || static_cast<uint32_t>(pos) >= Length())",
                                "!(pos < 0 || static_cast<uint32_t>(pos) >= Length())", "!pos"}));
  EXPECT_EQ(Bytes(s), "abc");
  EXPECT_EQ(empty.Length(), 0u);
}

TEST(QUORstring, CompareIgnoresCaseAcrossEncodings) {
  EXPECT_EQ(QUORstring("ABC").Compare(QUORstring("abc")), 0);
  EXPECT_EQ(QUORstring().Compare(QUORstring()), 0);
  EXPECT_LT(QUORstring().Compare(QUORstring("a")), 0);
  EXPECT_LT(QUORstring("abc").Compare(QUORstring("abd")), 0);
  EXPECT_GT(QUORstring("abc").Compare(QUORstring("ab")), 0);
  // "café" in code page 1252 and in UTF-8 (bytes from Python's codecs).
  QUORstring latin = Text("caf\xE9", 0xFFFF04E4);
  QUORstring utf8 = Text("CAF\xC3\xA9", kEncodingUTF8);
  EXPECT_EQ(latin.Compare(utf8), 0);
  // An unlabelled side is compared as it stands.
  EXPECT_NE(Text("caf\xE9", kEncodingUnset).Compare(utf8), 0);
}

TEST(QUORstring, IsASCII) {
  EXPECT_TRUE(QUORstring().IsASCII());
  EXPECT_TRUE(Text("abc", kEncodingUTF8).IsASCII());
  EXPECT_FALSE(Text("ab\xC3\xA9", kEncodingUTF8).IsASCII());
  // The label decides here: both bytes are below 128, yet text marked UTF-16 is never ASCII.
  EXPECT_FALSE(Text("ab", kEncodingUTF16).IsASCII());
}

TEST(QUORstring, SetWide) {
  const char16_t units[] = {u'a', u'\u00E9', u'z'};
  QUORstring s;
  // The count is in 16-bit units, so 3 units become 6 bytes, followed by two zero bytes that end
  // the text for wide readers.
  s.SetWide(units, 3);
  EXPECT_EQ(s.Length(), 6u);
  EXPECT_EQ(s.Encoding(), kEncodingUTF16);
  EXPECT_EQ(Bytes(s), std::string("a\0\xE9\0z\0", 6));
  EXPECT_EQ(s.PString()[7], 0);
  EXPECT_EQ(s.PString()[8], 0);
  std::u16string longText(200, u'x');
  s.SetWide(longText.data(), 200);
  // 400 & 0xFF is 144, whereas the 300-byte text in the layout test stores 255.
  EXPECT_EQ(s.PString()[0], 400 & 0xFF);  // low 8 bits of the byte length, not clipped
  s.SetWide(nullptr, 3);
  EXPECT_EQ(s.Record(), nullptr);
  s.SetWide(units, 0);
  EXPECT_EQ(s.Record(), nullptr);
  // Doubling 0x80000000 gives 2 to the power 32, which wraps to 0 in 32 bits, so the limit has to
  // be tested before the multiplication.
  s.SetWide(units, 0x80000000u);  // too long for a record: empty, nothing read
  EXPECT_EQ(s.Record(), nullptr);
}

TEST(QUORstring, ToUTF16) {
  // Expected units from Python's utf-16-le codec.
  struct {
    QUORstring source;
    std::string expected;
  } cases[] = {
      {Text("\xC3\xA9", kEncodingUTF8), std::string("\xE9\x00", 2)},
      {Text("\xF0\x9F\x98\x80", kEncodingUTF8), std::string("\x3D\xD8\x00\xDE", 4)},
      {Text("a\x80", 0xFFFF04E4), std::string("a\0\xAC\x20", 4)},
      {Text("a\x80", kEncodingUnset), std::string("a\0\xAC\x20", 4)},  // system page 1252
  };
  for (const auto& c : cases) {
    QUORstring wide = c.source.ToUTF16();
    EXPECT_EQ(Bytes(wide), c.expected);
    EXPECT_EQ(wide.Encoding(), kEncodingUTF16);
  }
  // The unlabelled source is read as the system page for the conversion only; its own label stays
  // unset.
  EXPECT_EQ(cases[3].source.Encoding(), kEncodingUnset);
  QUORstring wide = cases[0].source.ToUTF16();
  // Text already in UTF-16 is returned as the same record.
  EXPECT_EQ(wide.ToUTF16().Record(), wide.Record());
  EXPECT_EQ(Bytes(wide.ToUTF8()), "\xC3\xA9");
  EXPECT_EQ(wide.ToUTF8().Encoding(), kEncodingUTF8);
}

TEST(QUORstring, ReverseAndSwapBytes) {
  char odd[] = "abcde";
  ReverseBytes(odd, 5);
  EXPECT_STREQ(odd, "edcba");
  char even[] = "abcd";
  ReverseBytes(even, 4);
  EXPECT_STREQ(even, "dcba");
  // A negative count must do nothing, so the text keeps its reversed order.
  ReverseBytes(even, -2);
  EXPECT_STREQ(even, "dcba");
  EXPECT_EQ(SwapBytes32(0x11223344u), 0x44332211u);
}

TEST(NewStringRecord, RefusesLengthsBeyondARecord) {
  EXPECT_EQ(NewStringRecord(0), nullptr);
  EXPECT_EQ(NewStringRecord(UINT32_MAX), nullptr);
  // The 20-byte header, the length byte and the terminator add 22 bytes, and UINT32_MAX - 21 + 22
  // wraps to 0. This is the smallest length whose block size no longer fits in 32 bits.
  EXPECT_EQ(NewStringRecord(UINT32_MAX - 21), nullptr);
}

namespace {

// While set, every allocation through operator new fails, as it does when
// memory runs out. The matching deletes are replaced too, so the pair stays
// consistent under sanitizers that replace the library's own.
bool sFailAllocations = false;

}  // namespace

void* operator new(std::size_t size) {
  // malloc(0) may return null, which would look like exhausted memory, so a request for 0 bytes
  // asks for 1.
  void* block = sFailAllocations ? nullptr : std::malloc(size != 0 ? size : 1);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }

TEST(QUORstring, CompareWithoutMemoryComparesTheBytesAsTheyStand) {
  // Code page 1252 against UTF-16: the texts meet only once converted, and
  // the conversion of 40 characters needs heap blocks.
  std::string latin, wide;
  for (int i = 0; i < 4; ++i) {
    latin += "abcdefghij";
    for (char c : std::string("ABCDEFGHIJ")) wide += std::string{c, '\0'};
  }
  QUORstring a = Text(latin, 0xFFFF04E4);
  QUORstring b = Text(wide, kEncodingUTF16);
  // This is the result expected when conversion fails. It must not be 0, or the starved comparison
  // could not be told from a successful one: after a and A match, b meets a zero byte.
  int32_t unconverted = CompareTextNoCase(a.CString(), a.Length(), b.CString(), b.Length());
  ASSERT_NE(unconverted, 0);

  // The flag covers only the Compare call, because the test framework allocates too. Compare must
  // absorb the failure itself, since an escaping exception would skip the line that clears the
  // flag.
  sFailAllocations = true;
  int32_t starved = a.Compare(b);
  sFailAllocations = false;
  EXPECT_EQ(starved, unconverted);
  // The failed conversion left no stale result behind.
  EXPECT_EQ(a.Compare(b), 0);
}
