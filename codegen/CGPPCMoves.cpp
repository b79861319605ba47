// CGPPC data movement: moves, zero fills, byte swaps and taking an
// operand's address.
#include "codegen/CGPPC.h"
#include "engine/EngineAssert.h"
#include "frontend/ParseStart.h"

namespace {

// Bytes cleared in one pass of the loop: eight stw of four bytes each. kClearBranchBack counts
// those stores plus the addi, so the two constants have to change together.
constexpr uint32_t kClearStride = 32;
// From the bdnz back to the loop's first stw: nine instructions.
constexpr int32_t kClearBranchBack = -36;

}  // namespace

void CGPPC::GenerateNop(const TacLine&) { Nop(); }

// Assignments turn a dropped Unlock into this line: nothing to write.
void CGPPC::GenerateNoCode(const TacLine&) {}

void CGPPC::GenerateMove(const TacLine& line) {
  if (!ENGINE_ASSERT(!line.result->IsConstant())) return;
  if (Is64BitOperation(line)) {
    int32_t hi = 0;
    int32_t lo = 0;
    Load64IntoNewRegisters(line.opA, &hi, &lo);
    Store64(hi, lo, line.result);
  } else if (IsStructureOperation(line)) {
    const int32_t rDest = AddressIntoNewRegister(line.result);
    const int32_t rSrc = AddressIntoNewRegister(line.opA);
    CopyBlock(rDest, rSrc, line.result->mType.StorageSize());
  } else {
    // RegisterFor leaves the register recorded for opA alone, and the store then records the
    // result there too. After b = a on words, a later read of b finds that register and emits no
    // load.
    StoreTacAddr(RegisterFor(line.opA), line.result);
  }
}

void CGPPC::GenerateClear(const TacLine& line) {
  if (!ENGINE_ASSERT(line.result != nilTacAddr) || !ENGINE_ASSERT(not line.result->IsConstant())) return;
  if (IsStructureOperation(line)) {
    ClearBlock(line.result);
  } else if (line.result->mType.IsFloat()) {
    StoreTacAddr(RegisterFor(gDoubleZero), line.result);
  } else if (Is64BitOperand(line.result)) {
    int32_t hi = 0;
    int32_t lo = 0;
    Load64IntoNewRegisters(gIntZero, &hi, &lo);
    Store64(hi, lo, line.result);
  } else {
    StoreTacAddr(RegisterFor(gIntZero), line.result);
  }
}

// Emits a store loop for whole strides, then single stores for the rest. For 70 bytes the loop
// runs twice and moves the address up by 64; the tail of 6 is a stw at 0 and a sth at 4. A block
// of 32 bytes or fewer has no loop, and its stores start at the original address.
void CGPPC::ClearBlock(const TacAddr* dest) {
  const int32_t address = AddressIntoNewRegister(dest);
  const int32_t zero = AllocateRegister(false, RemoveFromMask(address, kAnyRegister));
  ClobberRegister(GPR(zero));
  uint32_t bytes = dest->mType.StorageSize();
  if (bytes > kClearStride) {
    const uint32_t iterations = bytes / kClearStride;
    if (!ENGINE_ASSERT(iterations > 0)) return;
    LoadImmediate(static_cast<int32_t>(iterations), zero);
    Mtctr(zero);
    // The same register first carries the loop count, so it can be zeroed only after mtctr. The
    // branch lands on the first stw, past this xor.
    Xor(zero, zero, zero);
    for (int32_t offset = 0; offset < static_cast<int32_t>(kClearStride); offset += 4) Stw(zero, address, offset);
    Addi(address, address, kClearStride);
    Bdnz(kClearBranchBack);
    // The addi has moved the address past the cleared strides, so the register no longer holds the
    // address of dest.
    ClobberRegister(GPR(address));
    bytes %= kClearStride;
  } else {
    Xor(zero, zero, zero);
  }
  uint32_t offset = 0;
  for (; bytes - offset >= 4; offset += 4) Stw(zero, address, static_cast<int32_t>(offset));
  if (bytes - offset >= 2) {
    Sth(zero, address, static_cast<int32_t>(offset));
    offset += 2;
  }
  if (bytes - offset == 1) {
    Stb(zero, address, static_cast<int32_t>(offset));
    offset += 1;
  }
  ENGINE_ASSERT(offset == bytes);
}

// The displacement goes through li so that lhbrx/lwbrx can take it; that li
// is the instruction OperandAddress records.
void CGPPC::GenerateSwapBytes(const TacLine& line) {
  if (!ENGINE_ASSERT(line.opA != nilTacAddr) || !ENGINE_ASSERT(line.result != nilTacAddr) ||
      !ENGINE_ASSERT(line.opA->mType == line.result->mType) ||
      !ENGINE_ASSERT(not line.opA->mType.RefCounted()))
    return;
  const uint32_t size = line.opA->mType.StorageSize();
  if (size == 2 || size == 4) {
    SwapWord(line, size);
  } else if (size == 8) {
    SwapDoubleWord(line);
  } else {
    ReportInternal("illegal swap size");
    return;
  }
  // The memory changed behind the cache.
  const bool floatBank = line.result->mType.IsFloat();
  // The swap runs through general registers even for a float type, so stale copies are looked up
  // in the bank the type selects. Each pass removes one register's record until none is left.
  for (int32_t reg = FindRegisterHolding(line.result); reg != 0; reg = FindRegisterHolding(line.result))
    RegisterOf(floatBank, reg).ForgetTacAddr(line.result);
}

void CGPPC::SwapWord(const TacLine& line, uint32_t size) {
  const int32_t reg = AllocateRegister(false, kAnyRegister);
  ClaimRegister(reg);
  int32_t rBase = 0;
  int32_t disp = 0;
  OperandAddress(line.opA, &rBase, &disp);
  // If the object base were loaded into reg, the li below would destroy it before the load uses
  // it. The claim above steers the allocator away from reg.
  if (!ENGINE_ASSERT(rBase != reg)) return;
  Li(reg, disp);
  if (size == 2) {
    Lhbrx(reg, rBase, reg);
  } else {
    Lwbrx(reg, rBase, reg);
  }
  OperandAddress(line.result, &rBase, &disp);
  if (size == 2) {
    Sth(reg, rBase, disp);
  } else {
    Stw(reg, rBase, disp);
  }
}

// Reverses each half on loading and exchanges the halves on storing. Bytes 01 02 03 04 05 06 07 08
// load as rH = 04030201 and rL = 08070605, and are stored as 08 07 06 05 04 03 02 01. Both loads
// come before the first store, so operand and result may be the same variable.
void CGPPC::SwapDoubleWord(const TacLine& line) {
  int32_t rH = 0;
  int32_t rL = 0;
  AllocateRegisterPair(&rH, &rL, kAnyRegister);
  const int32_t rOff = AllocateRegister(false, RemoveTwoFromMask(rH, rL, kAnyRegister));
  if (!ENGINE_ASSERT(rOff != rH) || !ENGINE_ASSERT(rOff != rL)) return;
  for (int32_t reg : {rH, rL, rOff}) ClaimRegister(reg);
  int32_t rBase = 0;
  int32_t disp = 0;
  OperandAddress(line.opA, &rBase, &disp);
  if (!ENGINE_ASSERT(rBase != rH and rBase != rL and rBase != rOff)) return;
  Li(rOff, disp);
  Lwbrx(rH, rBase, rOff);
  Addi(rOff, rOff, 4);
  Lwbrx(rL, rBase, rOff);
  OperandAddress(line.result, &rBase, &disp);
  if (!ENGINE_ASSERT(rBase != rH and rBase != rL and rBase != rOff)) return;
  Stw(rL, rBase, disp);
  // Asked for again because a global or frame displacement is patched per instruction, and the
  // second stw needs its own record.
  OperandAddress(line.result, &rBase, &disp);
  Stw(rH, rBase, disp + 4);
}

void CGPPC::GenerateAddressOf(const TacLine& line) {
  StoreTacAddr(AddressIntoNewRegister(line.opA), line.result);
  // From here on KeepsAcrossCall rejects this operand, since a callee or a write through the
  // pointer could change it behind the cache.
  mAddressedLocals.push_back(line.opA);
}
