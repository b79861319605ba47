// CGPPC routine frames: FunctionEntry opens a routine, Parameter lines take
// the incoming arguments from their registers or the caller's parameter
// area, and FunctionBody (MainBody alike) loads the return value, fixes the
// frame displacements, writes the prologue in front of the body and the
// epilogue behind it.
//
// Frame from r1 after the prologue: linkage area (back chain, CR and LR
// save words for callees, two reserved words, saved r2 at 20), outgoing
// parameter area of mArgumentSpace bytes, locals, saved FPRs, saved GPRs up
// to the caller's r1. LR and CR are saved in the caller's linkage area.
#include "codegen/CGPPC.h"

#include "engine/EngineAssert.h"

namespace {

// Link items of the position-independent base built by the prologue.
constexpr uint8_t kBaseAnchorLink = 12;
constexpr uint8_t kDataOffsetLowLink = 13;
constexpr uint8_t kDataOffsetHighLink = 14;

constexpr int32_t kCalleeCRSaveOffset = 4;
constexpr int32_t kCalleeLRSaveOffset = 8;
constexpr uint32_t kMinimumArgumentSpace = 32;
constexpr int32_t kLargestDisplacement = 32767;
constexpr int32_t kFirstSavedFPR = 14;
// Scratch while reading the caller's parameter area: r12 holds the caller's
// stack pointer, r0 the word read.
constexpr int32_t kCallerFrameGPR = 12;
// Registers that may still hold unread parameters, or serve as the scratch
// above, are kept out of the address register of a structure parameter.
constexpr uint32_t kAboveParameterRegisters = 0x7FFFE000;

uint32_t RoundUp16(uint32_t n) { return (n + 15) & ~15u; }

int32_t ParameterGPR(int32_t word) { return kFirstArgumentGPR + word; }

}  // namespace

// ---- Opening a routine

void CGPPC::GenerateFunctionEntry(const TacLine& line) {
  if (!ENGINE_ASSERT(line.opA->IsConstant()) || !ENGINE_ASSERT(kStringType == line.opA->mType.GetMainType()))
    return;
  ENGINE_ASSERT((!mFunc) or (mFunc->mName.Compare(QUORstring(kMainBodyFunctionName)) == 0 and
                             mFunc->Length() == 0));
  ENGINE_ASSERT(!mLocals);
  BeginFunction(line.opA->GetValue().uString);
  mLocals = EntryScope(line);
}

void CGPPC::GenerateSetObjectBase(const TacLine& line) {
  mObjectBase = line.opA;
  if (line.opB->IsConstant()) mObjectBaseOffset = line.opB->GetValue().uSInt32;
}

void CGPPC::GenerateSetRoutineOption(const TacLine&) {}

// ---- Incoming parameters

// The lines arrive last parameter first, so each takes the last slot of the
// parameter area not yet taken.
void CGPPC::GenerateParameter(const TacLine& line) {
  if (!ENGINE_ASSERT(!line.result->IsConstant())) return;
  const TacAddr* param = line.result;
  mTotalParameterSpace -= static_cast<int32_t>(RoundUp4(param->mType.StorageSize()));
  if (!ENGINE_ASSERT(mTotalParameterSpace >= 0)) return;
  const int32_t at = mTotalParameterSpace;
  if (param->mType.IsFloat()) {
    TakeFloatParameter(param, at);
  } else if (Is64BitOperation(line)) {
    TakePairParameter(param, at);
  } else if (IsStructureOperation(line)) {
    TakeStructureParameter(param, at);
  } else {
    TakeWordParameter(param, at);
  }
}

// The caller's parameter area lies 24 bytes above its stack pointer, which
// the back chain holds.
void CGPPC::LoadCallerFrame() {
  ClobberRegister(GPR(kCallerFrameGPR));
  Lwzx(kCallerFrameGPR, 0, kStackPointer);
}

int32_t CGPPC::CallerAreaDisplacement(int32_t at) { return at + kLinkageAreaSize; }

// A Single beyond the registers is read as the one word its caller stores.
void CGPPC::TakeFloatParameter(const TacAddr* param, int32_t at) {
  const int32_t k = --mFloatParameterCount;
  if (k < kArgumentFPRCount) {
    StoreTacAddr(kFirstArgumentFPR + k, param);
    return;
  }
  LoadCallerFrame();
  if (param->mType.GetMainType() == kReal32Type) {
    Lfs(0, kCallerFrameGPR, CallerAreaDisplacement(at));
  } else {
    Lfd(0, kCallerFrameGPR, CallerAreaDisplacement(at));
  }
  StoreTacAddr(0, param);
}

void CGPPC::TakePairParameter(const TacAddr* param, int32_t at) {
  const int32_t word = at / 4;
  int32_t hi = 0;
  int32_t lo = 0;
  if (word < kArgumentGPRCount - 1) {
    hi = ParameterGPR(word);
    lo = ParameterGPR(word + 1);
  } else if (word == kArgumentGPRCount - 1) {
    hi = ParameterGPR(word);
    LoadCallerFrame();
    Lwz(kScratchGPR, kCallerFrameGPR, CallerAreaDisplacement(at) + 4);
    lo = kScratchGPR;
  } else {
    LoadCallerFrame();
    Lwz(kScratchGPR, kCallerFrameGPR, CallerAreaDisplacement(at));
    Lwz(kCallerFrameGPR, kCallerFrameGPR, CallerAreaDisplacement(at) + 4);
    hi = kScratchGPR;
    lo = kCallerFrameGPR;
  }
  ENGINE_ASSERT(hi >= 0 and hi < kPPCRegisterCount);
  ENGINE_ASSERT(lo >= 0 and lo < kPPCRegisterCount);
  Store64(hi, lo, param);
}

// Copies the structure's bytes out of the parameter words: whole words,
// then a last partial word by halfword and byte, so nothing beyond the
// local structure is written.
void CGPPC::TakeStructureParameter(const TacAddr* param, int32_t at) {
  const int32_t size = static_cast<int32_t>(param->mType.StorageSize());
  const int32_t rDest = AllocateRegister(false, kAboveParameterRegisters);
  LoadAddressOf(param, rDest);
  if ((at + size + 3) / 4 > kArgumentGPRCount - 1) LoadCallerFrame();
  int32_t o = 0;
  for (; o + 4 <= size; o += 4) {
    const int32_t word = (at + o) / 4;
    int32_t rWord = kScratchGPR;
    if (word < kArgumentGPRCount) {
      rWord = ParameterGPR(word);
    } else {
      Lwz(kScratchGPR, kCallerFrameGPR, CallerAreaDisplacement(at + o));
    }
    Stw(rWord, rDest, o);
  }
  if (o < size) StoreStructureTail(at + o, size - o, rDest, o);
}

// The tail's bytes lead its parameter word (big-endian).
void CGPPC::StoreStructureTail(int32_t at, int32_t bytes, int32_t rDest, int32_t o) {
  const int32_t word = at / 4;
  if (word < kArgumentGPRCount) {
    const int32_t rWord = ParameterGPR(word);
    if (bytes >= 2) {
      Srwi(kScratchGPR, rWord, 16);
      Sth(kScratchGPR, rDest, o);
    }
    if (bytes != 2) {
      const int32_t byteAt = bytes == 3 ? 2 : 0;
      Srwi(kScratchGPR, rWord, 24 - 8 * byteAt);
      Stb(kScratchGPR, rDest, o + byteAt);
    }
    return;
  }
  const int32_t from = CallerAreaDisplacement(at);
  if (bytes >= 2) {
    Lhz(kScratchGPR, kCallerFrameGPR, from);
    Sth(kScratchGPR, rDest, o);
  }
  if (bytes != 2) {
    const int32_t byteAt = bytes == 3 ? 2 : 0;
    Lbz(kScratchGPR, kCallerFrameGPR, from + byteAt);
    Stb(kScratchGPR, rDest, o + byteAt);
  }
}

void CGPPC::TakeWordParameter(const TacAddr* param, int32_t at) {
  const int32_t word = at / 4;
  if (word < kArgumentGPRCount) {
    StoreTacAddr(ParameterGPR(word), param);
    return;
  }
  LoadCallerFrame();
  Lwz(kScratchGPR, kCallerFrameGPR, CallerAreaDisplacement(at));
  StoreTacAddr(kScratchGPR, param);
}

// ---- Closing a routine

uint32_t CGPPC::LocalsSize() const { return mLocals != nullptr ? mLocals->GetFrameSize() : 0; }

void CGPPC::LoadReturnValue(const TacAddr* value) {
  const DataType& returnType = value->mType;
  if (!ENGINE_ASSERT(kNoType != returnType.GetMainType())) return;
  if (value->mType.IsFloat()) {
    LoadTacAddr(value, kFirstAllocatableFPR);
  } else if (IsStructureOperand(value)) {
    // The caller passed the result's address.
  } else if (value->mType.StorageSize() == 8) {
    Load64(value, kFirstAllocatableGPR, kFirstAllocatableGPR + 1);
  } else {
    LoadTacAddr(value, kFirstAllocatableGPR);
  }
}

// Non-volatile registers are saved from the lowest one written up to 31.
int32_t CGPPC::SavedRegisterCount(const RegisterInfo* bank, int32_t lowest) {
  for (int32_t n = lowest; n < kPPCRegisterCount; ++n)
    if (bank[n].mUsed) return kPPCRegisterCount - n;
  return 0;
}

// Adds the outgoing parameter area to every r1-relative displacement; the
// first one that no longer fits stops generation with error 123.
bool CGPPC::PatchFrameReferences() {
  bool fits = true;
  for (uint32_t offset : mFrameReferences) {
    const uint32_t word = ReadWord(offset);
    const int32_t d = static_cast<int16_t>(word & 0xFFFF) + static_cast<int32_t>(mArgumentSpace);
    if (d < 1 || d > kLargestDisplacement) {
      fits = false;
      break;
    }
    PatchWord(offset, (word & 0xFFFF0000u) | static_cast<uint32_t>(d));
  }
  mFrameReferences.clear();
  return fits;
}

// Answers the offset of the base anchor (the mflr r2) in code model 1.
uint32_t CGPPC::WritePrologue(const SavedRegisters& saved, uint32_t frameSize) {
  PrologueWriter& p = *mPrologueWriter;
  p.Rewind();
  const int32_t gprBytes = 4 * saved.gprs;
  if (saved.gprs > 0) p.Stmw(kPPCRegisterCount - saved.gprs, kStackPointer, -gprBytes);
  for (int32_t k = saved.fprs; k >= 1; --k) p.Stfd(kPPCRegisterCount - k, kStackPointer, -(8 * k + gprBytes));
  if (mSavesLR) {
    p.Mflr(kScratchGPR);
    p.Stw(kScratchGPR, kStackPointer, kCalleeLRSaveOffset);
  }
  if (mSavesCR) {
    p.Mfcr(kScratchGPR);
    p.Stw(kScratchGPR, kStackPointer, kCalleeCRSaveOffset);
  }
  p.Stwu(kStackPointer, kStackPointer, -static_cast<int32_t>(frameSize));
  if (mOptions.mCodeModel != 1) return 0;
  // bl +4 leaves the address of the mflr in LR; the linker fills lis/ori
  // with the distance from there to the data area.
  p.Bl(4);
  const uint32_t anchor = p.Length();
  p.Mflr(kBaseRegister);
  p.Lis(kScratchGPR, 0);
  p.Ori(kScratchGPR, kScratchGPR, 0);
  p.Add(kBaseRegister, kBaseRegister, kScratchGPR);
  p.Stw(kBaseRegister, kStackPointer, kSavedBaseOffset);
  return anchor;
}

// The items land on prologue offsets: AddLocalImport adds the body's
// length, which is taken off again.
void CGPPC::AddBaseAnchorImports(uint32_t anchor) {
  const int32_t toPrologue = -static_cast<int32_t>(Length());
  const QUORstring& name = mFunc->mName;
  AddLocalImport(kBaseAnchorLink, name, toPrologue + static_cast<int32_t>(anchor));
  AddLocalImport(kDataOffsetHighLink, name, toPrologue + static_cast<int32_t>(anchor) + 4);
  AddLocalImport(kDataOffsetLowLink, name, toPrologue + static_cast<int32_t>(anchor) + 8);
}

void CGPPC::WriteEpilogue(const SavedRegisters& saved, uint32_t frameSize) {
  Addi(kStackPointer, kStackPointer, static_cast<int32_t>(frameSize));
  if (mSavesCR) {
    Lwz(kScratchGPR, kStackPointer, kCalleeCRSaveOffset);
    Mtcr(kScratchGPR);
  }
  if (mSavesLR) {
    Lwz(kScratchGPR, kStackPointer, kCalleeLRSaveOffset);
    Mtlr(kScratchGPR);
  }
  const int32_t gprBytes = 4 * saved.gprs;
  if (saved.gprs > 0) Lmw(kPPCRegisterCount - saved.gprs, kStackPointer, -gprBytes);
  for (int32_t k = saved.fprs; k >= 1; --k) Lfd(kPPCRegisterCount - k, kStackPointer, -(8 * k + gprBytes));
  Blr();
}

void CGPPC::GenerateFunctionBody(const TacLine& line) {
  if (!ENGINE_ASSERT(mFunc)) return;
  if (line.opA != nilTacAddr) LoadReturnValue(line.opA);

  SavedRegisters saved;
  saved.gprs = SavedRegisterCount(mGPRs, kFirstNonVolatileGPR);
  saved.fprs = SavedRegisterCount(mFPRs, kFirstSavedFPR);
  if (mArgumentSpace < kMinimumArgumentSpace) mArgumentSpace = kMinimumArgumentSpace;
  const uint32_t frameSize = RoundUp16(4 * saved.gprs + 8 * saved.fprs + LocalsSize() + mArgumentSpace +
                                       kLinkageAreaSize);
  // stwu and addi carry the frame size in a signed 16-bit field too.
  if (!PatchFrameReferences() || frameSize > kLargestDisplacement) ReportFrameTooLarge();

  const uint32_t anchor = WritePrologue(saved, frameSize);
  const uint32_t prologueLength = mPrologueWriter->Length();
  OffsetImports(prologueLength);
  mFunc->Offset(prologueLength);
  if (mOptions.mCodeModel == 1) AddBaseAnchorImports(anchor);
  MoveImportsTo(mFunc);
  mFunc->mLocalsOffset = mArgumentSpace + kLinkageAreaSize;

  WriteEpilogue(saved, frameSize);
  if (mOptions.mTracebackTables != 0) EmitTracebackTable(prologueLength, saved.gprs, saved.fprs);

  mFunc->SetLength(prologueLength + Length());
  mFunc->WriteBytes(0, mPrologueWriter->Bytes(), prologueLength);
  mFunc->WriteBytes(prologueLength, Bytes(), Length());
  EndFunction();
}

void CGPPC::GenerateMainBody(const TacLine& line) { GenerateFunctionBody(line); }
