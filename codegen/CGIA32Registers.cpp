// CGIA32 register cache: schemes, the search for a register that holds an
// operand, the choice of a free or least recently hit register, and claims.
#include "codegen/CGIA32.h"

#include <initializer_list>

#include "engine/EngineAssert.h"

// The scheme is a mask of admissible registers and must not be zero. The preference counts only
// for general registers, and only if the scheme admits it. The register returned has been claimed;
// the caller records what it then puts there.
int32_t CGIA32::AllocateRegister(uint32_t scheme, int32_t preferred) {
  ENGINE_ASSERT(0 != scheme);
  bool xmm = IsXMMScheme(scheme);
  RegisterInfo* bank = Bank(xmm);
  // The preferred register when it holds nothing, else the lowest that
  // holds nothing, else the least recently hit (the lowest of equals).
  if (!xmm && preferred != kNoRegister && RegMatchesScheme(preferred, scheme) &&
      bank[preferred].mRecordedTacAddrs == 0) {
    ClaimRegister(bank[preferred]);
    return preferred;
  }
  // Bits from kRegisterCount up name no register, and left in they would make the scan index past
  // the bank.
  uint32_t admitted = scheme & ((1u << kRegisterCount) - 1);
  int32_t oldest = kNoRegister;
  // Each round clears the lowest set bit: 0b1010 gives register 1, then 3, then ends. The
  // ascending order and the strict compare of stamps let the lower register win a tie.
  for (uint32_t left = admitted; left != 0; left &= left - 1) {
    int32_t r = __builtin_ctz(left);
    if (bank[r].mRecordedTacAddrs == 0) {
      oldest = r;
      break;
    }
    if (oldest == kNoRegister || bank[r].mStamp < bank[oldest].mStamp) oldest = r;
  }
  if (!ENGINE_ASSERT(oldest >= 0 and oldest < kRegisterCount)) return kEAX;
  ClaimRegister(bank[oldest]);
  return oldest;
}

// Looks at the general registers only and claims nothing, so asking costs no cached value;
// kNoRegister means that taking one would evict something.
int32_t CGIA32::FreeRegister(uint32_t scheme) const {
  for (int32_t r = 0; r < kRegisterCount; ++r) {
    if (RegMatchesScheme(r, scheme) && mRegisters[r].mRecordedTacAddrs == 0) return r;
  }
  return kNoRegister;
}

// The line overwrites its own result, so that never counts; a temporary counts only while
// something after the line still needs it.
bool CGIA32::StaysReadable(const TacLine& line, const TacAddr* operand) const {
  if (operand == line.result || operand->IsConstant()) return false;
  return !TemporaryLiveness::IsTemporary(operand) || !mLiveness.DeadAfter(line, operand);
}

void CGIA32::ForgetAll() {
  for (int32_t r = 0; r < kRegisterCount; ++r) {
    mRegisters[r].ForgetAll();
    mXMMRegisters[r].ForgetAll();
  }
}

// With all stamps equal again, AllocateRegister falls back to the lowest admitted register.
void CGIA32::ResetRegisters() {
  for (int32_t r = 0; r < kRegisterCount; ++r) {
    for (RegisterInfo* info : {&mRegisters[r], &mXMMRegisters[r]}) {
      info->ForgetAll();
      info->mUsed = 0;
      info->mStamp = 0;
    }
  }
}

// An operand can be recorded in several registers, so the whole bank is searched; the other bank's
// records stay.
void CGIA32::ForgetOperand(const TacAddr* operand, bool xmm) {
  RegisterInfo* bank = Bank(xmm);
#pragma GCC unroll 8
  for (int32_t r = 0; r < kRegisterCount; ++r) bank[r].ForgetTacAddr(operand);
}

void CGIA32::ForgetOperandsOthersMayWrite() {
  for (RegisterInfo* bank : {mRegisters, mXMMRegisters}) {
    for (int32_t r = 0; r < kRegisterCount; ++r) {
      // The removal moves the last entry down, which is already seen.
      for (int32_t i = bank[r].mRecordedTacAddrs; i-- > 0;) {
        const TacAddr* operand = bank[r].GetTacAddr(i);
        if (!operand->IsConstant() && operand->GetStorageClass() != kStackDataStorage)
          bank[r].ForgetTacAddr(operand);
      }
    }
  }
}

// Intersects register by register: if EAX holds {a, b} here, and on the other path EAX holds {b}
// and ECX {a}, EAX keeps only b.
void CGIA32::KeepCommonOperands(RegisterInfo* into, const RegisterInfo* other) {
#pragma GCC unroll 8
  for (int32_t r = 0; r < kRegisterCount; ++r) {
    // The removal moves the last entry down, which is already seen.
    for (int32_t i = into[r].mRecordedTacAddrs; i-- > 0;) {
      const TacAddr* operand = into[r].GetTacAddr(i);
      if (!other[r].HasTacAddr(operand)) into[r].ForgetTacAddr(operand);
    }
  }
}

// Notes at most one operand per register, the first that qualifies, and emits no code.
CGIA32::SavedValues CGIA32::ValuesToReload(bool othersMayWrite, uint32_t registers) const {
  SavedValues saved;
  for (int32_t r = 0; r < kRegisterCount; ++r) {
    if (!RegMatchesScheme(r, registers & kSelectAnyGPR)) continue;
    const RegisterInfo& info = mRegisters[r];
    for (int32_t k = 0; k < info.mRecordedTacAddrs && saved.held[r] == nullptr; ++k) {
      const TacAddr* operand = info.GetTacAddr(k);
      // When others may write, stack data is passed over, since ForgetOperandsOthersMayWrite
      // leaves its records standing.
      bool reloadable = othersMayWrite ? IsReloadable(operand) && operand->GetStorageClass() != kStackDataStorage
                                       : IsPlainImmediate(operand) || IsReloadable(operand);
      if (reloadable) saved.held[r] = operand;
    }
  }
  return saved;
}

// A register with no saved operand asks for nothing, and extra operands in a register do no harm.
bool CGIA32::HoldsValues(const SavedValues& saved) const {
  for (int32_t r = 0; r < kRegisterCount; ++r) {
    if (saved.held[r] != nullptr && !mRegisters[r].HasTacAddr(saved.held[r])) return false;
  }
  return true;
}

// Emits a load for each saved operand into the register it came from; the one-bit mask, 8 for
// register 3, admits no other.
void CGIA32::ReloadValues(const SavedValues& saved) {
  for (int32_t r = 0; r < kRegisterCount; ++r) {
    const TacAddr* operand = saved.held[r];
    if (operand == nullptr) continue;
    ClaimRegister(r);
    if (operand->IsConstant()) {
      LoadImmediate(r, ValueOf(operand).uSInt32);
    } else {
      LoadFromMemory(operand, r, 1u << r);
    }
    mRegisters[r].RecordTacAddr(operand);
  }
}

// Emits no loads, unlike ReloadValues: the registers must already hold these values when control
// gets here, or later code would read wrong ones.
void CGIA32::RecordValues(const SavedValues& saved) {
  for (int32_t r = 0; r < kRegisterCount; ++r) {
    RegisterInfo& info = mRegisters[r];
    if (saved.held[r] != nullptr && !info.HasTacAddr(saved.held[r])) info.RecordTacAddr(saved.held[r]);
  }
}
