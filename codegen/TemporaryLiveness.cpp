// TemporaryLiveness: a bounded forward search from each Clear line along the
// routine's jumps, branches and handler entries for the first access of its
// temporary.
#include "codegen/TemporaryLiveness.h"

#include <cctype>

namespace {

// Searches that would visit more lines than this keep their Clear.
constexpr uint32_t kSearchLimit = 1024;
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
  for (const TacLine* line = first; line != nullptr; line = line->next) {
    uint32_t index = static_cast<uint32_t>(mLines.size());
    mLines.push_back(line);
    mIndex.emplace(line, index);
    if (line->op == Label && line->opA->IsConstant()) mLabels.emplace(line->opA->GetValue().uSInt32, index);
    if (line->op == TryHandler) mHandlerEntries.push_back(index + 1);
    if (line->op == AddressOf) mAddressTaken.insert(line->opA);
    if (EndsRoutine(line->op)) break;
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
  const TacAddr* temporary = clear.result;
  auto start = mIndex.find(&clear);
  if (start == mIndex.end() || !IsJudged(temporary)) return false;
  // Any line may raise before the temporary is written, so every handler
  // entry is a way on from the start.
  std::vector<uint32_t> pending(mHandlerEntries.begin(), mHandlerEntries.end());
  Successors(start->second, pending);
  std::unordered_set<uint32_t> visited;
  std::vector<uint32_t> next;
  while (!pending.empty()) {
    uint32_t index = pending.back();
    pending.pop_back();
    if (index >= mLines.size()) return false;  // off the known lines
    if (!visited.insert(index).second) continue;
    if (visited.size() > kSearchLimit) return false;
    Access access = AccessOf(*mLines[index], temporary);
    if (access == Access::kRead) return false;
    if (access == Access::kWrite) continue;
    next.clear();
    Successors(index, next);
    pending.insert(pending.end(), next.begin(), next.end());
  }
  return true;
}
