// CGIA32: options, the byte sinks into the routine being generated, line
// records and the routine bracket.
#include "codegen/CGIA32.h"

#include "engine/EngineAssert.h"

// BeginFunction resets neither member, so the settings hold for the routines that follow until the
// next call.
void CGIA32::SetOptions(const IA32Options& options, const SimpleVector<QUORstring>& intrinsicLinkNames) {
  mOptions = options;
  mIntrinsicLinkNames = intrinsicLinkNames;
}

namespace {

// Room a line's code finds without the storage growing under it.
constexpr uint32_t kLineRoom = 256;

}  // namespace

// Runs ahead of the line's emitter and decides where its result may stay. The order matters: what
// the line before left is moved aside or read before this line's own decisions overwrite it.
void CGIA32::BeginLine(const TacLine& line) {
  mPreviousLineFlags = mFlags;
  mFlags = ComparisonFlags();
  // A line outside the range last analysed starts a new build, and the label counts are retaken
  // with it because they describe the same lines.
  if (!mLiveness.Covers(line)) {
    mLiveness.Build(&line);
    CountLabelUses();
  }
  // Must run while mEndedInJump still tells how the line before ended, since that decides whether
  // the placed code needs a jump over it.
  if (!mColdWays.empty() && mFunc != nullptr && PlacesColdWaysBefore(line)) EmitColdWays();
  // Only a label asks how the line before it ended.
  if (line.op != Label) mEndedInJump = false;
  // The pending widening survives for the line directly after its Convert and is dropped at any
  // other.
  if (mWidening != nullptr && mWidening->next != &line) mWidening = nullptr;
  mHeldResult = mUnstoredResult;
  mUnstoredResult = ResultStaysInRegister(line) ? line.result : nullptr;
  ENGINE_ASSERT(mX87Top == nullptr or mX87TopReader == &line);
  // Reads the line before's conversion, so first.
  mProductKeptOnStack = ExactProductStaysOnStack(line) ? line.result : nullptr;
  mConvertKeptOnStack = ConvertedIntegerStaysOnStack(line) ? line.result : nullptr;
  mRedirectedResult = nullptr;
  // When this line is the absorbed Move itself, the pointer stays set so that its emitter can tell
  // it has nothing to do; the line after clears it.
  if (mAbsorbedMove != &line) {
    mAbsorbedMove = nullptr;
    if (FloatResultGoesToNextMove(line)) {
      mRedirectedResult = line.result;
      mRedirectTarget = line.next->result;
      mAbsorbedMove = line.next;
    }
  }
  if (mTestedNonNil != nullptr) FollowTestedOperand(line);
  if (mFunc == nullptr) return;
  // Comes after the cold ways are placed, so the recorded offset is where this line's own code
  // starts.
  mFunc->Add(mFunc->Length(), line.sourceLine);
  // The routine's storage grows by doubling, so a long body is copied a few
  // times only instead of once per 4096 bytes.
  if (mFunc->Capacity() - mFunc->Length() < kLineRoom) mFunc->SetCapacity(mFunc->Capacity() * 2 + kLineRoom);
}

// Clears what the previous routine left, since a stale label, register content or patch field
// would be applied to the new routine's code.
void CGIA32::BeginFunction(const QUORstring& name) {
  CodeGenerator::BeginFunction(name);
  ForgetLabels();
  mEndedInJump = false;
  mParameters = SimpleVector<const TacAddr*>();
  mArguments = SimpleVector<const TacAddr*>();
  mLocals = nullptr;
  mObjectBase = nilTacAddr;
  mObjectBaseOffset = 0;
  mCallingConvention = 0;
  mStackDepth = 0;
  mLocalJumpDepths.clear();
  mStackReloadFields.clear();
  mOutgoingBytes = 0;
  mFrame = FrameShape();
  mTailEmitted = false;
  mReturnInEAX = nullptr;
  mFunctionResult = nilTacAddr;
  mFlags = ComparisonFlags();
  mPreviousLineFlags = ComparisonFlags();
  mRedirectedResult = nullptr;
  mAbsorbedMove = nullptr;
  mConvertKeptOnStack = nullptr;
  mWidening = nullptr;
  mProductKeptOnStack = nullptr;
  mX87Top = nullptr;
  mStackCheckCalls.clear();
  mAbsorbedStackTest = nullptr;
  mPassHead = kNoLabel;
  mPassBaseSlot = false;
  mPassResume = kNoLabel;
  mPassResumes = false;
  mSecondEntryLabel = kNoLabel;
  mOwnName = nullptr;
  mOwnCallFields.clear();
  mInSecondEntry = false;
  mPassCheckResume = kNoPassCheck;
  mPassFields.clear();
  mLineJumps.clear();
  mElementAccess = ElementAccess();
  mColdWays.clear();
  mNilCallPlacedCold = false;
  mEnteredLoopHead = nullptr;
  mTestedNonNil = nullptr;
  ResetRegisters();
}

void CGIA32::EndFunction() {
  ENGINE_ASSERT(mCode);
  CodeGenerator::EndFunction();
  mLocals = nullptr;
  mCallingConvention = 0;
  // A count still above zero means some forward jump names a label the routine never defined, so
  // its displacement was never filled in.
  if (mLabelsAwaitingPatch != 0) ReportError(122);
  // Both lists must have been used up by now; a leftover entry is an argument without its call or
  // a parameter not taken over.
  ENGINE_ASSERT(!mArguments.size());
  ENGINE_ASSERT(!mParameters.size());
}

// __LINE__ is the same for every report made through here, so the message alone tells them apart.
void CGIA32::ReportInternal(const char* message) {
  QUORstring text("failed assertion: \r");
  text += message;
  ReportAssertion(text.CString(), "CGIA32", __LINE__);
}

void CGIA32::ReportInternalType(const char* message, const DataType& type) {
  QUORstring text(message);
  text += TypeToName(type);
  ReportInternal(text.CString());
}

void CGIA32::GenerateNop(const TacLine&) { Nop(); }

void CGIA32::GenerateNoCode(const TacLine&) {}
