// Constant values, operands, lines and code lists of the intermediate code.
#include "codegen/InterRep.h"

#include <atomic>
#include <cstring>
#include <new>
#include <type_traits>

#include "engine/EngineAssert.h"
#include "engine/utility.h"

// Implements the out-of-line half of the intermediate code: packing constants into two 32-bit
// words and reading them back, neutral answers for queries an operand kind doesn't support, and
// the slower paths of the code list. A list owns its lines, so copies are allocated here and the
// whole chain goes back to the line pool when the list dies. Operands are only pointed to and are
// not freed with the lines.
const ConstantValue kEmptyConstantValue;
TacAddr* nilTacAddr = nullptr;

uint32_t NewOperandPass() {
  static std::atomic<uint32_t> sLastPass{0};
  // The increment is atomic, so walks that start on different threads draw different numbers.
  uint32_t pass = ++sLastPass;
  // After a wrap, 0 would match every operand no walk has met.
  return pass != 0 ? pass : ++sLastPass;
}

ConstantValue::ConstantValue(uint32_t lowWord, uint32_t highWord)
    : uSInt32(static_cast<int32_t>(lowWord)), uHighWord(highWord) {}

// Splits the bit pattern without converting the number: 1.0 gives uSInt32 0 and uHighWord
// 0x3FF00000.
ConstantValue::ConstantValue(double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  uSInt32 = static_cast<int32_t>(static_cast<uint32_t>(bits));
  uHighWord = static_cast<uint32_t>(bits >> 32);
}

// The low word goes through uint32_t so that its sign can't spread into the high word: low
// 0xFFFFFFFF with high 0 gives 4294967295, not -1.
int64_t ConstantValue::AsInt64() const {
  return static_cast<int64_t>((static_cast<uint64_t>(uHighWord) << 32) |
                              static_cast<uint32_t>(uSInt32));
}

float ConstantValue::AsReal32() const {
  float value;
  std::memcpy(&value, &uSInt32, sizeof value);
  return value;
}

double ConstantValue::AsReal64() const {
  uint64_t bits = static_cast<uint64_t>(AsInt64());
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

QUORstring ConstantValue::FormatConstant(const DataType& type) const {
  switch (type.GetMainType()) {
    case kBooleanType:
      // Only exactly 1 prints as True; every other value prints as False.
      return QUORstring(uSInt32 == 1 ? "True" : "False");
    case kSInt32Type:
      return IntegerToString(uSInt32);
    case kReal32Type:
      return DoubleToString(AsReal32(), false);
    case kReal64Type:
      return DoubleToString(AsReal64(), false);
    case kStringType:
      return QUORstring("\"") + uString + QUORstring("\"");
    case kColorType:
      return QUORstring("&c") + HexString8(static_cast<uint32_t>(uSInt32));
    case kVariantType:
    case kObjectType:
    case kNilType:
      ENGINE_ASSERT(0 == uSInt32);
      return QUORstring("Nil");
    default:
      return QUORstring();
  }
}

const ConstantValue& TacAddr::GetValue() const {
  ENGINE_ASSERT(0);
  return kEmptyConstantValue;
}

void TacAddr::ReportNoStorage() { ENGINE_ASSERT(0); }

const QUORstring& TacAddr::GetName() const {
  static const QUORstring sNoName;
  ENGINE_ASSERT(0);
  return sNoName;
}

const char* TacOpName(uint8_t op) {
  // Filled by position, while the TacOp enum takes its values from number, so the entries of
  // TacOps.def must stand in ascending order from 0 without gaps.
  static const char* const sNames[kQtyTacOps] = {
#define TAC_OP(number, name) #name,
#include "codegen/TacOps.def"
  };
  if (!ENGINE_ASSERT(op < kQtyTacOps)) return "?";
  return sNames[op];
}

// Each line's first word takes its successor, which turns the list into a
// chain of free blocks that the line pool takes back in one splice.
void CodeList::DeleteLines() {
  static_assert(std::is_trivially_destructible_v<TacLine>, "a line needs no destructor");
  using block_recycler::FreeBlock;
  FreeBlock* first = nullptr;
  FreeBlock* last = nullptr;
  uint32_t count = 0;
  for (TacLine* line = mHead; line != nullptr; ++count) {
    // Must be read before the placement new below overwrites the line's memory.
    TacLine* next = line->next;
    last = ::new (line) FreeBlock{reinterpret_cast<FreeBlock*>(next)};
    if (first == nullptr) first = last;
    line = next;
  }
  // The destructor calls this only for a non-empty list, so first and last are set here.
  block_recycler::GiveChain(block_recycler::sLinePool, first, last, count, sizeof(TacLine));
}

// Each empty place is reported, not only the first.
void CodeList::ReportEmptyPlaces(const TacAddr* opA, const TacAddr* opB, const TacAddr* result) {
  ENGINE_ASSERT(opA != nullptr);
  ENGINE_ASSERT(opB != nullptr);
  ENGINE_ASSERT(result != nullptr);
}

// Link clears the copied next pointer, so the source line's successors are not drawn in.
void CodeList::AddLineCopy(const TacLine& line) { Link(new TacLine(line)); }

TacLine* CodeList::InsertAfter(TacLine* at, const TacLine& line) {
  auto* inserted = new TacLine(line);
  inserted->next = at->next;
  at->next = inserted;
  // Without this, a later append would link behind the old tail and cut off the inserted line.
  if (mTail == at) mTail = inserted;
  return inserted;
}

CodeIterator::CodeIterator(const CodeList* target) : mTarget(target) { ENGINE_ASSERT(target); }

// Operations on values alone: no call, jump, pointer or raise on the way.
bool ComputesOnly(uint8_t op) {
  switch (op) {
    case Nop:
    case NoCode:
    case Move:
    case Clear:
    case Add:
    case Sub:
    case Mul:
    case Div:
    case Modulo:
    case Neg:
    case CmpEQ:
    case CmpNE:
    case CmpLT:
    case CmpLE:
    case BitAnd:
    case BitOr:
    case BitNot:
    case BitXor:
    case ShiftLeft:
    case ShiftRight:
      return true;
    // An operation not listed counts as having effects.
    default:
      return false;
  }
}
