// Hand-assembled IA-32 routines for the raise tests: a few instruction
// encoders, real try-marker records, and a block that places the routines
// in executable memory and registers their extents and markers with the
// handler table, as the linker does.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "codegen/TryMarker.h"
#include "engine/ExecutableMemory.h"
#include "runtime/HandlerTable.h"

class Routine {
 public:
  // push ebp; mov ebp, esp; sub esp, localBytes
  Routine& Prologue(uint32_t localBytes) {
    mLocalBytes = localBytes;
    Bytes({0x55, 0x89, 0xE5, 0x81, 0xEC});
    return Word(localBytes);
  }
  // mov dword [ebp+offset], 0
  Routine& ZeroLocal(int8_t offset) { return Bytes({0xC7, 0x45, uint8_t(offset)}).Word(0); }
  // push dword [ebp+8+4n]: argument n
  Routine& PushArgument(uint8_t n) { return Bytes({0xFF, 0x75, uint8_t(8 + 4 * n)}); }
  // call dword [ebp+8+4n]
  Routine& CallArgument(uint8_t n) { return Bytes({0xFF, 0x55, uint8_t(8 + 4 * n)}); }
  // mov eax, value
  Routine& MoveToEax(uint32_t value) { return Bytes({0xB8}).Word(value); }
  // mov eax, [ebp+offset]
  Routine& LoadLocal(int8_t offset) { return Bytes({0x8B, 0x45, uint8_t(offset)}); }
  // inc dword [address]
  Routine& Increment(const uint32_t* address) {
    return Bytes({0xFF, 0x05}).Word(uint32_t(reinterpret_cast<uintptr_t>(address)));
  }
  // lea esp, [ebp-localBytes]: what a handler does first
  Routine& RestoreStack() {
    return Bytes({0x8D, 0xA5}).Word(uint32_t(-int32_t(mLocalBytes)));
  }
  // leave; ret
  Routine& Return() { return Bytes({0xC9, 0xC3}); }
  // The jump skips the record and skippedBytes after it (for a handler:
  // its code, which normal flow must not enter).
  Routine& Marker(uint32_t kind, int16_t catchOffset = 0, uint32_t skippedBytes = 0) {
    mMarkerOffsets.push_back(uint32_t(mBytes.size()));
    TryMarker marker{kTryMarkerJumpNear, 8 + skippedBytes, kind, 0, catchOffset};
    const auto* bytes = reinterpret_cast<const uint8_t*>(&marker);
    mBytes.insert(mBytes.end(), bytes, bytes + sizeof marker);
    return *this;
  }
  // A handler of a routine with the given locals that returns value:
  // lea esp, [ebp-locals]; mov eax, value; leave; ret  (13 bytes)
  Routine& HandlerReturning(uint32_t value) { return RestoreStack().MoveToEax(value).Return(); }
  static constexpr uint32_t kHandlerReturningSize = 13;

  Routine& Bytes(std::initializer_list<uint8_t> bytes) {
    mBytes.insert(mBytes.end(), bytes);
    return *this;
  }
  Routine& Word(uint32_t word) {
    for (int i = 0; i < 4; ++i) mBytes.push_back(uint8_t(word >> (8 * i)));
    return *this;
  }

  const std::vector<uint8_t>& Code() const { return mBytes; }
  const std::vector<uint32_t>& MarkerOffsets() const { return mMarkerOffsets; }

 private:
  std::vector<uint8_t> mBytes;
  std::vector<uint32_t> mMarkerOffsets;
  uint32_t mLocalBytes = 0;
};

// Routines placed one after another in one sealed block, each registered
// with its markers; unregistered when the block goes.
class CodeBlock {
 public:
  explicit CodeBlock(const std::vector<const Routine*>& routines) : mMemory(TotalSize(routines)) {
    if (!mMemory.IsValid()) return;
    uint8_t* at = mMemory.Bytes();
    for (const Routine* routine : routines) {
      std::memcpy(at, routine->Code().data(), routine->Code().size());
      mEntries.push_back(at);
      at += routine->Code().size();
    }
    if (!mMemory.Seal()) return;
    for (size_t i = 0; i < routines.size(); ++i) {
      const std::vector<uint32_t>& markers = routines[i]->MarkerOffsets();
      EXPECT_TRUE(RegisterRoutineHandlers(mEntries[i], uint32_t(routines[i]->Code().size()),
                                          markers.data(), uint32_t(markers.size())));
    }
  }
  ~CodeBlock() { UnregisterRoutineHandlers(mMemory.Bytes(), uint32_t(mMemory.Size())); }
  CodeBlock(const CodeBlock&) = delete;
  CodeBlock& operator=(const CodeBlock&) = delete;

  const void* Entry(size_t i) const { return mEntries[i]; }

 private:
  static size_t TotalSize(const std::vector<const Routine*>& routines) {
    size_t size = 0;
    for (const Routine* routine : routines) size += routine->Code().size();
    return size;
  }

  ExecutableMemory mMemory;
  std::vector<const void*> mEntries;
};

// Routines that call a run-time entry as generated code does.
constexpr int8_t kCatchSlot = -4;
// 12 bytes of locals and three pushed words keep the stack 16-byte aligned
// at the call.
constexpr uint32_t kLocals = 12;

// Routine(callee, a, b, c): Try callee(a, b, c) Catch e: returns e (with
// the reference the catch variable holds), or 0 when nothing was raised.
// With four arguments: Routine(callee, a, b, c, d) and callee(a, b, c, d),
// 4 bytes fewer locals keeping the alignment.
inline Routine TryCall(int16_t catchOffset = kCatchSlot, uint8_t arguments = 3) {
  Routine r;
  r.Prologue(kLocals + 12 - 4 * arguments).ZeroLocal(kCatchSlot);
  for (uint8_t n = arguments; n >= 1; --n) r.PushArgument(n);
  r.CallArgument(0);
  r.MoveToEax(0).Return();
  r.Marker(kTryHandlerMarker, catchOffset);
  r.RestoreStack();
  if (catchOffset != 0) {
    r.LoadLocal(kCatchSlot);
  } else {
    r.MoveToEax(1);
  }
  return r.Return();
}

// Routine(callee, a, b, c) without a handler: calls callee(a, b, c), then
// counts its own going on in *counter and returns 7.
inline Routine PassOn(const uint32_t* counter, uint32_t extraLocals = 0) {
  Routine r;
  r.Prologue(kLocals + extraLocals);
  r.PushArgument(3).PushArgument(2).PushArgument(1).CallArgument(0);
  return r.Increment(counter).MoveToEax(7).Return();
}
