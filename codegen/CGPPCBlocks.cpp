// CGPPC block copies: a counted loop of 16 bytes per pass, then words,
// a half word and a byte, all through r0.
#include "codegen/CGPPC.h"
#include "engine/EngineAssert.h"

namespace {

constexpr uint32_t kLoopStride = 16;
// From the bdnz back to the loop's first lwz: ten instructions.
constexpr int32_t kLoopBranchBack = -40;

}  // namespace

void CGPPC::CopyBlock(int32_t rDest, int32_t rSrc, uint32_t bytes) {
  if (!ENGINE_ASSERT(rDest != rSrc) || bytes == 0) return;
  if (bytes > kLoopStride) {
    CopyBlockLoop(rDest, rSrc, bytes / kLoopStride);
    bytes %= kLoopStride;
  }
  CopyBlockTail(rDest, rSrc, bytes);
}

// Leaves both address registers advanced past the copied part, so they no
// longer hold what they cached.
void CGPPC::CopyBlockLoop(int32_t rDest, int32_t rSrc, uint32_t iterations) {
  if (!ENGINE_ASSERT(iterations > 0)) return;
  const int32_t counter = AllocateRegister(false, RemoveTwoFromMask(rDest, rSrc, kAnyRegister));
  LoadImmediate(static_cast<int32_t>(iterations), counter);
  Mtctr(counter);
  for (int32_t offset = 0; offset < static_cast<int32_t>(kLoopStride); offset += 4) {
    Lwz(kScratchGPR, rSrc, offset);
    Stw(kScratchGPR, rDest, offset);
  }
  Addi(rDest, rDest, kLoopStride);
  Addi(rSrc, rSrc, kLoopStride);
  Bdnz(kLoopBranchBack);
  ClobberRegister(GPR(counter));
  ClobberRegister(GPR(rDest));
  ClobberRegister(GPR(rSrc));
}

void CGPPC::CopyBlockTail(int32_t rDest, int32_t rSrc, uint32_t bytes) {
  uint32_t offset = 0;
  for (; bytes - offset >= 4; offset += 4) {
    Lwz(kScratchGPR, rSrc, static_cast<int32_t>(offset));
    Stw(kScratchGPR, rDest, static_cast<int32_t>(offset));
  }
  if (bytes - offset >= 2) {
    Lhz(kScratchGPR, rSrc, static_cast<int32_t>(offset));
    Sth(kScratchGPR, rDest, static_cast<int32_t>(offset));
    offset += 2;
  }
  if (bytes - offset == 1) {
    Lbz(kScratchGPR, rSrc, static_cast<int32_t>(offset));
    Stb(kScratchGPR, rDest, static_cast<int32_t>(offset));
    offset += 1;
  }
  ENGINE_ASSERT(offset == bytes);
}
