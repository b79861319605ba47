// Script strings at run time: reference counts, concatenation and appending,
// structure string fields and the external text forms, with the lock table
// of the wide-string blocks handed out.
#include "runtime/RuntimeStrings.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "engine/EngineAssert.h"
#include "engine/QUORstring.h"
#include "engine/TextEncodingUtil.h"
#include "engine/stringmap.h"
#include "engine/utility.h"
#include "runtime/RuntimeExceptions.h"

namespace {

// The encoding of four-character codes.
constexpr uint32_t kEncodingOSType = 0;
constexpr uint32_t kEmptyOSType = 0x3F3F3F3F;  // "????"

const uint8_t kEmptyPString[2] = {0, 0};

// Spare bytes, beyond half the length, of a record made for appending.
constexpr uint32_t kAppendRoom = 16;

// Lock counts of the wide-string blocks handed out, by address.
PointerMap<int32_t> sWideStringLocks;

uint32_t Address(const void* p) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)); }

// A string result carries one reference for the caller.
QUORstringRecord* Handed(const QUORstring& s) { return s.RetainRecord(); }

QUORstringRecord* BytesAsString(const void* bytes, uint32_t n, uint32_t encoding) {
  QUORstring s;
  s.SetBytes(bytes, n);
  s.SetEncoding(encoding);
  return Handed(s);
}

// The checks the two field stores share; false when nothing is to be done.
bool IsWritableField(uint8_t* buf, int32_t offset, int32_t size) {
  if (size <= 0) return false;
  return ENGINE_ASSERT(offset >= 0) && ENGINE_ASSERT(buf);
}

// Only the join of two empty strings is empty.
bool IsEmptyJoin(const QUORstringRecord* first, const QUORstringRecord* second) {
  return QUORstringRecord::Length(first) == 0 && QUORstringRecord::Length(second) == 0;
}

// The appending loop's usual step: one byte onto left in left's buffer,
// which has room, when the slot is all that holds left and both have one
// encoding. Kept apart from the other cases (and from memcpy), so that the
// step saves few registers and sets up no GOT register. False when nothing
// was done.
inline bool AppendByteInSoleBuffer(QUORstringRecord** slot, QUORstringRecord* left,
                                   const QUORstringRecord* right) {
  if (left == nullptr || right == nullptr || left != *slot || left->refCount != 1 ||
      left->encoding != right->encoding || right->length != 1 || left->length == 0)
    return false;
  uint8_t* end = RecordText(left) + left->length;
  const uint8_t byte = right->buffer[1];
  if (!LengthenInBuffer(left, 1)) return false;
  *end = byte;
  return true;
}

// left (the slot's sole record) + right in a record of length bytes with
// room to spare, which takes left's place: left's own block grown where it
// is one as the engine and the host make them (a large block then moves
// without a copy and without fresh pages for what it held), else a new
// one. Null, left unchanged, when there is no memory.
QUORstringRecord* JoinedInGrownRecord(QUORstringRecord* left, const QUORstringRecord* right, uint32_t length) {
  uint32_t leftLength = left->length;
  uint32_t rightLength = right->length;
  if (length > UINT32_MAX - kStringRecordOverhead) return nullptr;
  uint32_t room = std::min(length / 2 + kAppendRoom, UINT32_MAX - kStringRecordOverhead - length);
  if (left->buffer != reinterpret_cast<uint8_t*>(left) + kStringRecordBufferOffset) {
    QUORstringRecord* joined = NewStringRecord(length, room);
    if (joined == nullptr) return nullptr;
    std::memcpy(RecordText(joined), RecordText(left), leftLength);
    std::memcpy(RecordText(joined) + leftLength, right->buffer + 1, rightLength);
    QUORstringRecord::Release(left);
    return joined;
  }
  bool selfJoin = right == left;
  auto* joined = static_cast<QUORstringRecord*>(std::realloc(left, length + kStringRecordOverhead + room));
  if (joined == nullptr) return nullptr;
  joined->buffer = reinterpret_cast<uint8_t*>(joined) + kStringRecordBufferOffset;
  joined->capacity = length + 2 + room;
  joined->length = length;
  joined->buffer[0] = ClippedLengthByte(length);
  joined->buffer[length + 1] = 0;
  // A self join reads the text where the block went.
  std::memcpy(RecordText(joined) + leftLength, selfJoin ? RecordText(joined) : right->buffer + 1, rightLength);
  return joined;
}

// left + right into the slot when the slot is all that holds left and the
// texts join byte for byte: in left's buffer when it has room, else in a
// grown record. False when nothing was done.
bool AppendToSoleString(QUORstringRecord** slot, QUORstringRecord* left, QUORstringRecord* right) {
  if (left == nullptr || left != *slot || left->refCount != 1 || right == nullptr) return false;
  uint32_t leftLength = left->length;
  uint32_t rightLength = right->length;
  uint32_t encoding = left->encoding;
  if (leftLength == 0 || rightLength == 0 || rightLength > UINT32_MAX - leftLength) return false;
  if (right->encoding != encoding && !JoinsAsTheyStand(encoding, right->encoding, &encoding)) return false;
  if (LengthenInBuffer(left, rightLength)) {
    // right may be left itself, whose first leftLength bytes are unchanged.
    std::memcpy(RecordText(left) + leftLength, RecordText(right), rightLength);
    left->encoding = encoding;
    return true;
  }
  QUORstringRecord* joined = JoinedInGrownRecord(left, right, leftLength + rightLength);
  if (joined == nullptr) return false;
  joined->encoding = encoding;
  *slot = joined;
  return true;
}

}  // namespace

void RuntimeLockString(QUORstringRecord* s) noexcept {
  if (s != nullptr) s->refCount += 1;
}

void RuntimeUnlockString(QUORstringRecord* s) noexcept { QUORstringRecord::Release(s); }

void RuntimeLockUnlockStrings(QUORstringRecord* newString, QUORstringRecord* oldString) noexcept {
  if (newString == oldString) return;
  RuntimeLockString(newString);
  RuntimeUnlockString(oldString);
}

QUORstringRecord* RuntimeAddString(QUORstringRecord* first, QUORstringRecord* second) noexcept {
  QUORstringRecord* joined = nullptr;
  try {
    joined = Handed(QUORstring::FromRecord(first) + QUORstring::FromRecord(second));
  } catch (const std::bad_alloc&) {
  }
  if (joined == nullptr && !IsEmptyJoin(first, second)) RaiseOutOfMemoryException();
  return joined;
}

namespace {

[[gnu::noinline]] void AppendByJoining(QUORstringRecord** slot, QUORstringRecord* left,
                                       QUORstringRecord* right) noexcept {
  if (AppendToSoleString(slot, left, right)) return;
  QUORstringRecord* joined = RuntimeAddString(left, right);
  // Out of memory, raised: the slot keeps its string.
  if (joined == nullptr && !IsEmptyJoin(left, right)) return;
  QUORstringRecord* old = *slot;
  *slot = joined;
  QUORstringRecord::Release(old);
}

}  // namespace

void RuntimeAppendString(QUORstringRecord** slot, QUORstringRecord* left,
                         QUORstringRecord* right) noexcept {
  if (!AppendByteInSoleBuffer(slot, left, right)) AppendByJoining(slot, left, right);
}

QUORstringRecord* RuntimeGetStructureString(const uint8_t* base, int32_t offset,
                                            int32_t size) noexcept {
  const uint8_t* field = base + offset;
  int32_t n = size;
  while (n > 0 && field[n - 1] == 0) n -= 1;
  return BytesAsString(field, n > 0 ? uint32_t(n) : 0, kEncodingUnset);
}

void RuntimeSetStructureString(uint8_t* buf, int32_t offset, int32_t size,
                               QUORstringRecord* s) noexcept {
  if (!IsWritableField(buf, offset, size)) return;
  uint8_t* field = buf + offset;
  uint32_t length = QUORstringRecord::Length(s);
  uint32_t fieldSize = uint32_t(size);
  uint32_t copied = length < fieldSize ? length : fieldSize;
  CopyBytes(field, QUORstringRecord::CString(s), copied);
  ZeroBytes(field + copied, fieldSize - copied);
}

void RuntimeSetStructureWString(uint8_t* buf, int32_t offset, int32_t size,
                                QUORstringRecord* s) noexcept {
  if (!IsWritableField(buf, offset, size)) return;
  uint8_t* field = buf + offset;
  QUORstring wide = QUORstring::FromRecord(s).ToUTF16();
  int64_t n = wide.Length();
  // Whole UTF-16 units only, so an odd field size keeps a zero unit.
  if (n > int64_t(size) - 2) n = (int64_t(size) - 2) & ~int64_t(1);
  if (n < 0) n = 0;
  CopyBytes(field, wide.CString(), uint32_t(n));
  ZeroBytes(field + n, uint32_t(size - n));
}

QUORstringRecord* RuntimeGetStructureContents(const uint8_t* address, int32_t size) noexcept {
  return BytesAsString(address, size > 0 ? uint32_t(size) : 0, kEncodingUnset);
}

const uint8_t* StringToPString(QUORstringRecord* s) noexcept {
  return s != nullptr ? s->buffer : kEmptyPString;
}

const char* StringToCString(QUORstringRecord* s) noexcept { return QUORstringRecord::CString(s); }

uint32_t StringToOSType(QUORstringRecord* s) noexcept {
  QUORstring code = ConvertStringEncoding(QUORstring::FromRecord(s), kEncodingOSType);
  if (code.Length() == 0) return kEmptyOSType;
  const auto* bytes = reinterpret_cast<const uint8_t*>(code.CString());
  uint32_t value = 0;
  for (uint32_t i = 0; i < 4; ++i) value = (value << 8) | (i < code.Length() ? bytes[i] : 0);
  return value;
}

char16_t* StringToWString(QUORstringRecord* s) noexcept {
  QUORstring wide = QUORstring::FromRecord(s).ToUTF16();
  auto* block = static_cast<char16_t*>(std::calloc(1, uint64_t(wide.Length()) + 2));
  bool entered = false;
  if (block != nullptr) {
    try {
      sWideStringLocks.Set(Address(block), 1);
      entered = true;
    } catch (const std::bad_alloc&) {
    }
  }
  if (!entered) {
    std::free(block);
    RaiseOutOfMemoryException();
    return nullptr;
  }
  CopyBytes(block, wide.CString(), wide.Length());
  return block;
}

void* StringToCFString(QUORstringRecord*) noexcept { return nullptr; }

QUORstringRecord* StringFromPString(const uint8_t* p) noexcept {
  if (p == nullptr) return nullptr;
  return BytesAsString(p + 1, p[0], kEncodingASCII);
}

QUORstringRecord* StringFromCString(const char* p) noexcept {
  if (p == nullptr) return nullptr;
  return BytesAsString(p, CStringLength(p), kEncodingASCII);
}

QUORstringRecord* StringFromOSType(uint32_t code) noexcept {
  const uint8_t bytes[4] = {uint8_t(code >> 24), uint8_t(code >> 16), uint8_t(code >> 8),
                            uint8_t(code)};
  return BytesAsString(bytes, 4, kEncodingOSType);
}

QUORstringRecord* StringFromWString(const char16_t* p) noexcept {
  if (p == nullptr) return nullptr;
  uint32_t count = 0;
  while (p[count] != 0) count += 1;
  QUORstring s;
  s.SetWide(p, count);
  return Handed(s);
}

QUORstringRecord* StringFromCFString(void*) noexcept { return nullptr; }

void LockWString(char16_t* block) noexcept {
  int32_t count;
  if (block == nullptr || !sWideStringLocks.Get(Address(block), &count)) return;
  sWideStringLocks.Set(Address(block), count + 1);
}

void UnlockWString(char16_t* block) noexcept {
  int32_t count;
  if (block == nullptr || !sWideStringLocks.Get(Address(block), &count)) return;
  if (count - 1 < 1) {
    sWideStringLocks.Remove(Address(block));
    std::free(block);
    return;
  }
  sWideStringLocks.Set(Address(block), count - 1);
}

void SwapWStringLocks(char16_t* newBlock, char16_t* oldBlock) noexcept {
  LockWString(newBlock);
  UnlockWString(oldBlock);
}

void LockCFString(void*) noexcept {}
void UnlockCFString(void*) noexcept {}
void SwapCFStringLocks(void*, void*) noexcept {}
