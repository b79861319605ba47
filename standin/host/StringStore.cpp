// String records as the host makes them: the header, then the buffer of a
// length byte (clipped to 255), the text and a NUL.
#include "standin/host/StringStore.h"

#include "standin/host/TextConversion.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace standin {

// Allocates reference-counted string records in one heap block and tracks those a store builds.
// MakeStringRecord lays out the block and sets the first reference. Build also enters the record
// in mLive, and Convert re-encodes the bytes and goes through Build. Unlock takes the record out
// of mLive and frees it when the count reaches zero.
QUORstringRecord* MakeStringRecord(const char* text, uint32_t length, uint32_t encoding) {
  auto* record = static_cast<QUORstringRecord*>(std::calloc(1, length + kStringRecordOverhead));
  if (!record) return nullptr;
  record->refCount = 1;
  record->buffer = reinterpret_cast<uint8_t*>(record) + kStringRecordBufferOffset;
  record->capacity = length + 2;
  record->length = length;
  record->encoding = encoding;
  // A text of 300 bytes gets 255 here, while record->length keeps 300, so StringBytes reads the
  // length field.
  record->buffer[0] = static_cast<uint8_t>(std::min<uint32_t>(length, 255));
  // calloc has already zeroed the buffer, so the closing NUL needs no write.
  if (text) std::memcpy(record->buffer + 1, text, length);
  return record;
}

QUORstringRecord* StringStore::Build(const char* text, uint32_t length, uint32_t encoding) {
  QUORstringRecord* record = MakeStringRecord(text, length, encoding);
  if (record) mLive.insert(record);
  return record;
}

QUORstringRecord* StringStore::Convert(const QUORstringRecord* string, uint32_t encoding) {
  if (!string) return nullptr;
  std::string converted = ConvertText(StringBytes(string), string->encoding, encoding);
  return Build(converted.data(), static_cast<uint32_t>(converted.size()), encoding);
}

void StringStore::Lock(QUORstringRecord* string) {
  if (string) ++string->refCount;
}

void StringStore::Unlock(QUORstringRecord* string) {
  if (!string || --string->refCount != 0) return;
  mLive.erase(string);
  std::free(string);
}

std::string StringBytes(const QUORstringRecord* string) {
  if (!string) return {};
  return std::string(reinterpret_cast<const char*>(string->buffer) + 1, string->length);
}

}  // namespace standin
