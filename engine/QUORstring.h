// The engine string: a handle on a shared, reference-counted string record
// whose layout the host and compiled code read and write directly. The null
// handle is the empty string. Lengths are in bytes; every record carries
// the number of its text encoding.
#pragma once

#include <cstdint>
#include <cstdlib>

#include "host/QUORstringRecord.h"

// A new record of length bytes (refCount 1, encoding unset, the two bytes
// after the text zeroed, the text itself not initialised) whose buffer has
// room for that many more bytes; null for a length of 0, a length too large
// for a record, or no memory.
QUORstringRecord* NewStringRecord(uint32_t length, uint32_t room = 0);

// The length byte of a buffer: the length, clipped to 255.
inline uint8_t ClippedLengthByte(uint32_t length) {
  return length > 255 ? 255 : static_cast<uint8_t>(length);
}

// The record's length raised by extra bytes within the room its buffer
// has (the new bytes not initialised, the length byte and the NUL after
// them updated); false, with nothing changed, when they do not fit.
// Inline: appending loops call it once a pass.
// In 32-bit arithmetic: a record's length + 2 cannot wrap, and 64-bit sums
// cost store-forwarding stalls in this build.
inline bool LengthenInBuffer(QUORstringRecord* record, uint32_t extra) {
  uint32_t used = record->length + 2;
  if (record->capacity < used || extra > record->capacity - used) return false;
  uint32_t length = record->length + extra;
  uint8_t* buffer = record->buffer;  // read once: byte stores may alias it
  record->length = length;
  buffer[0] = ClippedLengthByte(length);
  buffer[length + 1] = 0;
  return true;
}

// Writable text of a record (the buffer after its length byte).
inline uint8_t* RecordText(QUORstringRecord* record) { return record->buffer + 1; }

class QUORstring {
 public:
  // Copies, moves and releases are inline: the compiler makes and drops
  // names by the million.
  QUORstring() noexcept = default;
  QUORstring(const QUORstring& other) noexcept : mRecord(other.RetainRecord()) {}
  QUORstring(QUORstring&& other) noexcept : mRecord(other.mRecord) { other.mRecord = nullptr; }
  // A copy of a C text, marked ASCII (a null text gives the empty string).
  explicit QUORstring(const char* text);
  ~QUORstring() { Release(); }

  QUORstring& operator=(const QUORstring& other) noexcept {
    if (mRecord != other.mRecord) {
      QUORstringRecord* shared = other.RetainRecord();
      Release();
      mRecord = shared;
    }
    return *this;
  }
  QUORstring& operator=(QUORstring&& other) noexcept {
    if (this != &other) {
      Release();
      mRecord = other.mRecord;
      other.mRecord = nullptr;
    }
    return *this;
  }

  // A handle on a record that adds a reference of its own.
  static QUORstring FromRecord(QUORstringRecord* record) noexcept;
  // A handle that takes over one reference the caller holds.
  static QUORstring AdoptRecord(QUORstringRecord* record) noexcept;

  // n bytes copied from bytes (left as allocated when bytes is null),
  // encoding unset; n = 0 gives the empty string.
  void SetBytes(const void* bytes, uint32_t n);
  // count UTF-16 code units, encoding UTF-16.
  void SetWide(const char16_t* units, uint32_t count);

  uint32_t Length() const noexcept { return mRecord == nullptr ? 0 : mRecord->length; }
  const char* CString() const noexcept {
    return mRecord != nullptr ? reinterpret_cast<const char*>(mRecord->buffer + 1) : QUORstringRecord::CString(nullptr);
  }
  operator const char*() const noexcept { return CString(); }
  // The buffer with its length byte first.
  const uint8_t* PString() const noexcept;

  // The record's encoding; ASCII for the empty string.
  uint32_t Encoding() const noexcept;
  // Labels the record in place (for the maker of a fresh string); nothing
  // for the empty string.
  void SetEncoding(uint32_t encoding) noexcept;

  QUORstringRecord* Record() const noexcept { return mRecord; }
  // Adds a reference for code that releases the record later.
  QUORstringRecord* RetainRecord() const noexcept {
    if (mRecord != nullptr) ++mRecord->refCount;
    return mRecord;
  }

  QUORstring& AppendCString(const char* text);
  QUORstring& Append(const QUORstring& other);
  QUORstring& operator+=(const char* text) { return AppendCString(text); }
  QUORstring& operator+=(const QUORstring& other) { return Append(other); }

  // Writable byte at pos; a shared record is copied first.
  char& operator[](int32_t pos);

  // Case-blind three-way comparison, through a common encoding; texts that
  // cannot be converted are compared as they stand.
  int32_t Compare(const QUORstring& other) const noexcept;
  bool IsASCII() const;
  QUORstring ToUTF8() const;
  QUORstring ToUTF16() const;

 private:
  explicit QUORstring(QUORstringRecord* adopted) noexcept : mRecord(adopted) {}
  void Allocate(uint32_t n);
  // n bytes (n > 0) after the text, labelled encoding; in the record itself
  // when it is this handle's alone and has room.
  void AppendBytes(const void* bytes, uint32_t n, uint32_t encoding);
  void Release() noexcept {
    if (mRecord != nullptr && --mRecord->refCount == 0) std::free(mRecord);
    mRecord = nullptr;
  }

  QUORstringRecord* mRecord = nullptr;
};

// Strings are compared with Compare: through the C-text conversion these
// operators would compare addresses.
bool operator==(const QUORstring&, const QUORstring&) = delete;
bool operator!=(const QUORstring&, const QUORstring&) = delete;
bool operator<(const QUORstring&, const QUORstring&) = delete;
bool operator==(const QUORstring&, const char*) = delete;
bool operator!=(const QUORstring&, const char*) = delete;
bool operator==(const char*, const QUORstring&) = delete;
bool operator!=(const char*, const QUORstring&) = delete;

QUORstring operator+(const QUORstring& a, const QUORstring& b);
QUORstring operator+(const QUORstring& s, char c);
// (a + separator) + b, made as one record where no text needs converting;
// separator is an ASCII character.
QUORstring JoinWithSeparator(const QUORstring& a, char separator, const QUORstring& b);
// The same join with n bytes of ASCII text for b, which needs no string
// of its own.
QUORstring JoinWithASCII(const QUORstring& a, char separator, const char* text, uint32_t n);

// The first count bytes; a count at least the length (as unsigned, so a
// negative count too) gives s itself.
QUORstring StringHead(const QUORstring& s, int32_t count);
// The bytes from offset to the end; a negative offset counts as 0.
QUORstring StringTail(const QUORstring& s, int32_t offset);

void ReverseBytes(void* p, int32_t n);
// v with its four bytes reversed (four-character codes to and from text).
uint32_t SwapBytes32(uint32_t v);
