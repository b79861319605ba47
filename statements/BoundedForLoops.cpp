// The copy of a For loop made in front of its checked loop: its body's
// element accesses at the loop variable go to the unchecked slots, and it
// is entered only when the variable lies from 0 up to the limit within
// those arrays' bounds on every pass. Only a body that cannot change what
// the entry tests read qualifies: it calls nothing but element slots of
// arrays without references (they change no bound) and the nil raise, and
// writes none of the variable, limit, step and arrays.
#include "statements/BoundedForLoops.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "codegen/Intrinsics.h"
#include "declarations/ArrayElementKind.h"
#include "declarations/LabelUtilities.h"
#include "frontend/ParseStart.h"
#include "frontend/SrcContext.h"
#include "statements/StatementCode.h"
#include "types/ArraySlotCall.h"

namespace {

// Each loop copies its body once, so a nest doubles its inner bodies at
// every level: longer bodies stay checked only.
constexpr uint32_t kMaxCopiedLines = 256;

constexpr int32_t kTableOffset = static_cast<int32_t>(offsetof(ArrayHeader, functions));

bool IsInt32(const TacAddr* operand) { return operand->mType.GetMainType() == kSInt32Type; }

// A variable that only a line naming it writes: no field; a ByRef
// parameter has a reference type.
bool IsPlainVariable(const TacAddr* operand) {
  if (operand == nilTacAddr || operand->IsConstant()) return false;
  uint8_t storage = operand->GetStorageClass();
  return storage == kGlobalDataStorage || storage == kStackDataStorage;
}

bool IsPlainInt32Variable(const TacAddr* operand) { return IsInt32(operand) && IsPlainVariable(operand); }

bool IsInt32Value(const TacAddr* operand) {
  return operand->IsConstant() ? IsInt32(operand) : IsPlainInt32Variable(operand);
}

// Their element slots change the element and nothing else.
bool HoldsPlainElements(const TacAddr* array) {
  const DataType& type = array->mType;
  if (type.GetMainType() != kArrayType || type.GetDimensions() != 1) return false;
  int32_t kind = ArrayElementKindOrNone(type.GetElementDataType().GetMainType());
  return kind != kNoArrayElementKind && kind != kArrayString && kind != kArrayObject;
}

bool IsPlainArrayVariable(const TacAddr* array) { return HoldsPlainElements(array) && IsPlainVariable(array); }

bool MentionsCounted(const TacLine& line) {
  return line.opA->mType.RefCounted() || line.opB->mType.RefCounted() || line.result->mType.RefCounted();
}

// What a body does, line by line: the slot Peeks to make unchecked, the
// arrays whose bounds the copy relies on, and every operand it writes.
class BodyScan {
 public:
  explicit BodyScan(const TacAddr* index) : mIndex(index) {}

  bool Scan(const CodeList& body) {
    uint32_t count = 0;
    for (const TacLine* line = body.Head(); line != nullptr; line = line->next) {
      if (++count > kMaxCopiedLines || !Admits(*line)) return false;
    }
    return !mUnchecked.empty();
  }

  bool Writes(const TacAddr* operand) const {
    return std::find(mWritten.begin(), mWritten.end(), operand) != mWritten.end();
  }
  bool TurnsUnchecked(const TacLine* slotPeek) const {
    return std::find(mUnchecked.begin(), mUnchecked.end(), slotPeek) != mUnchecked.end();
  }
  const std::vector<TacAddr*>& Arrays() const { return mArrays; }

 private:
  struct Slot {
    TacAddr* array;
    int32_t offset;
    const TacLine* peek;
  };

  bool Admits(const TacLine& line) {
    if (line.op == Label || IsJumpLine(line.op)) return true;
    switch (line.op) {
      case Argument:
        mArguments.push_back(line.opA);
        return true;
      case Peek:
        NotePeek(line);
        return true;
      case CallIndirect:
      case CallIndirectNative:
        return AdmitsSlotCall(line);
      case CallIntrinsic:
        return line.opA == GetIntrinsic(kIntrinsicRuntimeNilObject);
      default:
        // Conversions between numbers change nothing but their result.
        if ((!ComputesOnly(line.op) && line.op != Convert) || MentionsCounted(line)) return false;
        mWritten.push_back(line.result);
        return true;
    }
  }

  // An array's table, then the slot's address from it.
  void NotePeek(const TacLine& line) {
    mWritten.push_back(line.result);
    auto table = mTables.find(line.opA);
    if (table != mTables.end() && line.opA == line.result && line.opB->IsConstant()) {
      mSlots[line.result] = Slot{table->second, line.opB->GetValue().uSInt32, &line};
    } else if (line.opB->IsConstant() && line.opB->GetValue().uSInt32 == kTableOffset) {
      mTables[line.result] = line.opA;
    }
  }

  bool AdmitsSlotCall(const TacLine& line) {
    auto found = mSlots.find(line.opA);
    std::vector<TacAddr*> arguments;
    arguments.swap(mArguments);
    if (found == mSlots.end()) return false;
    const Slot& slot = found->second;
    mWritten.push_back(line.result);
    if (line.op == CallIndirect) return slot.offset == kSlotUBound;
    bool checked = slot.offset == kSlotGet || slot.offset == kSlotSet;
    if (!checked && slot.offset != kSlotGetUnchecked && slot.offset != kSlotSetUnchecked) return false;
    if (!HoldsPlainElements(slot.array) || arguments.empty() || arguments.front() != slot.array) return false;
    if (checked && arguments.back() == mIndex && IsPlainArrayVariable(slot.array)) {
      mUnchecked.push_back(slot.peek);
      if (std::find(mArrays.begin(), mArrays.end(), slot.array) == mArrays.end()) mArrays.push_back(slot.array);
    }
    return true;
  }

  const TacAddr* mIndex;
  std::map<const TacAddr*, TacAddr*> mTables;
  std::map<const TacAddr*, Slot> mSlots;
  std::vector<TacAddr*> mArguments;
  std::vector<const TacLine*> mUnchecked;
  std::vector<TacAddr*> mArrays;
  std::vector<const TacAddr*> mWritten;
};

TacAddr* NewInt32Temp(const SemRef& code) { return NewTempOperand(code, DataType(kSInt32Type)); }

// Jumps to label when left < right is as wanted.
void JumpOnLess(const SemRef& code, TacAddr* left, TacAddr* right, bool less, TacAddr* label) {
  TacAddr* test = NewTempOperand(code, DataType(kBooleanType));
  code->AddLine(CmpLT, left, right, test);
  code->AddLine(less ? IfNEI : IfEQI, test, gFalse, label);
}

// Every pass's increment stays within Int32, and every array reaches the
// limit; else, and for a nil array, the checked loop.
void AppendBoundsTests(const SemRef& code, const CountingLoop& loop, const std::vector<TacAddr*>& arrays) {
  TacAddr* limit = loop.limit->GetAddr();
  TacAddr* step = loop.step->GetAddr();
  TacAddr* room;
  if (step->IsConstant()) {
    room = Int32Constant(INT32_MAX - step->GetValue().uSInt32);
  } else {
    room = NewInt32Temp(code);
    code->AddLine(Sub, Int32Constant(INT32_MAX), step, room);
  }
  JumpOnLess(code, room, limit, true, loop.checked);
  for (TacAddr* array : arrays) {
    code->AddLine(IfEQI, array, gIntZero, loop.checked);
    TacAddr* upper = NewInt32Temp(code);
    EmitSlotCall(code, NewPtrTemp(code), array, kSlotUBound, {gIntOne}, upper, CallIndirect);
    JumpOnLess(code, upper, limit, true, loop.checked);
  }
}

// The body again, its labels and temporaries its own, Continue going to
// again and the scanned accesses to the unchecked slots.
void AppendBodyCopy(const SemRef& code, const CountingLoop& loop, const BodyScan& scan, TacAddr* again) {
  std::map<const TacAddr*, TacAddr*> renamed{{loop.again, again}};
  const CodeList& body = *loop.body->Code();
  for (const TacLine* line = body.Head(); line != nullptr; line = line->next) {
    if (line->op == Label) {
      renamed.emplace(line->opA, NewLabel());
    } else if (!IsJumpLine(line->op) && line->result->IsTemporary() && !renamed.count(line->result)) {
      renamed.emplace(line->result, NewTempOperand(code, line->result->mType));
    }
  }
  auto name = [&](TacAddr* operand) {
    auto found = renamed.find(operand);
    return found == renamed.end() ? operand : found->second;
  };
  for (const TacLine* line = body.Head(); line != nullptr; line = line->next) {
    TacLine copy = *line;
    copy.next = nullptr;
    copy.opA = name(line->opA);
    copy.opB = name(line->opB);
    copy.result = name(line->result);
    if (scan.TurnsUnchecked(line)) {
      bool set = line->opB->GetValue().uSInt32 == kSlotSet;
      copy.opB = Int32Constant(set ? kSlotSetUnchecked : kSlotGetUnchecked);
    }
    code->Code()->AddLineCopy(copy);
  }
}

}  // namespace

void AppendBoundedPasses(const SemRef& code, const CountingLoop& loop, const std::function<SemRef()>& increment) {
  // A yield lets the host write variables between passes.
  if (gContext->mOptions.mBackgroundTasks || !loop.body || loop.body->Code() == nullptr) return;
  TacAddr* index = loop.variable->GetAddr();
  TacAddr* limit = loop.limit->GetAddr();
  TacAddr* step = loop.step->GetAddr();
  if (!IsPlainInt32Variable(index) || !IsInt32Value(limit) || !IsInt32Value(step) ||
      (step->IsConstant() && step->GetValue().uSInt32 < 0))
    return;
  BodyScan scan(index);
  if (!scan.Scan(*loop.body->Code()) || scan.Writes(index) || scan.Writes(limit) || scan.Writes(step)) return;
  for (const TacAddr* array : scan.Arrays()) {
    if (scan.Writes(array)) return;
  }
  // From 0 up, by a step of 0 or more.
  if (!step->IsConstant()) JumpOnLess(code, step, gIntZero, true, loop.checked);
  JumpOnLess(code, index, gIntZero, true, loop.checked);
  AppendBoundsTests(code, loop, scan.Arrays());
  JumpOnLess(code, limit, index, true, loop.checked);
  TacAddr* pass = NewLabel();
  TacAddr* again = NewLabel();
  code->AddLine(Label, pass, nilTacAddr, nilTacAddr);
  AppendBodyCopy(code, loop, scan, again);
  code->AddLine(Label, again, nilTacAddr, nilTacAddr);
  AppendIfCode(code, increment());
  JumpOnLess(code, limit, index, false, pass);
}
