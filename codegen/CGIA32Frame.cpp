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

#include "codegen/Intrinsics.h"
#include "codegen/RefCountIntrinsics.h"
#include "engine/EngineAssert.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint8_t kNop = 0x90;
// Callee-saved registers in the order the prologue pushes them.
constexpr int32_t kSavedRegisters[] = {kEBX, kESI, kEDI};

// The slots of the saved registers under the locals, as the pushes place
// them.
template <typename Visit>
void ForEachSavedSlot(const bool saved[3], uint32_t frameSize, Visit visit) {
  int32_t at = -static_cast<int32_t>(frameSize);
  for (int32_t i = 0; i < 3; ++i) {
    if (!saved[i]) continue;
    at -= 4;
    visit(kSavedRegisters[i], at);
  }
}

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

// A pass writes the next call's arguments over this call's own, so in a
// routine with passes only the lines that change or expose their opA count.
bool IsWrittenInBody(const TacLine* const* first, const TacLine* const* end, const TacAddr* param, bool passes) {
  for (const TacLine* const* at = first; at != end; ++at) {
    const TacLine& line = **at;
    if (line.result != param && line.opA != param && line.opB != param) continue;
    if ((!passes || ChangesOrExposesOpA(line.op)) && IsWritten(line, param)) return true;
  }
  return false;
}

bool IsJumpToLabel(const TacLine& line) {
  bool jumps = line.op == Jump || line.op == IfEQI || line.op == IfNEI || line.op == IfLTI || line.op == IfLTU ||
               (line.op == TryHandler && line.result != nilTacAddr);
  return jumps && line.result->IsConstant();
}

int32_t LabelOf(const TacAddr* label) { return ValueOf(label).uSInt32; }

// The jump of the stack check at the routine's entry, taken when it raised.
bool IsStackCheckJump(const TacLine* line, const TacLine* before) {
  return line->op == IfNEI && before != nullptr && before->op == CallIntrinsic && before->result == line->opA &&
         ValueOf(before->opA).uSInt32 == kIntrinsicRuntimeCheckStack;
}

// The labels of the run of Label lines that starts at line; the line after.
const TacLine* SkipLabels(const TacLine* line, std::vector<int32_t>& labels) {
  for (; line != nullptr && line->op == Label; line = line->next) labels.push_back(LabelOf(line->opA));
  return line;
}

bool Contains(const std::vector<int32_t>& labels, int32_t label) {
  return std::find(labels.begin(), labels.end(), label) != labels.end();
}

}  // namespace

uint32_t CGIA32::LocalsSize() const { return mLocals != nullptr ? mLocals->GetFrameSize() + mCatchSlotBytes : 0; }

void CGIA32::GenerateFunctionEntry(const TacLine& line) {
  ENGINE_ASSERT((!mFunc) or (mFunc->mName.Compare(QUORstring(kMainBodyFunctionName)) == 0 and
                             mFunc->Length() == 0));
  ENGINE_ASSERT(!mLocals);
  ENGINE_ASSERT(line.opA->IsConstant());
  ENGINE_ASSERT(kStringType == line.opA->mType.GetMainType());
  BeginFunction(ValueOf(line.opA).uString);
  mLocals = EntryScope(line);
  ReadRoutineAhead(line);
}

// What the generator decides before the body from the whole routine: a
// parameter the routine never writes nor hands out is read from the
// argument area itself, not copied into the frame (in a routine with
// passes also one it writes); and whether calls of the routine, its own
// among them, find their arguments still pushed.
void CGIA32::ReadRoutineAhead(const TacLine& entry) {
  // The routine's lines as its liveness indexed them, which it starts at
  // the entry.
  const std::vector<const TacLine*>& lines = mLiveness.Lines();
  if (!ENGINE_ASSERT(!lines.empty() and lines.front() == &entry)) return;
  const TacLine* end = lines.back()->op == FunctionBody || lines.back()->op == MainBody ? lines.back() : nullptr;
  ReadPassesAhead(entry);
  mCatchSlotBytes = 0;
  if (HasFarCatchVariable(entry)) mCatchSlotBytes = 4;
  mArgumentHomes.clear();
  std::vector<const TacAddr*> params;
  for (const TacLine* l = entry.next; l != nullptr && l->op == Parameter; l = l->next) params.push_back(l->result);
  int32_t at = 8;
  for (size_t i = params.size(); i-- > 0 && mOptions.mReadArgumentsInPlace;) {
    if (CanStayInArgument(params[i])) mArgumentHomes.push_back(ArgumentHomeEntry{params[i], at});
    at += static_cast<int32_t>(ArgumentBytes(params[i]));
  }
  bool stdCall = false;
  const bool passes = mPassHead != kNoLabel;
  const size_t bodyEnd = end != nullptr ? lines.size() - 1 : lines.size();
  for (size_t i = 1; i < bodyEnd; ++i) {
    const TacLine& line = *lines[i];
    if (line.op == SetRoutineOption && ValueOf(line.opA).uSInt32 == 0) stdCall = ValueOf(line.opB).uSInt32 == 1;
  }
  // One walk per home: a routine has few, and most lines name none.
  for (size_t h = mArgumentHomes.size(); h-- > 0;) {
    if (IsWrittenInBody(lines.data() + 1, lines.data() + bodyEnd, mArgumentHomes[h].param, passes))
      mArgumentHomes.erase(mArgumentHomes.begin() + static_cast<long>(h));
  }
  if (stdCall) {
    mRoutinesLeavingArguments.erase(entry.opA);
  } else {
    mRoutinesLeavingArguments.insert(entry.opA);
  }
  // A tail placed early must know the result and whether it removes the
  // arguments.
  mFunctionResult = end != nullptr ? end->opA : nilTacAddr;
  mCallingConvention = stdCall ? 1 : 0;
  mReturnInEAX = mOptions.mReadArgumentsInPlace && end != nullptr && end->op == FunctionBody
                     ? ReturnKeptInEAX(entry, *end, mReturnLabel)
                     : nullptr;
}

const TacAddr* CGIA32::ReturnKeptInEAX(const TacLine& entry, const TacLine& body, int32_t& returnLabel) const {
  if (body.opA == nilTacAddr) return nullptr;
  const TacLine* end = &body;
  const TacAddr* value = end->opA;
  if (!IsWordOperandType(value->mType.GetMainType()) || value->mType.RefCounted()) return nullptr;
  // Every write of the value is followed by the jump to the return label.
  bool found = false;
  for (const TacLine* l = entry.next; l != end; l = l->next) {
    if (l->opA != value && l->opB != value && l->result != value) continue;
    if (l->result != value || l->opA == value || l->opB == value) return nullptr;
    const TacLine* jump = l->next;
    if (jump == nullptr || jump->op != Jump || !jump->result->IsConstant()) return nullptr;
    if (found && LabelOf(jump->result) != returnLabel) return nullptr;
    returnLabel = LabelOf(jump->result);
    found = true;
  }
  if (!found) return nullptr;
  // The run of labels that holds the return label, entered by jumps only.
  const TacLine* returnRun = nullptr;
  const TacLine* before = nullptr;
  for (const TacLine* l = entry.next; l != end && returnRun == nullptr; before = l, l = l->next) {
    if (l->op != Label || (before != nullptr && before->op == Label)) continue;
    std::vector<int32_t> run;
    SkipLabels(l, run);
    if (Contains(run, returnLabel)) returnRun = l;
    if (returnRun != nullptr && (before == nullptr || before->op != Jump)) return nullptr;
  }
  if (returnRun == nullptr) return nullptr;
  // From there: the end, or a handler's jump over its code to a run of
  // labels just before the end.
  std::vector<int32_t> exitLabels;
  const TacLine* after = SkipLabels(returnRun, exitLabels);
  const TacLine* handler = nullptr;
  if (after != end) {
    if (after == nullptr || after->op != TryHandler || after->result == nilTacAddr) return nullptr;
    handler = after;
    const TacLine* target = after;
    while (target != end && !(target->op == Label && LabelOf(target->opA) == LabelOf(handler->result))) {
      target = target->next;
    }
    std::vector<int32_t> handlerRun;
    if (target == end || SkipLabels(target, handlerRun) != end) return nullptr;
    exitLabels.insert(exitLabels.end(), handlerRun.begin(), handlerRun.end());
  }
  // Nothing else jumps there: every way in is a Return's jump, the stack
  // check's or that handler's own.
  before = nullptr;
  for (const TacLine* l = entry.next; l != end; before = l, l = l->next) {
    if (!IsJumpToLabel(*l) || !Contains(exitLabels, LabelOf(l->result))) continue;
    bool returnJump = l->op == Jump && LabelOf(l->result) == returnLabel && before != nullptr && before->result == value;
    if (!returnJump && !IsStackCheckJump(l, before) && l != handler) return nullptr;
  }
  return value;
}

void CGIA32::GenerateParameter(const TacLine& line) {
  if (!ENGINE_ASSERT(!line.result->IsConstant())) return;
  mParameters.Append(line.result);
}

// Copies the incoming arguments into the parameter variables, using only
// EAX, ECX and EDX.
void CGIA32::CopyParameters() {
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
  ForEachSavedSlot(saved, frameSize, [this](int32_t reg, int32_t at) { MovStore32Disp(ModFor(at), reg, kEBP, at); });
}

// The saved registers are read from their slots under the locals, and ESP
// and EBP come back from EBP, wherever calls left ESP.
void CGIA32::RestoreFrameFromEBP(const bool saved[3], uint32_t frameSize) {
  ForEachSavedSlot(saved, frameSize, [this](int32_t reg, int32_t at) { MovLoad32Disp(ModFor(at), reg, kEBP, at); });
  Leave();
}

void CGIA32::DecideFrame() {
  if (mFrame.decided) return;
  mFrame.decided = true;
  mFrame.frameSize = LocalsSize() + (mPassBaseSlot ? 4 : 0);
  mFrame.savedCount = 0;
  for (int32_t i = 0; i < 3; ++i) {
    mFrame.saved[i] = mRegisters[kSavedRegisters[i]].mUsed != 0;
    mFrame.savedCount += mFrame.saved[i] ? 1 : 0;
  }
  // Whole aligned blocks, so ESP stays aligned above it.
  mFrame.outgoing = mOutgoingBytes;
  if (mOptions.mAlignCallStack) {
    uint32_t pushed = mFrame.frameSize + 8 + 4 * mFrame.savedCount + mFrame.outgoing;
    if (pushed % 16 != 0) mFrame.frameSize += 16 - pushed % 16;
  }
}

uint32_t CGIA32::ArgumentAreaSize() const {
  uint32_t size = 0;
  for (uint32_t i = 0; i < mParameters.size(); ++i) size += ArgumentBytes(mParameters[i]);
  return size;
}

void CGIA32::EmitRoutineTail(const TacAddr* result) {
  // Decided first: loading the return value must not change what is popped.
  DecideFrame();
  mTailStart = CodeBufferLength();
  if (result != nilTacAddr && result != mReturnInEAX) LoadReturnValue(result);
  RestoreFrameFromEBP(mFrame.saved, mFrame.frameSize);
  ReturnToCaller();
  mTailEnd = CodeBufferLength();
}

void CGIA32::ReturnToCaller() {
  uint32_t argumentSize = ArgumentAreaSize();
  if (mCallingConvention == 1 && argumentSize > 0) {
    Pop(kECX);
    AddImm32(kModRegister, kESP, static_cast<int32_t>(argumentSize));
    Push(kECX);
  }
  Ret();
}

void CGIA32::CopyShortTailIntoJumps(uint32_t headLength) {
  uint32_t start = mTailEmitted ? headLength + mTailStart : mTailStart;
  uint32_t length = mTailEnd - mTailStart;
  // LEAVE and RET leave room for three bytes more, too few for a link
  // field: a tail that fits is the same code anywhere.
  if (length <= kJmpLength) {
    uint8_t tail[kJmpLength];
    std::memset(tail, kNop, sizeof tail);
    std::memcpy(tail, mFunc->Bytes() + start, length);
    for (uint32_t jump : mLineJumps) {
      uint32_t at = headLength + jump;
      if (at + kJmpLength + mFunc->Read32(at + 1) == start) mFunc->WriteBytes(at, tail, kJmpLength);
    }
  }
  mLineJumps.clear();
}

void CGIA32::GenerateFunctionBody(const TacLine& line) {
  UnitStorage* body = mFunc;
  if (!ENGINE_ASSERT(body) || !ENGINE_ASSERT(mCode)) return;
  if (mTailEmitted) {
    JmpRel32(static_cast<int32_t>(mTailStart) - static_cast<int32_t>(CodeBufferLength() + 5));
    for (int32_t i = 0; i < 3; ++i) ENGINE_ASSERT(mFrame.saved[i] == (mRegisters[kSavedRegisters[i]].mUsed != 0));
    ENGINE_ASSERT(mOutgoingBytes <= mFrame.outgoing);
  }
  mFunc = mCode->NewStorage();
  if (!ENGINE_ASSERT(mFunc)) return;
  mFunc->mName = body->mName;
  if (line.opA != nilTacAddr) mFunc->mResultRelease = ResultReleaseFor(line.opA->mType.GetMainType());

  DecideFrame();
  const FrameShape& frame = mFrame;
  uint32_t frameBytes = frame.frameSize + 4 * frame.savedCount + frame.outgoing;
  uint32_t bodyImports = LinkItemCount();
  Push(kEBP);
  MovLoad32(kModRegister, kEBP, kESP);
  if (frame.outgoing == 0) {
    if (frame.frameSize > 0) SubImm32(kModRegister, kESP, static_cast<int32_t>(frame.frameSize));
    CheckLargeFrame(frameBytes);
    for (int32_t i = 0; i < 3; ++i) {
      if (frame.saved[i]) Push(kSavedRegisters[i]);
    }
  } else {
    SubImm32(kModRegister, kESP, static_cast<int32_t>(frameBytes));
    CheckLargeFrame(frameBytes);
    SaveRegistersInFrame(frame.saved, frame.frameSize);
  }
  PatchStackReloads(body, frameBytes);
  PatchPasses(body, frameBytes);
  CopyParameters();

  uint32_t headLength = mFunc->Length();
  OffsetImports(headLength, bodyImports);
  mFunc->SetCapacity(headLength + body->Length() + 64);
  mFunc->AppendCode(body);
  mFunc->AppendMoved(*body, headLength);
  delete body;
  PatchSecondEntry(headLength, frameBytes);

  if (!mTailEmitted) EmitRoutineTail(line.opA);
  CopyShortTailIntoJumps(headLength);
  mParameters = SimpleVector<const TacAddr*>();
  EmitStackCheckCalls(headLength);
  EmitLargeFrameExit();
  MoveImportsTo(mFunc);
  mArgumentHomes.clear();
  EndFunction();
}

void CGIA32::GenerateMainBody(const TacLine& line) { GenerateFunctionBody(line); }
