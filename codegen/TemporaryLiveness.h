// TemporaryLiveness: which Clear lines of compiler temporaries no path ever
// reads, and which results only the next line reads. Block scopes clear their temporaries on every pass; most of them
// are written before any read, so those stores are skipped. Built for one
// routine's lines (up to its FunctionBody or MainBody line); a temporary
// whose address is taken, or that is reference counted or a structure, is
// never judged.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "codegen/InterRep.h"

class TemporaryLiveness {
 public:
  // Indexes the routine that starts at first.
  void Build(const TacLine* first);
  bool Covers(const TacLine& line) const { return mIndex.count(&line) != 0; }
  // True when every path from the Clear line writes its operand before it
  // is read, or never reads it; false whenever that is not certain.
  bool ClearIsDead(const TacLine& clear) const;
  // True when the line's result, a temporary, is read by the next line, as
  // its opA, and by no line after that.
  bool OnlyNextLineReadsResult(const TacLine& line) const;

  // Temporaries are named by eight hexadecimal digits (behind the routine's
  // name and a dot in a routine; a block scope adds its own qualifiers after
  // a space); no script name starts with a digit.
  static bool IsTemporary(const TacAddr* operand);

 private:
  enum class Access { kNone, kRead, kWrite };
  static Access AccessOf(const TacLine& line, const TacAddr* operand);
  bool IsJudged(const TacAddr* operand) const;
  // The lines control may go to after the line at index, the handlers apart.
  void Successors(uint32_t index, std::vector<uint32_t>& into) const;
  bool LabelIndex(const TacAddr* label, uint32_t& index) const;
  // No path from the lines after the line at index (the handler entries
  // among them: any line may raise) reads the temporary before writing it.
  bool NoReadAfter(uint32_t index, const TacAddr* temporary) const;

  std::vector<const TacLine*> mLines;
  std::unordered_map<const TacLine*, uint32_t> mIndex;
  std::unordered_map<int32_t, uint32_t> mLabels;     // label number -> its line
  std::vector<uint32_t> mHandlerEntries;             // the lines behind TryHandler lines
  std::unordered_set<const TacAddr*> mAddressTaken;  // AddressOf operands
  // How many lines read each variable, and the last of them: most
  // temporaries are read by one line, which settles them without a search.
  struct Readers {
    uint32_t count = 0;
    uint32_t last = 0;
  };
  std::unordered_map<const TacAddr*, Readers> mReaders;
  mutable std::vector<uint32_t> mVisitMarks;  // per line: the last search that reached it
  mutable uint32_t mSearch = 0;
  mutable uint32_t mVisitBudget = 0;
  mutable std::vector<uint32_t> mPending;
  void CountReads(const TacLine& line, uint32_t index);
};
