// CGPPC register cache: which operands each register holds, allocation by
// empty cache or least recent use, and what survives a call.
#include "codegen/CGPPC.h"

#include "engine/EngineAssert.h"

// Returns 0 when no register holds the operand. A hit also renews the stamp, which moves that
// register to the back of the eviction order.
int32_t CGPPC::FindRegisterHolding(const TacAddr* operand) {
  const bool floatBank = operand->mType.IsFloat();
  const int32_t lowest = floatBank ? kFirstAllocatableFPR : kFirstAllocatableGPR;
  for (int32_t n = kPPCRegisterCount - 1; n >= lowest; --n) {
    RegisterInfo& info = RegisterOf(floatBank, n);
    if (info.mRecordedTacAddrs > 0 && info.HasTacAddr(operand)) {
      info.mStamp = NextStamp();
      return n;
    }
  }
  return 0;
}

int32_t CGPPC::RegisterFor(const TacAddr* operand) {
  int32_t reg = FindRegisterHolding(operand);
  if (reg == 0) reg = AllocateRegister(operand->mType.IsFloat(), kAnyRegister);
  // The load runs even on a hit, since a cached small integer may still need narrowing. For a word
  // already in place it emits nothing, but the register's other records are dropped.
  LoadTacAddr(operand, reg);
  return reg;
}

// The register is marked as written here: whatever it receives, the
// prologue must save it when it is non-volatile, recorded value or not.
int32_t CGPPC::AllocateRegister(bool floatBank, uint32_t mask) {
  // Takes the highest-numbered empty register in the mask, else the one with the oldest stamp:
  // with r31, r30 and r29 full and stamped 9, 4 and 7, it takes r30. The chosen register is
  // returned empty, so a second call may return it again unless the caller claims it, records a
  // value or masks it out.
  const int32_t lowest = floatBank ? kFirstAllocatableFPR : kFirstAllocatableGPR;
  int32_t rDest = -1;
  for (int32_t n = kPPCRegisterCount - 1; n >= lowest; --n) {
    if (!RegisterInMask(n, mask)) continue;
    const RegisterInfo& info = RegisterOf(floatBank, n);
    if (info.mRecordedTacAddrs == 0) {
      rDest = n;
      break;
    }
    if (rDest < 0 || info.mStamp < RegisterOf(floatBank, rDest).mStamp) rDest = n;
  }
  if (!ENGINE_ASSERT(rDest >= 0)) return 0;
  RegisterInfo& chosen = RegisterOf(floatBank, rDest);
  chosen.ForgetAll();
  chosen.mUsed = 1;
  return rDest;
}

void CGPPC::AllocateRegisterPair(int32_t* hiReg, int32_t* loReg, uint32_t mask) {
  if (!ENGINE_ASSERT(hiReg) || !ENGINE_ASSERT(loReg)) return;
  *loReg = AllocateRegister(false, mask);
  *hiReg = AllocateRegister(false, RemoveFromMask(*loReg, mask));
  ENGINE_ASSERT(*hiReg != *loReg);
}

bool CGPPC::RegisterInMask(int32_t reg, uint32_t mask) {
  if (!ENGINE_ASSERT(reg >= 0 and reg < 32)) return false;
  return (mask >> reg) & 1;
}

uint32_t CGPPC::RemoveFromMask(int32_t reg, uint32_t mask) {
  if (!ENGINE_ASSERT(reg >= 0 and reg < 32)) return mask;
  // Bit n stands for register n, so removing r31 clears the top bit.
  return mask & ~(1u << reg);
}

uint32_t CGPPC::RemoveTwoFromMask(int32_t first, int32_t second, uint32_t mask) {
  return RemoveFromMask(second, RemoveFromMask(first, mask));
}

void CGPPC::RecordRegisterValue(RegisterInfo& info, const TacAddr* operand) {
  info.RecordTacAddr(operand);
  info.mStamp = NextStamp();
}

void CGPPC::ClobberRegister(RegisterInfo& info) {
  // Unlike a claim, this leaves the register empty and thus first in line for the next allocation.
  info.ForgetAll();
  info.mUsed = 1;
}

// The nil record makes the register look occupied and most recently used. It is not a lock: enough
// further allocations can still evict it.
void CGPPC::ClaimRegister(int32_t reg) { RecordRegisterValue(GPR(reg), nilTacAddr); }

bool CGPPC::KeepsAcrossCall(const TacAddr* operand) const {
  if (operand->IsConstant()) return true;
  // Constants cannot change, and a stack local is out of a callee's reach unless its address was
  // taken. Globals and object fields are refused.
  if (operand->GetStorageClass() != kStackDataStorage) return false;
  for (const TacAddr* addressed : mAddressedLocals)
    if (addressed == operand) return false;
  return true;
}

void CGPPC::ForgetRegisters(bool keepNonVolatile) {
  for (int32_t n = 0; n < kPPCRegisterCount; ++n) {
    // Float registers are dropped even when non-volatile ones are to be kept; only general
    // registers can carry values over a call.
    mFPRs[n].ForgetAll();
    RegisterInfo& info = mGPRs[n];
    if (!keepNonVolatile || n < kFirstNonVolatileGPR) {
      info.ForgetAll();
      continue;
    }
    // Runs from the last record down, as removing one can shift those after it.
    for (int32_t i = info.mRecordedTacAddrs - 1; i >= 0; --i) {
      const TacAddr* operand = info.GetTacAddr(i);
      if (!KeepsAcrossCall(operand)) info.ForgetTacAddr(operand);
    }
  }
}

void CGPPC::ResetRegisters() {
  for (RegisterInfo* bank : {mGPRs, mFPRs}) {
    for (int32_t n = 0; n < kPPCRegisterCount; ++n) {
      bank[n].ForgetAll();
      bank[n].mUsed = 0;
      // Stamps and counter restart together; an old high stamp left behind would make its register
      // look newer than fresh ones.
      bank[n].mStamp = 0;
    }
  }
  mStampCounter = 0;
}
