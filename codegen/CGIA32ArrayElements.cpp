// CGIA32 element reads and writes of one-dimensional arrays whose elements
// carry no references, made inline. The front end's form, the two Peeks of
// the array's function table and slot, the arguments and the slot call, is
// kept as the slow way; in front of it the array's table is compared with
// its kind's own and the index with the bounds, and when both hold the
// element is loaded or stored right there. Any other table (cast wrappers,
// structure arrays, arrays made elsewhere) and an index outside go the slot
// call, which raises and answers as it always does; it is placed cold
// (CGIA32ColdWays.cpp), so the fast way falls through. The slot temporary is
// never stored, so the access is made inline only when nothing reads it
// after the call.
#include <cstddef>
#include <initializer_list>

#include "codegen/CGIA32.h"
#include "codegen/Intrinsics.h"
#include "declarations/ArrayElementKind.h"
#include "engine/EngineAssert.h"

namespace {

constexpr int32_t kTableOffset = static_cast<int32_t>(offsetof(ArrayHeader, functions));
constexpr int32_t kBufferOffset = static_cast<int32_t>(offsetof(ArrayRecord, buffer));
constexpr int32_t kUpperBoundOffset = static_cast<int32_t>(offsetof(ArrayRecord, upperBounds));
constexpr int32_t kGetSlot = static_cast<int32_t>(offsetof(ArrayFunctionTable, get));
constexpr int32_t kSetSlot = static_cast<int32_t>(offsetof(ArrayFunctionTable, set));
constexpr int32_t kGetUncheckedSlot = static_cast<int32_t>(offsetof(ArrayFunctionTable, getUnchecked));
constexpr int32_t kSetUncheckedSlot = static_cast<int32_t>(offsetof(ArrayFunctionTable, setUnchecked));
constexpr int32_t kUBoundSlot = static_cast<int32_t>(offsetof(ArrayFunctionTable, uBound));

// The TAC operation, which the IA-32 writer's method of that name hides.
constexpr uint8_t kCallIndirectLine = CallIndirect;

// Lines an index expression may take between the slot's Peek and the call.
constexpr int32_t kIndexLines = 64;

bool IsInt32Constant(const TacAddr* operand, int32_t value) {
  return operand != nilTacAddr && operand->IsConstant() && operand->mType.GetMainType() == kSInt32Type &&
         ValueOf(operand).uSInt32 == value;
}

bool IsElementSlot(int32_t slot) {
  return slot == kGetSlot || slot == kSetSlot || slot == kGetUncheckedSlot || slot == kSetUncheckedSlot;
}

bool IsSetSlot(int32_t slot) { return slot == kSetSlot || slot == kSetUncheckedSlot; }

bool Mentions(const TacLine& line, const TacAddr* operand) {
  return line.opA == operand || line.opB == operand || line.result == operand;
}

// Log2 of the element's size: the SIB scale.
int32_t ScaleOf(uint32_t size) { return size == 8 ? 3 : size == 4 ? 2 : size == 2 ? 1 : 0; }

}  // namespace

int32_t CGIA32::OneDimensionKind(const TacAddr* array) {
  if (array == nilTacAddr || array->IsConstant()) return kNoArrayElementKind;
  const DataType& type = array->mType;
  if (type.GetMainType() != kArrayType || type.GetDimensions() != 1) return kNoArrayElementKind;
  return ArrayElementKindOrNone(type.GetElementDataType().GetMainType());
}

// Element reads and writes of the kinds without references, and the upper
// bound of any kind, each with the call its front end makes.
bool CGIA32::IsInlineSlotAccess(const TacAddr* array, int32_t slot, uint8_t callOp) {
  int32_t kind = OneDimensionKind(array);
  if (kind == kNoArrayElementKind) return false;
  if (slot == kUBoundSlot) return callOp == kCallIndirectLine;
  return IsElementSlot(slot) && callOp == CallIndirectNative && kind != kArrayString && kind != kArrayObject;
}

bool CGIA32::StartsInlineElementAccess(const TacLine& line) {
  const TacAddr* array = line.opA;
  const TacAddr* slot = line.result;
  const TacLine* slotPeek = line.next;
  if (mElementAccess.call != nullptr || !IsInt32Constant(line.opB, kTableOffset) ||
      OneDimensionKind(array) == kNoArrayElementKind || slotPeek == nullptr || slotPeek->op != Peek ||
      slotPeek->opA != slot || slotPeek->result != slot || !slotPeek->opB->IsConstant() ||
      slotPeek->opB->mType.GetMainType() != kSInt32Type)
    return false;
  // The index's code lies between; it neither writes the array nor makes a
  // slot call of its own.
  const TacLine* call = slotPeek->next;
  for (int32_t n = 0; call != nullptr && !Mentions(*call, slot); ++n, call = call->next) {
    if (n == kIndexLines || call->result == array || call->op == CallIndirectNative || call->op == kCallIndirectLine ||
        call->op == FunctionBody || call->op == MainBody)
      return false;
  }
  int32_t offset = ValueOf(slotPeek->opB).uSInt32;
  if (call == nullptr || !IsInlineSlotAccess(array, offset, call->op) || call->opA != slot || call->opB == slot ||
      call->result == slot || IsSetSlot(offset) != (call->result == nilTacAddr) ||
      !mLiveness.DeadAfter(*call, slot))
    return false;
  mElementAccess = ElementAccess{slotPeek, call, offset};
  return true;
}

bool CGIA32::AbsorbsElementAccessPeek(const TacLine& line) {
  return &line == mElementAccess.slotPeek || StartsInlineElementAccess(line);
}

bool CGIA32::ArgumentsFitInlineAccess(const TacAddr* array, int32_t slot) const {
  bool set = IsSetSlot(slot);
  if (mArguments.size() != (set ? 3u : 2u) || mArguments[0] != array || mX87Top != nullptr) return false;
  for (uint32_t i = 0; i < mArguments.size(); ++i)
    if (mArguments[i] == mHeldResult) return false;
  const TacAddr* index = mArguments[mArguments.size() - 1];
  // The upper bound of the first dimension only.
  if (slot == kUBoundSlot) return IsInt32Constant(index, 1);
  if (index->mType.GetMainType() != kSInt32Type) return false;
  return !set || mArguments[1]->mType.GetMainType() == array->mType.GetElementDataType().GetMainType();
}

void CGIA32::GenerateElementAccess(const TacLine& call) {
  ElementAccess access = mElementAccess;
  mElementAccess = ElementAccess();
  const TacAddr* array = mArguments.size() != 0 ? mArguments[0] : nilTacAddr;
  bool inlined = ArgumentsFitInlineAccess(array, access.slot);
  const TacAddr* index = inlined ? mArguments[mArguments.size() - 1] : nilTacAddr;
  // Where the fast way leaves the index in EDX, both ways do.
  const DataType element = inlined ? array->mType.GetElementDataType() : DataType(kNoType);
  bool keepsIndex =
      inlined && access.slot != kUBoundSlot && !element.IsFloat() && element.StorageSize() < 8;
  const int32_t baseRegister = keepsIndex ? ElementBaseRegister(array, index) : kECX;
  const int32_t indexRegister = baseRegister == kEDX ? kECX : kEDX;
  // What the fast way leaves alone the slow way reloads after its call.
  SavedValues saved;
  if (inlined) {
    int32_t buffer = baseRegister;
    uint32_t written = (1u << kEAX) | (1u << kECX) | (1u << kEDX);
    if (keepsIndex) {
      bool immediateSet = IsSetSlot(access.slot) && IsPlainImmediate(mArguments[1]);
      buffer = ElementBufferRegister(array, IsSetSlot(access.slot) && !immediateSet, baseRegister);
      written = (1u << indexRegister) | (1u << buffer);
      if (!immediateSet) written |= 1u << kEAX;
      if (CalleeSavedHolding(array) == kNoRegister) written |= 1u << baseRegister;
    }
    saved = ValuesToReload(false, kSelectAnyGPR & ~written);
    ColdWay slowWay;
    EmitElementFastWay(array, access.slot, slowWay.entries, baseRegister, buffer);
    ENGINE_ASSERT(HoldsValues(saved));
    slowWay.array = array;
    slowWay.slot = access.slot;
    slowWay.result = call.result;
    slowWay.arguments = mArguments;
    slowWay.index = keepsIndex ? index : nullptr;
    slowWay.indexRegister = indexRegister;
    slowWay.saved = saved;
    DeferColdWay(slowWay, call.sourceLine);
    mArguments = SimpleVector<const TacAddr*>();
    // The slow way comes back with ESP at the frame.
    if (mStackDepth != 0) mStackDepth = kStackDepthUnknown;
  } else {
    EmitElementSlotCall(array, access.slot, call.result);
  }
  ForgetAll();
  if (keepsIndex) mRegisters[indexRegister].RecordTacAddr(index);
  RecordValues(saved);
  StoreCallResult(call.result);
  // A Boolean's AND with 1 leaves ZF clear exactly when it is True, and its
  // store is a MOV: a test of it against 0 jumps on these flags.
  if (!call.result->IsConstant() && call.result->mType.GetMainType() == kBooleanType)
    mFlags = ComparisonFlags{call.result, kConditionNotEqual};
}

// The slot call as the Peeks and the call would make it, the table read
// after the pushes.
void CGIA32::EmitElementSlotCall(const TacAddr* array, int32_t slot, const TacAddr* result) {
  PushArguments(result);
  int32_t table = LoadTacAddr(array, kSelectAnyGPR);
  ClaimRegister(table);
  MovLoad32Disp(kModDisp8, table, table, kTableOffset);
  CallIndirect(kModDisp8, table);
  Emit8(slot);
  RestoreStackAfterCall();
}

void CGIA32::JumpToSlowWay(IA32Condition condition, std::vector<uint32_t>& slowFields) {
  JccRel32(condition, 0);
  slowFields.push_back(LocalJumpFieldPosition());
}

int32_t CGIA32::CalleeSavedHolding(const TacAddr* operand) const {
  for (int32_t r : {kEBX, kESI, kEDI}) {
    if (mRegisters[r].HasTacAddr(operand)) return r;
  }
  return kNoRegister;
}

int32_t CGIA32::ElementBufferRegister(const TacAddr* array, bool valueInEAX, int32_t baseRegister) const {
  if (CalleeSavedHolding(array) == kNoRegister || mRegisters[baseRegister].mRecordedTacAddrs == 0)
    return baseRegister;
  if (!valueInEAX && mRegisters[kEAX].mRecordedTacAddrs == 0) return kEAX;
  for (int32_t r : {kEBX, kESI, kEDI}) {
    if (mRegisters[r].mRecordedTacAddrs == 0) return r;
  }
  return baseRegister;
}

// Narrow elements take the array and the index in ECX and EDX either way
// round, so that neither moves when the registers already hold them.
int32_t CGIA32::ElementBaseRegister(const TacAddr* array, const TacAddr* index) const {
  return mRegisters[kEDX].HasTacAddr(array) || mRegisters[kECX].HasTacAddr(index) ? kEDX : kECX;
}

// Leaves a read element where the slot call leaves its result: EAX, EDX:EAX
// or the x87 stack. ECX holds the array, then the buffer; EDX the index
// (for a narrow element they may be swapped). An array that EBX, ESI or EDI
// holds is read there and stays, and the buffer goes to the register given.
void CGIA32::EmitElementFastWay(const TacAddr* array, int32_t slot, std::vector<uint32_t>& slowFields,
                                int32_t baseRegister, int32_t buffer) {
  const DataType element = array->mType.GetElementDataType();
  const uint32_t size = element.StorageSize();
  const bool set = IsSetSlot(slot);
  int32_t base = CalleeSavedHolding(array);
  if (base == kNoRegister) base = LoadTacAddr(array, 1u << baseRegister);
  CmpImm32Disp(kModDisp8, base, kTableOffset, 0);
  AddLocalImport(kLinkRuntimeDataAddress,
                 ArrayTableLinkName(ArrayElementKindOrNone(element.GetMainType())), -4);
  JumpToSlowWay(kConditionNotEqual, slowFields);
  if (slot == kUBoundSlot) {
    ClaimRegister(kEAX);
    MovLoad32Disp(kModDisp8, kEAX, base, kUpperBoundOffset);
    return;
  }
  const int32_t index = LoadTacAddr(mArguments[mArguments.size() - 1], 1u << (baseRegister == kEDX ? kECX : kEDX));
  if (slot == kGetSlot || slot == kSetSlot) {
    // 0 to the upper bound; an empty array's bound is -1.
    Test(kModRegister, index, index);
    JumpToSlowWay(kConditionLess, slowFields);
    Cmp(kModDisp8, index, base);
    Emit8(kUpperBoundOffset);
    JumpToSlowWay(kConditionGreater, slowFields);
  }
  const bool wide = size == 8 || element.IsFloat();
  const bool immediate = set && !wide && IsPlainImmediate(mArguments[1]);
  if (set && element.IsFloat()) {
    // The base of a field operand must not take ECX or EDX.
    const TacAddr* value = mArguments[1];
    if (!value->IsConstant() && value->GetStorageClass() == kObjectDataStorage)
      LoadTacAddr(mObjectBase, 1u << kEAX);
    PushFloatTacAddr(value);
  } else if (set && size != 8 && !immediate) {
    LoadTacAddr(mArguments[1], 1u << kEAX);
  }
  ClaimRegister(buffer);
  ClaimRegister(index);
  MovLoad32Disp(kModDisp8, buffer, base, kBufferOffset);
  base = buffer;
  if (wide && (element.IsFloat() || set)) {
    // [ECX] is the element: the x87 and the 8-byte store have no indexed form.
    SalImm8(kModRegister, index, ScaleOf(size));
    Add(kModRegister, base, index);
    if (element.IsFloat()) {
      const bool isDouble = size == 8;
      if (set) {
        (this->*(isDouble ? kFstpDouble : kFstpSingle).plain)(kModIndirect, base);
      } else {
        (this->*(isDouble ? kFldDouble : kFldSingle).plain)(kModIndirect, base);
      }
    } else {
      StoreElementWords(mArguments[1], base);
    }
    return;
  }
  const RegMemForms& form = set ? (size == 1 ? kStore8 : size == 2 ? kStore16 : kStore32)
                                : (size == 1 ? kLoad8 : size == 2 ? kLoad16 : kLoad32);
  if (immediate) {
    MovStoreImmSib(static_cast<int32_t>(size), ScaleOf(size), index, base, ValueOf(mArguments[1]).uSInt32);
  } else {
    (this->*form.indexed)(kModIndirect, kEAX, kRmSib, ScaleOf(size), index, base);
  }
  if (size == 8) {
    // The high word's load writes the index register last.
    MovLoad32Sib(kModDisp8, kEDX, kRmSib, ScaleOf(size), index, base);
    Emit8(4);
    ClaimRegister(kEDX);
  }
  if (!immediate) ClaimRegister(kEAX);
}

// Both words of an 8-byte value to [element], through EAX.
void CGIA32::StoreElementWords(const TacAddr* value, int32_t element) {
  ClaimRegister(kEAX);
  ClaimRegister(kEDX);
  if (value->IsConstant()) {
    MovImm32(kEAX, ValueOf(value).uSInt32);
    MovStore32(kModIndirect, kEAX, element);
    MovImm32(kEAX, static_cast<int32_t>(ValueOf(value).uHighWord));
    MovStore32Disp(kModDisp8, kEAX, element, 4);
    return;
  }
  MemoryOperand m = AddressOf(value, 0, 1u << kEDX);
  EmitRegMem(kLoad32, kEAX, m);
  MovStore32(kModIndirect, kEAX, element);
  m.disp += 4;
  if (m.mod == kModDisp8 && m.disp > 127) m.mod = 2;
  EmitRegMem(kLoad32, kEAX, m);
  MovStore32Disp(kModDisp8, kEAX, element, 4);
}
