// CGIA32 routine frames: FunctionEntry opens a routine, Parameter lines
// collect its parameters, and FunctionBody (MainBody alike) puts the
// prologue and parameter copies in front of the body generated so far and
// the return value, the epilogue and the stack checks' calls behind it.
//
// Frame from EBP: arguments from +8 up, return address, the caller's EBP,
// L bytes of locals below EBP, then alignment padding, the saved EBX, ESI
// and EDI that the body used, and at ESP the outgoing area where calls
// store their word arguments. ESP comes back to EBP minus all of that with
// one LEA, so no copy of it is kept in the frame.
#include "codegen/CGIA32.h"

#include "engine/EngineAssert.h"

namespace {

constexpr int32_t kModRegister = 3;
constexpr int32_t kModDisp8 = 1;
constexpr int32_t kModDisp32 = 2;
// Callee-saved registers in the order the prologue pushes them.
constexpr int32_t kSavedRegisters[] = {kEBX, kESI, kEDI};

uint32_t RoundUp4(uint32_t n) { return (n + 3) & ~3u; }

int32_t ModFor(int32_t disp) { return (disp >= -128 && disp <= 127) ? kModDisp8 : kModDisp32; }

bool IsStructure(const TacAddr* param) {
  return param->mType.GetMainType() == kStructureType;
}

// The bytes a parameter takes in the argument area.
uint32_t ArgumentBytes(const TacAddr* param) {
  if (param->mType.IsFloat()) return param->mType.StorageSize();
  if (IsStructure(param)) return RoundUp4(param->mType.StorageSize());
  return param->mType.StorageSize() == 8 ? 8 : 4;
}

// A value that nothing releases and that the routine can read from its
// argument word as well as from a copy.
bool CanStayInArgument(const TacAddr* param) {
  return !param->mType.RefCounted() && !IsStructure(param);
}

// Lines that change their first operand itself, or hand out its address.
bool ChangesOrExposesOpA(uint8_t op) {
  return op == AddressOf || op == Lock || op == Unlock || op == SwapLocks || op == TryHandler;
}

bool IsWritten(const TacLine& line, const TacAddr* var) {
  if (line.op == Parameter) return false;
  if (line.result == var) return true;
  return (line.opA == var || line.opB == var) && ChangesOrExposesOpA(line.op);
}

}  // namespace

uint32_t CGIA32::LocalsSize() const { return mLocals != nullptr ? mLocals->GetFrameSize() : 0; }

void CGIA32::GenerateFunctionEntry(const TacLine& line) {
  ENGINE_ASSERT((!mFunc) or (mFunc->mName.Compare(QUORstring(kMainBodyFunctionName)) == 0 and
                             mFunc->Length() == 0));
  ENGINE_ASSERT(!mLocals);
  ENGINE_ASSERT(line.opA->IsConstant());
  ENGINE_ASSERT(kStringType == line.opA->mType.GetMainType());
  BeginFunction(line.opA->GetValue().uString);
  mLocals = EntryScope(line);
  ReadRoutineAhead(line);
}

// What the generator decides before the body from the whole routine: a
// parameter the routine never writes nor hands out is read from the
// argument area itself, not copied into the frame; and whether calls of
// the routine, its own among them, find their arguments still pushed.
void CGIA32::ReadRoutineAhead(const TacLine& entry) {
  mArgumentHomes.clear();
  std::vector<const TacAddr*> params;
  for (const TacLine* l = entry.next; l != nullptr && l->op == Parameter; l = l->next) params.push_back(l->result);
  int32_t at = 8;
  for (size_t i = params.size(); i-- > 0 && mOptions.mReadArgumentsInPlace;) {
    if (CanStayInArgument(params[i])) mArgumentHomes.push_back(ArgumentHomeEntry{params[i], at});
    at += static_cast<int32_t>(ArgumentBytes(params[i]));
  }
  bool stdCall = false;
  for (const TacLine* l = entry.next; l != nullptr && l->op != FunctionBody; l = l->next) {
    if (l->op == SetRoutineOption && l->opA->GetValue().uSInt32 == 0) stdCall = l->opB->GetValue().uSInt32 == 1;
    for (size_t i = mArgumentHomes.size(); i-- > 0;) {
      if (IsWritten(*l, mArgumentHomes[i].param)) mArgumentHomes.erase(mArgumentHomes.begin() + static_cast<long>(i));
    }
  }
  if (stdCall) {
    mRoutinesLeavingArguments.erase(entry.opA);
  } else {
    mRoutinesLeavingArguments.insert(entry.opA);
  }
}

const int32_t* CGIA32::ArgumentHome(const TacAddr* param) const {
  for (const ArgumentHomeEntry& home : mArgumentHomes) {
    if (home.param == param) return &home.disp;
  }
  return nullptr;
}

void CGIA32::GenerateParameter(const TacLine& line) {
  if (!ENGINE_ASSERT(!line.result->IsConstant())) return;
  mParameters.Append(line.result);
}

// Copies the incoming arguments into the parameter variables, using only
// EAX, ECX and EDX; answers the size of the argument area.
uint32_t CGIA32::CopyParameters() {
  uint32_t argumentSize = 0;
  for (uint32_t i = mParameters.size(); i-- > 0;) {
    const TacAddr* param = mParameters[i];
    if (!ENGINE_ASSERT(param)) continue;
    int32_t at = static_cast<int32_t>(argumentSize) + 8;
    uint32_t size = param->mType.StorageSize();
    if (ArgumentHome(param) != nullptr) {
      argumentSize += ArgumentBytes(param);
    } else if (param->mType.IsFloat()) {
      if (size == 4) {
        FldSingleDisp(ModFor(at), kEBP, at);
      } else if (size == 8) {
        FldDoubleDisp(ModFor(at), kEBP, at);
      } else {
        ReportInternal("unknown float size");
      }
      PopFloatTacAddr(param);
      argumentSize += size;
    } else if (Is64BitOperand(param)) {
      MovLoad32Disp(ModFor(at + 4), kEDX, kEBP, at + 4);
      MovLoad32Disp(ModFor(at), kEAX, kEBP, at);
      StoreTacAddr64(kEDX, kEAX, param);
      argumentSize += 8;
    } else if (IsStructureOperand(param)) {
      LeaDisp(ModFor(at), kEAX, kEBP, at);
      int32_t dest = LoadAddressOf(param, (1u << kECX) | (1u << kEDX));
      EmitBlockCopy(dest, kEAX, size, kSelectParameterCopy);
      argumentSize += RoundUp4(size);
    } else {
      MovLoad32Disp(ModFor(at), kEAX, kEBP, at);
      StoreTacAddr(kEAX, param);
      argumentSize += 4;
    }
  }
  // What the copies left in the registers is not what the end of the body
  // leaves there, where the return value is loaded.
  for (uint32_t i = 0; i < mParameters.size(); ++i) ForgetOperand(mParameters[i], false);
  mParameters = SimpleVector<const TacAddr*>();
  return argumentSize;
}

void CGIA32::LoadReturnValue(const TacAddr* value) {
  if (value->mType.IsFloat()) {
    PushFloatTacAddr(value);
  } else if (IsStructureOperand(value)) {
    // The caller passed the result's address.
  } else if (Is64BitOperand(value)) {
    int32_t high, low;
    LoadTacAddr64(value, high, low, kSelectResultPair);
    if (low == kEDX && high == kEAX) {
      XchgEax(kEDX);
    } else {
      ENGINE_ASSERT(kEAX == low && kEDX == high);
    }
  } else {
    ENGINE_ASSERT(kEAX == LoadTacAddr(value, kSelectFunctionResult));
  }
}

// Below the locals: the saved registers stored into their slots, as the
// pushes would place them, when the outgoing area lies under them too.
void CGIA32::SaveRegistersInFrame(const bool saved[3], uint32_t frameSize) {
  int32_t at = -static_cast<int32_t>(frameSize);
  for (int32_t i = 0; i < 3; ++i) {
    if (!saved[i]) continue;
    at -= 4;
    MovStore32Disp(ModFor(at), kSavedRegisters[i], kEBP, at);
  }
}

// Where ESP may lie anywhere below the frame: the saved registers are read
// from their slots under the locals, and ESP comes back from EBP.
void CGIA32::RestoreFrameFromEBP(const bool saved[3], uint32_t frameSize) {
  int32_t at = -static_cast<int32_t>(frameSize);
  for (int32_t i = 0; i < 3; ++i) {
    if (!saved[i]) continue;
    at -= 4;
    MovLoad32Disp(ModFor(at), kSavedRegisters[i], kEBP, at);
  }
  MovLoad32(kModRegister, kESP, kEBP);
}

void CGIA32::GenerateFunctionBody(const TacLine& line) {
  UnitStorage* body = mFunc;
  if (!ENGINE_ASSERT(body) || !ENGINE_ASSERT(mCode)) return;
  mFunc = mCode->NewStorage();
  if (!ENGINE_ASSERT(mFunc)) return;
  mFunc->mName = body->mName;

  uint32_t frameSize = LocalsSize();
  // Decided now: loading the return value must not change what is popped.
  bool saved[3];
  uint32_t savedCount = 0;
  for (int32_t i = 0; i < 3; ++i) {
    saved[i] = mRegisters[kSavedRegisters[i]].mUsed != 0;
    savedCount += saved[i] ? 1 : 0;
  }
  // Whole aligned blocks, so ESP stays aligned above it.
  uint32_t outgoing = mOutgoingBytes;
  if (mOptions.mAlignCallStack) {
    uint32_t pushed = frameSize + 8 + 4 * savedCount + outgoing;
    if (pushed % 16 != 0) frameSize += 16 - pushed % 16;
  }

  Push(kEBP);
  MovLoad32(kModRegister, kEBP, kESP);
  if (outgoing == 0) {
    if (frameSize > 0) SubImm32(kModRegister, kESP, static_cast<int32_t>(frameSize));
    for (int32_t i = 0; i < 3; ++i) {
      if (saved[i]) Push(kSavedRegisters[i]);
    }
  } else {
    SubImm32(kModRegister, kESP, static_cast<int32_t>(frameSize + 4 * savedCount + outgoing));
    SaveRegistersInFrame(saved, frameSize);
  }
  uint32_t argumentSize = CopyParameters();
  PatchStackReloads(body, frameSize + 4 * savedCount + outgoing);

  uint32_t headLength = mFunc->Length();
  OffsetImports(headLength);
  body->Offset(headLength);
  mFunc->SetCapacity(headLength + body->Length() + 64);
  mFunc->AppendCode(body);
  for (uint32_t i = 0; i < body->Count(); ++i) mFunc->Add(body->Entry(i).offset, body->Entry(i).line);
  delete body;

  if (line.opA != nilTacAddr) LoadReturnValue(line.opA);

  if (outgoing == 0 && (mStackDepth == 0 || !mStackLeftMoved)) {
    for (int32_t i = 2; i >= 0; --i) {
      if (saved[i]) Pop(kSavedRegisters[i]);
    }
    if (frameSize > 0) AddImm32(kModRegister, kESP, static_cast<int32_t>(frameSize));
  } else {
    RestoreFrameFromEBP(saved, frameSize);
  }
  Pop(kEBP);
  if (mCallingConvention == 1 && argumentSize > 0) {
    Pop(kECX);
    AddImm32(kModRegister, kESP, static_cast<int32_t>(argumentSize));
    Push(kECX);
  }
  Ret();
  EmitStackCheckCalls(headLength);
  MoveImportsTo(mFunc);
  mArgumentHomes.clear();
  EndFunction();
}

void CGIA32::GenerateMainBody(const TacLine& line) { GenerateFunctionBody(line); }
