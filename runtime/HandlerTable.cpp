// The registry of routine extents and their try markers, and the search
// for the handler that covers a return address.
#include "runtime/HandlerTable.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "engine/GeneratedCodeCall.h"

namespace {

// Code ranges are kept in one sorted list, each with the offsets of its markers, and questions
// about an address are answered by a binary search for the range and a walk over its markers that
// counts nested try regions. Registration checks and sorts the offsets once, and the lookups rely
// on that order. The marker records themselves are read from the code at each lookup, so a routine
// must be unregistered before its code goes away. Markers handed out point into that code, not
// into the list.
struct RoutineHandlers {
  uintptr_t start;
  uintptr_t end;
  std::vector<uint32_t> markerOffsets;  // ascending
  ResultRelease result;
};

// Sorted by start; extents never overlap.
std::vector<RoutineHandlers>& Routines() {
  static std::vector<RoutineHandlers> routines;
  return routines;
}

bool IsMarkerRecord(const uint8_t* p) {
  return p[0] == kTryMarkerJumpNear || p[0] == kTryMarkerJumpShort;
}

uint32_t MarkerKind(const TryMarker* marker) {
  uint32_t kind;
  // A marker may start at any byte offset in the code, so the kind is copied out rather than read
  // through a pointer that may be misaligned.
  std::memcpy(&kind, &marker->kind, sizeof kind);
  return kind;
}

// Steps the try-region depth over one marker in code order; true for a
// handler at depth 0.
bool IsOuterHandler(const TryMarker* marker, uint32_t& depth) {
  switch (MarkerKind(marker)) {
    case kTryHandlerMarker:
      // A handler leaves the depth as it is; only an end marker closes a region.
      return depth == 0;
    case kTryBeginMarker:
      depth += 1;
      break;
    case kTryEndMarker:
      // An end marker at depth 0 closes a region that opened before the scan began. Without the
      // test the unsigned depth would wrap and hide every later handler.
      if (depth > 0) depth -= 1;
      break;
  }
  return false;
}

// The covering handler among the markers at or after offset `from`: the
// first one at depth 0, where regions that open after the call are skipped.
const TryMarker* CoveringHandler(uintptr_t start, const uint32_t* offsets, uint32_t count,
                                 uint32_t from) {
  // A marker exactly at `from` is included. With begin at 20, handler at 50, end at 60 and handler
  // at 90, a scan from 30 returns the handler at 50, while one from 10 enters the region at 20,
  // skips 50 and returns 90.
  const uint32_t* first = std::lower_bound(offsets, offsets + count, from);
  uint32_t depth = 0;
  for (const uint32_t* o = first; o != offsets + count; ++o) {
    const auto* marker = reinterpret_cast<const TryMarker*>(start + *o);
    if (IsOuterHandler(marker, depth)) return marker;
  }
  return nullptr;
}

// Whether a handler outside every try region lies among the markers before
// offset `to`.
bool OuterHandlerBefore(uintptr_t start, const uint32_t* offsets, uint32_t count, uint32_t to) {
  // This scan starts at the routine's first marker, so the depth is the true nesting, whereas
  // CoveringHandler counts only regions opened after its starting point.
  uint32_t depth = 0;
  for (const uint32_t* o = offsets; o != offsets + count && *o < to; ++o) {
    if (IsOuterHandler(reinterpret_cast<const TryMarker*>(start + *o), depth)) return true;
  }
  return false;
}

// The call thunk's own handler, there before any routine is registered.
const TryMarker* ThunkHandler(uintptr_t address) {
  static const GeneratedCodeThunkExtent thunk = GeneratedCodeCallThunkExtent();
  uintptr_t start = reinterpret_cast<uintptr_t>(thunk.start);
  if (address < start || address >= start + thunk.size) return nullptr;
  return CoveringHandler(start, &thunk.markerOffset, 1, uint32_t(address - start));
}

// The result points into the vector and is good only until the next registration or removal. The
// candidate is the last routine starting at or before the address; the end is exclusive, so with
// [100, 200) address 100 is found and 200 is not.
const RoutineHandlers* RoutineAt(uintptr_t address) {
  const std::vector<RoutineHandlers>& routines = Routines();
  auto after = std::upper_bound(routines.begin(), routines.end(), address,
                                [](uintptr_t a, const RoutineHandlers& r) { return a < r.start; });
  if (after == routines.begin()) return nullptr;
  const RoutineHandlers& routine = *(after - 1);
  return address < routine.end ? &routine : nullptr;
}

bool InExitCode(const RoutineHandlers& routine, uintptr_t at) {
  const uint32_t* offsets = routine.markerOffsets.data();
  uint32_t count = uint32_t(routine.markerOffsets.size());
  uint32_t offset = uint32_t(at - routine.start);
  // Both conditions are needed: code between two outer handlers also has one before it, but the
  // later one still covers it.
  return OuterHandlerBefore(routine.start, offsets, count, offset) &&
         CoveringHandler(routine.start, offsets, count, offset) == nullptr;
}

// Ranges are half-open, so [100, 200) and [200, 300) may stand side by side.
bool Overlaps(const RoutineHandlers& a, uintptr_t start, uintptr_t end) {
  return a.start < end && start < a.end;
}

}  // namespace

bool RegisterRoutineHandlers(const void* start, uint32_t size, const uint32_t* markerOffsets,
                             uint32_t markerCount, ResultRelease result) noexcept {
  uintptr_t begin = reinterpret_cast<uintptr_t>(start);
  // The sum falls below the start when the range wraps round the address space.
  if (size == 0 || begin + size < begin) return false;
  std::vector<RoutineHandlers>& routines = Routines();
  auto at = std::lower_bound(routines.begin(), routines.end(), begin,
                             [](const RoutineHandlers& r, uintptr_t s) { return r.start < s; });
  // As the list is sorted and free of overlaps, only the two neighbours of the insertion point can
  // collide with the new range.
  if ((at != routines.end() && Overlaps(*at, begin, begin + size)) ||
      (at != routines.begin() && Overlaps(*(at - 1), begin, begin + size))) {
    return false;
  }
  // The function is noexcept, so an allocation failure that left it would end the process.
  try {
    RoutineHandlers routine{begin, begin + size,
                            std::vector<uint32_t>(markerOffsets, markerOffsets + markerCount), result};
    std::sort(routine.markerOffsets.begin(), routine.markerOffsets.end());
    for (uint32_t offset : routine.markerOffsets) {
      // The sum is taken in 64 bits so that a large offset cannot wrap, and it is tested before
      // the code byte at that offset is read.
      if (uint64_t(offset) + kTryMarkerSize > size) return false;
      if (!IsMarkerRecord(static_cast<const uint8_t*>(start) + offset)) return false;
    }
    // The list is changed only after every check has passed, and `at` is still valid because
    // nothing has touched the vector since the search.
    routines.insert(at, std::move(routine));
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

void UnregisterRoutineHandlers(const void* start, uint32_t size) noexcept {
  uintptr_t begin = reinterpret_cast<uintptr_t>(start);
  uintptr_t end = begin + size;
  std::vector<RoutineHandlers>& routines = Routines();
  routines.erase(std::remove_if(routines.begin(), routines.end(),
                                [&](const RoutineHandlers& r) {
                                  // A routine that lies only partly inside the block stays
                                  // registered. Removal keeps the order of the others, so no new
                                  // sort is needed.
                                  return r.start >= begin && r.end <= end;
                                }),
                 routines.end());
}

bool IsInRegisteredRoutine(const void* address) noexcept {
  return RoutineAt(reinterpret_cast<uintptr_t>(address)) != nullptr;
}

const TryMarker* FindTryMarker(const void* returnAddress) noexcept {
  uintptr_t address = reinterpret_cast<uintptr_t>(returnAddress);
  if (const TryMarker* marker = ThunkHandler(address)) return marker;
  const RoutineHandlers* routine = RoutineAt(address);
  if (routine == nullptr) return nullptr;
  return CoveringHandler(routine->start, routine->markerOffsets.data(),
                         uint32_t(routine->markerOffsets.size()), uint32_t(address - routine->start));
}

bool InRoutineExitCode(const void* address) noexcept {
  uintptr_t at = reinterpret_cast<uintptr_t>(address);
  const RoutineHandlers* routine = RoutineAt(at);
  return routine != nullptr && InExitCode(*routine, at);
}

ResultRelease ResultOwedFromExitCode(const void* address) noexcept {
  uintptr_t at = reinterpret_cast<uintptr_t>(address);
  const RoutineHandlers* routine = RoutineAt(at);
  if (routine == nullptr || routine->result == ResultRelease::kNone) return ResultRelease::kNone;
  return InExitCode(*routine, at) ? routine->result : ResultRelease::kNone;
}

const TryMarker* HandlerStartingAt(const void* address) noexcept {
  uintptr_t at = reinterpret_cast<uintptr_t>(address);
  const RoutineHandlers* routine = RoutineAt(at);
  // Nearer to the start than one marker's size, no marker can precede the address, and the
  // subtraction below would wrap.
  if (routine == nullptr || at - routine->start < kTryMarkerSize) return nullptr;
  uint32_t offset = uint32_t(at - routine->start - kTryMarkerSize);
  const std::vector<uint32_t>& offsets = routine->markerOffsets;
  // Only a recorded offset is accepted, so the kind is never read from ordinary code bytes.
  if (!std::binary_search(offsets.begin(), offsets.end(), offset)) return nullptr;
  const auto* marker = reinterpret_cast<const TryMarker*>(routine->start + offset);
  return MarkerKind(marker) == kTryHandlerMarker ? marker : nullptr;
}
