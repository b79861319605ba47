// CGPPC branch fix-ups: displacements to labels, the patching of branches
// written before their label was defined, and branch islands that relay
// far conditional branches through an unconditional one.
#include "codegen/CGPPC.h"

#include "engine/EngineAssert.h"

int32_t CGPPC::BranchDisplacement(int32_t label, bool conditional) {
  const uint32_t here = CodeBufferLength();
  for (const LabelPosition& defined : mLabelOffsets) {
    if (defined.label != label) continue;
    const int32_t displacement = static_cast<int32_t>(defined.offset - here);
    ENGINE_ASSERT(displacement < 32768);
    return displacement;
  }
  (conditional ? mCondBranchFixups : mBranchFixups).push_back({label, here});
  return 0;
}

// The displacement field of a pending branch is still 0, so ORing sets it.
void CGPPC::PatchBranch(uint32_t branchOffset, uint32_t target, bool conditional) {
  const uint32_t displacement = target - branchOffset;
  uint32_t field = 0;
  if (conditional) {
    if (!ENGINE_ASSERT(displacement < 32768)) return;
    field = displacement & 0xFFFC;
  } else {
    if (!ENGINE_ASSERT(displacement < 33554431)) return;
    field = displacement & 0x03FFFFFC;
  }
  if (!ENGINE_ASSERT(0 == (displacement & 0x00000003))) return;
  PatchWord(branchOffset, ReadWord(branchOffset) | field);
}

// The newest far branch first; the next line's check takes the next one.
void CGPPC::CheckBranchIslands() {
  const uint32_t here = CodeBufferLength();
  for (uint32_t i = static_cast<uint32_t>(mCondBranchFixups.size()); i-- > 0;) {
    if (here - mCondBranchFixups[i].offset >= kBranchIslandThreshold) {
      MakeBranchIsland(i);
      return;
    }
  }
}

// The conditional branch is sent to an unconditional one, which waits for
// the label with the 26-bit reach; code falling through jumps over it.
void CGPPC::MakeBranchIsland(uint32_t index) {
  if (!ENGINE_ASSERT(index < mCondBranchFixups.size())) return;
  const LabelPosition pending = mCondBranchFixups[index];
  B(8);
  const uint32_t island = CodeBufferLength();
  PatchBranch(pending.offset, island, true);
  mCondBranchFixups.erase(mCondBranchFixups.begin() + index);
  mBranchFixups.push_back({pending.label, island});
  B(0);
}
