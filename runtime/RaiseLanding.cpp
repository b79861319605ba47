// The landing pad of redirected returns that carry a counted result, and
// the landings pending.
#include "runtime/RaiseLanding.h"

#include <cstdlib>

#include "engine/EngineAssert.h"
#include "runtime/RuntimeArrays.h"
#include "runtime/RuntimeObjects.h"
#include "runtime/RuntimeStrings.h"

// The pad is entered by the routine's RET with EBP back at the caller's
// frame and the result in EAX. It builds a frame of its own whose return
// slot LandRedirectedReturn points at the handler before it gives the
// result back: a raise out of that release meets the frame like any return
// redirected into a handler not yet entered. ESP is left as it is: a
// handler's code reloads it from EBP.
asm(R"(
    .pushsection .text
    .p2align 4
    .globl RaiseLandingPad
    .hidden RaiseLandingPad
    .type RaiseLandingPad, @function
RaiseLandingPad:
    pushl $0
    pushl %ebp
    movl %esp, %ebp
    andl $-16, %esp
    subl $8, %esp
    pushl %eax
    pushl %ebp
    call LandRedirectedReturn
    leave
    ret
    .size RaiseLandingPad, .-RaiseLandingPad
    .popsection
)");

extern "C" const uint8_t RaiseLandingPad[];

namespace {

struct Landing {
  uintptr_t callerFp;
  const TryMarker* handler;
  ResultRelease result;
};

// Landings nest only where a handler below a pending one takes a raise of
// its own; a walk that finds no room enters the handler directly.
constexpr uint32_t kMostLandings = 32;
Landing sLandings[kMostLandings];
uint32_t sLandingCount = 0;

Landing* FindLanding(uintptr_t callerFp) {
  for (uint32_t i = sLandingCount; i-- > 0;) {
    if (sLandings[i].callerFp == callerFp) return &sLandings[i];
  }
  return nullptr;
}

void RemoveLanding(Landing* landing) { *landing = sLandings[--sLandingCount]; }

void GiveBack(ResultRelease kind, void* result) {
  switch (kind) {
    case ResultRelease::kString:
      RuntimeUnlockString(static_cast<QUORstringRecord*>(result));
      break;
    case ResultRelease::kObject:
      RuntimeUnlockObject(static_cast<ObjectHeader*>(result));
      break;
    case ResultRelease::kArray:
      RuntimeUnlockArray(static_cast<ArrayHeader*>(result));
      break;
    case ResultRelease::kNone:
      break;
  }
}

}  // namespace

// pad[0] is the caller's frame, pad[1] the pad's return slot.
extern "C" __attribute__((visibility("hidden"), used)) void LandRedirectedReturn(uintptr_t* pad,
                                                                                 void* result) noexcept {
  Landing* landing = FindLanding(pad[0]);
  // Without its record the pad has nowhere to go on to.
  if (!ENGINE_ASSERT(landing)) std::abort();
  pad[1] = reinterpret_cast<uintptr_t>(landing->handler) + kTryMarkerSize;
  ResultRelease kind = landing->result;
  RemoveLanding(landing);
  GiveBack(kind, result);
}

const uint8_t* LandingPadAddress() noexcept { return RaiseLandingPad; }

bool ArmLanding(uintptr_t callerFp, const TryMarker* handler, ResultRelease result) noexcept {
  // A record left for this frame belongs to a return that never came.
  Landing* landing = FindLanding(callerFp);
  if (landing == nullptr) {
    if (sLandingCount == kMostLandings) return false;
    landing = &sLandings[sLandingCount++];
  }
  *landing = Landing{callerFp, handler, result};
  return true;
}

const TryMarker* PendingLanding(uintptr_t callerFp) noexcept {
  const Landing* landing = FindLanding(callerFp);
  return landing != nullptr ? landing->handler : nullptr;
}

void ForgetLandings(uintptr_t low, uintptr_t high) noexcept {
  for (uint32_t i = sLandingCount; i-- > 0;) {
    if (sLandings[i].callerFp >= low && sLandings[i].callerFp <= high) RemoveLanding(&sLandings[i]);
  }
}
