// CGPPC operands: loading and storing by type and storage class, operand
// addresses with their global and frame references, and constants.
#include <cstring>

#include "codegen/CGPPC.h"
#include "engine/EngineAssert.h"

namespace {

// Link-item kinds this file records.
constexpr uint8_t kGlobalDataLink = 2;
constexpr uint8_t kStringLowLink = 9;
constexpr uint8_t kStringHighLink = 10;

constexpr int32_t kSmallestImmediate = -32767;
constexpr int32_t kLargestImmediate = 32767;

}  // namespace

// ---- Loads and stores

void CGPPC::LoadTacAddr(const TacAddr* operand, int32_t reg) {
  // Emits code that puts the operand's value into reg, taking it from a register that caches it,
  // from a constant or from memory, in that order. On success reg is recorded as holding this
  // operand and nothing else.
  const bool floatBank = operand->mType.IsFloat();
  const MainType type = operand->mType.GetMainType();
  const int32_t r = FindRegisterHolding(operand);
  if (r != 0) {
    if (floatBank) {
      if (r != reg) Fmr(reg, r);
    } else if (type == kSInt8Type) {
      // Small integers are narrowed even when r is reg, because StoreTacAddr caches the source
      // register as it stands while memory gets only the low bits. If 300 was stored to a UInt8,
      // the register still holds 0x12C, and the mask with 0xFF yields 44, the value in memory.
      Extsb(reg, r);
    } else if (type == kUInt8Type) {
      AndiDot(reg, r, 0xFF);
    } else if (type == kSInt16Type) {
      Extsh(reg, r);
    } else if (type == kUInt16Type) {
      AndiDot(reg, r, 0xFFFF);
    } else if (r != reg) {
      Mr(reg, r);
    }
  } else if (operand->IsConstant()) {
    LoadConstant(operand, reg);
  } else {
    const OperandCategory category = OperandCategoryOf(type);
    if (category == OperandCategory::kEightByte) {
      ReportInternal("Don't use LoadTacAddr for a 64-bit int on a 32-bit machine");
      return;
    }
    if (category == OperandCategory::kStructure || category == OperandCategory::kOther) {
      ReportInternalType("No load support for datatype ", operand->mType);
      return;
    }
    int32_t base = 0;
    int32_t disp = 0;
    OperandAddress(operand, &base, &disp);
    switch (type) {
      case kBooleanType:
      case kUInt8Type:
        Lbz(reg, base, disp);
        break;
      case kSInt8Type:
        Lbz(reg, base, disp);
        Extsb(reg, reg);
        break;
      case kSInt16Type:
        Lhz(reg, base, disp);
        Extsh(reg, reg);
        break;
      case kUInt16Type:
        Lhz(reg, base, disp);
        break;
      case kReal32Type:
        Lfs(reg, base, disp);
        break;
      case kReal64Type:
        Lfd(reg, base, disp);
        break;
      default:
        Lwz(reg, base, disp);
        break;
    }
  }
  RegisterInfo& target = RegisterOf(floatBank, reg);
  // Whatever else reg cached is dropped, as the load or the narrowing may have changed the
  // register.
  target.ForgetAll();
  RecordRegisterValue(target, operand);
}

// fadd and friends compute a Single in double precision; only stfs rounds
// it. A register whose cached operands are all Single already holds a
// single-precision value, so it may cache the destination too.
bool CGPPC::SingleValueIsRounded(const RegisterInfo& source) const {
  // A register with no records gives no proof of rounding, as when arithmetic has just filled it.
  // The caller then leaves the destination uncached, and a later read fetches the rounded value
  // from memory.
  if (source.mRecordedTacAddrs == 0) return false;
  for (int32_t i = 0; i < source.mRecordedTacAddrs; ++i)
    if (source.GetTacAddr(i)->mType.GetMainType() != kReal32Type) return false;
  return true;
}

void CGPPC::StoreTacAddr(int32_t rSource, const TacAddr* dest) {
  // rSource is a register number in the bank chosen by the type of dest. The value is written to
  // memory at once, so an evicted register never needs spilling.
  if (!ENGINE_ASSERT(rSource >= 0 && rSource < 32) || !ENGINE_ASSERT(!dest->IsConstant())) return;
  const bool floatBank = dest->mType.IsFloat();
  const MainType type = dest->mType.GetMainType();
  if (OperandCategoryOf(type) == OperandCategory::kEightByte) {
    ReportInternal("Don't use StoreTacAddr for a 64-bit int on a 32-bit machine");
    return;
  }
  if (type == kNoType || type == kUnnamedNumericType || type == kStructureType || type == kNamedType) {
    ReportInternalType("unstorable type ", dest->mType);
    return;
  }
  // Older copies of dest are out of date after this store. The whole register record goes, which
  // at worst costs a reload of its other operands.
  for (RegisterInfo& info : floatBank ? mFPRs : mGPRs)
    if (info.HasTacAddr(dest)) info.ForgetAll();
  RegisterInfo& source = RegisterOf(floatBank, rSource);
  // Recording comes before OperandAddress on purpose: it gives a general source register a fresh
  // stamp, so loading an object base there picks another register.
  if (type != kReal32Type || SingleValueIsRounded(source)) RecordRegisterValue(source, dest);

  int32_t base = 0;
  int32_t disp = 0;
  OperandAddress(dest, &base, &disp);
  switch (type) {
    case kBooleanType:
    case kSInt8Type:
    case kUInt8Type:
      Stb(rSource, base, disp);
      break;
    case kSInt16Type:
    case kUInt16Type:
      Sth(rSource, base, disp);
      break;
    case kReal32Type:
      Stfs(rSource, base, disp);
      break;
    case kReal64Type:
      Stfd(rSource, base, disp);
      break;
    default:
      Stw(rSource, base, disp);
      break;
  }
}

// ---- Addresses

void CGPPC::OperandAddress(const TacAddr* value, int32_t* rDest, int32_t* offset) {
  // Yields a base register and displacement for the very next instruction. Global and stack
  // operands also leave a record at the current code position, so a caller must emit the access
  // straight after this call and call again for a second access. An object operand may emit a load
  // of its base first.
  if (!ENGINE_ASSERT(value) || !ENGINE_ASSERT(not value->IsConstant()) || !ENGINE_ASSERT(rDest) ||
      !ENGINE_ASSERT(offset))
    return;
  switch (value->GetStorageClass()) {
    case kGlobalDataStorage:
      *rDest = kBaseRegister;
      *offset = 0;
      RecordGlobalReference(value);
      break;
    case kStackDataStorage:
      *rDest = kStackPointer;
      *offset = value->GetOffset() + kLinkageAreaSize;
      RecordFrameReference();
      break;
    case kObjectDataStorage:
      *rDest = ObjectBaseRegister();
      *offset = value->GetOffset() + mObjectBaseOffset;
      break;
    default:
      ENGINE_ASSERT(0);
      *rDest = kStackPointer;
      *offset = 0;
      break;
  }
}

// The linker patches the displacement of the next instruction; the unit
// learns of every global it must allocate.
void CGPPC::RecordGlobalReference(const TacAddr* value) {
  AddLocalImport(kGlobalDataLink, value->GetName(), 0);
  if (!ENGINE_ASSERT(mCode)) return;
  NoteGlobal(value);
}

// The routine's end adds the outgoing parameter area to the displacement.
void CGPPC::RecordFrameReference() { mFrameReferences.push_back(CodeBufferLength()); }

// This can allocate a register and evict the least recently used one. Callers that hold a value
// the cache does not know of must claim its register first.
int32_t CGPPC::ObjectBaseRegister() { return RegisterFor(mObjectBase); }

void CGPPC::LoadAddressOf(const TacAddr* value, int32_t reg) {
  if (!ENGINE_ASSERT(value) || !ENGINE_ASSERT(not value->IsConstant())) return;
  // The old records go before the address is worked out, so an object base cached in reg is not
  // picked up from there. The claim stays afterwards, because reg then holds an address and not
  // the value of an operand.
  GPR(reg).ForgetAll();
  ClaimRegister(reg);
  if (value->GetStorageClass() == kObjectDataStorage && !ENGINE_ASSERT(nilTacAddr != mObjectBase)) return;
  int32_t base = 0;
  int32_t disp = 0;
  OperandAddress(value, &base, &disp);
  La(reg, base, disp);
}

int32_t CGPPC::AddressIntoNewRegister(const TacAddr* operand) {
  const int32_t reg = AllocateRegister(false, kAnyRegister);
  LoadAddressOf(operand, reg);
  return reg;
}

// ---- Constants

bool CGPPC::IsSmallConstant(const TacAddr* operand) {
  if (!operand->IsConstant()) return false;
  const int32_t value = operand->GetValue().uSInt32;
  return value >= kSmallestImmediate && value <= kLargestImmediate;
}

// -32768 would fit li too, but stays with lis/ori.
void CGPPC::LoadImmediate(int32_t value, int32_t reg) {
  if (value >= kSmallestImmediate && value <= kLargestImmediate) {
    Li(reg, value);
    return;
  }
  // ori does not extend the sign, so the high half needs no correction. For 100000, or 0x186A0,
  // this is lis 1 and ori 0x86A0; for -40000 it is lis -1 and ori 0x63C0.
  Lis(reg, value >> 16);
  Ori(reg, reg, value & 0xFFFF);
}

// Builds one word of a float constant in r0 and parks it below the stack
// pointer.
void CGPPC::LoadFloatConstantWord(uint32_t word, int32_t scratchOffset) {
  Lis(kScratchGPR, static_cast<int32_t>(word >> 16));
  // lis already leaves the low half zero, so the ori is needed only when that half has bits set.
  if ((word & 0xFFFF) != 0) Ori(kScratchGPR, kScratchGPR, static_cast<int32_t>(word & 0xFFFF));
  Stw(kScratchGPR, kStackPointer, scratchOffset);
}

void CGPPC::LoadStringConstant(const QUORstring& text, int32_t reg) {
  if (text.Length() == 0) {
    Xor(reg, reg, reg);  // the nil string
    return;
  }
  if (mOptions.mStringAddressing == 0) {
    AddLocalImport(kStringLowLink, text, 0);
    Lwz(reg, kBaseRegister, 0);
    return;
  }
  // Each link item must directly precede the instruction it patches, so the high item goes before
  // lis and the low item before ori. The zeros are placeholders for the two halves of the offset.
  AddLocalImport(kStringHighLink, text, 0);
  Lis(kScratchGPR, 0);
  AddLocalImport(kStringLowLink, text, 0);
  Ori(kScratchGPR, kScratchGPR, 0);
  if (mOptions.mCodeModel == 0) {
    // r0 has to be the second index operand here, since in the first position lwzx reads it as the
    // number zero. This model loads the string pointer from the computed address, while the next
    // one takes the computed address itself as the pointer.
    Lwzx(reg, kBaseRegister, kScratchGPR);
  } else if (mOptions.mCodeModel == 1) {
    Add(reg, kBaseRegister, kScratchGPR);
  } else {
    ENGINE_ASSERT(0);
  }
}

void CGPPC::LoadConstant(const TacAddr* value, int32_t reg) {
  if (!ENGINE_ASSERT(value)) return;
  const ConstantValue& constant = value->GetValue();
  const MainType type = value->mType.GetMainType();
  if (type == kBooleanType || type == kNilType || (IsWordOperandType(type) && type != kStringType)) {
    LoadImmediate(constant.uSInt32, reg);
  } else if (type == kReal32Type) {
    LoadFloatConstantWord(static_cast<uint32_t>(constant.uSInt32), kScratchLowWord);
    Lfs(reg, kStackPointer, kScratchLowWord);
  } else if (type == kReal64Type) {
    // Zero is tested by its bits, so -0.0 keeps its sign.
    if (constant.uSInt32 == 0 && constant.uHighWord == 0) {
      Xor(kScratchGPR, kScratchGPR, kScratchGPR);
      Stw(kScratchGPR, kStackPointer, kScratchHighWord);
      Stw(kScratchGPR, kStackPointer, kScratchLowWord);
    } else {
      // lfd reads eight bytes starting at the high word, so the two scratch slots must be adjacent
      // with the high word first. For 1.5 the words are 0x3FF80000 and 0, and neither needs an
      // ori.
      LoadFloatConstantWord(constant.uHighWord, kScratchHighWord);
      LoadFloatConstantWord(static_cast<uint32_t>(constant.uSInt32), kScratchLowWord);
    }
    Lfd(reg, kStackPointer, kScratchHighWord);
  } else if (type == kStringType) {
    LoadStringConstant(constant.uString, reg);
  } else {
    ENGINE_ASSERT(0);
  }
}

// ---- 64-bit pairs

void CGPPC::Load64(const TacAddr* source, int32_t hi, int32_t lo) {
  if (!ENGINE_ASSERT(source->mType.IsInteger() or kCurrencyType == source->mType.GetMainType())) return;
  // Both registers are overwritten: drop what they cached first, so the
  // source is not found in a register this sequence has already changed.
  GPR(hi).ForgetAll();
  GPR(lo).ForgetAll();
  ClaimRegister(hi);
  ClaimRegister(lo);
  // A narrower source is widened. For an unsigned one hi is simply zero; for a signed one hi is
  // filled with the sign of lo after the load, so -5 gives lo = 0xFFFFFFFB and hi = 0xFFFFFFFF.
  if (!Is64BitOperand(source)) {
    const bool isSigned = source->mType.IsSigned();
    if (!isSigned) Xor(hi, hi, hi);
    LoadTacAddr(source, lo);
    if (isSigned) Srawi(hi, lo, 31);
  } else if (source->IsConstant()) {
    const uint32_t low = static_cast<uint32_t>(source->GetValue().uSInt32);
    const uint32_t high = source->GetValue().uHighWord;
    Lis(lo, static_cast<int32_t>(low >> 16));
    Ori(lo, lo, static_cast<int32_t>(low & 0xFFFF));
    Lis(hi, static_cast<int32_t>(high >> 16));
    Ori(hi, hi, static_cast<int32_t>(high & 0xFFFF));
  } else {
    int32_t base = 0;
    int32_t disp = 0;
    OperandAddress(source, &base, &disp);
    Lwz(hi, base, disp);
    // The second lwz has its own displacement to patch, so the address is requested again. The
    // high word is at the lower address.
    OperandAddress(source, &base, &disp);
    Lwz(lo, base, disp + 4);
  }
  // LoadTacAddr may have recorded the source in lo. Both registers end up merely claimed, because
  // a pair is not cached under an operand.
  for (int32_t reg : {hi, lo}) {
    GPR(reg).ForgetAll();
    ClaimRegister(reg);
  }
}

void CGPPC::Load64IntoNewRegisters(const TacAddr* source, int32_t* hi, int32_t* lo) {
  AllocateRegisterPair(hi, lo, kAnyRegister);
  Load64(source, *hi, *lo);
}

void CGPPC::Store64(int32_t hi, int32_t lo, const TacAddr* dest) {
  if (!ENGINE_ASSERT(dest) ||
      !ENGINE_ASSERT(dest->mType.IsInteger() or kCurrencyType == dest->mType.GetMainType()))
    return;
  if (!Is64BitOperand(dest)) {
    // A narrower destination takes just the low word, cut further by the store for its type:
    // 0x100000005 stored to a 32-bit integer becomes 5.
    StoreTacAddr(lo, dest);
    return;
  }
  if (!ENGINE_ASSERT(not dest->IsConstant())) return;
  // Loading an object base in between must not take either register.
  ClaimRegister(hi);
  ClaimRegister(lo);
  int32_t base = 0;
  int32_t disp = 0;
  OperandAddress(dest, &base, &disp);
  Stw(hi, base, disp);
  OperandAddress(dest, &base, &disp);
  Stw(lo, base, disp + 4);
}
