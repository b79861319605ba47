// Host strings: the record layout, reference counts and conversions.
#include "HostServiceAccess.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

using BuildString = QUORstringRecord* (*)(const char*, uint32_t);
using ConvertString = QUORstringRecord* (*)(QUORstringRecord*, uint32_t);
using UnlockString = void (*)(QUORstringRecord*);
using LockString = void (*)(QUORstringRecord*);

// The services are fetched after host is constructed, as the member order ensures. Tests that
// build a record also release it, so that LiveStringCount can be compared with exact numbers.
class HostStrings : public ::testing::Test {
 protected:
  standin::Host host;
  BuildString build = HostService<BuildString>("QUORBuildString");
  ConvertString convert = HostService<ConvertString>("QUORConvertString");
  UnlockString unlock = HostService<UnlockString>("QUORUnlockString");
  LockString lock = HostService<LockString>("QUORLockString");
};

TEST_F(HostStrings, BuiltRecordHasTheSharedLayout) {
  QUORstringRecord* s = build("hello", 5);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->refCount, 1u);
  // The text lies in the same block as the record, at a fixed offset, so freeing the record frees
  // the text too.
  EXPECT_EQ(s->buffer, reinterpret_cast<uint8_t*>(s) + kStringRecordBufferOffset);
  // Five characters plus a leading length byte and a closing zero make 7. The length byte is
  // buffer[0], the text fills 1 to 5 and the zero is at 6.
  EXPECT_EQ(s->capacity, 7u);
  EXPECT_EQ(s->length, 5u);
  EXPECT_EQ(s->encoding, kEncodingUTF8);
  EXPECT_EQ(s->buffer[0], 5);
  EXPECT_EQ(s->buffer[6], 0);
  EXPECT_EQ(standin::Host::StringBytes(s), "hello");
  unlock(s);
  EXPECT_EQ(host.LiveStringCount(), 0u);
}

TEST_F(HostStrings, LongTextClipsTheLengthByteAndNullTextGivesZeros) {
  std::string text(300, 'x');
  QUORstringRecord* s = build(text.data(), 300);
  // One byte holds at most 255, so for 300 characters the leading byte is clipped, and only the
  // length field gives the true size.
  EXPECT_EQ(s->buffer[0], 255);
  EXPECT_EQ(s->length, 300u);
  // A null text with a length asks for a zero-filled string of that size, here 34 bytes.
  QUORstringRecord* blank = build(nullptr, 34);
  EXPECT_EQ(standin::Host::StringBytes(blank), std::string(34, '\0'));
  unlock(s);
  unlock(blank);
}

TEST_F(HostStrings, BuildEncodingIsASetting) {
  host.SetBuildStringEncoding(kEncodingASCII);
  QUORstringRecord* s = build("a", 1);
  EXPECT_EQ(s->encoding, kEncodingASCII);
  unlock(s);
}

// The count goes 1, 2, 1, 0, and the record must survive the first unlock. Unlocking null at the
// end has to be harmless.
TEST_F(HostStrings, RecordIsFreedWhenTheLastReferenceGoes) {
  QUORstringRecord* s = build("abc", 3);
  lock(s);
  unlock(s);
  EXPECT_EQ(host.LiveStringCount(), 1u);
  unlock(s);
  EXPECT_EQ(host.LiveStringCount(), 0u);
  unlock(nullptr);
}

// A plug-in releases the last reference with free, as the script engine
// does with a host string that a script drops; the host that built the
// record must not free it again when it ends.
TEST_F(HostStrings, ARecordAPlugInReleasedIsNotFreedAgainByTheHost) {
  QUORstringRecord* s = build("abc", 3);
  // The count drops from 1 to 0, so the record goes straight to free, bypassing the host. This
  // requires the host to allocate records with the matching C allocator.
  if (--s->refCount == 0) std::free(s);
}

TEST_F(HostStrings, EncodingIsReadAndWritten) {
  auto get = HostService<uint32_t (*)(QUORstringRecord*)>("QUORGetStringEncoding");
  auto set = HostService<void (*)(QUORstringRecord*, uint32_t)>("QUORSetStringEncoding");
  QUORstringRecord* s = build("abc", 3);
  set(s, kEncodingASCII);
  EXPECT_EQ(get(s), kEncodingASCII);
  // A null string has no encoding to report and reads as 0.
  EXPECT_EQ(get(nullptr), 0u);
  unlock(s);
}

struct ConversionCase {
  std::string bytes;
  uint32_t from;
  uint32_t to;
  std::string expected;
};

class HostConversion : public HostStrings, public ::testing::WithParamInterface<ConversionCase> {};

TEST_P(HostConversion, GivesANewRecordInTheTargetEncoding) {
  const ConversionCase& c = GetParam();
  // Unlike the build service, which uses the host's current setting, this call names the encoding
  // of the bytes.
  QUORstringRecord* source = host.BuildString(c.bytes, c.from);
  QUORstringRecord* converted = convert(source, c.to);
  // Even when the bytes come out the same, as with "plain", the result must be a separate record;
  // otherwise the two unlocks below would release one record twice.
  ASSERT_NE(converted, source);
  EXPECT_EQ(converted->refCount, 1u);
  EXPECT_EQ(converted->encoding, c.to);
  EXPECT_EQ(standin::Host::StringBytes(converted), c.expected);
  unlock(converted);
  unlock(source);
}

// Byte texts that may hold NULs.
template <size_t N>
std::string Bytes(const char (&text)[N]) {
  // N counts the literal's closing zero, so it is left off: "A\x00" has N = 3 and gives two bytes.
  // Converting from a plain char pointer would stop at the first NUL and give only "A".
  return std::string(text, N - 1);
}

const uint32_t kWestern = kEncodingCodePageBase + 1252;

// A character the target lacks becomes "?", as with the accented e in ASCII. UTF-16 is
// little-endian: U+1F600 becomes the surrogates D83D DE00, stored as 3D D8 00 DE. A lone C3 is a
// cut-off UTF-8 sequence and becomes U+FFFD, stored as FD FF. Byte 80 is the euro sign in code
// page 1252, and text with no encoding set is read the same way.
INSTANTIATE_TEST_SUITE_P(
    Encodings, HostConversion,
    ::testing::Values(
        ConversionCase{"plain", kEncodingASCII, kEncodingUTF8, "plain"},
        ConversionCase{"caf\xC3\xA9", kEncodingUTF8, kEncodingASCII, "caf?"},
        ConversionCase{"\xC3\xA9", kEncodingUTF8, kEncodingUTF16, Bytes("\xE9\x00")},
        ConversionCase{"\xF0\x9F\x98\x80", kEncodingUTF8, kEncodingUTF16, Bytes("\x3D\xD8\x00\xDE")},
        ConversionCase{Bytes("\x3D\xD8\x00\xDE"), kEncodingUTF16, kEncodingUTF8, "\xF0\x9F\x98\x80"},
        ConversionCase{Bytes("A\x00"), kEncodingUTF16, kEncodingUTF8, "A"},
        ConversionCase{"\xE9", kWestern, kEncodingUTF8, "\xC3\xA9"},
        ConversionCase{"\x80", kWestern, kEncodingUTF8, "\xE2\x82\xAC"},
        ConversionCase{"\x80", kEncodingUnset, kEncodingUTF8, "\xE2\x82\xAC"},
        ConversionCase{"\xC3\xA9", 0x0C000100, kEncodingUTF8, "\xC3\xA9"},
        ConversionCase{"\xC3\xA9", kEncodingUTF8, kWestern, "\xE9"},
        ConversionCase{"\xC3", kEncodingUTF8, kEncodingUTF16, "\xFD\xFF"}));

TEST_F(HostStrings, ConvertingNullGivesNull) {
  EXPECT_EQ(convert(nullptr, kEncodingUTF8), nullptr);
}

}  // namespace
