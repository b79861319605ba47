// CGPPC calls: the caller's side of the calling convention (arguments in
// r3-r10 and f1-f13, the rest in the parameter area at 24(r1)), the code
// after a call, the call emitters and symbol addresses with their link
// items.
#include "codegen/CGPPC.h"

#include "codegen/Intrinsics.h"
#include "engine/EngineAssert.h"

namespace {

// Link-item kinds this file records.
constexpr uint8_t kCallLink = 0;
constexpr uint8_t kRuntimeCallLink = 16;  // found in the run time only
constexpr uint8_t kSymbolLowLink = 4;
constexpr uint8_t kSymbolHighLink = 5;
constexpr uint8_t kSymbolBaseRelativeLink = 6;

// The routine that calls a code address in r12 in the TOC model.
constexpr const char* kPointerGlueName = "%__ptr_glue";
constexpr int32_t kCallTargetGPR = 12;
// Callees with a variable number of arguments read a whole area this size.
constexpr uint32_t kVariadicArgumentSpace = 0x68;

constexpr int32_t kResultGPR = 3;
constexpr int32_t kResultLowGPR = 4;
constexpr int32_t kResultFPR = 1;

// Scratch registers for arguments that go to memory: r12-r30 and f13-f30,
// clear of the argument registers already loaded.
constexpr uint32_t kSpillGPRs = 0x7FFFF000;
constexpr uint32_t kSpillFPRs = 0x7FFFE000;
// A structure argument's address must survive the loads of r3-r10.
constexpr uint32_t kNonArgumentGPRs = 0x7FFFF800;

int32_t ParameterSlot(uint32_t k) { return kLinkageAreaSize + static_cast<int32_t>(k); }

}  // namespace

void CGPPC::PassArguments(const TacAddr* result) {
  if (!ENGINE_ASSERT(result)) return;
  uint32_t k = 0;
  int32_t floats = 0;
  if (!result->IsConstant() && IsStructureOperand(result)) {
    LoadAddressOf(result, kFirstArgumentGPR);  // the callee fills the structure there
    k = 4;
  }
  for (const TacAddr* argument : mArguments) {
    if (argument->mType.IsFloat()) {
      PassFloatArgument(argument, k, floats++);
    } else if (Is64BitOperand(argument)) {
      PassPairArgument(argument, k);
    } else if (IsStructureOperand(argument)) {
      PassStructureArgument(argument, k);
    } else {
      PassWordArgument(argument, k);
    }
    k += RoundUp4(argument->mType.StorageSize());
    if (k > mArgumentSpace) mArgumentSpace = k;
  }
}

// A float occupies its words of the area but no general register. One past
// the registers is stored in its own size, so a Single fills one word only.
void CGPPC::PassFloatArgument(const TacAddr* argument, uint32_t k, int32_t floatIndex) {
  if (floatIndex < kArgumentFPRCount) {
    LoadTacAddr(argument, kFirstArgumentFPR + floatIndex);
    return;
  }
  const int32_t f = AllocateRegister(true, kSpillFPRs);
  LoadTacAddr(argument, f);
  if (argument->mType.GetMainType() == kReal32Type) {
    Stfs(f, kStackPointer, ParameterSlot(k));
  } else {
    Stfd(f, kStackPointer, ParameterSlot(k));
  }
}

void CGPPC::PassPairArgument(const TacAddr* argument, uint32_t k) {
  const int32_t w = static_cast<int32_t>(k / 4);
  if (w < kArgumentGPRCount - 1) {
    Load64(argument, kFirstArgumentGPR + w, kFirstArgumentGPR + w + 1);
  } else if (w == kArgumentGPRCount - 1) {
    const int32_t lo = AllocateRegister(false, kSpillGPRs);
    Load64(argument, kFirstArgumentGPR + w, lo);
    Stw(lo, kStackPointer, ParameterSlot(k + 4));
  } else {
    int32_t hi = 0;
    int32_t lo = 0;
    AllocateRegisterPair(&hi, &lo, kSpillGPRs);
    Load64(argument, hi, lo);
    Stw(hi, kStackPointer, ParameterSlot(k));
    Stw(lo, kStackPointer, ParameterSlot(k + 4));
  }
}

// Copied word by word from its address: the words in reach of r10 into
// argument registers, the rest through a spill register into the area.
void CGPPC::PassStructureArgument(const TacAddr* argument, uint32_t k) {
  const int32_t p = AllocateRegister(false, kNonArgumentGPRs);
  LoadAddressOf(argument, p);
  const uint32_t size = RoundUp4(argument->mType.StorageSize());
  int32_t spill = 0;
  if ((k + size) / 4 > kArgumentGPRCount - 1) {
    spill = AllocateRegister(false, RemoveFromMask(p, kNonArgumentGPRs));
    ClaimRegister(spill);
  }
  for (uint32_t i = 0; i + 4 <= size; i += 4) {
    const int32_t w = static_cast<int32_t>((k + i) / 4);
    if (w < kArgumentGPRCount) {
      const int32_t reg = kFirstArgumentGPR + w;
      ClobberRegister(GPR(reg));
      Lwz(reg, p, static_cast<int32_t>(i));
      ClaimRegister(reg);
    } else {
      Lwz(spill, p, static_cast<int32_t>(i));
      Stw(spill, kStackPointer, ParameterSlot(k + i));
    }
  }
}

void CGPPC::PassWordArgument(const TacAddr* argument, uint32_t k) {
  const int32_t w = static_cast<int32_t>(k / 4);
  if (w < kArgumentGPRCount) {
    LoadTacAddr(argument, kFirstArgumentGPR + w);
    return;
  }
  const int32_t t = AllocateRegister(false, kSpillGPRs);
  LoadTacAddr(argument, t);
  Stw(t, kStackPointer, ParameterSlot(k));
}

// Locals whose address was taken stay in mAddressedLocals for the whole
// routine: a later call may still write through an address saved earlier.
void CGPPC::AfterCall(const TacAddr* result) {
  Lwz(kBaseRegister, kStackPointer, kSavedBaseOffset);
  ForgetRegisters(true);
  mArguments.clear();
  mSavesLR = true;
  if (!ENGINE_ASSERT(result) || result->IsConstant() || IsStructureOperand(result)) return;
  if (result->mType.IsFloat()) {
    StoreTacAddr(kResultFPR, result);
  } else if (Is64BitOperand(result)) {
    Store64(kResultGPR, kResultLowGPR, result);
  } else {
    StoreTacAddr(kResultGPR, result);
  }
}

void CGPPC::CallIntrinsic(int32_t intrinsic, const TacAddr* result) {
  if (!ENGINE_ASSERT(intrinsic >= 0 && static_cast<uint32_t>(intrinsic) < mIntrinsicLinkNames.size())) {
    mArguments.clear();
    return;
  }
  PassArguments(result);
  AddLocalImport(kRuntimeCallLink, mIntrinsicLinkNames[static_cast<uint32_t>(intrinsic)], 0);
  Bl(0);
  AfterCall(result);
}

// ---- Call emitters

void CGPPC::GenerateArgument(const TacLine& line) {
  if (!ENGINE_ASSERT(line.opA != nilTacAddr)) return;
  mArguments.push_back(line.opA);
}

void CGPPC::GenerateCallIntrinsic(const TacLine& line) {
  if (!ENGINE_ASSERT(line.opA->IsConstant()) || !ENGINE_ASSERT(line.opA->mType == kSInt32Type)) {
    mArguments.clear();
    return;
  }
  const uint32_t functionID = static_cast<uint32_t>(line.opA->GetValue().uSInt32);
  if (!ENGINE_ASSERT(functionID < kQtyIntrinsics) || !ENGINE_ASSERT(mIntrinsicLinkNames.size() > functionID)) {
    mArguments.clear();
    return;
  }
  CallIntrinsic(static_cast<int32_t>(functionID), line.result);
  // These take a variable number of arguments, read from the whole area.
  if (IsArrayCreationIntrinsic(static_cast<int32_t>(functionID))) RaiseArgumentSpace(kVariadicArgumentSpace);
}

void CGPPC::GenerateCallByName(const TacLine& line) {
  if (!ENGINE_ASSERT(line.opA->IsConstant()) ||
      !ENGINE_ASSERT(kStringType == line.opA->mType.GetMainType()) ||
      !ENGINE_ASSERT(line.opA->GetValue().uString.Length() > 0)) {
    mArguments.clear();
    return;
  }
  PassArguments(line.result);
  AddImport(CallsRuntimeEntry(line) ? kRuntimeCallLink : kCallLink, line.opA->GetValue().uString,
            line.opB->GetValue().uString, 0);
  Bl(0);
  AfterCall(line.result);
}

// The TOC model calls through a glue routine that switches r2 to the
// callee's; the position-independent model branches straight to it.
void CGPPC::GenerateCallIndirect(const TacLine& line) {
  PassArguments(line.result);
  LoadTacAddr(line.opA, kCallTargetGPR);
  if (mOptions.mCodeModel == 0) {
    AddLocalImport(kCallLink, QUORstring(kPointerGlueName), 0);
    Bl(0);
  } else if (mOptions.mCodeModel == 1) {
    Mtctr(kCallTargetGPR);
    Bctrl();
  } else {
    ENGINE_ASSERT(0);
  }
  AfterCall(line.result);
}

void CGPPC::GenerateCallIndirectNative(const TacLine& line) {
  GenerateCallIndirect(line);
  RaiseArgumentSpace(kVariadicArgumentSpace);
}

void CGPPC::RaiseArgumentSpace(uint32_t bytes) {
  if (mArgumentSpace < bytes) mArgumentSpace = bytes;
}

// ---- Symbol addresses

void CGPPC::GenerateSymbolAddress(const TacLine& line) {
  if (!ENGINE_ASSERT(line.opA->IsConstant()) || !ENGINE_ASSERT(kStringType == line.opA->mType.GetMainType()))
    return;
  const int32_t r = AllocateRegister(false, kAnyRegister);
  const QUORstring& name = line.opA->GetValue().uString;
  const QUORstring& library = line.opB->GetValue().uString;
  if (mOptions.mCodeModel == 0 && mOptions.mSymbolAddressForm == 0) {
    AddImport(kSymbolLowLink, name, library, 0);
    La(r, kBaseRegister, 0);
  } else if (mOptions.mCodeModel <= 1) {
    AddImport(kSymbolHighLink, name, library, 0);
    Lis(r, 0);
    AddImport(kSymbolLowLink, name, library, 0);
    Ori(r, r, 0);
    if (mOptions.mCodeModel == 0) {
      AddImport(kSymbolBaseRelativeLink, name, library, 0);
      Add(r, kBaseRegister, r);
    }
  } else {
    ENGINE_ASSERT(0);
    return;
  }
  StoreTacAddr(r, line.result);
}
