// TemporaryLiveness: a temporary that every block writes before reading it
// (blocks start at labels, handler entries and after unconditional jumps) is
// live after a Clear only when the Clear's own block reads it next; that is
// seen while the lines are indexed. Any other cleared temporary gets one walk,
// backwards from the lines that read it along the routine's jumps, branches
// and fall-throughs until a line that writes it, which marks where it is live;
// its Clear is dead when the line after it is not marked and no handler entry
// is (any line may raise).
#include "codegen/TemporaryLiveness.h"

#include <cstring>

namespace {

// All the walks of a routine visit at most this many lines per line (a
// temporary is live over a few lines as a rule); temporaries left when the
// budget runs out keep their Clears.
constexpr uint32_t kVisitsPerLine = 16;
constexpr uint32_t kMinimumVisits = 1024;
// Lines DeadAfter visits before it gives up: the next write of a slot
// temporary is a few lines on, around a loop's end at most.
constexpr uint32_t kForwardVisits = 128;

// kNoLine (all ones) repeats one byte, so a table is refilled with it by memset, which
// the generic vector fill is not.
constexpr uint8_t kAllOnes = 0xFF;

template <typename T>
void Refill(std::vector<T>& table, size_t count, uint8_t byte) {
  table.resize(count);
  if (count != 0) std::memset(table.data(), byte, count * sizeof(T));
}

constexpr bool EndsRoutine(uint8_t op) { return op == FunctionBody || op == MainBody; }


// The operations whose result place receives a whole new value; in any
// other operation a variable in that place counts as read.
constexpr bool WritesResult(uint8_t op) {
  switch (op) {
    case Move:
    case Clear:
    case AddressOf:
    case Peek:
    case Add:
    case Sub:
    case Mul:
    case Div:
    case Modulo:
    case Power:
    case Neg:
    case CmpEQ:
    case CmpNE:
    case CmpLT:
    case CmpLE:
    case Convert:
    case BitAnd:
    case BitOr:
    case BitNot:
    case BitXor:
    case ShiftLeft:
    case ShiftRight:
    case CallIntrinsic:
    case CallByName:
    case CallIndirect:
    case CallIndirectNative:
    case SymbolAddress:
      return true;
    default:
      return false;
  }
}

// What the analysis asks of a line's operation, one byte per operation
// number, made from the predicates above.
enum OpTrait : uint8_t {
  kEndsRoutine = 1,
  kLabel = 2,
  kJump = 4,  // unconditional
  kConditionalJump = 8,
  kTryHandler = 16,
  kWritesResult = 32,
  kAddressOf = 64,
  kClear = 128,
};
// Lines that define or name a label, or open a handler.
constexpr uint8_t kControlTraits = kLabel | kJump | kConditionalJump | kTryHandler;

constexpr uint8_t TraitsOf(uint8_t op) {
  return (EndsRoutine(op) ? kEndsRoutine : 0) | (op == Label ? kLabel : 0) | (op == Jump ? kJump : 0) |
         (IsConditionalJump(op) ? kConditionalJump : 0) | (op == TryHandler ? kTryHandler : 0) |
         (WritesResult(op) ? kWritesResult : 0) | (op == AddressOf ? kAddressOf : 0) | (op == Clear ? kClear : 0);
}

struct OpTraitTable {
  uint8_t traits[256] = {};
  constexpr OpTraitTable() {
    for (int op = 0; op < 256; ++op) traits[op] = TraitsOf(static_cast<uint8_t>(op));
  }
};
constexpr OpTraitTable kOpTraits;

uint8_t OpTraits(uint8_t op) { return kOpTraits.traits[op]; }

bool JumpsToLabel(const TacLine& line, uint8_t traits) {
  return (traits & (kJump | kConditionalJump)) != 0 || ((traits & kTryHandler) != 0 && line.result != nilTacAddr);
}

// opA and opB are read; the result place is read unless the operation
// writes it whole (a line naming one operand twice reads it).
bool ReadsPlace(uint8_t traits, int place) { return place != 2 || (traits & kWritesResult) == 0; }

}  // namespace

// By number: a judged operand is a variable, so its number stands for it in
// every place that holds it.
inline TemporaryLiveness::Access TemporaryLiveness::AccessAt(uint32_t line, uint32_t operand) const {
  const uint32_t* numbers = &mLineOperands[3 * line];
  if (numbers[0] == operand || numbers[1] == operand) return Access::kRead;
  if (numbers[2] != operand) return Access::kNone;
  return (mLineTraits[line] & kWritesResult) != 0 ? Access::kWrite : Access::kRead;
}

void TemporaryLiveness::Build(const TacLine* first) {
  IndexLines(first);
  LinkJumps();
  NumberCandidates();
  uint32_t count = static_cast<uint32_t>(mLines.size());
  Refill(mLiveMarks, count, 0);
  mBudget = kVisitsPerLine * count + kMinimumVisits;
  for (uint32_t operand = 0; operand < mOperands.size(); ++operand) {
    uint32_t mark = mOperands[operand].mark;
    if (mark == 0) continue;
    bool liveAtHandler = mHandlerPastEnd;
    if (!MarkLiveLines(operand, mark, liveAtHandler)) break;
    if (!liveAtHandler) SettleClears(operand);
  }
}

uint32_t TemporaryLiveness::SeekLine(const TacLine* line) const {
  uint32_t count = static_cast<uint32_t>(mLines.size());
  if (mCursor > 0 && mCursor <= count && mLines[mCursor - 1] == line) return --mCursor;
  // The first line of the next routine.
  if (count == 0 || line == mLines.back()->next) return kNoLine;
  if (!mLinesNumbered) {
    mLineNumbers.Reset(count);
    for (const TacLine* each : mLines) mLineNumbers.Add(each);
    mLinesNumbered = true;
  }
  uint32_t found = mLineNumbers.Find(line);
  if (found == PointerNumbering::kNone) return kNoLine;
  return mCursor = found;
}

// The line after an unconditional jump is reached only from jumps to it, if
// at all.
inline bool TemporaryLiveness::StartsBlock(uint32_t line) const {
  return (mLineTraits[line] & kLabel) != 0 || mHandlerEntry[line] != 0 ||
         (line != 0 && (mLineTraits[line - 1] & kJump) != 0);
}

void TemporaryLiveness::IndexLines(const TacLine* first) {
  mLines.clear();
  for (const TacLine* line = first; line != nullptr; line = line->next) {
    mLines.push_back(line);
    if ((OpTraits(line->op) & kEndsRoutine) != 0) break;
  }
  uint32_t count = static_cast<uint32_t>(mLines.size());
  mCursor = 0;
  mLinesNumbered = false;
  mPass = NewOperandPass();
  mLabels.Reset(count / 4);
  mLabelLines.clear();
  mOperands.clear();
  mLineTraits.resize(count);
  mLineOperands.resize(size_t{3} * count);
  mNextRead.resize(size_t{3} * count);
  mJumpLines.clear();
  mControlLines.clear();
  Refill(mHandlerEntry, count, 0);
  mHandlerEntries.clear();
  mHandlerPastEnd = false;
  Refill(mNextClear, count, kAllOnes);
  Refill(mDeadClear, count, 0);
  Refill(mReadAfterClear, count, 0);
  // The tables through plain pointers: a byte store could be any vector's
  // own pointer to the compiler, which would reload them all after each.
  uint8_t* const lineTraits = mLineTraits.data();
  uint32_t* const lineOperands = mLineOperands.data();
  uint32_t* const nextRead = mNextRead.data();
  uint32_t* const nextClear = mNextClear.data();
  uint8_t* const readAfterClear = mReadAfterClear.data();
  Operand* operands = mOperands.data();
  const uint32_t pass = mPass;
  uint32_t block = 0;
  // place: 3 * line, and 1 or 2 more for opB or the result; read: the place
  // reads, else the line writes the operand whole. A line reading one
  // operand in two places counts once; a line that reads and writes it has
  // read it first, so the write changes nothing later lines see of the
  // block.
  // Only temporaries are ever judged, so only they are noted: a script
  // variable has no number, like a constant (its note carries the
  // generator's mark of the unit's globals).
  auto note = [&](const TacAddr* operand, uint32_t line, uint32_t place, bool read) -> uint32_t {
    if (!operand->IsTemporary()) return kNoLine;
    OperandNote& noted = operand->mNote;
    if (noted.pass != pass) {
      noted.pass = pass;
      noted.number = static_cast<uint32_t>(mOperands.size());
      mOperands.emplace_back();
      operands = mOperands.data();
      operands[noted.number].address = operand;
    }
    Operand& known = operands[noted.number];
    if (!read) {
      known.writtenIn = block;
    } else {
      if (known.writtenIn != block) {
        known.readOnEntry = true;
      } else if (known.pendingClear != kNoLine) {
        // The Clear was the block's last write of it.
        readAfterClear[known.pendingClear] = 1;
      }
      if (known.readers == 0 || known.lastReader != line) {
        if (known.readers == 0) {
          known.firstRead = place;
        } else {
          nextRead[known.lastRead] = place;
        }
        known.lastRead = place;
        ++known.readers;
        known.lastReader = line;
      }
    }
    known.pendingClear = kNoLine;
    return noted.number;
  };
  const uint8_t* const handlerEntry = mHandlerEntry.data();
  uint8_t before = 0;  // the traits of the line before
  for (uint32_t index = 0; index < count; ++index) {
    const TacLine& line = *mLines[index];
    uint8_t traits = OpTraits(line.op);
    lineTraits[index] = traits;
    // StartsBlock, from what the loop has at hand.
    if (index != 0 && ((traits & kLabel) != 0 || handlerEntry[index] != 0 || (before & kJump) != 0)) ++block;
    before = traits;
    if ((traits & kControlTraits) != 0) NoteControl(line, index, traits);
    uint32_t place = 3 * index;
    uint32_t* numbers = &lineOperands[place];
    numbers[0] = note(line.opA, index, place, true);
    numbers[1] = note(line.opB, index, place + 1, true);
    uint32_t result = note(line.result, index, place + 2, ReadsPlace(traits, 2));
    numbers[2] = result;
    if ((traits & kAddressOf) != 0 && numbers[0] != kNoLine) operands[numbers[0]].addressTaken = true;
    if ((traits & kClear) != 0 && result != kNoLine) {
      Operand& cleared = operands[result];
      nextClear[index] = cleared.firstClear;
      cleared.firstClear = index;
      cleared.pendingClear = index;
    }
  }
}

void TemporaryLiveness::NoteControl(const TacLine& line, uint32_t index, uint8_t traits) {
  mControlLines.push_back(&line);
  if ((traits & kLabel) != 0 && line.opA->IsConstant()) {
    uint32_t label = mLabels.Add(static_cast<uint32_t>(ValueOf(line.opA).uSInt32));
    if (label == mLabelLines.size()) mLabelLines.push_back(index);  // the first definition holds
  }
  if (JumpsToLabel(line, traits)) mJumpLines.push_back(index);
  if ((traits & kTryHandler) != 0) {
    if (index + 1 < mLines.size()) {
      mHandlerEntry[index + 1] = 1;
      mHandlerEntries.push_back(index + 1);
    } else {
      mHandlerPastEnd = true;
    }
  }
}

void TemporaryLiveness::LinkJumps() {
  uint32_t count = static_cast<uint32_t>(mLines.size());
  Refill(mJumpTargets, count, kAllOnes);
  Refill(mLastJumpSource, count, kAllOnes);
  mEarlierJumpSource.resize(count);
  mExits.clear();
  for (uint32_t index : mJumpLines) {
    const TacLine& line = *mLines[index];
    uint32_t label = line.result->IsConstant()
                         ? mLabels.Find(static_cast<uint32_t>(ValueOf(line.result).uSInt32))
                         : PointerNumbering::kNone;
    uint32_t target = label == PointerNumbering::kNone ? count : mLabelLines[label];
    mJumpTargets[index] = target;
    if (target == count) {
      mExits.push_back(index);
    } else {
      mEarlierJumpSource[index] = mLastJumpSource[target];
      mLastJumpSource[target] = index;
    }
  }
  // A last line that jumps off the known lines is an exit already.
  if (count > 0 && FallsThrough(count - 1)) mExits.push_back(count - 1);
}

inline bool TemporaryLiveness::FallsThrough(uint32_t index) const {
  return (mLineTraits[index] & (kEndsRoutine | kJump)) == 0 && mJumpTargets[index] != mLines.size();
}

inline uint32_t TemporaryLiveness::Successors(uint32_t index, uint32_t (&into)[2]) const {
  uint8_t traits = mLineTraits[index];
  if ((traits & kEndsRoutine) != 0) return 0;
  uint32_t count = 0;
  uint32_t target = mJumpTargets[index];
  if (target != kNoLine) {
    into[count++] = target;
    // An unknown label leads off the known lines: nothing after it counts.
    if ((traits & kJump) != 0 || target == mLines.size()) return count;
  }
  into[count++] = index + 1;
  return count;
}

// A judged temporary that is cleared somewhere: read nowhere, all its Clears
// are dead; written first in every block, a Clear is dead unless its block
// reads it next (every way out of a block enters another at its start, and no
// way leaves the known lines); otherwise it gets a walk.
void TemporaryLiveness::NumberCandidates() {
  bool blocksSettle = mExits.empty() && !mHandlerPastEnd;
  uint32_t walks = 0;
  for (uint32_t operand = 0; operand < mOperands.size(); ++operand) {
    Operand& candidate = mOperands[operand];
    if (candidate.firstClear == kNoLine || !IsJudged(operand)) continue;
    if (candidate.readers == 0 || (blocksSettle && !candidate.readOnEntry)) {
      for (uint32_t clear = candidate.firstClear; clear != kNoLine; clear = mNextClear[clear])
        mDeadClear[clear] = candidate.readers == 0 || mReadAfterClear[clear] == 0;
      continue;
    }
    candidate.mark = ++walks;
  }
}

inline bool TemporaryLiveness::Writes(uint32_t line, uint32_t operand) const {
  return AccessAt(line, operand) == Access::kWrite;
}

bool TemporaryLiveness::MarkLiveLines(uint32_t operand, uint32_t mark, bool& liveAtHandler) {
  const Operand& walked = mOperands[operand];
  mPending.clear();
  auto markLive = [&](uint32_t line) {
    mLiveMarks[line] = mark;
    mPending.push_back(line);
  };
  uint32_t place = walked.firstRead;
  for (uint32_t i = 0; i < walked.readers; ++i) {
    if (i != 0) place = mNextRead[place];
    uint32_t reader = place / 3;
    if (mLiveMarks[reader] != mark) markLive(reader);
  }
  for (uint32_t exit : mExits) {
    if (mLiveMarks[exit] != mark && !Writes(exit, operand)) markLive(exit);
  }
  while (!mPending.empty() && !liveAtHandler) {
    if (mBudget == 0) return false;
    --mBudget;
    uint32_t line = mPending.back();
    mPending.pop_back();
    if (mHandlerEntry[line]) liveAtHandler = true;
    auto reach = [&](uint32_t before) {
      if (mLiveMarks[before] != mark && !Writes(before, operand)) markLive(before);
    };
    if (line > 0 && FallsThrough(line - 1)) reach(line - 1);
    for (uint32_t source = mLastJumpSource[line]; source != kNoLine; source = mEarlierJumpSource[source]) reach(source);
  }
  return true;
}

void TemporaryLiveness::SettleClears(uint32_t operand) {
  const Operand& cleared = mOperands[operand];
  for (uint32_t clear = cleared.firstClear; clear != kNoLine; clear = mNextClear[clear])
    mDeadClear[clear] = !SuccessorIsLive(clear, cleared.mark);
}

inline bool TemporaryLiveness::SuccessorIsLive(uint32_t line, uint32_t mark) const {
  uint32_t successors[2];
  for (uint32_t i = 0, n = Successors(line, successors); i < n; ++i) {
    if (successors[i] >= mLines.size() || mLiveMarks[successors[i]] == mark) return true;
  }
  return false;
}

bool TemporaryLiveness::ClearIsDead(const TacLine& clear) const {
  uint32_t index = IndexOf(&clear);
  return index != kNoLine && mDeadClear[index] != 0;
}

uint32_t TemporaryLiveness::ReaderCount(const TacAddr* operand) const {
  uint32_t number = NumberOf(operand);
  if (number == kNoLine || !IsJudged(number)) return kNotCounted;
  return mOperands[number].readers;
}

bool TemporaryLiveness::NotReadAgainInBlock(uint32_t line, uint32_t operand) const {
  for (uint32_t next = line + 1; next < mLines.size() && !StartsBlock(next); ++next) {
    Access access = AccessAt(next, operand);
    if (access != Access::kNone) return access == Access::kWrite;
  }
  return true;
}

// An operand that every block writes before reading it is dead as soon as
// its own block has no more reads (when every jump has a known target); any
// other is walked a short way ahead.
bool TemporaryLiveness::DeadAfter(const TacLine& line, const TacAddr* operand) const {
  uint32_t index = IndexOf(&line);
  uint32_t number = NumberOf(operand);
  if (index == kNoLine || number == kNoLine || !IsJudged(number) || mHandlerPastEnd) return false;
  if (!mOperands[number].readOnEntry && mExits.empty()) return NotReadAgainInBlock(index, number);
  uint32_t count = static_cast<uint32_t>(mLines.size());
  if (mForwardMarks.size() != count) mForwardMarks.assign(count, 0);
  uint32_t walk = ++mForwardWalk;
  mForwardPending.assign(mHandlerEntries.begin(), mHandlerEntries.end());
  uint32_t successors[2];
  for (uint32_t i = 0, n = Successors(index, successors); i < n; ++i) mForwardPending.push_back(successors[i]);
  uint32_t visits = 0;
  while (!mForwardPending.empty()) {
    uint32_t next = mForwardPending.back();
    mForwardPending.pop_back();
    if (next >= count || ++visits > kForwardVisits) return false;
    if (mForwardMarks[next] == walk) continue;
    mForwardMarks[next] = walk;
    Access access = AccessAt(next, number);
    if (access == Access::kRead) return false;
    if (access == Access::kWrite) continue;
    for (uint32_t i = 0, n = Successors(next, successors); i < n; ++i) mForwardPending.push_back(successors[i]);
  }
  return true;
}
