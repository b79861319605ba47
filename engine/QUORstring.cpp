// The engine string and the record-level operations of the shared string
// record.
#include "engine/QUORstring.h"

#include <cstdlib>
#include <cstring>
#include <exception>
#include <utility>

#include "engine/EngineAssert.h"
#include "engine/TextEncodingUtil.h"
#include "engine/WideBuffer.h"
#include "engine/utility.h"
#include "standin/win32/Win32.h"

namespace {

const char kEmptyCString[1] = {0};
// The single zero is the length byte of an empty text.
const uint8_t kEmptyPString[1] = {0};

// A new record holding a's bytes then b's bytes, with room bytes more.
QUORstringRecord* JoinRecords(const QUORstring& a, const void* bBytes, uint32_t bLength, uint32_t room = 0) {
  uint32_t aLength = a.Length();
  // Written as a subtraction because the sum of the two lengths could wrap.
  if (bLength > UINT32_MAX - aLength) return nullptr;
  QUORstringRecord* record = NewStringRecord(aLength + bLength, room);
  // Two empty texts also end here, since NewStringRecord makes no record of length 0; the caller's
  // handle is then the empty string.
  if (record == nullptr) return nullptr;
  CopyBytes(RecordText(record), a.CString(), aLength);
  CopyBytes(RecordText(record) + aLength, bBytes, bLength);
  return record;
}

QUORstring Joined(const QUORstring& a, const QUORstring& b, uint32_t encoding) {
  QUORstring result = QUORstring::AdoptRecord(JoinRecords(a, b.CString(), b.Length()));
  result.SetEncoding(encoding);
  return result;
}

// UTF-8 to UTF-16 through the system conversion, the NUL included; the
// empty string when it fails.
QUORstring UTF8ToUTF16(const QUORstring& s) {
  uint32_t length = s.Length();
  WideBuffer wide;
  // One unit more than the byte count is enough: UTF-8 never becomes more UTF-16 units than it has
  // bytes, and the NUL takes the last one. The length limit keeps the count within the int that
  // the system call takes.
  if (length >= INT32_MAX || !wide.Resize(length + 1)) return QUORstring();
  int units = static_cast<int>(length) + 1;
  int converted = MultiByteToWideChar(65001, 0, s.CString(), units, wide.data(), units);
  QUORstring result;
  // The count includes the NUL: "abc" gives 4, so 3 units are kept. A count of 1 is the NUL alone
  // and 0 is a failure; both leave the result empty.
  if (converted > 1) result.SetWide(wide.data(), static_cast<uint32_t>(converted - 1));
  return result;
}

// A new record of length bytes from s's text at offset, with s's encoding.
QUORstring Slice(const QUORstring& s, uint32_t offset, uint32_t length) {
  QUORstring result;
  result.SetBytes(s.CString() + offset, length);
  result.SetEncoding(s.Encoding());
  return result;
}

}  // namespace

void QUORstringRecord::Release(QUORstringRecord* record) {
  if (record == nullptr) return;
  // The record and its buffer are one malloc block, so one free releases both.
  if (--record->refCount == 0) std::free(record);
}

uint32_t QUORstringRecord::Length(const QUORstringRecord* record) {
  return record == nullptr ? 0 : record->length;
}

const char* QUORstringRecord::CString(const QUORstringRecord* record) {
  return record == nullptr ? kEmptyCString : reinterpret_cast<const char*>(record->buffer + 1);
}

QUORstringRecord* NewStringRecord(uint32_t length, uint32_t room) {
  if (length == 0 || length > UINT32_MAX - kStringRecordOverhead) return nullptr;
  // Room is only a reserve for later appends, so too large a request is cut to what 32 bits can
  // hold instead of failing.
  if (room > UINT32_MAX - kStringRecordOverhead - length) room = UINT32_MAX - kStringRecordOverhead - length;
  auto* record = static_cast<QUORstringRecord*>(std::malloc(length + kStringRecordOverhead + room));
  if (record == nullptr) return nullptr;
  record->refCount = 1;
  record->buffer = reinterpret_cast<uint8_t*>(record) + kStringRecordBufferOffset;
  // Capacity counts from the length byte: 3 bytes of text without room give 5, for the length
  // byte, the text and a NUL. LengthenInBuffer relies on the same count.
  record->capacity = length + 2 + room;
  record->length = length;
  record->encoding = kEncodingUnset;
  record->buffer[0] = ClippedLengthByte(length);
  record->buffer[length] = 0;
  record->buffer[length + 1] = 0;
  return record;
}

QUORstring::QUORstring(const char* text) {
  SetBytes(text, CStringLength(text));
  SetEncoding(kEncodingASCII);
}


QUORstring QUORstring::FromRecord(QUORstringRecord* record) noexcept {
  if (record != nullptr) ++record->refCount;
  return QUORstring(record);
}

QUORstring QUORstring::AdoptRecord(QUORstringRecord* record) noexcept { return QUORstring(record); }

void QUORstring::Allocate(uint32_t n) {
  Release();
  mRecord = NewStringRecord(n);
}

void QUORstring::SetBytes(const void* bytes, uint32_t n) {
  // The old record is released before the copy, so bytes must not point into this string's own
  // text unless another handle keeps that record alive. When no record can be made, the string is
  // left empty.
  Allocate(n);
  if (mRecord != nullptr && bytes != nullptr) CopyBytes(RecordText(mRecord), bytes, n);
}

void QUORstring::SetWide(const char16_t* units, uint32_t count) {
  // The limit keeps twice the count, plus the record's overhead, within 32 bits.
  if (units == nullptr || count == 0 || count > (UINT32_MAX - kStringRecordOverhead) / 2) {
    Release();
    return;
  }
  uint32_t length = 2 * count;
  // UTF-16 text needs a two-byte NUL, so one byte more is allocated and the length is then set
  // back. Three units give a length of 6 and a capacity of 9: the length byte, 6 bytes of text and
  // 2 of NUL.
  Allocate(length + 1);
  if (mRecord == nullptr) return;
  mRecord->length = length;
  mRecord->buffer[0] = static_cast<uint8_t>(length);
  mRecord->encoding = kEncodingUTF16;
  CopyBytes(RecordText(mRecord), units, length);
  RecordText(mRecord)[length] = 0;
  RecordText(mRecord)[length + 1] = 0;
}

const uint8_t* QUORstring::PString() const noexcept {
  return mRecord == nullptr ? kEmptyPString : mRecord->buffer;
}

uint32_t QUORstring::Encoding() const noexcept {
  return mRecord == nullptr ? kEncodingASCII : mRecord->encoding;
}

void QUORstring::SetEncoding(uint32_t encoding) noexcept {
  // The label lies in the shared record, so every handle on that record sees the change.
  if (mRecord != nullptr) mRecord->encoding = encoding;
}

// Texts built by appends (declaration listings, generated names) grow in
// place once they are this long, so a long run of appends copies the text
// a logarithmic number of times; shorter ones stay exact, as most names do.
constexpr uint32_t kAppendGrowthFrom = 256;

void QUORstring::AppendBytes(const void* bytes, uint32_t n, uint32_t encoding) {
  // Read before LengthenInBuffer raises the record's length, because the new bytes go where the
  // old text ended.
  uint32_t length = Length();
  // Only the sole handle may lengthen its record: others see its text.
  if (mRecord != nullptr && mRecord->refCount == 1 && LengthenInBuffer(mRecord, n)) {
    CopyBytes(RecordText(mRecord) + length, bytes, n);
  } else {
    // From 256 bytes on, the new record gets as much spare room as it has text: a joined length of
    // 300 can grow to 600 before the next copy. The join is finished before the assignment
    // releases the old record, so bytes may point into this string's own text.
    uint32_t room = length + n >= kAppendGrowthFrom ? length + n : 0;
    *this = AdoptRecord(JoinRecords(*this, bytes, n, room));
  }
  SetEncoding(encoding);
}

QUORstring& QUORstring::AppendCString(const char* text) {
  uint32_t n = CStringLength(text);
  if (mRecord == nullptr) {
    // Text put into an empty string this way keeps the unset encoding, unlike the constructor from
    // a C text, which marks it ASCII.
    SetBytes(text, n);
  } else if (n != 0) {
    AppendBytes(text, n, Encoding());
  }
  return *this;
}

QUORstring& QUORstring::Append(const QUORstring& other) {
  if (other.mRecord == nullptr) return *this;
  // Differing encodings go through operator+, which brings both texts to a common one. Otherwise
  // the bytes can be added directly, and an empty string takes over the other's encoding.
  if (mRecord != nullptr && Encoding() != other.Encoding()) {
    *this = *this + other;
  } else {
    AppendBytes(other.CString(), other.Length(), mRecord != nullptr ? Encoding() : other.Encoding());
  }
  return *this;
}

char& QUORstring::operator[](int32_t pos) {
  // One static byte serves all calls that have no valid position. It is cleared on each call, so a
  // value written to it earlier is not read back as text.
  static char scratch;
  scratch = 0;
  if (mRecord == nullptr) {
    ENGINE_ASSERT(!pos);
    return scratch;
  }
  if (!ENGINE_ASSERT(!(pos < 0 || static_cast<uint32_t>(pos) >= Length()))) return scratch;
  // Other handles must not see the write, so this one moves to a copy of its own. If no copy can
  // be made, the scratch byte is returned and the shared text stays unchanged. The reference
  // points into the record, so a handle copied later still sees writes made through it.
  if (mRecord->refCount != 1) {
    QUORstring copy = Slice(*this, 0, Length());
    if (copy.mRecord == nullptr) return scratch;
    *this = std::move(copy);
  }
  return reinterpret_cast<char*>(RecordText(mRecord))[pos];
}

int32_t QUORstring::Compare(const QUORstring& other) const noexcept {
  // Two handles on one record are equal without a look at the text, as are two empty strings.
  if (mRecord == other.mRecord) return 0;
  uint32_t e1 = Encoding();
  uint32_t e2 = other.Encoding();
  // The pairs that share their bytes' meaning, as the common encoding
  // would find: nothing to convert.
  if (e1 == e2 || e1 == kEncodingUnset || e2 == kEncodingUnset || Length() == 0 || other.Length() == 0 ||
      CombineEncodings(e1, e2) != kEncodingUnset) {
    return CompareTextNoCase(CString(), Length(), other.CString(), other.Length());
  }
  // These are new handles, so a conversion replaces their records and leaves the compared strings
  // as they were.
  QUORstring a = *this;
  QUORstring b = other;
  // Run-time sorts and searches compare inside noexcept entries: a
  // conversion that fails, for memory too, leaves both texts as they stand.
  try {
    MakeCommonEncoding(&a, &b);
  } catch (const std::exception&) {
    // The failure may come after one text was already converted, so both are reset; otherwise
    // converted bytes would be compared with unconverted ones.
    a = *this;
    b = other;
  }
  return CompareTextNoCase(a.CString(), a.Length(), b.CString(), b.Length());
}

bool QUORstring::IsASCII() const {
  if (mRecord == nullptr) return true;
  uint32_t encoding = Encoding();
  // In this range the label alone decides: the answer is false even when all the bytes are below
  // 0x80.
  if (encoding >= 0x100 && encoding <= 0x1FF) return false;
  return ASCIIValidator::Instance().IsValid(RecordText(mRecord), Length());
}

QUORstring QUORstring::ToUTF8() const {
  if (mRecord == nullptr || Encoding() == kEncodingUTF8) return *this;
  return ConvertStringEncoding(*this, kEncodingUTF8);
}

QUORstring QUORstring::ToUTF16() const {
  if (mRecord == nullptr || Encoding() == kEncodingUTF16) return *this;
  if (Encoding() == kEncodingUTF8) return UTF8ToUTF16(*this);
  if (Encoding() == kEncodingUnset) {
    // The conversion needs a source encoding, so the unset text is labelled with the system's for
    // the length of the call. The label is then put back because other handles may share this
    // record.
    mRecord->encoding = SystemTextEncoding();
    QUORstring wide = ConvertStringEncoding(*this, kEncodingUTF16);
    mRecord->encoding = kEncodingUnset;
    return wide;
  }
  return ConvertStringEncoding(*this, kEncodingUTF16);
}

QUORstring operator+(const QUORstring& a, const QUORstring& b) {
  // An empty side returns the other string's handle, so no text is copied and its encoding is
  // kept.
  if (b.Length() == 0) return a;
  if (a.Length() == 0) return b;
  if (a.Encoding() == b.Encoding())
    return Joined(a, b, CombineEncodings(a.Encoding(), b.Encoding()));
  QUORstring ca = a;
  QUORstring cb = b;
  uint32_t common = MakeCommonEncoding(&ca, &cb);
  return Joined(ca, cb, common);
}

QUORstring operator+(const QUORstring& s, char c) {
  QUORstring result = QUORstring::AdoptRecord(JoinRecords(s, &c, 1));
  // A byte from 0x80 up does not tell its encoding, so the result then stays unset. An ASCII
  // character added to an empty string gives an ASCII text.
  if (static_cast<uint8_t>(c) < 0x80) {
    result.SetEncoding(s.Length() == 0 ? kEncodingASCII
                                       : CombineEncodings(s.Encoding(), kEncodingASCII));
  }
  return result;
}

namespace {

// What a and an ASCII separator join as.
uint32_t EncodingWithSeparator(const QUORstring& a) {
  return a.Length() == 0 ? kEncodingASCII : CombineEncodings(a.Encoding(), kEncodingASCII);
}

QUORstring JoinedRecord(const QUORstring& a, char separator, const void* b, uint32_t bLength, uint32_t encoding) {
  uint32_t aLength = a.Length();
  if (aLength > UINT32_MAX - 1 - bLength) return QUORstring();
  QUORstring result = QUORstring::AdoptRecord(NewStringRecord(aLength + 1 + bLength));
  // With the separator the length is at least 1, so a length of 0 means that no record was made.
  if (result.Length() == 0) return result;
  uint8_t* text = RecordText(result.Record());
  CopyBytes(text, a.CString(), aLength);
  // For "usr", '.' and "x" the separator goes to index 3 and b starts at index 4, 5 bytes in all.
  text[aLength] = static_cast<uint8_t>(separator);
  CopyBytes(text + aLength + 1, b, bLength);
  result.SetEncoding(encoding);
  return result;
}

}  // namespace

// ASCII text settles on the encoding a and the separator already have.
QUORstring JoinWithASCII(const QUORstring& a, char separator, const char* text, uint32_t n) {
  return JoinedRecord(a, separator, text, n, EncodingWithSeparator(a));
}

QUORstring JoinWithSeparator(const QUORstring& a, char separator, const QUORstring& b) {
  uint32_t left = EncodingWithSeparator(a);
  uint32_t joined = left;
  if (b.Length() != 0 && b.Encoding() != left) {
    // The encoding that operator+ settles on without converting either text.
    if (left != kEncodingUnset && b.Encoding() != kEncodingUnset) {
      joined = CombineEncodings(left, b.Encoding());
      // No encoding covers both texts as they stand, so operator+ does the join and converts them.
      if (joined == kEncodingUnset) return a + separator + b;
    } else {
      // Just one side is unset here, and the joined text is then unset too; the bytes are joined
      // without conversion.
      joined = kEncodingUnset;
    }
  }
  return JoinedRecord(a, separator, b.CString(), b.Length(), joined);
}

QUORstring StringHead(const QUORstring& s, int32_t count) {
  if (static_cast<uint32_t>(count) >= s.Length()) return s;
  if (count == 0) return QUORstring();
  // The count is in bytes, so a cut can fall inside a multi-byte character.
  return Slice(s, 0, static_cast<uint32_t>(count));
}

QUORstring StringTail(const QUORstring& s, int32_t offset) {
  // Clamped before the cast: -1 would otherwise become 4294967295 and give the empty string
  // instead of all of s.
  if (offset < 0) offset = 0;
  uint32_t start = static_cast<uint32_t>(offset);
  if (start >= s.Length()) return QUORstring();
  if (start == 0) return s;
  // For "abcdef" and offset 4 this copies 2 bytes, "ef".
  return Slice(s, start, s.Length() - start);
}

void ReverseBytes(void* p, int32_t n) {
  auto* bytes = static_cast<uint8_t*>(p);
  // Each pass swaps one pair from the ends inward, so 4 bytes take two passes. The middle byte of
  // an odd count stays, and a count below 2 changes nothing.
  for (int32_t i = 0; i < n / 2; ++i) {
    uint8_t t = bytes[i];
    bytes[i] = bytes[n - 1 - i];
    bytes[n - 1 - i] = t;
  }
}

uint32_t SwapBytes32(uint32_t v) {
  // Works on the local copy of v: 0x61626364 becomes 0x64636261, whatever the machine's byte
  // order.
  ReverseBytes(&v, 4);
  return v;
}
