// CGPPC memory reached through pointers: Peek reads a value at a pointer
// plus an optional offset, Poke writes one there.
#include "codegen/CGPPC.h"
#include "engine/EngineAssert.h"

namespace {

bool HasOffset(const TacAddr* offset) { return offset != nilTacAddr; }

}  // namespace

// One access at pointer p: the indexed form with base 0 when there is no
// offset, the D form for a small constant offset, else the indexed form
// with the offset's register.
void CGPPC::EmitPointerAccess(ThreeRegisterOp dForm, ThreeRegisterOp xForm, int32_t reg, int32_t p,
                              const TacAddr* offset) {
  if (!HasOffset(offset)) {
    (this->*xForm)(reg, 0, p);
  } else if (IsSmallConstant(offset)) {
    (this->*dForm)(reg, p, offset->GetValue().uSInt32);
  } else {
    (this->*xForm)(reg, RegisterFor(offset), p);
  }
}

// Adds the offset to the pointer register ahead of a block copy; true when
// the pointer register changed.
bool CGPPC::AddOffsetToPointer(int32_t p, const TacAddr* offset, int32_t rOther) {
  if (!HasOffset(offset)) return false;
  if (IsSmallConstant(offset)) {
    Addi(p, p, offset->GetValue().uSInt32);
    return true;
  }
  const int32_t rOffset = RegisterFor(offset);
  ENGINE_ASSERT(rOffset != p and rOffset != rOther);
  Add(p, rOffset, p);
  return true;
}

void CGPPC::GeneratePeek(const TacLine& line) {
  const int32_t p = RegisterFor(line.opA);
  if (Is64BitOperand(line.result)) {
    PeekPair(line, p);
  } else if (IsStructureOperand(line.result)) {
    const int32_t rDest = AddressIntoNewRegister(line.result);
    const uint32_t size = line.result->mType.StorageSize();
    const bool moved = AddOffsetToPointer(p, line.opB, rDest);
    CopyBlock(rDest, p, size);
    if (moved || size > 16) ClobberRegister(GPR(p));
  } else {
    PeekValue(line, p);
  }
}

// The pair stays claimed while the offset is loaded, so the offset cannot
// land in either register.
void CGPPC::PeekPair(const TacLine& line, int32_t p) {
  int32_t hi = 0;
  int32_t lo = 0;
  AllocateRegisterPair(&hi, &lo, RemoveFromMask(p, kAnyRegister));
  ClaimRegister(hi);
  ClaimRegister(lo);
  if (!HasOffset(line.opB)) {
    Lwzx(hi, 0, p);
    Lwz(lo, p, 4);
  } else {
    const int32_t o = RegisterFor(line.opB);
    Lwzux(hi, o, p);  // o becomes the address
    Lwz(lo, o, 4);
    ClobberRegister(GPR(o));
  }
  Store64(hi, lo, line.result);
}

void CGPPC::PeekValue(const TacLine& line, int32_t p) {
  const bool floatBank = line.result->mType.IsFloat();
  const int32_t r = AllocateRegister(floatBank, kAnyRegister);
  if (!floatBank) ClaimRegister(r);
  switch (line.result->mType.GetMainType()) {
    case kBooleanType:
      EmitPointerAccess(&PPCOpWriter::Lbz, &PPCOpWriter::Lbzx, r, p, line.opB);
      // 0 or 1: the EQ bit of cr0, inverted.
      Cmpwi(0, r, 0);
      Mfcr(r);
      Rlwinm(r, r, 3, 31, 31);
      Xori(r, r, 1);
      mSavesCR = true;
      break;
    case kUInt8Type:
      Xor(r, r, r);
      EmitPointerAccess(&PPCOpWriter::Lbz, &PPCOpWriter::Lbzx, r, p, line.opB);
      break;
    case kSInt8Type:
      EmitPointerAccess(&PPCOpWriter::Lbz, &PPCOpWriter::Lbzx, r, p, line.opB);
      Extsb(r, r);
      break;
    case kUInt16Type:
      Xor(r, r, r);
      EmitPointerAccess(&PPCOpWriter::Lhz, &PPCOpWriter::Lhzx, r, p, line.opB);
      break;
    case kSInt16Type:
      EmitPointerAccess(&PPCOpWriter::Lhz, &PPCOpWriter::Lhzx, r, p, line.opB);
      Extsh(r, r);
      break;
    case kReal32Type:
      EmitPointerAccess(&PPCOpWriter::Lfs, &PPCOpWriter::Lfsx, r, p, line.opB);
      break;
    case kReal64Type:
      EmitPointerAccess(&PPCOpWriter::Lfd, &PPCOpWriter::Lfdx, r, p, line.opB);
      break;
    default:
      if (!IsWordOperandType(line.result->mType.GetMainType())) {
        ReportInternal("peek unknown datatype");
        return;
      }
      EmitPointerAccess(&PPCOpWriter::Lwz, &PPCOpWriter::Lwzx, r, p, line.opB);
      break;
  }
  StoreTacAddr(r, line.result);
}

void CGPPC::GeneratePoke(const TacLine& line) {
  if (Is64BitOperand(line.opA)) {
    PokePair(line);
  } else if (IsStructureOperand(line.opA)) {
    const int32_t p = RegisterFor(line.result);
    const int32_t rSrc = AddressIntoNewRegister(line.opA);
    const uint32_t size = line.opA->mType.StorageSize();
    const bool moved = AddOffsetToPointer(p, line.opB, rSrc);
    CopyBlock(p, rSrc, size);
    if (moved || size > 16) ClobberRegister(GPR(p));
  } else if (!PokeValue(line)) {
    return;
  }
  ForgetAliasedOperands();
}

void CGPPC::PokePair(const TacLine& line) {
  int32_t hi = 0;
  int32_t lo = 0;
  Load64IntoNewRegisters(line.opA, &hi, &lo);
  const int32_t p = RegisterFor(line.result);
  if (!HasOffset(line.opB)) {
    Stwx(hi, 0, p);
    Stw(lo, p, 4);
  } else {
    const int32_t o = RegisterFor(line.opB);
    Stwux(hi, o, p);  // o becomes the address
    Stw(lo, o, 4);
    ClobberRegister(GPR(o));
  }
}

bool CGPPC::PokeValue(const TacLine& line) {
  ThreeRegisterOp dForm = &PPCOpWriter::Stw;
  ThreeRegisterOp xForm = &PPCOpWriter::Stwx;
  switch (line.opA->mType.GetMainType()) {
    case kBooleanType:
    case kSInt8Type:
    case kUInt8Type:
      dForm = &PPCOpWriter::Stb;
      xForm = &PPCOpWriter::Stbx;
      break;
    case kSInt16Type:
    case kUInt16Type:
      dForm = &PPCOpWriter::Sth;
      xForm = &PPCOpWriter::Sthx;
      break;
    case kReal32Type:
      dForm = &PPCOpWriter::Stfs;
      xForm = &PPCOpWriter::Stfsx;
      break;
    case kReal64Type:
      dForm = &PPCOpWriter::Stfd;
      xForm = &PPCOpWriter::Stfdx;
      break;
    default:
      if (!IsWordOperandType(line.opA->mType.GetMainType())) {
        ReportInternal("poke of unknown datatype");
        return false;
      }
      break;
  }
  const int32_t v = RegisterFor(line.opA);
  EmitPointerAccess(dForm, xForm, v, RegisterFor(line.result), line.opB);
  return true;
}

// A pointer may reach any global, object field or local whose address was
// taken; their cached copies are stale after a write through it.
void CGPPC::ForgetAliasedOperands() {
  for (RegisterInfo* bank : {mGPRs, mFPRs}) {
    for (int32_t n = 0; n < kPPCRegisterCount; ++n) {
      RegisterInfo& info = bank[n];
      for (int32_t i = info.mRecordedTacAddrs - 1; i >= 0; --i) {
        const TacAddr* operand = info.GetTacAddr(i);
        if (!KeepsAcrossCall(operand)) info.ForgetTacAddr(operand);
      }
    }
  }
}
