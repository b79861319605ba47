// CGIA32 arithmetic and bit operations, chosen by the operands' class:
// 32-bit in registers, 64-bit and Currency in register pairs or through
// run-time entries, floating point on the x87 stack (or in XMM registers).
// Integer division never faults: by zero the quotient is 0 and the
// remainder the dividend; the most negative value divided by -1 gives
// itself with remainder 0.
#include "codegen/CGIA32.h"

#include "codegen/Intrinsics.h"
#include "engine/EngineAssert.h"

namespace {

bool Is32BitClass(ArithmeticClass c) { return c == kSigned32Class || c == kUnsigned32Class; }
// Currency is left out on purpose of the answer: the bitwise operations and shifts that ask here
// then refuse it, although it also fills a register pair.
bool Is64BitIntegerClass(ArithmeticClass c) { return c == kSigned64Class || c == kUnsigned64Class; }

bool SameMainType(const TacAddr* a, const TacAddr* b) { return a->mType.GetMainType() == b->mType.GetMainType(); }

}  // namespace

// Tries the cheapest form first: a constant as an immediate, a second operand read straight from
// memory, and last both operands in registers. The result replaces the first operand's register,
// so that register is claimed before the instruction is written.
[[gnu::always_inline]] inline void CGIA32::EmitBinary32(const TacLine& line, RegMemForm op, DigitImmForm immediate, RegMemDispForm fromMemory) {
  // A sum whose second operand lives only in a register, which it needs no
  // more: added into that register, where a value the next line wants in
  // it (a call's result, say) already lies.
  int32_t held = kNoRegister;
  if (line.op == TacOp::Add && line.opB == mHeldResult && line.opA != line.opB &&
      !FindCachedRegister(line.opA, kSelectAnyGPR, held) && FindCachedRegister(line.opB, kSelectAnyGPR, held)) {
    // opA is kept out of held, since loading it there would destroy the other half of the sum.
    int32_t a = LoadTacAddr(line.opA, RemoveFromScheme(held, kSelectAnyGPR));
    ClaimRegister(held);
    (this->*op)(kModRegister, held, a);
    StoreTacAddr(held, line.result);
    return;
  }
  int32_t a = LoadTacAddr(line.opA, SchemeSparing(line.opB));
  // The bitwise operations pass no immediate form, so their constants go through a register in the
  // last branch.
  if (immediate != nullptr && IsPlainImmediate(line.opB)) {
    ClaimRegister(a);
    (this->*immediate)(kModRegister, a, ValueOf(line.opB).uSInt32);
  } else if (fromMemory != nullptr && line.opB != line.opA && LiesInMemoryOnly(line.opB)) {
    ClaimRegister(a);
    MemoryOperand m = AddressOf(line.opB, 0, kSelectAnyGPR);
    (this->*fromMemory)(m.mod, a, m.rm, m.disp);
    // The address is the instruction's last four bytes here, so its field starts 4 bytes before
    // the position just reached.
    if (m.global != nullptr) RecordGlobalReference(m.global, -4);
  } else {
    int32_t b = LoadTacAddr(line.opB, RemoveFromScheme(a, kSelectAnyGPR));
    ClaimRegister(a);
    (this->*op)(kModRegister, a, b);
  }
  StoreTacAddr(a, line.result);
}

// True when a 4-byte variable on the stack or in global data has no copy in a general register, so
// that an instruction may use its memory directly. A held result is refused even if it has such
// storage.
bool CGIA32::LiesInMemoryOnly(const TacAddr* operand) {
  if (operand->IsConstant() || operand->mType.StorageSize() != 4 || operand == mHeldResult) return false;
  uint8_t storage = operand->GetStorageClass();
  int32_t held = kNoRegister;
  return (storage == kStackDataStorage || storage == kGlobalDataStorage) && !FindCachedRegister(operand, kSelectAnyGPR, held);
}

// Finds the variable that is both an operand and the final destination, so that the sum can be
// done in its memory. It accepts x = x + y, and also t = x + y followed by x = t when nothing else
// reads t. With t = 5 - x followed by x = t it returns nullptr, because a subtraction can update
// only its first operand. A caller that uses the second shape must also mark the Move as absorbed.
const TacAddr* CGIA32::VariableUpdatedInPlace(const TacLine& line, const IntegerUpdate& forms) const {
  const TacAddr* target = line.result;
  const TacLine* next = line.next;
  auto isOperand = [&](const TacAddr* place) { return place == line.opA || (forms.commutes && place == line.opB); };
  // The Move's destination counts only as an operand, so that is asked
  // before the liveness.
  if (target != line.opA && target != line.opB && next != nullptr && next->op == TacOp::Move &&
      next->opA == line.result && isOperand(next->result) && SameMainType(next->result, line.result) &&
      mLiveness.OnlyNextLineReadsResult(line)) {
    target = next->result;
  }
  bool operand = isOperand(target);
  // Equal operands are refused because the callers take the operand that is not the target as the
  // value to add, and x + x has no such other operand.
  if (!operand || line.opA == line.opB || target->IsConstant() || target->IsTemporary() ||
      target == mReturnInEAX) {
    return nullptr;
  }
  return target;
}

[[gnu::always_inline]] inline void CGIA32::EmitAddOrSub32(const TacLine& line, const IntegerUpdate& forms) {
  const TacAddr* target = VariableUpdatedInPlace(line, forms);
  // The instruction changes memory alone, so a register still holding the target would keep the
  // old value. Such a variable goes through the register path instead.
  if (target == nullptr || !LiesInMemoryOnly(target)) {
    EmitBinary32(line, forms.inRegister, forms.immediate, forms.fromMemory);
    return;
  }
  const TacAddr* other = target == line.opA ? line.opB : line.opA;
  MemoryOperand m = AddressOf(target, 0, kSelectAnyGPR);
  int32_t addressField = -4;
  if (IsPlainImmediate(other)) {
    int32_t value = ValueOf(other).uSInt32;
    (this->*forms.immediateIntoMemory)(m.mod, m.rm, m.disp, value);
    // An immediate follows the address in the instruction and pushes the address field further
    // back: with one immediate byte it starts at -5, with four at -8.
    addressField -= IA32OpWriter::ImmediateBytes(value);
  } else {
    int32_t value = LoadTacAddr(other, kSelectAnyGPR);
    (this->*forms.intoMemory)(m.mod, value, m.rm, m.disp);
  }
  if (m.global != nullptr) RecordGlobalReference(m.global, addressField);
  // The target differs from the result only when it was taken from the following Move. The sum
  // already lies in that Move's destination, so the Move is noted as done.
  if (target != line.result) mAbsorbedMove = line.next;
}

const CGIA32::IntegerUpdate CGIA32::kIntegerAdd{&IA32OpWriter::Add,          &IA32OpWriter::AddImm32,
                                                &IA32OpWriter::AddDisp,      &IA32OpWriter::AddStoreDisp,
                                                &IA32OpWriter::AddImmDisp,   true};
// The final false says that the operands may not be swapped: x = y - x must not become a
// subtraction from x in memory.
const CGIA32::IntegerUpdate CGIA32::kIntegerSub{&IA32OpWriter::Sub,          &IA32OpWriter::SubImm32,
                                                &IA32OpWriter::SubDisp,      &IA32OpWriter::SubStoreDisp,
                                                &IA32OpWriter::SubImmDisp,   false};

// The low words go first because Adc and Sbb take in the carry or borrow they leave, and no
// instruction that changes the flags may come between the two. For 0x00000000FFFFFFFF + 1 the low
// word becomes 0 with carry, and the high word 0 + 0 + 1 = 1. The bitwise callers pass the same
// operation twice, where the order does not matter.
void CGIA32::EmitBinary64(const TacLine& line, RegMemForm low, RegMemForm high) {
  int32_t hiA, loA, hiB, loB;
  LoadTacAddr64(line.opA, hiA, loA, kSelectAnyGPR);
  LoadTacAddr64(line.opB, hiB, loB, RemoveFromScheme(hiA, RemoveFromScheme(loA, kSelectAnyGPR)));
  (this->*low)(kModRegister, loA, loB);
  (this->*high)(kModRegister, hiA, hiB);
  StoreTacAddr64(hiA, loA, line.result);
}

// Adds a register pair to, or subtracts it from, an 8-byte variable in memory. It returns false
// before emitting anything, so the caller can still fall back on EmitBinary64. Unlike the 32-bit
// form it accepts a target that registers also hold, and drops those copies afterwards.
bool CGIA32::EmitAddOrSub64InPlace(const TacLine& line, const IntegerUpdate& forms, RegMemDispForm highIntoMemory) {
  const TacAddr* target = VariableUpdatedInPlace(line, forms);
  if (target == nullptr || target->mType.StorageSize() != 8 ||
      (target->GetStorageClass() != kGlobalDataStorage && target->GetStorageClass() != kStackDataStorage))
    return false;
  const TacAddr* other = target == line.opA ? line.opB : line.opA;
  int32_t high, low;
  LoadTacAddr64(other, high, low, kSelectAnyGPR);
  // The address is worked out once, before the first instruction, and only its displacement
  // changes for the high word. Code to compute it again between the two could spoil the carry.
  MemoryOperand m = AddressOf(target, 0, RemoveFromScheme(high, RemoveFromScheme(low, kSelectAnyGPR)));
  (this->*forms.intoMemory)(m.mod, low, m.rm, m.disp);
  if (m.global != nullptr) RecordGlobalReference(m.global, -4);
  m.disp += 4;
  // The high word lies 4 bytes further on, which can leave the range of a signed byte: a
  // displacement of 124 becomes 128 and needs the 32-bit form, while -8 becomes -4 and stays
  // short.
  if (m.mod == kModDisp8 && m.disp > 127) m.mod = kModDisp32;
  (this->*highIntoMemory)(m.mod, high, m.rm, m.disp);
  if (m.global != nullptr) RecordGlobalReference(m.global, -4);
  // Registers may still hold the value from before the update, and a later read must not find it
  // there.
  ForgetOperand(target, false);
  if (target != line.result) mAbsorbedMove = line.next;
  return true;
}

// Tells whether an Int32 to Int64 widening serves just one operand of the Add or Sub that follows.
// The comparison of the two equalities rejects both a next line that does not read the result and
// one that reads it twice, as t + t does. The operation of the line itself is not looked at, only
// its types.
bool CGIA32::WidensForNextSum(const TacLine& line) const {
  const TacLine* next = line.next;
  if (next == nullptr || (next->op != TacOp::Add && next->op != TacOp::Sub) ||
      line.opA->mType.GetMainType() != kSInt32Type || line.result->mType.GetMainType() != kSInt64Type ||
      (next->opA == line.result) == (next->opB == line.result))
    return false;
  return next->opA == line.result ? mLiveness.OnlyNextLineReadsResult(line)
                                  : mLiveness.OnlyNextLineReadsResultAsOpB(line);
}

// EmitBinaryFloat recognises these tables by address, so callers must pass the objects themselves
// and not copies.
const CGIA32::X87Operation CGIA32::kX87Add{&IA32OpWriter::Faddp, &IA32OpWriter::FaddSingleDisp,
                                          &IA32OpWriter::FaddDoubleDisp};
const CGIA32::X87Operation CGIA32::kX87Sub{&IA32OpWriter::Fsubp, &IA32OpWriter::FsubSingleDisp,
                                          &IA32OpWriter::FsubDoubleDisp};
const CGIA32::X87Operation CGIA32::kX87Mul{&IA32OpWriter::Fmulp, &IA32OpWriter::FmulSingleDisp,
                                          &IA32OpWriter::FmulDoubleDisp};
const CGIA32::X87Operation CGIA32::kX87Div{&IA32OpWriter::Fdivp, &IA32OpWriter::FdivSingleDisp,
                                          &IA32OpWriter::FdivDoubleDisp};

// A variable is read where it lies, a constant from its datum; widening
// to the x87's precision is exact, so the result is that of loading the
// operand first.
bool CGIA32::ApplyX87ToOperand(const X87Operation& x87, const TacAddr* operand) {
  // Every type other than Real64 is read as a 32-bit single.
  bool isDouble = operand->mType.GetMainType() == kReal64Type;
  if (operand->IsConstant()) {
    EmitFloatConstant(x87.singleDisp, x87.doubleDisp, ValueOf(operand), isDouble);
    return true;
  }
  MemoryOperand m = AddressOf(operand, 0, kSelectAnyGPR);
  EmitDigitMem(DigitMemForms{nullptr, isDouble ? x87.doubleDisp : x87.singleDisp}, m);
  return true;
}

// Selects sums and differences of doubles that may be computed in an XMM register and checked
// against the x87, whose result counts while the SSE2 option is off. The two can differ in the
// last bit, as the x87 may round once to its own precision and again when storing a double. A line
// without a result is refused because the check reads the result back from memory.
bool CGIA32::IsCheckedSSE2Line(const TacLine& line) const {
  if (mOptions.mUseSSE2FloatingPointMath || (line.op != TacOp::Add && line.op != TacOp::Sub) || line.result == nilTacAddr)
    return false;
  for (const TacAddr* operand : {line.result, line.opA, line.opB}) {
    if (operand->mType.GetMainType() != kReal64Type) return false;
  }
  return true;
}

//   movsd xa, opA; addsd xa, opB; fld opA; fadd opB; fstp r
//   ucomisd xa, r; jne fix; jnp done; fix: movsd xa, r; done: movsd r, xa
// The last store leaves in r the register's value, equal to the x87's, so
// a later load of r waits for the register, not for the fstp.
void CGIA32::EmitCheckedSSE2Float(const TacLine& line, const RegMemForms& sse2, const X87Operation& x87) {
  // A redirected result has its value in the redirect target, so the comparison, the final store
  // and the register record must all use that place.
  const TacAddr* dest = line.result == mRedirectedResult ? mRedirectTarget : line.result;
  int32_t a = LoadTacAddr(line.opA, kSelectAnyXMM);
  int32_t b = kNoRegister;
  bool bHeld = FindCachedRegister(line.opB, kSelectAnyXMM, b);
  ClaimRegister(mXMMRegisters[a]);
  if (bHeld) {
    (this->*sse2.plain)(kModRegister, a, b);
  } else if (line.opB->IsConstant()) {
    EmitDoubleConstant(sse2.withDisp, a, ValueOf(line.opB));
  } else {
    EmitRegMem(sse2, a, AddressOf(line.opB, 0, kSelectAnyGPR));
  }
  PushFloatTacAddr(line.opA);
  ApplyX87ToOperand(x87, line.opB);
  PopFloatTacAddr(line.result);
  MemoryOperand r = AddressOf(dest, 0, kSelectAnyGPR);
  EmitRegMem(kCompareDouble, a, r);
  // Two jumps are needed because ucomisd reports a NaN as equal with parity set. Equal numbers
  // pass the first jump and take the second to done; different numbers take the first to the fix;
  // a NaN takes neither and falls into the fix.
  JccRel32(kConditionNotEqual, 0);
  uint32_t toFix = LocalJumpFieldPosition();
  JccRel32(kConditionNotParity, 0);
  uint32_t toDone = LocalJumpFieldPosition();
  PatchLocalJump(toFix);
  EmitRegMem(kLoadDouble, a, r);
  PatchLocalJump(toDone);
  EmitRegMem(kStoreDouble, a, r);
  // Both paths end with the register equal to memory, so the record holds whichever way the
  // emitted code went.
  mXMMRegisters[a].RecordTacAddr(dest);
}

void CGIA32::EmitBinaryFloat(const TacLine& line, RegMemForm sse2, const X87Operation& x87) {
  // A value waiting on the x87 stack rules the checked form out, since the code below is what
  // looks for it and uses it up.
  if (mX87Top == nullptr && IsCheckedSSE2Line(line)) {
    EmitCheckedSSE2Float(line, &x87 == &kX87Add ? kAddDouble : kSubDouble, x87);
    return;
  }
  if (mOptions.mUseSSE2FloatingPointMath) {
    int32_t a = LoadTacAddr(line.opA, kSelectAnyXMM);
    int32_t b = LoadTacAddr(line.opB, kSelectAnyXMM & ~(1u << a));
    ClaimRegister(mXMMRegisters[a]);
    (this->*sse2)(kModRegister, a, b);
    StoreTacAddr(a, line.result);
    return;
  }
  // The second operand is already on top of the stack, so the first is applied to it: for r = c +
  // t with t kept there, a single fadd of c is enough.
  if (line.opB == mX87Top && line.opA != line.opB) {
    // Kept only for an addition or a product: the order does not matter.
    ENGINE_ASSERT(&x87 == &kX87Add or &x87 == &kX87Mul);
    // Cleared before the operation, which replaces the kept value on the stack with the result.
    mX87Top = nullptr;
    ApplyX87ToOperand(x87, line.opA);
  } else {
    PushFloatTacAddr(line.opA);
    if (!ApplyX87ToOperand(x87, line.opB)) {
      PushFloatTacAddr(line.opB);
      (this->*x87.popping)();
    }
  }
  // The result stays on the stack for a later line, which saves a store and a reload.
  if (line.result == mProductKeptOnStack) {
    KeepOnX87Stack(line);
  } else {
    PopFloatTacAddr(line.result);
  }
}

void CGIA32::GenerateAdd(const TacLine& line) {
  ArithmeticClass c = CheckTypesMatch(line);
  if (Is32BitClass(c)) {
    EmitAddOrSub32(line, kIntegerAdd);
  } else if (c == kFloatClass) {
    EmitBinaryFloat(line, &IA32OpWriter::AddPd, kX87Add);
  } else if (!EmitAddOrSub64InPlace(line, kIntegerAdd, &IA32OpWriter::AdcStoreDisp)) {
    EmitBinary64(line, &IA32OpWriter::Add, &IA32OpWriter::Adc);
  }
}

void CGIA32::GenerateSub(const TacLine& line) {
  ArithmeticClass c = CheckTypesMatch(line);
  if (Is32BitClass(c)) {
    EmitAddOrSub32(line, kIntegerSub);
  } else if (c == kFloatClass) {
    EmitBinaryFloat(line, &IA32OpWriter::SubPd, kX87Sub);
  } else if (!EmitAddOrSub64InPlace(line, kIntegerSub, &IA32OpWriter::SbbStoreDisp)) {
    EmitBinary64(line, &IA32OpWriter::Sub, &IA32OpWriter::Sbb);
  }
}

void CGIA32::GenerateMul(const TacLine& line) {
  switch (CheckTypesMatch(line)) {
    case kSigned32Class: {
      int32_t a = LoadTacAddr(line.opA, kSelectAnyGPR);
      if (IsPlainImmediate(line.opB)) {
        // The three-operand form leaves a variable where later reads find it.
        int32_t product = StaysReadable(line, line.opA) ? FreeRegister(RemoveFromScheme(a, kSelectAnyGPR)) : kNoRegister;
        // With no free register the product overwrites opA's copy. The result is the same, but a
        // later read of opA must load it again.
        if (product == kNoRegister) product = a;
        ClaimRegister(product);
        ImulImm32(kModRegister, product, a, ValueOf(line.opB).uSInt32);
        a = product;
      } else {
        int32_t b = LoadTacAddr(line.opB, RemoveFromScheme(a, kSelectAnyGPR));
        ClaimRegister(a);
        ClaimRegister(b);
        Imul(kModRegister, a, b);
      }
      StoreTacAddr(a, line.result);
      break;
    }
    case kUnsigned32Class: {
      LoadTacAddr(line.opA, kSelectFunctionResult);
      int32_t b = LoadTacAddr(line.opB, RemoveFromScheme(kEAX, kSelectAnyGPR));
      ClaimRegister(kEAX);
      ClaimRegister(b);
      // MUL writes its 64-bit product to EDX:EAX, so whatever EDX held is lost even though only
      // the low word is stored. The divisor-style exclusion of EDX is not needed for b, because
      // MUL reads it before writing.
      ClaimRegister(kEDX);
      Mul(kModRegister, b);
      StoreTacAddr(kEAX, line.result);
      break;
    }
    case kSigned64Class:
      CallIntrinsicWith(kIntrinsicRuntimeMulSInt64, line);
      break;
    case kUnsigned64Class:
      CallIntrinsicWith(kIntrinsicRuntimeMulUInt64, line);
      break;
    case kCurrencyClass:
      CallIntrinsicWith(kIntrinsicRuntimeMulCurrency, line);
      break;
    case kFloatClass:
      EmitBinaryFloat(line, &IA32OpWriter::MulPd, kX87Mul);
      break;
  }
}

// EAX / rB with the zero and -1 divisors answered without a division (a
// constant divisor that is neither divides at once):
//   CMP rB, 0; JE zero; [CMP rB, -1; JE minusOne;] CDQ; IDIV rB | XOR EDX, EDX; DIV rB
//   JMP done; [minusOne: NEG EAX | XOR EDX, EDX; JMP done;]
//   zero: MOV EAX, 0 | MOV EDX, EAX; done:
void CGIA32::EmitDivide(const TacLine& line, bool remainder) {
  ArithmeticClass c = CheckTypesMatch(line);
  bool isSigned = c == kSigned32Class;
  LoadTacAddr(line.opA, kSelectFunctionResult);
  // The divisor must avoid both registers: EAX holds the dividend, and EDX is overwritten with its
  // upper half before the division reads b.
  int32_t b = LoadTacAddr(line.opB, RemoveFromScheme(kEDX, RemoveFromScheme(kEAX, kSelectAnyGPR)));
  // All loads and claims are done before the first jump, so every path through the emitted code
  // agrees on what the registers hold.
  ClaimRegister(kEAX);
  ClaimRegister(b);
  ClaimRegister(kEDX);

  // A constant divisor other than 0 (and, signed, -1) needs no test.
  if (IsPlainImmediate(line.opB)) {
    int32_t divisor = ValueOf(line.opB).uSInt32;
    // The value is read as signed, so an unsigned divisor of 0xFFFFFFFF also looks like -1 here.
    // The isSigned test lets it divide at once, which is right because an unsigned division by it
    // cannot overflow.
    if (divisor != 0 && !(isSigned && divisor == -1)) {
      if (isSigned) {
        Cdq();
        Idiv(kModRegister, b);
      } else {
        // DIV divides the 64-bit value in EDX:EAX, so EDX must be 0; a leftover value there would
        // give a wrong quotient or a fault.
        Xor(kModRegister, kEDX, kEDX);
        Div(kModRegister, b);
      }
      StoreTacAddr(remainder ? kEDX : kEAX, line.result);
      return;
    }
  }

  CmpImm32(kModRegister, b, 0);
  JeRel32(0);
  // The position is taken right after the jump is written, while its field is the last thing
  // emitted. PatchLocalJump later directs the jump to the place reached by then.
  uint32_t toZero = LocalJumpFieldPosition();
  uint32_t toMinusOne = 0;
  if (isSigned) {
    // This case is kept from IDIV because 0x80000000 / -1 is 2^31, which does not fit the quotient
    // and would fault.
    CmpImm8(kModRegister, b, -1);
    JeRel32(0);
    toMinusOne = LocalJumpFieldPosition();
    Cdq();
    Idiv(kModRegister, b);
  } else {
    Xor(kModRegister, kEDX, kEDX);
    Div(kModRegister, b);
  }
  JmpRel32(0);
  uint32_t fromDivision = LocalJumpFieldPosition();
  uint32_t fromMinusOne = 0;
  if (isSigned) {
    PatchLocalJump(toMinusOne);
    if (remainder) {
      Xor(kModRegister, kEDX, kEDX);
    } else {
      // For 7 this gives -7, and 0x80000000 negates to itself without a fault.
      Neg(kModRegister, kEAX);
    }
    JmpRel32(0);
    fromMinusOne = LocalJumpFieldPosition();
  }
  PatchLocalJump(toZero);
  if (remainder) {
    // EAX still holds the untouched dividend on this path, so 7 modulo 0 gives 7.
    MovLoad32(kModRegister, kEDX, kEAX);
  } else {
    MovImm32(kEAX, 0);
  }
  PatchLocalJump(fromDivision);
  if (isSigned) PatchLocalJump(fromMinusOne);
  // Each path leaves its answer in the same register, EDX for a remainder and EAX for a quotient,
  // so one store after the join serves them all.
  StoreTacAddr(remainder ? kEDX : kEAX, line.result);
}

void CGIA32::GenerateDiv(const TacLine& line) {
  switch (CheckTypesMatch(line)) {
    case kSigned32Class:
    case kUnsigned32Class:
      EmitDivide(line, false);
      break;
    case kSigned64Class:
      CallIntrinsicWith(kIntrinsicRuntimeDivSInt64, line);
      break;
    case kUnsigned64Class:
      CallIntrinsicWith(kIntrinsicRuntimeDivUInt64, line);
      break;
    case kCurrencyClass:
      CallIntrinsicWith(kIntrinsicRuntimeDivCurrency, line);
      break;
    case kFloatClass:
      EmitBinaryFloat(line, &IA32OpWriter::DivPd, kX87Div);
      break;
  }
}

void CGIA32::GenerateModulo(const TacLine& line) {
  switch (CheckTypesMatch(line)) {
    case kSigned32Class:
    case kUnsigned32Class:
      EmitDivide(line, true);
      break;
    case kSigned64Class:
      CallIntrinsicWith(kIntrinsicRuntimeModSInt64, line);
      break;
    case kUnsigned64Class:
      CallIntrinsicWith(kIntrinsicRuntimeModUInt64, line);
      break;
    // Currency and floating point have no remainder here: they assert, and no code is emitted for
    // the line.
    default:
      ENGINE_ASSERT(0);
      break;
  }
}

void CGIA32::GeneratePower(const TacLine& line) {
  if (CheckTypesMatch(line) != kFloatClass) {
    ENGINE_ASSERT(0);
    return;
  }
  CallIntrinsicWith(kIntrinsicRuntimePow, line);
}

void CGIA32::GenerateNeg(const TacLine& line) {
  if (IsFloatOperation(line)) {
    PushFloatTacAddr(line.opA);
    Fchs();
    PopFloatTacAddr(line.result);
  } else if (Is64BitOperation(line)) {
    int32_t high, low;
    LoadTacAddr64(line.opA, high, low, kSelectAnyGPR);
    Not(kModRegister, high);
    Neg(kModRegister, low);
    // Negation is the complement plus 1, and that 1 reaches the high word only when the low word
    // is 0. NEG sets the carry when the low word was not 0, and subtracting -1 with borrow adds 1
    // minus that carry. For 1 the high word goes from 0 to 0xFFFFFFFF and stays; for 2^32 it goes
    // from 1 to 0xFFFFFFFE and then to 0xFFFFFFFF.
    SbbImm32(kModRegister, high, -1);
    StoreTacAddr64(high, low, line.result);
  } else {
    int32_t a = LoadTacAddr(line.opA, kSelectAnyGPR);
    ClaimRegister(a);
    Neg(kModRegister, a);
    StoreTacAddr(a, line.result);
  }
}

// And, Or and Xor: word by word on integers, not on floating point.
[[gnu::always_inline]] inline void CGIA32::EmitBitwise(const TacLine& line, RegMemForm op) {
  ArithmeticClass c = CheckTypesMatch(line);
  if (Is32BitClass(c)) {
    EmitBinary32(line, op, nullptr);
  } else if (Is64BitIntegerClass(c)) {
    // No carry passes between the halves, so the same operation serves both.
    EmitBinary64(line, op, op);
  } else {
    ENGINE_ASSERT(0);
  }
}

void CGIA32::GenerateBitAnd(const TacLine& line) { EmitBitwise(line, &IA32OpWriter::And); }

void CGIA32::GenerateBitOr(const TacLine& line) { EmitBitwise(line, &IA32OpWriter::Or); }

void CGIA32::GenerateBitXor(const TacLine& line) { EmitBitwise(line, &IA32OpWriter::Xor); }

void CGIA32::GenerateBitNot(const TacLine& line) {
  ArithmeticClass c = CheckTypesMatch(line);
  if (Is32BitClass(c)) {
    int32_t a = LoadTacAddr(line.opA, kSelectAnyGPR);
    ClaimRegister(a);
    Not(kModRegister, a);
    StoreTacAddr(a, line.result);
  } else if (Is64BitIntegerClass(c)) {
    int32_t high, low;
    LoadTacAddr64(line.opA, high, low, kSelectAnyGPR);
    Not(kModRegister, high);
    Not(kModRegister, low);
    StoreTacAddr64(high, low, line.result);
  } else {
    ENGINE_ASSERT(0);
  }
}

// The count is an Int32 whatever the value's width: the value alone decides.
void CGIA32::EmitShift(const TacLine& line, bool left) {
  ArithmeticClass c = ClassifyType(line.opA->mType);
  if (Is64BitIntegerClass(c)) {
    CallIntrinsicWith(left ? kIntrinsicRuntimeShiftLeftInt64 : kIntrinsicRuntimeShiftRightInt64, line);
    return;
  }
  if (!Is32BitClass(c)) {
    ENGINE_ASSERT(0);
    return;
  }
  // ECX is kept free of the value because a variable count has to be in CL.
  int32_t a = LoadTacAddr(line.opA, RemoveFromScheme(kECX, kSelectAnyGPR));
  if (line.opB->IsConstant()) {
    ENGINE_ASSERT(line.opB->mType.GetMainType() == kSInt32Type);
    ClaimRegister(a);
    // The instruction holds the count in one byte, and the processor uses only its low five bits:
    // 33 shifts by 1, and -1 becomes 255 and shifts by 31. A count in CL is cut the same way, so
    // constant and variable counts agree.
    int32_t count = ValueOf(line.opB).uSInt32 & 0xFF;
    if (left) {
      SalImm8(kModRegister, a, count);
    } else {
      SarImm8(kModRegister, a, count);
    }
  } else {
    // The mask names ECX alone, so the load has no other register to choose, and the assertion
    // confirms it.
    int32_t b = LoadTacAddr(line.opB, 1u << kECX);
    ENGINE_ASSERT(b == kECX);
    ClaimRegister(a);
    if (left) {
      SalCl(kModRegister, a);
    } else {
      SarCl(kModRegister, a);
    }
  }
  StoreTacAddr(a, line.result);
}

void CGIA32::GenerateShiftLeft(const TacLine& line) { EmitShift(line, true); }

void CGIA32::GenerateShiftRight(const TacLine& line) { EmitShift(line, false); }
