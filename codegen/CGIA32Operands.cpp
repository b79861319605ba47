// CGIA32 operand access: addressing by storage class, loads into and stores
// from registers by type, addresses, 64-bit register pairs, the x87 stack
// and the pushes of call arguments.
#include "codegen/CGIA32.h"

#include <cmath>

#include "engine/EngineAssert.h"

namespace {

bool IsByteType(MainType type) { return OperandCategoryOf(type) == OperandCategory::kByte; }

// The integers narrower than a register, whose upper bits a register copy
// may not give their meaning.
bool IsSmallIntegerType(MainType type) {
  return type == kSInt8Type || type == kUInt8Type || type == kSInt16Type || type == kUInt16Type;
}

// Constants whose whole value is their first word. The 8- and 16-bit
// integers are never given as constants by the front end; their first word
// holds the whole value all the same.
bool IsWordConstantType(MainType type) {
  switch (type) {
    case kBooleanType:
    case kSInt8Type:
    case kUInt8Type:
    case kSInt16Type:
    case kUInt16Type:
    case kNilType:
      return true;
    default:
      return IsWordOperandType(type);
  }
}

}  // namespace

// Each table lists one operation's encodings: plain, with displacement and, for the general
// registers, with an SIB byte. The SSE tables have a null indexed form, so EmitRegMemIndexed must
// not be given one of them.
const CGIA32::RegMemForms CGIA32::kLoad8{&IA32OpWriter::MovLoad8, &IA32OpWriter::MovLoad8Disp,
                                         &IA32OpWriter::MovLoad8Sib};
const CGIA32::RegMemForms CGIA32::kLoad16{&IA32OpWriter::MovLoad16, &IA32OpWriter::MovLoad16Disp,
                                          &IA32OpWriter::MovLoad16Sib};
const CGIA32::RegMemForms CGIA32::kLoad32{&IA32OpWriter::MovLoad32, &IA32OpWriter::MovLoad32Disp,
                                          &IA32OpWriter::MovLoad32Sib};
const CGIA32::RegMemForms CGIA32::kLoadSingle{&IA32OpWriter::MovssLoad, &IA32OpWriter::MovssLoadDisp, nullptr};
const CGIA32::RegMemForms CGIA32::kLoadDouble{&IA32OpWriter::MovsdLoad, &IA32OpWriter::MovsdLoadDisp, nullptr};
const CGIA32::RegMemForms CGIA32::kStore8{&IA32OpWriter::MovStore8, &IA32OpWriter::MovStore8Disp,
                                          &IA32OpWriter::MovStore8Sib};
const CGIA32::RegMemForms CGIA32::kStore16{&IA32OpWriter::MovStore16, &IA32OpWriter::MovStore16Disp,
                                           &IA32OpWriter::MovStore16Sib};
const CGIA32::RegMemForms CGIA32::kStore32{&IA32OpWriter::MovStore32, &IA32OpWriter::MovStore32Disp,
                                           &IA32OpWriter::MovStore32Sib};
const CGIA32::RegMemForms CGIA32::kStoreSingle{&IA32OpWriter::MovssStore, &IA32OpWriter::MovssStoreDisp, nullptr};
const CGIA32::RegMemForms CGIA32::kStoreDouble{&IA32OpWriter::MovsdStore, &IA32OpWriter::MovsdStoreDisp, nullptr};
const CGIA32::RegMemForms CGIA32::kAddDouble{&IA32OpWriter::AddSd, &IA32OpWriter::AddSdDisp, nullptr};
const CGIA32::RegMemForms CGIA32::kSubDouble{&IA32OpWriter::SubSd, &IA32OpWriter::SubSdDisp, nullptr};
const CGIA32::RegMemForms CGIA32::kCompareDouble{&IA32OpWriter::Ucomisd, &IA32OpWriter::UcomisdDisp, nullptr};
const CGIA32::DigitMemForms CGIA32::kFldSingle{&IA32OpWriter::FldSingle, &IA32OpWriter::FldSingleDisp};
const CGIA32::DigitMemForms CGIA32::kFldDouble{&IA32OpWriter::FldDouble, &IA32OpWriter::FldDoubleDisp};
const CGIA32::DigitMemForms CGIA32::kFstpSingle{&IA32OpWriter::FstpSingle, &IA32OpWriter::FstpSingleDisp};
const CGIA32::DigitMemForms CGIA32::kFstpDouble{&IA32OpWriter::FstpDouble, &IA32OpWriter::FstpDoubleDisp};
// The plain form is null here, so EmitDigitMem may be given this table only with an operand that
// carries a displacement, as the ones from Based do.
const CGIA32::DigitMemForms CGIA32::kPushMem{nullptr, &IA32OpWriter::PushDisp};

// ---- Memory operands

CGIA32::MemoryOperand CGIA32::Based(int32_t base, int32_t disp) {
  // A one-byte displacement is signed, so 127 still fits and 128 needs four bytes. Zero is written
  // out as well: with EBP as base, the encoding without a displacement would mean an absolute
  // address.
  int32_t mod = (disp >= -128 && disp <= 127) ? kModDisp8 : kModDisp32;
  return MemoryOperand{mod, base, disp, nullptr};
}

// The operand's place is a base register plus a displacement. For a stack variable this makes no
// code. For a field it may load the object pointer into a register of baseScheme, so the caller
// leaves out of that scheme each register it still needs. A field at offset 8 with
// mObjectBaseOffset 4 and extra 4 gives displacement 16.
CGIA32::MemoryOperand CGIA32::LocalAddressOf(const TacAddr* var, int32_t extra, uint32_t baseScheme) {
  switch (var->GetStorageClass()) {
    case kStackDataStorage:
      if (const int32_t* home = ArgumentHome(var)) return Based(kEBP, *home + extra);
      return Based(kEBP, LocalDisplacement(var) + extra);
    case kObjectDataStorage: {
      ENGINE_ASSERT(nilTacAddr != mObjectBase);
      int32_t base = LoadTacAddr(mObjectBase, baseScheme);
      return Based(base, var->GetOffset() + mObjectBaseOffset + extra);
    }
    default:
      ReportInternal("unknown storage class");
      return Based(kEBP, 0);
  }
}

// No displacement is written, so the base must not be EBP, which an SIB byte in this mode reads as
// "no base, absolute address".
void CGIA32::EmitRegMemIndexed(const RegMemForms& form, int32_t reg, int32_t base, int32_t index) {
  (this->*form.indexed)(kModIndirect, reg, kRmSib, 0, index, base);
}

void CGIA32::EmitDigitMem(const DigitMemForms& form, const MemoryOperand& m) {
  // An absolute address shares the indirect mode but is followed by four address bytes, so it has
  // to take the form with a displacement.
  if (m.mod == kModIndirect && m.rm != kRmAbsolute) {
    (this->*form.plain)(m.mod, m.rm);
    return;
  }
  (this->*form.withDisp)(m.mod, m.rm, m.disp);
  // The four address bytes have just been written, so the place to be linked starts 4 bytes before
  // the end of the code.
  if (m.global != nullptr) RecordGlobalReference(m.global, -4);
}

// delta counts from the present end of the code: negative when the address field is already
// written, positive when the instruction holding it comes next, as in LoadAddressOf.
void CGIA32::RecordGlobalReference(const TacAddr* var, int32_t delta) {
  if (!ENGINE_ASSERT(!var->IsConstant())) return;
  AddLinkItemAt(kLinkDataAddress, var->GetName(), QUORstring(), CodeBufferLength() + static_cast<uint32_t>(delta));
  if (mCode) NoteGlobal(var);
}

// One flag for each main type, worked out once: set where the first word of a constant can stand
// in an instruction as it is. A string cannot, since LoadConstant and PushTacAddr give it a zero
// and a link item instead.
const CGIA32::MainTypeFlags CGIA32::kPlainImmediateTypes = [] {
  MainTypeFlags plain{};
  for (int32_t code = 0; code < kQtyMainTypes; ++code) {
    MainType type = static_cast<MainType>(code);
    plain.of[code] = IsWordConstantType(type) && type != kStringType && type != kReferenceType &&
                     type != kClassType && type != kOSTypeType;
  }
  return plain;
}();

// Testing a register against itself sets the flags just as comparing it with 0 does, so the
// caller's jumps need not know which form was chosen. The byte form is sign-extended: 127 fits,
// while 128 would be compared as -128.
void CGIA32::CompareWithImmediate(int32_t reg, int32_t value) {
  if (value == 0) {
    Test(kModRegister, reg, reg);
  } else if (value >= -128 && value <= 127) {
    CmpImm8(kModRegister, reg, value);
  } else {
    CmpImm32(kModRegister, reg, value);
  }
}

// ---- Loads and stores

namespace {

// The line tests below are asked of nearly every line before its code is
// made: inline, whatever the compiler's estimate of their size.
[[gnu::always_inline]] inline bool IsRegisterCategory(const DataType& type) {
  CGIA32::Category category = CGIA32::CategoryOf(type);
  return category == CGIA32::Category::kWord || category == CGIA32::Category::kByte ||
         category == CGIA32::Category::kHalf;
}

// The register categories hold no floating-point type: those are kFloat.
[[gnu::always_inline]] inline bool Is32BitOperand(const TacAddr* operand) {
  // A missing operand counts as fitting, so that a line with one operand can still pass
  // Has32BitOperands.
  return operand == nilTacAddr || IsRegisterCategory(operand->mType);
}

bool IsComparison(uint8_t op) { return op == CmpEQ || op == CmpNE || op == CmpLT || op == CmpLE; }
bool IsAddSubMul(uint8_t op) { return op == Add || op == Sub || op == Mul; }
bool HasFloatOperands(const TacLine& line) { return line.opA->mType.IsFloat() && line.opB->mType.IsFloat(); }
[[gnu::always_inline]] inline bool Has32BitOperands(const TacLine& line) { return Is32BitOperand(line.opA) && Is32BitOperand(line.opB); }

// Emitters that end by storing the result from the register they computed
// it in. Asked of every line: the operation is tested first.
[[gnu::always_inline]] inline bool StoresResultLast(const TacLine& line) {
  bool stores;
  if (IsAddSubMul(line.op)) {
    stores = Has32BitOperands(line);
  } else if (IsComparison(line.op)) {
    // A comparison of floating-point operands qualifies too, because its result, checked below, is
    // what ends up in the general register.
    stores = Has32BitOperands(line) || HasFloatOperands(line);
  } else if (line.op == Move) {
    stores = Is32BitOperand(line.opA);
  } else {
    stores = line.op == Peek || IsCallOp(line.op);
  }
  return stores && line.result != nilTacAddr && IsRegisterCategory(line.result->mType);
}

// Emitters whose first act is loading opA through the register cache.
[[gnu::always_inline]] inline bool LoadsOpAFirst(const TacLine& line) {
  if (line.op == Move) return Is32BitOperand(line.opA) && Is32BitOperand(line.result);
  return (IsAddSubMul(line.op) || IsComparison(line.op) || IsConditionalJump(line.op)) && Has32BitOperands(line);
}

// Emitters that load opB through the register cache after opA, whose load
// spares the register holding opB.
[[gnu::always_inline]] inline bool LoadsOpBSecond(const TacLine& line) {
  // Mul is absent although LoadsOpAFirst admits it, so a result that the next line reads as a
  // Mul's opB fails this test and is not kept by StoredResultStaysInRegister on that ground.
  return (line.op == Add || line.op == Sub || IsComparison(line.op) || IsConditionalJump(line.op)) &&
         Has32BitOperands(line);
}

// x87 arithmetic, which pushes opA before anything else.
bool PushesFloatOpAFirst(const TacLine& line) {
  // A value left on the x87 stack can be taken once, as PushFloatTacAddr forgets it when it is
  // taken. An operation on x and x would ask for it twice, so equal operands are refused.
  return (IsAddSubMul(line.op) || line.op == Div) && HasFloatOperands(line) && line.opB != line.opA;
}

// x87 emitters that end by popping the result into its variable.
bool PopsFloatResultLast(const TacLine& line) {
  if (line.result == nilTacAddr || !line.result->mType.IsFloat()) return false;
  if (IsAddSubMul(line.op) || line.op == Div) return HasFloatOperands(line);
  if (line.op == Move) return line.opA->mType.IsFloat();
  return line.op == Convert || IsCallOp(line.op);
}

// Pushing the argument at the call takes no register that could hold
// another argument's value.
bool PushesWithoutRegister(const TacAddr* argument) {
  CGIA32::Category category = CGIA32::CategoryOf(argument->mType);
  if (argument->IsConstant()) return IsRegisterCategory(argument->mType) || category == CGIA32::Category::kFloat;
  // A field may need its object's pointer loaded into a register, and PushTacAddr loads byte and
  // 16-bit variables before pushing them. Either load could displace the result still waiting in
  // its own register.
  return argument->GetStorageClass() != kObjectDataStorage &&
         (category == CGIA32::Category::kWord || category == CGIA32::Category::kFloat);
}

// The result is the argument of the next line, and the Argument lines after
// it up to the call push theirs first without a register: the push of the
// result finds it in the register the store would write.
bool PushedFromRegister(const TacLine& line) {
  // The line must have a successor. With "Argument t, Argument x, call" the answer for t depends
  // on x: one later argument that needs a register, or one other operation before the call, makes
  // it false.
  const TacLine* next = line.next;
  if (next->op != Argument || next->opA != line.result ||
      CGIA32::CategoryOf(line.result->mType) != CGIA32::Category::kWord)
    return false;
  for (const TacLine* later = next->next; later != nullptr; later = later->next) {
    if (IsCallOp(later->op)) return true;
    if (later->op != Argument || !PushesWithoutRegister(later->opA)) return false;
  }
  return false;
}

}  // namespace

bool CGIA32::NextMoveTakesFloatResult(const TacLine& line) const {
  const TacLine* next = line.next;
  if (mOptions.mUseSSE2FloatingPointMath || !PopsFloatResultLast(line)) return false;
  const TacAddr* target = next->result;
  // PopFloatTacAddr takes the width of its store from the variable it writes, so the two types
  // must agree: a Real64 popped into a Real32 would be rounded by the pop itself. A target equal
  // to the result gains nothing from redirection.
  if (target->IsConstant() || target == line.result ||
      target->mType.GetMainType() != line.result->mType.GetMainType())
    return false;
  return mLiveness.OnlyNextLineReadsResult(line);
}

// Tells whether the converted value may stay on the x87 stack instead of passing through memory.
// Each Int32 fits a Real64's 53 bits, so leaving out the store changes no value. A Real32 result
// is refused because its store rounds: 16777217 would become 16777216.
bool CGIA32::ConvertedIntegerPushedNext(const TacLine& line) const {
  const TacLine* next = line.next;
  if (mOptions.mUseSSE2FloatingPointMath || next == nullptr || IsCheckedSSE2Line(*next) ||
      line.opA->mType.GetMainType() != kSInt32Type || line.result->mType.GetMainType() != kReal64Type)
    return false;
  // The reader has to push opA before anything else, so that the value it expects on top of the
  // stack is the one left there.
  return PushesFloatOpAFirst(*next) && mLiveness.OnlyNextLineReadsResult(line);
}

namespace {

// |i * factor| for every Int32 i is a normal Double or zero with at most
// 31 + 22 significant bits, so the x87's product is that Double exactly.
bool ScalesEveryInt32Exactly(double factor) {
  if (factor == 0) return true;
  if (!std::isfinite(factor)) return false;
  int exponent;
  // The factor is fraction times 2 to the exponent, with the fraction at least 0.5 and below 1.
  double fraction = std::frexp(std::fabs(factor), &exponent);
  // The smallest nonzero product is the factor itself, at least 2^-1021 here and so still normal.
  // The largest is below 2^31 times 2^990, or 2^1021, which does not overflow.
  if (exponent < -1020 || exponent > 990) return false;
  // The scaled fraction is whole just when the factor needs at most 22 significant bits. For 0.75
  // it is 3145728, which passes; for 0.1 the fraction is 0.8 and gives 3355443.2, which fails.
  double scaled = std::ldexp(fraction, 22);
  return scaled == std::floor(scaled);
}

bool IsAddOrMul(uint8_t op) { return op == Add || op == Mul; }

// Dividing by a power of two is multiplying by its exact reciprocal.
bool KeepsInt32Exact(uint8_t op, double constant) {
  // A power of two has the fraction 0.5 exactly: 8 is 0.5 times 2^4, and its reciprocal 0.125
  // passes the scaling test. 10 has the fraction 0.625 and is refused. So is 0, whose fraction is
  // 0, before the reciprocal is formed.
  if (op == Mul) return ScalesEveryInt32Exactly(constant);
  int exponent;
  return op == Div && std::isfinite(constant) && std::fabs(std::frexp(constant, &exponent)) == 0.5 &&
         ScalesEveryInt32Exactly(1.0 / constant);
}

}  // namespace

// Carries on from a conversion left on the x87 stack: the product may stay there too if storing it
// as a Real64 would not round it. That holds for a constant factor or divisor accepted by
// KeepsInt32Exact, and only while the next line is the one reader.
bool CGIA32::ProductOfStackTopIsExact(const TacLine& line) const {
  const TacLine* next = line.next;
  if (mOptions.mUseSSE2FloatingPointMath || next == nullptr || IsCheckedSSE2Line(*next) ||
      line.opA != mConvertKeptOnStack || line.result->mType.GetMainType() != kReal64Type || !line.opB->IsConstant() || !line.opB->mType.IsFloat() || !KeepsInt32Exact(line.op, ValueOf(line.opB).AsReal64()))
    return false;
  if (PushesFloatOpAFirst(*next) && mLiveness.OnlyNextLineReadsResult(line)) return true;
  // The product may also be the next line's second operand, but then only for Add and Mul, where
  // the order of the operands does not matter. For Sub or Div the value would already lie beneath
  // the first operand.
  return IsAddOrMul(next->op) && HasFloatOperands(*next) && mLiveness.OnlyNextLineReadsResultAsOpB(line);
}

// True where the result's memory need not be written because its readers find it in the register.
// StoreTacAddr writes nothing for mUnstoredResult, so a wrong yes here would make a later read
// fetch an old value.
bool CGIA32::StoredResultStaysInRegister(const TacLine& line) const {
  // The Return's jump after it takes the value into EAX; nothing reads its memory.
  bool returned = line.result == mReturnInEAX;
  if (!StoresResultLast(line)) return false;
  if (returned) return true;
  // As second operand the result must outlive the load of the first, which only the operations in
  // LoadsOpBSecond promise. This is decided here for good, so the looser test of the first operand
  // below cannot admit it.
  if (line.next->opB == line.result) return LoadsOpBSecond(*line.next) && mLiveness.OnlyNextLineReadsResultAsOpB(line);
  if (ReadOnBothWaysOfItsTest(line)) return true;
  return (LoadsOpAFirst(*line.next) || PushedFromRegister(line)) && mLiveness.OnlyNextLineReadsResult(line);
}

// Recognizes a temporary t in this shape: t is computed, compared with an immediate, and the
// outcome jumps to a label; the line after the jump reads t first, and the label is followed by
// "Argument t" and a call by name. Those are the three readers counted below, and both ways must
// reach theirs with t still in its register.
bool CGIA32::ReadOnBothWaysOfItsTest(const TacLine& line) const {
  const TacAddr* result = line.result;
  const TacLine* test = line.next;
  const TacLine* jump = test->next;
  // Comparing with an immediate takes no second register, so the test cannot push t out of the one
  // it is in.
  if (!IsComparison(test->op) || test->opA != result || !IsPlainImmediate(test->opB) || !Has32BitOperands(*test) ||
      CategoryOf(result->mType) != Category::kWord || !TemporaryLiveness::IsTemporary(result))
    return false;
  if (jump == nullptr || !TestsForZero(*jump, test->result) || !jump->result->IsConstant() ||
      !mLiveness.OnlyNextLineReadsResult(*test))
    return false;
  const TacLine* onward = jump->next;
  if (onward == nullptr || onward->opA != result || onward->opB == result || !LoadsOpAFirst(*onward)) return false;
  // One definition and one jump mean that this jump is the only jump to the label. With another, t
  // might arrive there in some other register or in none.
  const LabelUses* uses = FindUses(ValueOf(jump->result).uSInt32);
  if (uses == nullptr || uses->definitions != 1 || uses->jumps != 1 || uses->handlerJumps) return false;
  const TacLine* argument = uses->definition->next;
  // A call by name stores its word arguments first thing.
  const TacLine* call = argument == nullptr ? nullptr : argument->next;
  if (call == nullptr || argument->op != Argument || argument->opA != result || call->op != CallByName ||
      IsStructureOperand(call->result) || mLiveness.ReaderCount(result) != 3)
    return false;
  // The label lies ahead, after a jump that does not fall into it.
  const TacLine* before = jump;
  // The walk goes forward and stops at the next body, so a label behind the jump is never met and
  // gives false. The line before the label must leave it, or falling through would be a second way
  // in, after the registers had been used for other things.
  for (const TacLine* l = onward; l != nullptr && l->op != FunctionBody && l->op != MainBody; before = l, l = l->next) {
    if (l == uses->definition) return before->op == Jump && !IsPassJump(*before);
  }
  return false;
}

// Leaves out the register that holds mHeldResult, so that a load made with this scheme does not
// overwrite it. When no register holds it, nothing is left out.
uint32_t CGIA32::SchemeSparingHeldResult() {
  int32_t held = kNoRegister;
  if (!FindCachedRegister(mHeldResult, kSelectAnyGPR, held)) return kSelectAnyGPR;
  return RemoveFromScheme(held, kSelectAnyGPR);
}


void CGIA32::LoadImmediate(int32_t reg, int32_t value) {
  // Clearing by XOR changes the flags, which a move does not. No constant may therefore be loaded
  // through here between a comparison and the jump that reads its flags.
  if (value == 0) {
    Xor(kModRegister, reg, reg);
  } else {
    MovImm32(reg, value);
  }
}

// CBW and CWDE work on EAX alone, so another register's value passes through EAX, whose own value
// is kept on the stack meanwhile. With size 1 and a low byte of 0x80, CBW gives 0xFF80 in AX and
// CWDE gives 0xFFFFFF80, which is -128. With size 2 CWDE alone is enough.
void CGIA32::SignExtendRegister(int32_t reg, int32_t size) {
  if (!ENGINE_ASSERT(reg != kNoRegister) || !ENGINE_ASSERT(1 == size or 2 == size)) return;
  if (reg != kEAX) {
    Push(kEAX);
    MovLoad32(kModRegister, kEAX, reg);
  }
  if (size == 1) Cbw();
  Cwde();
  if (reg != kEAX) {
    MovLoad32(kModRegister, reg, kEAX);
    Pop(kEAX);
  }
}

// Gives the upper bits of a register holding an 8- or 16-bit integer their
// meaning again.
void CGIA32::RederiveSmallInteger(int32_t reg, MainType type) {
  switch (type) {
    case kSInt8Type:
      SignExtendRegister(reg, 1);
      break;
    case kSInt16Type:
      SignExtendRegister(reg, 2);
      break;
    case kUInt8Type:
      AndImm32(kModRegister, reg, 0xFF);
      break;
    case kUInt16Type:
      AndImm32(kModRegister, reg, 0xFFFF);
      break;
    default:
      break;
  }
}

int32_t CGIA32::LoadConstant(const TacAddr* constant, int32_t reg) {
  MainType type = constant->mType.GetMainType();
  const ConstantValue& value = ValueOf(constant);
  if (type == kStringType) {
    // The link item comes before the move and points 1 byte past the present end of the code: past
    // the opcode, at the zero that stands for the literal's address. A string of length 0 gets no
    // link item and keeps the zero.
    if (value.uString.Length() > 0) AddLocalImport(kLinkStringLiteral, value.uString, 1);
    MovImm32(reg, 0);
  } else if (IsWordConstantType(type)) {
    LoadImmediate(reg, value.uSInt32);
  } else if (type == kReal64Type && !mOptions.mUseSSE2FloatingPointMath) {
    EmitDoubleConstant(&IA32OpWriter::MovsdLoadDisp, reg, value);
  } else if (type == kReal32Type || type == kReal64Type) {
    ENGINE_ASSERT(mOptions.mUseSSE2FloatingPointMath);
    // The stack grows downward, so the high word is pushed first and the low word ends at the
    // lower address, as a Double lies in memory.
    if (type == kReal64Type) PushImm32(static_cast<int32_t>(value.uHighWord));
    PushImm32(value.uSInt32);
    int32_t t = AllocateRegister(kSelectFunctionResult, kNoRegister);
    // ESP as a base would call for an SIB byte, which the plain load does not write, so the
    // address is taken through t. The pushed words are dropped only after the load has read them.
    MovLoad32(kModRegister, t, kESP);
    if (type == kReal64Type) {
      MovsdLoad(kModIndirect, reg, t);
      AddImm32(kModRegister, kESP, 8);
    } else {
      MovssLoad(kModIndirect, reg, t);
      AddImm32(kModRegister, kESP, 4);
    }
  } else {
    ReportInternalType("No load support for datatype ", constant->mType);
  }
  return reg;
}

void CGIA32::LoadFromMemory(const TacAddr* operand, int32_t reg, uint32_t scheme) {

  MainType type = operand->mType.GetMainType();
  uint32_t baseScheme = kSelectAnyGPR;
  // The base is kept out of reg, which the load overwrites, yet within the caller's scheme, so no
  // register the caller excluded is touched. For an XMM load reg numbers the other bank and any
  // general register will do.
  if (!IsXMMScheme(scheme)) baseScheme = RemoveFromScheme(reg, scheme);
  MemoryOperand m;
  bool baseInReg = operand->GetStorageClass() == kObjectDataStorage && baseScheme == 0;
  if (baseInReg) {
    // Only reg is admitted: the base goes into it and the field over it.
    int32_t base = LoadTacAddr(mObjectBase, scheme);
    ENGINE_ASSERT(reg == base);
    // The field is about to replace the object pointer in this register, so the record that it
    // holds the pointer has to go first.
    ClaimRegister(base);
    m = Based(base, operand->GetOffset() + mObjectBaseOffset);
  } else {
    m = AddressOf(operand, 0, baseScheme);
  }
  switch (type) {
    case kBooleanType:
      EmitRegMem(kLoad8, reg, m);
      // A byte load leaves the upper 24 bits as they were. The mask clears them and keeps bit 0,
      // so the register holds 0 or 1.
      AndImm8(kModRegister, reg, 1);
      break;
    case kSInt8Type:
      EmitRegMem(kLoad8, reg, m);
      SignExtendRegister(reg, 1);
      break;
    case kUInt8Type:
      EmitRegMem(kLoad8, reg, m);
      AndImm32(kModRegister, reg, 0xFF);
      break;
    case kSInt16Type:
      EmitRegMem(kLoad16, reg, m);
      SignExtendRegister(reg, 2);
      break;
    case kUInt16Type:
      // Clearing reg first would clear the base it holds: then the
      // extension follows the load.
      if (baseInReg) {
        EmitRegMem(kLoad16, reg, m);
        AndImm32(kModRegister, reg, 0xFFFF);
        break;
      }
      // The 16-bit load leaves the upper half alone, so clearing the register first gives the zero
      // extension. This is allowed because the base was chosen outside reg.
      Xor(kModRegister, reg, reg);
      EmitRegMem(kLoad16, reg, m);
      break;
    case kReal32Type:
      EmitRegMem(kLoadSingle, reg, m);
      break;
    case kReal64Type:
      EmitRegMem(kLoadDouble, reg, m);
      break;
    default:
      if (IsWordOperandType(type)) {
        EmitRegMem(kLoad32, reg, m);
      } else {
        ReportInternalType("No load support for datatype ", operand->mType);
      }
      break;
  }
}

// Gives back a register of the scheme that holds the operand, reusing a cached copy before going
// to memory. The scheme must not be empty and, for a byte type, must include a register with a
// low-byte name, since the others are masked out.
int32_t CGIA32::LoadTacAddr(const TacAddr* operand, uint32_t scheme) {
  ENGINE_ASSERT(scheme);
  MainType type = operand->mType.GetMainType();
  bool xmm = IsXMMScheme(scheme);
  int32_t preferred = kNoRegister;
  if (!xmm && IsByteType(type)) scheme &= kSelect8BitGPR;
  // SignExtendRegister needs no detour when the value is already in EAX.
  if (type == kSInt8Type || type == kSInt16Type) preferred = kEAX;

  int32_t reg = kNoRegister;
  int32_t held = kNoRegister;
  if (FindCachedRegister(operand, scheme, held)) {
    reg = held;
    // The lookup can find a copy outside the scheme. It is then copied register to register, which
    // still avoids the memory read.
    if (!RegMatchesScheme(held, scheme)) {
      reg = AllocateRegister(scheme, preferred);
      if (xmm) {
        MovsdLoad(kModRegister, reg, held);
      } else {
        MovLoad32(kModRegister, reg, held);
      }
    }
    if (!xmm && IsSmallIntegerType(type)) RederiveSmallInteger(reg, type);
    RegisterInfo& info = Bank(xmm)[reg];
    // Claiming drops whatever else the register was recorded as holding, and it must come before
    // the operand is recorded or that record would be lost as well.
    ClaimRegister(info);
    info.RecordTacAddr(operand);
    return reg;
  }

  reg = AllocateRegister(scheme, preferred);
  if (operand->IsConstant()) {
    LoadConstant(operand, reg);
  } else {
    LoadFromMemory(operand, reg, scheme);
  }
  if (!xmm) ENGINE_ASSERT(RegMatchesScheme(reg, kSelectAnyGPR));
  Bank(xmm)[reg].RecordTacAddr(operand);
  return reg;
}

void CGIA32::StoreTacAddr(int32_t reg, const TacAddr* dest) {

  if (!ENGINE_ASSERT(reg >= 0 && reg < 8) || !ENGINE_ASSERT(!dest->IsConstant()) ||
      !ENGINE_ASSERT(mFunc))
    return;
  bool xmm = dest->mType.IsFloat();
  ENGINE_ASSERT(mOptions.mUseSSE2FloatingPointMath or not dest->mType.IsFloat());
  MainType type = dest->mType.GetMainType();
  // Only EAX, ECX, EDX and EBX have a low byte that can be stored, so a value in another register
  // is copied to one of them first.
  if (IsByteType(type) && !RegMatchesScheme(reg, kSelect8BitGPR)) {
    int32_t t = AllocateRegister(kSelect8BitGPR, kNoRegister);
    MovLoad32(kModRegister, t, reg);
    reg = t;
  }

  RegisterInfo* bank = Bank(xmm);
  // Unrolled: most registers fail the filter at once.
#pragma GCC unroll 8
  for (int32_t r = 0; r < kRegisterCount; ++r) {
    // Copies of the old value are stale from here on. The new record is made after this loop
    // because reg itself may have held dest and been cleared. If it had not, its other records
    // stay, so after a move both variables are known to be in it.
    if (bank[r].HasTacAddr(dest)) bank[r].ForgetAll();
  }
  bank[reg].RecordTacAddr(dest);

  // The register is now the only place with this value; the record just made is how the reader
  // finds it.
  if (dest == mUnstoredResult) return;
  // Addressing a field may load the object pointer, which must not land on the value about to be
  // stored.
  uint32_t otherRegisters = xmm ? kSelectAnyGPR : RemoveFromScheme(reg, kSelectAnyGPR);
  MemoryOperand m = AddressOf(dest, 0, otherRegisters);

  switch (type) {
    case kBooleanType:
    case kSInt8Type:
    case kUInt8Type:
      ENGINE_ASSERT(RegMatchesScheme(reg, kSelect8BitGPR));
      EmitRegMem(kStore8, reg, m);
      break;
    case kSInt16Type:
    case kUInt16Type:
      EmitRegMem(kStore16, reg, m);
      break;
    case kReal32Type:
      EmitRegMem(kStoreSingle, reg, m);
      break;
    case kReal64Type:
      EmitRegMem(kStoreDouble, reg, m);
      break;
    default:
      if (IsWordOperandType(type)) {
        EmitRegMem(kStore32, reg, m);
      } else {
        ReportInternalType("unstorable type ", dest->mType);
      }
      break;
  }
}

int32_t CGIA32::LoadAddressOf(const TacAddr* operand, uint32_t scheme) {
  if (!ENGINE_ASSERT(operand) || !ENGINE_ASSERT(not operand->IsConstant())) return kEAX;
  switch (operand->GetStorageClass()) {
    case kGlobalDataStorage: {
      // The address field starts 1 byte into the move made below, after its opcode.
      RecordGlobalReference(operand, 1);
      int32_t reg = AllocateRegister(scheme, kNoRegister);
      MovImm32(reg, 0);
      return reg;
    }
    case kStackDataStorage: {
      int32_t reg = AllocateRegister(scheme, kNoRegister);
      MemoryOperand m = AddressOf(operand, 0, scheme);
      LeaDisp(m.mod, reg, m.rm, m.disp);
      return reg;
    }
    case kObjectDataStorage: {
      ENGINE_ASSERT(mObjectBase != nilTacAddr);
      int32_t reg = LoadTacAddr(mObjectBase, scheme);
      // The addition turns the object pointer into the field's address. Without the claim, a later
      // load of the object would find this register and use the wrong pointer.
      ClaimRegister(reg);
      AddImm32(kModRegister, reg, operand->GetOffset() + mObjectBaseOffset);
      return reg;
    }
    default:
      ENGINE_ASSERT(0);
      return kEAX;
  }
}

// ---- 64-bit values

void CGIA32::AllocateRegisterPair(int32_t& high, int32_t& low, uint32_t scheme) {
  // The low half is taken out of the scheme before the high half is chosen, so the scheme must
  // admit at least two registers.
  low = AllocateRegister(scheme, kNoRegister);
  high = AllocateRegister(RemoveFromScheme(low, scheme), kNoRegister);
  ENGINE_ASSERT(high != kNoRegister);
  ENGINE_ASSERT(low != kNoRegister);
}

void CGIA32::LoadTacAddr64(const TacAddr* operand, int32_t& high, int32_t& low, uint32_t scheme) {
  // The result of a pending widening is read from its narrower source instead, and the branch for
  // narrow operands below makes the high half.
  if (mWidening != nullptr && operand == mWidening->result) operand = mWidening->opA;
  ENGINE_ASSERT(operand->mType.IsInteger() or kCurrencyType == operand->mType.GetMainType());
  if (operand->mType.StorageSize() == 8) {
    AllocateRegisterPair(high, low, scheme);
    if (operand->IsConstant()) {
      MovImm32(low, ValueOf(operand).uSInt32);
      MovImm32(high, static_cast<int32_t>(ValueOf(operand).uHighWord));
    } else {
      // The caller's scheme leaves out the registers it still needs.
      uint32_t baseScheme = RemoveFromScheme(high, RemoveFromScheme(low, scheme));
      if (baseScheme == 0) baseScheme = RemoveFromScheme(high, RemoveFromScheme(low, kSelectAnyGPR));
      MemoryOperand m = AddressOf(operand, 0, baseScheme);
      // The base is in neither half, so loading the low word leaves the address good for the high
      // word 4 bytes on.
      EmitRegMem(kLoad32, low, m);
      m.disp += 4;
      // Adding 4 can pass the limit of a byte: 124 becomes 128, which would be read as -128 in the
      // short form.
      if (m.mod == kModDisp8 && m.disp > 127) m.mod = kModDisp32;
      EmitRegMem(kLoad32, high, m);
    }
  } else {
    low = LoadTacAddr(operand, scheme);
    high = AllocateRegister(RemoveFromScheme(low, scheme), kNoRegister);
    // Shifting right by 31 copies the sign into each bit: -5 gives a high half of 0xFFFFFFFF and 5
    // gives 0. An unsigned value has a high half of 0.
    if (operand->mType.IsSigned()) {
      MovLoad32(kModRegister, high, low);
      SarImm8(kModRegister, high, 31);
    } else {
      Xor(kModRegister, high, high);
    }
  }
  // LoadTacAddr may have recorded the narrow operand in the low register. Dropping the records
  // lets the caller compute in the pair without leaving a false one behind.
  ClaimRegister(high);
  ClaimRegister(low);
}

void CGIA32::StoreTacAddr64(int32_t high, int32_t low, const TacAddr* dest) {
  ENGINE_ASSERT(dest->mType.IsInteger() or kCurrencyType == dest->mType.GetMainType());
  if (!ENGINE_ASSERT(not dest->IsConstant())) return;
  // A narrower destination takes the low half and the high half is dropped: 0x100000005 stored
  // into 32 bits gives 5.
  if (dest->mType.StorageSize() != 8) {
    StoreTacAddr(low, dest);
    return;
  }
  uint32_t baseScheme = RemoveFromScheme(high, RemoveFromScheme(low, kSelectAnyGPR));
  MemoryOperand m = AddressOf(dest, 0, baseScheme);
  EmitRegMem(kStore32, low, m);
  m.disp += 4;
  if (m.mod == kModDisp8 && m.disp > 127) m.mod = kModDisp32;
  EmitRegMem(kStore32, high, m);
}

// ---- The x87 stack

// +0 and 1 have their own loads.
void CGIA32::PushFloatConstant(const ConstantValue& value, bool isDouble) {
  uint32_t low = static_cast<uint32_t>(value.uSInt32);
  uint32_t high = isDouble ? value.uHighWord : 0;
  // Minus zero has its sign bit set and so fails this test. It is loaded as an ordinary constant,
  // since FLDZ would lose the sign.
  if (low == 0 && high == 0) {
    Fldz();
    return;
  }
  if (isDouble ? (low == 0 && high == 0x3FF00000) : low == 0x3F800000) {
    Fld1();
    return;
  }
  EmitFloatConstant(&IA32OpWriter::FldSingleDisp, &IA32OpWriter::FldDoubleDisp, value, isDouble);
}

void CGIA32::PushFloatTacAddr(const TacAddr* operand) {
  if (!ENGINE_ASSERT(operand->mType.IsFloat())) return;
  // The value is already on top of the stack, so no code is made. Forgetting it here means that a
  // second push of the same operand would read memory.
  if (operand == mX87Top) {
    mX87Top = nullptr;
    return;
  }
  bool isDouble = operand->mType.GetMainType() == kReal64Type;
  if (operand->IsConstant()) {
    PushFloatConstant(ValueOf(operand), isDouble);
    return;
  }
  EmitDigitMem(isDouble ? kFldDouble : kFldSingle, AddressOf(operand, 0, kSelectAnyGPR));
}

// The result is left on the stack and not written to its variable, so the next line has to take
// it. Register copies of the variable's earlier value are dropped.
void CGIA32::KeepOnX87Stack(const TacLine& line) {
  ForgetOperand(line.result, true);
  mX87Top = line.result;
  mX87TopReader = line.next;
}

void CGIA32::PopFloatTacAddr(const TacAddr* operand) {
  // The pop writes straight into the redirect target, and every step below, width and address
  // included, then follows the target.
  if (operand == mRedirectedResult) operand = mRedirectTarget;
  if (!ENGINE_ASSERT(operand->mType.IsFloat()) || !ENGINE_ASSERT(!operand->IsConstant())) return;
  bool isDouble = operand->mType.GetMainType() == kReal64Type;
  // An XMM copy of the operand would be stale now.
  ForgetOperand(operand, true);
  EmitDigitMem(isDouble ? kFstpDouble : kFstpSingle, AddressOf(operand, 0, kSelectAnyGPR));
}

// ---- Argument pushes

void CGIA32::PushTacAddr(const TacAddr* operand) {
  ENGINE_ASSERT(mOptions.mUseSSE2FloatingPointMath or not operand->mType.IsFloat());
  MainType type = operand->mType.GetMainType();
  int32_t held = kNoRegister;
  if (FindCachedRegister(operand, kSelectFunctionResult, held)) {
    bool rederived = type == kSInt8Type || type == kSInt16Type || type == kUInt8Type ||
                     type == kUInt16Type;
    // The extension is done in EAX, where it needs no saving. EAX then holds this operand, and the
    // claim below drops what it was recorded as holding before.
    if ((type == kSInt8Type || type == kSInt16Type) && held != kEAX) {
      MovLoad32(kModRegister, kEAX, held);
      held = kEAX;
    }
    RederiveSmallInteger(held, type);
    if (rederived) {
      // The register's value changed: it holds this operand alone now.
      ClaimRegister(held);
      mRegisters[held].RecordTacAddr(operand);
    }
    Push(held);
    return;
  }
  if (!operand->IsConstant()) {
    // A push from memory reads 4 bytes, so a narrow variable would bring its neighbours along as
    // upper bits. Loading it first gives those bits their proper value.
    if (IsByteType(type) || type == kSInt16Type || type == kUInt16Type) {
      Push(LoadTacAddr(operand, kSelectAnyGPR));
      return;
    }
    EmitDigitMem(kPushMem, AddressOf(operand, 0, kSelectAnyGPR));
    return;
  }
  const ConstantValue& value = ValueOf(operand);
  if (type == kStringType) {
    if (value.uString.Length() > 0) AddLocalImport(kLinkStringLiteral, value.uString, 1);
    PushImm32(0);
  } else if (IsPlainImmediate(operand)) {
    PushImm32(value.uSInt32);
  } else {
    ReportInternalType("unknown constant type ", operand->mType);
  }
}

void CGIA32::PushTacAddr64(const TacAddr* operand) {
  int32_t high, low;
  LoadTacAddr64(operand, high, low, kSelectAnyGPR);
  // High before low puts the low word at the lower address, the order a 64-bit value has in
  // memory.
  Push(high);
  Push(low);
}

void CGIA32::PushStructure(const TacAddr* operand) {
  int32_t address = LoadAddressOf(operand, kSelectAnyGPR);
  uint32_t n = RoundUp4(operand->mType.StorageSize());
  // The last word is pushed first, so the structure lies on the stack in its own order. A size of
  // 10 rounds up to 12 and pushes the words at 8, 4 and 0. A size of 0 starts at -4 and pushes
  // nothing, which needs k to be signed.
  for (int32_t k = static_cast<int32_t>(n) - 4; k >= 0; k -= 4) {
    MemoryOperand m = Based(address, k);
    PushDisp(m.mod, m.rm, m.disp);
  }
}
