// Compiled-unit storage: the growable byte buffers the code generator writes
// routines and static data into, the named references (link items) inside
// them, and the compiled unit that holds one compile's storages and maps.
#pragma once

#include <cstdint>
#include <cstring>

#include "codegen/DebuggerSymbols.h"
#include "codegen/LineIndex.h"
#include "codegen/TryMarker.h"
#include "engine/EngineAssert.h"
#include "engine/QUORstring.h"
#include "engine/SimpleVector.h"
#include "engine/SmartRef.h"
#include "engine/stringmap.h"

// A growable byte buffer in a fixed byte order.
class CodeStorage {
 public:
  explicit CodeStorage(bool bigEndian) : mBigEndian(bigEndian) {}
  CodeStorage(const CodeStorage&) = delete;
  CodeStorage& operator=(const CodeStorage&) = delete;
  virtual ~CodeStorage();

  virtual void AppendCodeOf(const SmartRef<CodeStorage>& morecode);
  virtual void AppendCode(const CodeStorage* morecode);
  virtual void AppendData(const CodeStorage* moredata);
  virtual void AppendBytes(const void* buffer, uint32_t n);

  // Room for n more bytes behind the length, growing by a step that doubles
  // from 16 up to 4096.
  void EnsureRoom(uint32_t n);
  // Exactly n bytes of room; a shorter capacity cuts the length.
  void SetCapacity(uint32_t n);

  // The code generators append every instruction byte here: the room test
  // and the store are inline, growing is not.
  void Append8(uint32_t value) { Append(value, 1); }
  void Append16(uint32_t value) { Append(value, 2); }
  void Append32(uint32_t value) { Append(value, 4); }
  // Appends the first n bytes of a short run, in the order given: an
  // encoder composes a whole instruction and appends it in one go, the
  // run's full width copied at once where it fits.
  static constexpr uint32_t kShortRunBytes = 16;
  void AppendShortRun(const uint8_t (&bytes)[kShortRunBytes], uint32_t n) {
    if (mCapacity - mCodeLen >= kShortRunBytes) {
      std::memcpy(mBuffer + mCodeLen, bytes, kShortRunBytes);
      mCodeLen += n;
      return;
    }
    AppendBytes(bytes, n);
  }
  // Writes that would reach past the capacity write nothing.
  void Write8(uint32_t offset, uint32_t value);
  void Write16(uint32_t offset, uint32_t value);
  // Inline: the linker patches every link item's field with them.
  void Write32(uint32_t offset, uint32_t value) {
    if (!ENGINE_ASSERT(mBuffer)) return;
    if (mCapacity >= 4 && offset <= mCapacity - 4) Store(offset, value, 4);
  }
  // n bytes at the offset, in place; nothing when they reach past the
  // capacity.
  void WriteBytes(uint32_t offset, const void* bytes, uint32_t n);
  // 0 past the capacity.
  uint32_t Read32(uint32_t offset) const {
    if (!ENGINE_ASSERT(mBuffer)) return 0;
    if (mCapacity < 4 || offset > mCapacity - 4) return 0;
    uint32_t value;
    std::memcpy(&value, mBuffer + offset, 4);
    return InStorageOrder(value);
  }

  uint32_t Length() const { return mCodeLen; }
  // Grows with zero bytes, or cuts.
  void SetLength(uint32_t n);
  uint32_t Capacity() const { return mCapacity; }
  uint32_t GrowStep() const { return mGrowStep; }
  bool IsBigEndian() const { return mBigEndian; }
  const uint8_t* Bytes() const { return mBuffer; }

 protected:
  virtual uint8_t* AllocateBlock(uint32_t n);
  virtual void FreeBlock(uint8_t* block);
  // Frees the block through this class's FreeBlock and empties the
  // storage; a subclass whose blocks are not array allocations calls it
  // from its destructor, before the base class would free them.
  void ReleaseBlock();

 private:
  void Append(uint32_t value, uint32_t width) {
    if (mCodeLen + width > mCapacity) {
      EnsureRoom(width);
      if (mCodeLen + width > mCapacity) return;
    }
    Store(mCodeLen, value, width);
    mCodeLen += width;
  }
  // One store of the low width bytes in the storage's order, not a loop per
  // byte: the generators and the linker write every field through here.
  void Store(uint32_t offset, uint32_t value, uint32_t width) {
    uint8_t* at = mBuffer + offset;
    if (width == 1) {
      *at = static_cast<uint8_t>(value);
    } else if (width == 2) {
      uint16_t half = static_cast<uint16_t>(value);
      if (mBigEndian != kHostBigEndian) half = __builtin_bswap16(half);
      std::memcpy(at, &half, 2);
    } else {
      uint32_t word = InStorageOrder(value);
      std::memcpy(at, &word, 4);
    }
  }
  // A word between the host's order and the storage's (the same swap both
  // ways).
  uint32_t InStorageOrder(uint32_t word) const {
    return mBigEndian != kHostBigEndian ? __builtin_bswap32(word) : word;
  }
  static constexpr bool kHostBigEndian = __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__;

  uint8_t* mBuffer = nullptr;
  uint32_t mCapacity = 0;
  uint32_t mCodeLen = 0;
  uint32_t mGrowStep = 0;
  bool mBigEndian;
};

// Kinds of link items, as the linkers read them.
enum LinkItemKind : uint8_t {
  kLinkCallByName = 1,        // the 32-bit displacement of a call
  kLinkDataAddress = 3,       // the absolute address of a global datum (added to the field)
  kLinkCodeAddress = 7,       // the absolute address of a routine (added to the field)
  kLinkStringLiteral = 11,    // the address of a literal's string record; mName is the text
  kLinkAnchor = 12,           // a position-independent-code anchor at the offset
  kLinkRuntimeDataAddress = 15,  // the absolute address of a run-time data word, by its link name
                                 // (added to the field)
  kLinkRuntimeCall = 17,         // the 32-bit displacement of a call of a run-time entry
};

// The kinds a linker meets, grouped as it resolves them (the IA-32
// generator makes one of each group; the others come from PowerPC code).
inline bool IsCallLinkItem(uint8_t kind) { return kind == 0 || kind == 1; }
inline bool IsDataLinkItem(uint8_t kind) { return kind == 2 || kind == 3; }
inline bool IsCodeAddressLinkItem(uint8_t kind) { return kind == 4 || kind == 5 || kind == 7; }
inline bool IsLiteralLinkItem(uint8_t kind) { return kind >= 9 && kind <= 11; }
// A datum addressed relative to the anchor of that name.
inline bool IsAnchoredDataLinkItem(uint8_t kind) { return kind == 13 || kind == 14; }
// A word of the run time itself, found like a run-time routine.
inline bool IsRuntimeDataLinkItem(uint8_t kind) { return kind == kLinkRuntimeDataAddress; }
// A call the generator made to reach a run-time entry: found in the run time
// only, so that a script routine of the same link name cannot take it over.
inline bool IsRuntimeCallLinkItem(uint8_t kind) { return kind == 16 || kind == kLinkRuntimeCall; }

// One named reference inside a storage, at the offset of the 32-bit field
// that it names.
struct LinkItem {
  uint8_t kind = 0;
  QUORstring mName;
  QUORstring mSourceLibrary;  // empty for everything resolved in memory
  uint32_t offset = 0;
};

// A storage whose bytes refer to things by name.
class LinkStorage : public CodeStorage {
 public:
  using CodeStorage::CodeStorage;

  void AddImport(uint8_t kind, const QUORstring& imported, const QUORstring& library, uint32_t offset);
  void AddLocalImport(uint8_t kind, const QUORstring& imported, uint32_t offset);

  SimpleVector<LinkItem> mImports;
  QUORstring mName;

 protected:
  // Appends the other storage's link items, their offsets raised by this
  // storage's length.
  void TakeOverImports(const LinkStorage& other);
};

// A static-data block: appending another block takes over its link items.
class DataBlock : public LinkStorage {
 public:
  using LinkStorage::LinkStorage;
  void AppendData(const CodeStorage* moredata) override;
};

// The code of one routine, with its line index, the offsets of the handler
// and try-region markers in it and the kind of counted result it returns
// (the linker keeps them for the raise walk, so handlers are found from a
// table, never by scanning bytes).
class UnitStorage : public LinkStorage, public LineIndex {
 public:
  using LinkStorage::LinkStorage;
  void AppendCodeOf(const SmartRef<CodeStorage>& morecode) override;
  // Takes over the other routine's link items and markers.
  void AppendCode(const CodeStorage* morecode) override;

  SimpleVector<uint32_t> mTryMarkers;
  ResultRelease mResultRelease = ResultRelease::kNone;
  uint32_t mLocalsOffset = 0;  // PowerPC: where the locals begin, from r1
};

// The result of one compile.
class CompiledUnit {
 public:
  // Processor families; 0 until the code generator sets one.
  static constexpr uint8_t kPowerPCFamily = 1;
  static constexpr uint8_t kIA32Family = 2;

  CompiledUnit() = default;
  CompiledUnit(const CompiledUnit&) = delete;
  CompiledUnit& operator=(const CompiledUnit&) = delete;
  virtual ~CompiledUnit() = default;

  // A routine storage in the family's byte order whose line index carries
  // the unit's name; the caller keeps it or hands it to mStorages.
  UnitStorage* NewStorage() const;
  SmartRef<CodeStorage> NewPlainStorage() const;
  DataBlock* NewDataStorage() const;

  QUORstring mName;
  uint8_t mProcessorFamily = 0;
  QUORstring mDeclarationText;
  OwningVector<UnitStorage> mStorages;  // one per routine, "% main" first
  OwningVector<DataBlock> mDataBlocks;
  stringmap<uint32_t> mGlobals;         // link name to size in bytes
  stringmap<QUORstring> mInitializers;  // routines run at program start
  stringmap<QUORstring> mFinalizers;    // routines run at program end
  DebuggerSymbols mDebuggerSymbols;

 private:
  // Asserts a known family; false (and little-endian) otherwise.
  bool FamilyIsBigEndian() const;
};
