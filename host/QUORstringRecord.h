// The string record shared by the host, the engine and compiled code.
// One heap block of (length + 22) bytes or more: the fixed header below, then the
// buffer: a length byte (clipped to 255), the text, and a NUL.
#pragma once

#include <cstddef>
#include <cstdint>

struct QUORstringRecord {
  uint32_t refCount;   // 1 in a new record
  uint8_t* buffer;     // record address + 20 in records the engine makes
  uint32_t capacity;   // size of the buffer: length + 2, more in a record
                       // made with room to append
  uint32_t length;     // text length in bytes (may contain NULs)
  uint32_t encoding;   // text encoding number

  static void Release(QUORstringRecord* record);
  static uint32_t Length(const QUORstringRecord* record);
  static const char* CString(const QUORstringRecord* record);
};

static_assert(sizeof(void*) == 4, "the record layout is the 32-bit one");
static_assert(sizeof(QUORstringRecord) == 20, "QUORstringRecord header size");
static_assert(offsetof(QUORstringRecord, refCount) == 0, "refCount offset");
static_assert(offsetof(QUORstringRecord, buffer) == 4, "buffer offset");
static_assert(offsetof(QUORstringRecord, capacity) == 8, "capacity offset");
static_assert(offsetof(QUORstringRecord, length) == 12, "length offset");
static_assert(offsetof(QUORstringRecord, encoding) == 16, "encoding offset");

// Bytes of a record beyond its text: the header, the length byte and the NUL.
constexpr uint32_t kStringRecordOverhead = 22;
constexpr uint32_t kStringRecordBufferOffset = 20;

// Text encoding numbers.
constexpr uint32_t kEncodingASCII = 0x600;
constexpr uint32_t kEncodingUTF8 = 0x08000100;
constexpr uint32_t kEncodingUTF16 = 0x100;
constexpr uint32_t kEncodingUnset = 0xFFFF;
constexpr uint32_t kEncodingCodePageBase = 0xFFFF0000;  // + Windows code page
