// CGPPC labels and jumps within one routine: a branch to a defined label
// gets its displacement at once, one to a later label displacement 0 and a
// fix-up that the label patches. Compare-and-branch lines test cr0.
#include "codegen/CGPPC.h"
#include "engine/EngineAssert.h"

namespace {

// BO: branch when the condition bit is 1, or when it is 0.
constexpr int32_t kBranchIfSet = 12;
constexpr int32_t kBranchIfClear = 4;

// cr0 bits
constexpr int32_t kLessThanBit = 0;
constexpr int32_t kEqualBit = 2;

constexpr int32_t kWordSize = 4;

}  // namespace

// Patches and drops the pending branches to label, the others keeping
// their order.
void CGPPC::ResolveFixups(std::vector<LabelPosition>& fixups, int32_t label, uint32_t offset, bool conditional) {
  for (size_t i = fixups.size(); i-- > 0;) {
    if (fixups[i].label != label) continue;
    PatchBranch(fixups[i].offset, offset, conditional);
    fixups.erase(fixups.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

void CGPPC::GenerateLabel(const TacLine& line) {
  if (!ENGINE_ASSERT(line.opA->IsConstant()) || !ENGINE_ASSERT(kSInt32Type == line.opA->mType.GetMainType()))
    return;
  // Control arrives here from other places too.
  ForgetRegisters(false);
  const int32_t label = line.opA->GetValue().uSInt32;
  const uint32_t offset = CodeBufferLength();
  mLabelOffsets.push_back({label, offset});
  ResolveFixups(mCondBranchFixups, label, offset, true);
  ResolveFixups(mBranchFixups, label, offset, false);
}

// The code after an unconditional branch is reached only through a label,
// which empties the register caches, so they stay as they are.
void CGPPC::GenerateJump(const TacLine& line) { B(BranchDisplacement(line.result->GetValue().uSInt32, false)); }

void CGPPC::BranchOnCondition(const TacAddr* label, bool whenSet, int32_t bit) {
  const int32_t displacement = BranchDisplacement(label->GetValue().uSInt32, true);
  if (displacement >= -32768) {
    Bc(whenSet ? kBranchIfSet : kBranchIfClear, bit, displacement);
    return;
  }
  // Too far back for bc: skip over an unconditional branch when the
  // condition does not hold.
  Bc(whenSet ? kBranchIfClear : kBranchIfSet, bit, 2 * kWordSize);
  B(displacement - kWordSize);
}

void CGPPC::CompareAndBranch(const TacLine& line, const char* name, bool isUnsigned, bool whenSet, int32_t bit) {
  if (Is64BitOperation(line)) {
    QUORstring message(name);
    message += " not supported for 64-bit ints";
    ReportInternal(message.CString());
    return;
  }
  CompareWordOperands(line.opA, line.opB, isUnsigned, false);
  BranchOnCondition(line.result, whenSet, bit);
  mSavesCR = true;
}

void CGPPC::GenerateIfEQI(const TacLine& line) { CompareAndBranch(line, "IfEQI", false, true, kEqualBit); }

void CGPPC::GenerateIfNEI(const TacLine& line) { CompareAndBranch(line, "IfNEI", false, false, kEqualBit); }

void CGPPC::GenerateIfLTI(const TacLine& line) { CompareAndBranch(line, "IfLTI", false, true, kLessThanBit); }

void CGPPC::GenerateIfLTU(const TacLine& line) { CompareAndBranch(line, "IfLTU", true, true, kLessThanBit); }
