// The record the IA-32 generator writes into a routine's code for each
// handler and nested try region. Normal flow jumps over it; the raise walk
// reads its kind and, for a handler, the catch variable's frame offset, and
// enters the handler code that follows the record.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr uint32_t kTryHandlerMarker = 0x411;
constexpr uint32_t kTryBeginMarker = 0x412;
constexpr uint32_t kTryEndMarker = 0x413;

constexpr uint8_t kTryMarkerJumpNear = 0xE9;
constexpr uint8_t kTryMarkerJumpShort = 0xEB;

#pragma pack(push, 1)
struct TryMarker {
  uint8_t jump;           // kTryMarkerJumpNear (kTryMarkerJumpShort accepted)
  uint32_t jumpTarget;    // rel32 of the jump over the record
  uint32_t kind;          // kTryHandlerMarker, kTryBeginMarker or kTryEndMarker
  uint16_t reserved;
  int16_t catchOffset;    // handler: frame offset of the catch variable; 0 = none
};
#pragma pack(pop)

// A handler's code begins directly after its record.
constexpr uint32_t kTryMarkerSize = 13;

// The counted value a routine returns, which its caller owns. A raise out
// of the routine's exit code turns its return into a handler of the caller
// while the routine still finishes and returns the value; the raise walk
// then gives it back on the way in.
enum class ResultRelease : uint8_t { kNone, kString, kObject, kArray };

static_assert(sizeof(TryMarker) == kTryMarkerSize, "TryMarker size");
static_assert(offsetof(TryMarker, jump) == 0, "jump offset");
static_assert(offsetof(TryMarker, jumpTarget) == 1, "jumpTarget offset");
static_assert(offsetof(TryMarker, kind) == 5, "kind offset");
static_assert(offsetof(TryMarker, reserved) == 9, "reserved offset");
static_assert(offsetof(TryMarker, catchOffset) == 11, "catchOffset offset");
