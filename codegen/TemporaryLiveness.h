// TemporaryLiveness: which Clear lines of compiler temporaries no path ever
// reads, and which results only the next line reads. Block scopes clear their
// temporaries on every pass; most of them are written before any read, so
// those stores are skipped. Built for one routine's lines (up to its
// FunctionBody or MainBody line); a temporary whose address is taken, or that
// is reference counted or a structure, is never judged.
#pragma once

#include <cstdint>
#include <vector>

#include "codegen/InterRep.h"
#include "codegen/PointerNumbering.h"

class TemporaryLiveness {
 public:
  // Indexes the routine that starts at first and settles all its Clears.
  void Build(const TacLine* first);
  bool Covers(const TacLine& line) const { return IndexOf(&line) != kNoLine; }
  // True when every path from the Clear line writes its operand before it
  // is read, or never reads it; false whenever that is not certain.
  bool ClearIsDead(const TacLine& clear) const;
  // True when the line's result, a temporary, is read by the next line, as
  // its opA, and by no line after that. Inline: asked of most lines.
  bool OnlyNextLineReadsResult(const TacLine& line) const {
    const TacLine* next = line.next;
    return next != nullptr && next->opA == line.result && next->opB != line.result && NextLineIsOnlyReader(line);
  }
  // The same with the next line reading it as its opB, and not as its opA.
  bool OnlyNextLineReadsResultAsOpB(const TacLine& line) const {
    const TacLine* next = line.next;
    return next != nullptr && next->opB == line.result && next->opA != line.result && NextLineIsOnlyReader(line);
  }
  // The lines that read the operand, a judged temporary; kNotCounted when
  // it is not judged.
  static constexpr uint32_t kNotCounted = UINT32_MAX;
  uint32_t ReaderCount(const TacAddr* operand) const;
  // True when no path on from the line, nor any handler, reads the operand,
  // a judged temporary, before writing it; false whenever that is not
  // certain.
  bool DeadAfter(const TacLine& line, const TacAddr* operand) const;

  // The routine's lines in order, through its FunctionBody or MainBody line
  // when it has one.
  const std::vector<const TacLine*>& Lines() const { return mLines; }
  // The routine's Label, jump and TryHandler lines, in order.
  const std::vector<const TacLine*>& ControlLines() const { return mControlLines; }

  // Made by the compiler: a script variable's name may look like one's.
  // Inline: asked of most operands the generator meets.
  static bool IsTemporary(const TacAddr* operand) { return operand != nullptr && operand->IsTemporary(); }

 private:
  static constexpr uint32_t kNoLine = UINT32_MAX;
  enum Judgement : uint8_t { kUnknown, kNotJudged, kJudged };
  enum class Access { kNone, kRead, kWrite };
  // What the routine knows of one variable operand.
  struct Operand {
    const TacAddr* address = nullptr;
    uint32_t readers = 0;        // lines that read it
    uint32_t lastReader = 0;
    uint32_t firstRead = 0;      // its first reading place, chained on in mNextRead
    uint32_t lastRead = 0;
    uint32_t firstClear = kNoLine;
    uint32_t mark = 0;           // its walk's number; 0: no walk
    uint32_t writtenIn = kNoLine;     // the block of its last write
    uint32_t pendingClear = kNoLine;  // a Clear no line has accessed it after yet
    Judgement judged = kUnknown;
    bool addressTaken = false;
    // A line reads it before any line of its block (from a label, handler
    // entry or unconditional jump on) writes it.
    bool readOnEntry = false;
  };

  // How the line uses the operand, a noted variable, by its number.
  Access AccessAt(uint32_t line, uint32_t operand) const;
  // The line's index, or kNoLine. The generator asks about the line it is
  // at and the one after it, so a cursor answers without the table, which
  // is made only when a question misses the cursor.
  uint32_t IndexOf(const TacLine* line) const {
    uint32_t count = static_cast<uint32_t>(mLines.size());
    if (mCursor < count && mLines[mCursor] == line) return mCursor;
    if (mCursor + 1 < count && mLines[mCursor + 1] == line) return ++mCursor;
    return SeekLine(line);
  }
  uint32_t SeekLine(const TacLine* line) const;
  // The operand's number in this routine, or kNoLine.
  uint32_t NumberOf(const TacAddr* operand) const {
    return operand->mNote.pass == mPass ? operand->mNote.number : kNoLine;
  }
  bool IsJudged(uint32_t operand) const {
    const Operand& judged = mOperands[operand];
    if (judged.judged == kUnknown) SettleJudgement(operand);
    return judged.judged == kJudged && !judged.addressTaken;
  }
  // Inline: the first question about each of a routine's temporaries
  // settles it.
  void SettleJudgement(uint32_t operand) const {
    Operand& judged = mOperands[operand];
    judged.judged = IsJudgedKind(judged.address) ? kJudged : kNotJudged;
  }
  // A temporary in static data or the frame, neither counted nor a structure.
  static bool IsJudgedKind(const TacAddr* operand) {
    if (!IsTemporary(operand)) return false;
    uint8_t storage = operand->GetStorageClass();
    if (storage != kGlobalDataStorage && storage != kStackDataStorage) return false;
    return !operand->mType.RefCounted() && operand->mType.GetMainType() != kStructureType;
  }
  void IndexLines(const TacLine* first);
  // A label's definition, a jump or a handler's start.
  void NoteControl(const TacLine& line, uint32_t index, uint8_t traits);
  void LinkJumps();
  // The lines control may go to after the line (the line count: off the
  // known lines), the handlers apart; answers how many.
  uint32_t Successors(uint32_t line, uint32_t (&into)[2]) const;
  bool FallsThrough(uint32_t line) const;
  void NumberCandidates();
  // Marks the lines where the operand is live on entry, walking back from
  // its readers until a write; false when the walk ran out of budget.
  bool MarkLiveLines(uint32_t operand, uint32_t mark, bool& liveAtHandler);
  void SettleClears(uint32_t operand);
  bool SuccessorIsLive(uint32_t line, uint32_t mark) const;
  bool Writes(uint32_t line, uint32_t operand) const;
  // The line's result is judged and the next line is its one reader.
  bool NextLineIsOnlyReader(const TacLine& line) const {
    uint32_t index = IndexOf(&line);
    if (index == kNoLine) return false;
    uint32_t operand = mLineOperands[3 * index + 2];
    if (operand == kNoLine) return false;
    const Operand& read = mOperands[operand];
    return read.readers == 1 && read.lastReader == index + 1 && IsJudged(operand);
  }

  std::vector<const TacLine*> mLines;
  mutable uint32_t mCursor = 0;
  mutable bool mLinesNumbered = false;
  mutable PointerNumbering mLineNumbers;
  // This routine's mark in its operands' notes; one of its own from the
  // start, so no operand matches before the first Build.
  uint32_t mPass = NewOperandPass();
  PointerNumbering mLabels;               // label number -> its line, in mLabelLines
  std::vector<uint32_t> mLabelLines;
  std::vector<uint8_t> mLineTraits;       // per line: its operation's traits
  std::vector<uint32_t> mLineOperands;    // per line: opA, opB, result numbers (kNoLine: none)
  std::vector<uint32_t> mJumpTargets;     // per line: the jump's line, kNoLine, or the line count (unknown)
  std::vector<uint32_t> mJumpLines;       // the lines that jump to a label
  std::vector<const TacLine*> mControlLines;
  // The lines that jump to each line, the last first: per line the last one
  // (kNoLine: none), per jump line the one before it. A line's other
  // predecessor is the line before it, when that falls through.
  std::vector<uint32_t> mLastJumpSource;
  std::vector<uint32_t> mEarlierJumpSource;
  std::vector<uint32_t> mExits;           // lines that may leave the known lines
  std::vector<uint8_t> mHandlerEntry;     // per line: behind a TryHandler line
  std::vector<uint32_t> mHandlerEntries;  // those lines
  bool mHandlerPastEnd = false;
  std::vector<uint32_t> mNextClear;       // per line: the next Clear of its operand
  std::vector<uint8_t> mDeadClear;        // per line
  std::vector<uint8_t> mReadAfterClear;   // per Clear line: its block reads the operand next
  // Per place (3 per line): the operand's next reading place; set only for
  // places that read, and read only as far as the operand's reader count.
  std::vector<uint32_t> mNextRead;
  std::vector<uint32_t> mLiveMarks;       // per line: the last walk that found it live
  std::vector<uint32_t> mPending;
  uint32_t mBudget = 0;
  mutable std::vector<Operand> mOperands;  // judged is settled when first asked
  // The next access of the operand after the line, within its block, is
  // not a read.
  bool NotReadAgainInBlock(uint32_t line, uint32_t operand) const;
  bool StartsBlock(uint32_t line) const;
  // DeadAfter's walks: per line, the last walk that reached it.
  mutable std::vector<uint32_t> mForwardMarks;
  mutable std::vector<uint32_t> mForwardPending;
  mutable uint32_t mForwardWalk = 0;
};
