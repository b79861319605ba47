// CGIA32 data movement: Move, Clear, SwapBytes, AddressOf, Peek and Poke,
// and the block copy they share with the parameter copies.
#include "codegen/CGIA32.h"

#include "engine/EngineAssert.h"
#include "frontend/ParseStart.h"

namespace {

// Lines looked at behind a Clear for the Move that overwrites it.
constexpr int32_t kOverwriteLines = 24;

bool IsReferenceOperand(const TacAddr* operand) {
  return operand != nilTacAddr && operand->mType.GetMainType() == kReferenceType;
}

}  // namespace

// A plain variable that a Move writes a few computing lines on, none of
// which reads it (or may, through a reference), keeps its old value
// unseen: its zero would be overwritten before anything could read it.
bool CGIA32::ClearIsOverwritten(const TacLine& clear) const {
  // Conditions that rule the variable out come first, then the walk looks for its fate. With Clear
  // x; y = a + b; Move z to x, the answer is true and GenerateClear emits nothing. If the second
  // line were y = x + b it would be false, and the zero is stored.
  const TacAddr* variable = clear.result;
  uint8_t storage = variable->GetStorageClass();
  MainType type = variable->mType.GetMainType();
  if ((storage != kGlobalDataStorage && storage != kStackDataStorage) || variable->mType.RefCounted() ||
      type == kReferenceType || type == kStructureType || TemporaryLiveness::IsTemporary(variable))
    return false;
  const TacLine* line = clear.next;
  // The walk needs an unbroken run of computing lines. The first line that fails ComputesOnly, the
  // end of the list or the 24-line limit ends it with the answer false, which merely costs a
  // store.
  for (int32_t n = 0; line != nullptr && n < kOverwriteLines && ComputesOnly(line->op); ++n, line = line->next) {
    // Reads are tested before the write below, so a line that both reads and writes the variable,
    // such as x = x + 1, counts as a read and keeps the zero.
    if (line->opA == variable || line->opB == variable) return false;
    if (IsReferenceOperand(line->opA) || IsReferenceOperand(line->opB) || IsReferenceOperand(line->result))
      return false;
    // The first line that writes the variable decides. Only a Move lets the Clear go; a result
    // written by any other operation keeps it.
    if (line->result == variable) return line->op == Move;
  }
  return false;
}

// ---- Block copy and clear

void CGIA32::EmitBlockCopy(int32_t rDest, int32_t rSrc, uint32_t bytes, uint32_t scheme) {
  // Both address registers must differ, since each is advanced on its own in the loop below. Zero
  // bytes emit nothing and leave the registers as they are.
  if (!ENGINE_ASSERT(rDest != rSrc) || bytes == 0) return;
  // The tail may move a single byte through this register, and on IA-32 only EAX, ECX, EDX and EBX
  // have a low byte that can be named. Both addresses are kept out because they stay in use to the
  // end.
  int32_t t = AllocateRegister(RemoveFromScheme(rDest, RemoveFromScheme(rSrc, scheme & kSelect8BitGPR)),
                               kNoRegister);
  // Exactly 16 bytes still go as four plain word moves. 39 bytes take two passes of 16, and the 7
  // left over go as a word of 4, then 2, then 1.
  if (bytes > 16) {
    int32_t iterations = static_cast<int32_t>(bytes / 16);
    ENGINE_ASSERT(iterations > 0);
    MovImm32(t, iterations);
    uint32_t loopStart = CodeBufferLength();
    // The scratch register holds the pass count here, so each word goes from memory to memory over
    // the stack. Every PUSH is matched by a POP at once, which leaves ESP where it was.
    for (int32_t k = 0; k < 16; k += 4) {
      PushDisp(1, rSrc, k);
      PopDisp(1, rDest, k);
    }
    AddImm8(kModRegister, rSrc, 16);
    AddImm8(kModRegister, rDest, 16);
    int32_t loopLength = static_cast<int32_t>(CodeBufferLength() - loopStart);
    // A backward displacement counts from the end of the jump, so the jump's own length is added.
    // LOOP takes 2 bytes and counts in ECX by itself; any other register needs a DEC of 1 byte and
    // a JNE of 6. A body of 30 bytes gives -32 or -37.
    if (t == kECX) {
      Loop(-(loopLength + 2));
    } else {
      Dec(t);
      JneRel32(-(loopLength + 1 + 6));
    }
    bytes %= 16;
    // The loop has moved both addresses on by 16 for each pass, so what was recorded for these
    // registers no longer describes them. The tail goes on from the advanced addresses, which is
    // why its offset starts at 0.
    ClaimRegister(rSrc);
    ClaimRegister(rDest);
  }
  uint32_t offset = 0;
  // The offset never passes the byte count, so the unsigned difference cannot wrap. At most 3
  // bytes remain after this loop, and the two tests below cover 1, 2 and 3.
  for (; bytes - offset > 3; offset += 4) {
    EmitRegMem(kLoad32, t, Based(rSrc, static_cast<int32_t>(offset)));
    EmitRegMem(kStore32, t, Based(rDest, static_cast<int32_t>(offset)));
  }
  if (bytes - offset > 1) {
    EmitRegMem(kLoad16, t, Based(rSrc, static_cast<int32_t>(offset)));
    EmitRegMem(kStore16, t, Based(rDest, static_cast<int32_t>(offset)));
    offset += 2;
  }
  if (offset < bytes) {
    EmitRegMem(kLoad8, t, Based(rSrc, static_cast<int32_t>(offset)));
    EmitRegMem(kStore8, t, Based(rDest, static_cast<int32_t>(offset)));
    offset += 1;
  }
  ENGINE_ASSERT(offset == bytes);
}

void CGIA32::ClearStructure(const TacAddr* dest) {
  uint32_t bytes = dest->mType.StorageSize();
  if (!ENGINE_ASSERT(bytes > 0)) return;
  // ECX is kept free of both the address and the zero because LOOP counts in it when the structure
  // is longer than 32 bytes.
  int32_t address = LoadAddressOf(dest, RemoveFromScheme(kECX, kSelectAnyGPR));
  // A register with a low byte is asked for, as an odd size ends with a byte store of the zero.
  int32_t zero = AllocateRegister(RemoveFromScheme(kECX, RemoveFromScheme(address, kSelect8BitGPR)),
                                  kNoRegister);
  Xor(kModRegister, zero, zero);
  // 71 bytes take two passes of 32, then the 7 left over are cleared as 4, 2 and 1. Exactly 32
  // bytes need no loop: eight word stores do it.
  if (bytes > 32) {
    ClaimRegister(kECX);
    int32_t iterations = static_cast<int32_t>(bytes / 32);
    ENGINE_ASSERT(iterations > 0);
    MovImm32(kECX, iterations);
    uint32_t loopStart = CodeBufferLength();
    for (int32_t k = 0; k < 32; k += 4) EmitRegMem(kStore32, zero, Based(address, k));
    AddImm8(kModRegister, address, 32);
    // The 2 is the length of LOOP itself, whose displacement counts from the instruction behind
    // it.
    Loop(-(static_cast<int32_t>(CodeBufferLength() - loopStart) + 2));
    bytes %= 32;
  }
  uint32_t offset = 0;
  for (; bytes - offset > 3; offset += 4) EmitRegMem(kStore32, zero, Based(address, static_cast<int32_t>(offset)));
  if (bytes - offset > 1) {
    EmitRegMem(kStore16, zero, Based(address, static_cast<int32_t>(offset)));
    offset += 2;
  }
  if (offset < bytes) {
    EmitRegMem(kStore8, zero, Based(address, static_cast<int32_t>(offset)));
    offset += 1;
  }
  ENGINE_ASSERT(offset == bytes);
}

// ---- Move, Clear, SwapBytes, AddressOf

void CGIA32::GenerateMove(const TacLine& line) {
  if (!ENGINE_ASSERT(not line.result->IsConstant())) return;
  // The line before stored the value here already.
  if (&line == mAbsorbedMove) return;
  if (line.opA->mType.IsFloat()) {
    if (mOptions.mUseSSE2FloatingPointMath) {
      StoreTacAddr(LoadTacAddr(line.opA, kSelectAnyXMM), line.result);
    } else {
      PushFloatTacAddr(line.opA);
      PopFloatTacAddr(line.result);
    }
  } else if (Is64BitOperation(line)) {
    int32_t high, low;
    LoadTacAddr64(line.opA, high, low, kSelectAnyGPR);
    StoreTacAddr64(high, low, line.result);
  } else if (IsStructureOperation(line)) {
    int32_t dest = LoadAddressOf(line.result, kSelectAnyGPR);
    // The source address must not land in the destination's register: EmitBlockCopy refuses equal
    // registers and would copy nothing.
    int32_t source = LoadAddressOf(line.opA, RemoveFromScheme(dest, kSelectAnyGPR));
    EmitBlockCopy(dest, source, line.result->mType.StorageSize(), kSelectAnyGPR);
  } else if (StoresConstantInPlace(line)) {
    // The immediate goes to memory without passing through StoreTacAddr, so a register that still
    // holds the old value must forget it here, or a later read would use it.
    ForgetOperand(line.result, false);
    MemoryOperand m = AddressOf(line.result, 0, kSelectAnyGPR);
    MovStoreImmDisp(m.mod, m.rm, m.disp, ValueOf(line.opA).uSInt32);
  } else {
    StoreTacAddr(LoadTacAddr(line.opA, kSelectAnyGPR), line.result);
  }
}

// A word constant put in a frame variable right before a label goes in as
// an immediate: what starts there seldom finds it in a register.
bool CGIA32::StoresConstantInPlace(const TacLine& line) const {
  const TacAddr* variable = line.result;
  // The store writes one 32-bit word, so only a variable of exactly 4 bytes qualifies.
  return IsPlainImmediate(line.opA) && line.next != nullptr && line.next->op == Label &&
         variable->GetStorageClass() == kStackDataStorage && variable->mType.StorageSize() == 4 &&
         !variable->mType.IsFloat() && !variable->mType.RefCounted() && !TemporaryLiveness::IsTemporary(variable);
}

void CGIA32::GenerateClear(const TacLine& line) {
  if (!ENGINE_ASSERT(line.result != nilTacAddr) || !ENGINE_ASSERT(not line.result->IsConstant())) return;
  // A temporary that is written before any read needs no zero.
  if (mLiveness.ClearIsDead(line) || ClearIsOverwritten(line)) return;
  if (IsStructureOperation(line)) {
    ClearStructure(line.result);
  } else if (line.result->mType.IsFloat()) {
    if (mOptions.mUseSSE2FloatingPointMath) {
      StoreTacAddr(LoadTacAddr(gDoubleZero, kSelectAnyXMM), line.result);
    } else {
      PushFloatTacAddr(gDoubleZero);
      PopFloatTacAddr(line.result);
    }
  } else if (Is64BitOperand(line.result)) {
    int32_t high, low;
    LoadTacAddr64(gIntZero, high, low, kSelectAnyGPR);
    StoreTacAddr64(high, low, line.result);
  } else {
    StoreTacAddr(LoadTacAddr(gIntZero, kSelectAnyGPR), line.result);
  }
}

void CGIA32::GenerateSwapBytes(const TacLine& line) {
  if (!ENGINE_ASSERT(line.opA != nilTacAddr) || !ENGINE_ASSERT(line.result != nilTacAddr) ||
      !ENGINE_ASSERT(line.opA->mType == line.result->mType) ||
      !ENGINE_ASSERT(not line.opA->mType.RefCounted()))
    return;
  uint32_t size = line.opA->mType.StorageSize();
  if (size != 2 && size != 4 && size != 8) {
    ReportInternal("illegal swap size");
    return;
  }
  int32_t source = LoadAddressOf(line.opA, kSelectAnyGPR);
  // The two addresses and the registers taken from what is left stay distinct, because the source
  // is read and the destination written while both addresses are in use.
  int32_t dest = LoadAddressOf(line.result, RemoveFromScheme(source, kSelectAnyGPR));
  uint32_t free = RemoveFromScheme(dest, RemoveFromScheme(source, kSelectAnyGPR));
  if (size == 2) {
    // Swapping the two bytes of a half word exchanges a register's low and high byte, as from
    // 0x1234 to 0x3412, so the register must be one that has both.
    int32_t t = AllocateRegister(free & kSelect8BitGPR, kNoRegister);
    MovLoad16(kModIndirect, t, source);
    XchgHighLow8(t);
    MovStore16(kModIndirect, t, dest);
  } else if (size == 4) {
    int32_t t = AllocateRegister(free, kNoRegister);
    MovLoad32(kModIndirect, t, source);
    Bswap(t);
    MovStore32(kModIndirect, t, dest);
  } else {
    // Both halves are read before either is written, so the operand and the result may share
    // memory. Each half is reversed and then stored in the other's place: the bytes 1 2 3 4 5 6 7
    // 8 end as 8 7 6 5 at the start and 4 3 2 1 behind them.
    int32_t low = AllocateRegister(free, kNoRegister);
    int32_t high = AllocateRegister(RemoveFromScheme(low, free), kNoRegister);
    MovLoad32(kModIndirect, low, source);
    MovLoad32Disp(1, high, source, 4);
    Bswap(low);
    Bswap(high);
    MovStore32Disp(1, low, dest, 4);
    MovStore32(kModIndirect, high, dest);
  }
  // The result was written through its address, so a copy of its old value in either kind of
  // register is stale. An eight-byte operand may be a Double, hence the second call.
  ForgetOperand(line.result, false);
  ForgetOperand(line.result, true);
}

void CGIA32::GenerateAddressOf(const TacLine& line) {
  if (!ENGINE_ASSERT(mFunc) || !ENGINE_ASSERT(!line.opA->IsConstant())) return;
  StoreTacAddr(LoadAddressOf(line.opA, kSelectAnyGPR), line.result);
}

// ---- Peek and Poke

// One access in the form the offset asks for: [P], [P + I] or [P + d].
void CGIA32::EmitOffsetForm(const RegMemForms& form, int32_t value, int32_t pointer, const TacAddr* offset,
                            uint32_t scheme) {
  if (offset == nilTacAddr) {
    EmitRegMem(form, value, Indirect(pointer));
  } else if (!offset->IsConstant()) {
    // The callers of this method have already taken the value's register out of the scheme. Taking
    // out the pointer as well keeps the load of the index from overwriting either one.
    int32_t index = LoadTacAddr(offset, RemoveFromScheme(pointer, scheme));
    EmitRegMemIndexed(form, value, pointer, index);
  } else {
    ENGINE_ASSERT(kSInt32Type == offset->mType.GetMainType());
    EmitRegMem(form, value, Based(pointer, ValueOf(offset).uSInt32));
  }
}

// A variable offset goes into the pointer register itself.
void CGIA32::AddOffsetToPointer(int32_t pointer, const TacAddr* offset, uint32_t scheme) {
  ENGINE_ASSERT(kSInt32Type == offset->mType.GetMainType());
  int32_t index = LoadTacAddr(offset, RemoveFromScheme(pointer, scheme));
  // After the addition the register holds a sum and no longer the pointer variable. Its records
  // are dropped first, or a later read of that variable would get the sum.
  ClaimRegister(pointer);
  Add(kModRegister, pointer, index);
}

// FLD or FSTP at the pointer plus the offset; a variable offset is added
// to the pointer register.
void CGIA32::EmitFloatThroughPointer(const DigitMemForms& form, int32_t pointer, const TacAddr* offset) {
  if (offset == nilTacAddr) {
    EmitDigitMem(form, Indirect(pointer));
  } else if (!offset->IsConstant()) {
    // The value is on the x87 stack, or will be, so the pointer is the only general register that
    // the index must avoid.
    AddOffsetToPointer(pointer, offset, kSelectAnyGPR);
    EmitDigitMem(form, Indirect(pointer));
  } else {
    EmitDigitMem(form, Based(pointer, ValueOf(offset).uSInt32));
  }
}

void CGIA32::Peek64(const TacLine& line) {
  int32_t pointer = LoadTacAddr(line.opA, kSelectAnyGPR);
  int32_t high, low;
  // The low word is loaded while the pointer is still needed for the high one, so neither half may
  // share its register.
  AllocateRegisterPair(high, low, RemoveFromScheme(pointer, kSelectAnyGPR));
  if (line.opB == nilTacAddr) {
    EmitRegMem(kLoad32, low, Indirect(pointer));
    EmitRegMem(kLoad32, high, Based(pointer, 4));
  } else if (!line.opB->IsConstant()) {
    // Pointer, index and both halves are in use together here, which takes four different
    // registers.
    int32_t index = LoadTacAddr(
        line.opB, RemoveFromScheme(pointer, RemoveFromScheme(low, RemoveFromScheme(high, kSelectAnyGPR))));
    EmitRegMemIndexed(kLoad32, low, pointer, index);
    // The index itself moves on to the high word: with the pointer at 0x1000 and an index of 8,
    // the words come from 0x1008 and 0x100C. It then no longer equals the offset variable, so its
    // register is claimed afterwards.
    AddImm8(kModRegister, index, 4);
    EmitRegMemIndexed(kLoad32, high, pointer, index);
    ClaimRegister(index);
  } else {
    int32_t d = ValueOf(line.opB).uSInt32;
    EmitRegMem(kLoad32, low, Based(pointer, d));
    EmitRegMem(kLoad32, high, Based(pointer, d + 4));
  }
  StoreTacAddr64(high, low, line.result);
}

void CGIA32::GeneratePeek(const TacLine& line) {
  if (AbsorbsElementAccessPeek(line)) return;
  MainType type = line.result->mType.GetMainType();
  switch (CategoryOf(line.result->mType)) {
    case Category::kByte: {
      // The value's register is chosen before the pointer is loaded, because the XOR that clears
      // it would destroy a pointer placed there. The signed case prefers EAX, for which IA-32 has
      // short sign-extending instructions.
      int32_t value = AllocateRegister(kSelect8BitGPR, type == kSInt8Type ? kEAX : kNoRegister);
      // A byte load changes only the low 8 bits, so the rest must be zero beforehand; clearing
      // afterwards would wipe the value. A byte of 0xFF reads as 255 this way, while the sign
      // extension below makes it -1.
      if (type != kSInt8Type) Xor(kModRegister, value, value);
      int32_t pointer = LoadTacAddr(line.opA, RemoveFromScheme(value, kSelectAnyGPR));
      EmitOffsetForm(kLoad8, value, pointer, line.opB, RemoveFromScheme(value, kSelectAnyGPR));
      if (type == kSInt8Type) SignExtendRegister(value, 1);
      StoreTacAddr(value, line.result);
      break;
    }
    case Category::kHalf: {
      int32_t value = AllocateRegister(kSelectAnyGPR, type == kSInt16Type ? kEAX : kNoRegister);
      // The same order serves 16 bits, where the load leaves the upper half alone: 0xFFFE becomes
      // 65534 when cleared first and -2 when extended after.
      if (type == kUInt16Type) Xor(kModRegister, value, value);
      int32_t pointer = LoadTacAddr(line.opA, RemoveFromScheme(value, kSelectAnyGPR));
      EmitOffsetForm(kLoad16, value, pointer, line.opB, RemoveFromScheme(value, kSelectAnyGPR));
      if (type == kSInt16Type) SignExtendRegister(value, 2);
      StoreTacAddr(value, line.result);
      break;
    }
    case Category::kWord: {
      // A full word overwrites its whole register, so nothing needs clearing first and the pointer
      // can be loaded before the value's register is chosen.
      int32_t pointer = LoadTacAddr(line.opA, kSelectAnyGPR);
      int32_t value = AllocateRegister(RemoveFromScheme(pointer, kSelectAnyGPR), kNoRegister);
      EmitOffsetForm(kLoad32, value, pointer, line.opB, RemoveFromScheme(value, kSelectAnyGPR));
      StoreTacAddr(value, line.result);
      break;
    }
    case Category::kFloat: {
      int32_t pointer = LoadTacAddr(line.opA, kSelectAnyGPR);
      // The value passes over the x87 stack whether or not SSE2 math is on. The pointed-to type
      // picks the width of the load, 8 bytes or 4, and the pop below leaves the stack as it was.
      EmitFloatThroughPointer(type == kReal64Type ? kFldDouble : kFldSingle, pointer, line.opB);
      PopFloatTacAddr(line.result);
      break;
    }
    case Category::kEightByte:
      Peek64(line);
      break;
    case Category::kStructure: {
      int32_t pointer = LoadTacAddr(line.opA, kSelectAnyGPR);
      // The offset is added to this register and a long copy advances it, so it must stop standing
      // for the pointer variable before either happens.
      ClaimRegister(pointer);
      int32_t dest = LoadAddressOf(line.result, RemoveFromScheme(pointer, kSelectAnyGPR));
      if (line.opB != nilTacAddr && !line.opB->IsConstant()) {
        // The destination address is already loaded, so the index must stay out of its register.
        AddOffsetToPointer(pointer, line.opB, RemoveFromScheme(dest, kSelectAnyGPR));
      } else if (line.opB != nilTacAddr) {
        AddImm32(kModRegister, pointer, ValueOf(line.opB).uSInt32);
      }
      EmitBlockCopy(dest, pointer, line.result->mType.StorageSize(), kSelectAnyGPR);
      break;
    }
    case Category::kOther:
      ReportInternal("peek unknown type");
      break;
  }
}

void CGIA32::Poke64(const TacLine& line) {
  // In a Poke the line's result is the pointer: it is read here, and what gets written is the
  // memory it points to.
  int32_t pointer = LoadTacAddr(line.result, kSelectAnyGPR);
  int32_t high, low;
  LoadTacAddr64(line.opA, high, low, RemoveFromScheme(pointer, kSelectAnyGPR));
  if (line.opB == nilTacAddr) {
    EmitRegMem(kStore32, low, Indirect(pointer));
    EmitRegMem(kStore32, high, Based(pointer, 4));
  } else if (!line.opB->IsConstant()) {
    int32_t index = LoadTacAddr(
        line.opB, RemoveFromScheme(pointer, RemoveFromScheme(low, RemoveFromScheme(high, kSelectAnyGPR))));
    EmitRegMemIndexed(kStore32, low, pointer, index);
    // As in Peek64, the index is moved on by 4 for the high word and its register is claimed once
    // both stores are out.
    AddImm8(kModRegister, index, 4);
    EmitRegMemIndexed(kStore32, high, pointer, index);
    ClaimRegister(index);
  } else {
    int32_t d = ValueOf(line.opB).uSInt32;
    EmitRegMem(kStore32, low, Based(pointer, d));
    EmitRegMem(kStore32, high, Based(pointer, d + 4));
  }
}

void CGIA32::GeneratePoke(const TacLine& line) {
  // The width of the store follows the type of the value, not that of the pointer.
  Category category = CategoryOf(line.opA->mType);
  switch (category) {
    case Category::kByte:
    case Category::kHalf:
    case Category::kWord: {
      const RegMemForms& store =
          category == Category::kByte ? kStore8 : category == Category::kHalf ? kStore16 : kStore32;
      // A byte can be stored only from a register with a low byte, so the value, which has the
      // narrower choice, is loaded before the pointer.
      int32_t value = LoadTacAddr(line.opA, category == Category::kByte ? kSelect8BitGPR : kSelectAnyGPR);
      int32_t pointer = LoadTacAddr(line.result, RemoveFromScheme(value, kSelectAnyGPR));
      EmitOffsetForm(store, value, pointer, line.opB, RemoveFromScheme(value, kSelectAnyGPR));
      break;
    }
    case Category::kFloat: {
      // The value is pushed first and stays on the x87 stack while the pointer and offset use
      // general registers. FSTP stores and pops it, so the stack ends balanced.
      PushFloatTacAddr(line.opA);
      int32_t pointer = LoadTacAddr(line.result, kSelectAnyGPR);
      EmitFloatThroughPointer(line.opA->mType.GetMainType() == kReal64Type ? kFstpDouble : kFstpSingle, pointer,
                              line.opB);
      break;
    }
    case Category::kEightByte:
      Poke64(line);
      break;
    case Category::kStructure: {
      int32_t pointer = LoadTacAddr(line.result, kSelectAnyGPR);
      // Here the pointer is the destination of the copy; it is claimed early for the same reason
      // as in GeneratePeek, as the offset and the copy loop change it.
      ClaimRegister(pointer);
      int32_t source = LoadAddressOf(line.opA, RemoveFromScheme(pointer, kSelectAnyGPR));
      if (line.opB != nilTacAddr && !line.opB->IsConstant()) {
        AddOffsetToPointer(pointer, line.opB, RemoveFromScheme(source, kSelectAnyGPR));
      } else if (line.opB != nilTacAddr) {
        ENGINE_ASSERT(kSInt32Type == line.opB->mType.GetMainType());
        AddImm32(kModRegister, pointer, ValueOf(line.opB).uSInt32);
      }
      EmitBlockCopy(pointer, source, line.opA->mType.StorageSize(), kSelectAnyGPR);
      break;
    }
    case Category::kOther:
      break;
  }
  // The pointer may reach any variable (a ByRef parameter names a global or
  // another routine's local): no register copy of memory is trusted after it.
  ForgetAll();
}
