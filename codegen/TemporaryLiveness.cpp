// TemporaryLiveness: a bounded forward search from each Clear line along the
// routine's jumps, branches and handler entries for the first access of its
// temporary.
#include "codegen/TemporaryLiveness.h"

#include <algorithm>
#include <cctype>

namespace {

// Searches that would visit more lines than this keep their Clear; all the
// searches of a routine visit at most kVisitsPerLine times its lines, so a
// long body full of Clears is not searched again and again.
constexpr uint32_t kSearchLimit = 256;
constexpr uint32_t kVisitsPerLine = 8;
constexpr int kTemporaryDigits = 8;

bool EndsRoutine(uint8_t op) { return op == FunctionBody || op == MainBody; }

bool IsConditionalJump(uint8_t op) { return op == IfEQI || op == IfNEI || op == IfLTI || op == IfLTU; }

// The operations whose result place receives a whole new value; in any
// other operation a variable in that place counts as read.
bool WritesResult(uint8_t op) {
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

}  // namespace

bool TemporaryLiveness::IsTemporary(const TacAddr* operand) {
  if (operand == nullptr || operand == nilTacAddr || operand->IsConstant()) return false;
  const char* name = operand->GetName().CString();
  if (name == nullptr) return false;
  // A routine's own names carry "Routine." in front.
  int end = 0;
  int start = 0;
  for (; name[end] != 0 && name[end] != ' '; ++end) {
    if (name[end] == '.') start = end + 1;
  }
  if (end - start != kTemporaryDigits) return false;
  for (int i = start; i < end; ++i) {
    char c = name[i];
    if (!std::isdigit(static_cast<unsigned char>(c)) && !(c >= 'A' && c <= 'F')) return false;
  }
  return true;
}

void TemporaryLiveness::Build(const TacLine* first) {
  mLines.clear();
  mIndex.clear();
  mLabels.clear();
  mHandlerEntries.clear();
  mAddressTaken.clear();
  mReaders.clear();
  for (const TacLine* line = first; line != nullptr; line = line->next) {
    uint32_t index = static_cast<uint32_t>(mLines.size());
    mLines.push_back(line);
    mIndex.emplace(line, index);
    if (line->op == Label && line->opA->IsConstant()) mLabels.emplace(line->opA->GetValue().uSInt32, index);
    if (line->op == TryHandler) mHandlerEntries.push_back(index + 1);
    if (line->op == AddressOf) mAddressTaken.insert(line->opA);
    CountReads(*line, index);
    if (EndsRoutine(line->op)) break;
  }
  mVisitMarks.assign(mLines.size(), 0);
  mSearch = 0;
  mVisitBudget = kVisitsPerLine * static_cast<uint32_t>(mLines.size()) + kSearchLimit;
}

void TemporaryLiveness::CountReads(const TacLine& line, uint32_t index) {
  for (const TacAddr* operand : {line.opA, line.opB, line.result}) {
    if (operand == nilTacAddr || operand->IsConstant() || AccessOf(line, operand) != Access::kRead) continue;
    Readers& readers = mReaders[operand];
    // A line reading one operand in two places counts once.
    if (readers.count == 0 || readers.last != index) ++readers.count;
    readers.last = index;
  }
}

bool TemporaryLiveness::IsJudged(const TacAddr* operand) const {
  if (!IsTemporary(operand)) return false;
  uint8_t storage = operand->GetStorageClass();
  if (storage != kGlobalDataStorage && storage != kStackDataStorage) return false;
  const DataType& type = operand->mType;
  if (type.RefCounted() || type.GetMainType() == kStructureType) return false;
  return mAddressTaken.count(operand) == 0;
}

TemporaryLiveness::Access TemporaryLiveness::AccessOf(const TacLine& line, const TacAddr* operand) {
  if (line.opA == operand || line.opB == operand) return Access::kRead;
  if (line.result != operand) return Access::kNone;
  return WritesResult(line.op) ? Access::kWrite : Access::kRead;
}

bool TemporaryLiveness::LabelIndex(const TacAddr* label, uint32_t& index) const {
  if (!label->IsConstant()) return false;
  auto found = mLabels.find(label->GetValue().uSInt32);
  if (found == mLabels.end()) return false;
  index = found->second;
  return true;
}

void TemporaryLiveness::Successors(uint32_t index, std::vector<uint32_t>& into) const {
  const TacLine& line = *mLines[index];
  if (EndsRoutine(line.op)) return;
  uint32_t target = 0;
  if (line.op == Jump || IsConditionalJump(line.op) || (line.op == TryHandler && line.result != nilTacAddr)) {
    // An unknown label leaves the search without a way on: it gives up.
    if (!LabelIndex(line.result, target)) {
      into.push_back(static_cast<uint32_t>(mLines.size()));
      return;
    }
    into.push_back(target);
    if (line.op == Jump) return;
  }
  into.push_back(index + 1);
}

bool TemporaryLiveness::ClearIsDead(const TacLine& clear) const {
  auto start = mIndex.find(&clear);
  if (start == mIndex.end() || !IsJudged(clear.result)) return false;
  if (mReaders.count(clear.result) == 0) return true;  // read nowhere
  return NoReadAfter(start->second, clear.result);
}

bool TemporaryLiveness::OnlyNextLineReadsResult(const TacLine& line) const {
  const TacLine* next = line.next;
  if (next == nullptr || next->opA != line.result || next->opB == line.result) return false;
  auto reader = mIndex.find(next);
  if (reader == mIndex.end() || !IsJudged(line.result)) return false;
  // The next line is the one line that reads it at all.
  auto readers = mReaders.find(line.result);
  return readers != mReaders.end() && readers->second.count == 1 && readers->second.last == reader->second;
}

// The search's buffers live with the index, so that a search allocates
// nothing: a line is visited when its mark is the search's number.
bool TemporaryLiveness::NoReadAfter(uint32_t index, const TacAddr* temporary) const {
  if (++mSearch == 0) {
    std::fill(mVisitMarks.begin(), mVisitMarks.end(), 0);
    mSearch = 1;
  }
  mPending.assign(mHandlerEntries.begin(), mHandlerEntries.end());
  Successors(index, mPending);
  uint32_t visits = 0;
  while (!mPending.empty()) {
    uint32_t at = mPending.back();
    mPending.pop_back();
    if (at >= mLines.size()) return false;  // off the known lines
    if (mVisitMarks[at] == mSearch) continue;
    mVisitMarks[at] = mSearch;
    if (++visits > kSearchLimit || mVisitBudget == 0) return false;
    --mVisitBudget;
    Access access = AccessOf(*mLines[at], temporary);
    if (access == Access::kRead) return false;
    if (access == Access::kWrite) continue;
    Successors(at, mPending);
  }
  return true;
}
