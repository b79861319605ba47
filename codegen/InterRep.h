// The three-address intermediate code: constant values, operands, lines,
// code lists and their iterator. Everything that produces code builds these;
// the code generators walk them line by line.
#pragma once

#include <cstdint>

#include "declarations/datatypes.h"
#include "engine/BlockRecycler.h"
#include "engine/QUORstring.h"

// The value of a constant operand. 32-bit values live in uSInt32 alone;
// 64-bit integers, Currency and Double use both words (low word first).
struct ConstantValue {
  int32_t uSInt32 = 0;
  uint32_t uHighWord = 0;
  QUORstring uString;

  ConstantValue() = default;
  // Inline: every label and Int32 constant is made through it.
  explicit ConstantValue(int32_t value) : uSInt32(value) {}
  ConstantValue(uint32_t lowWord, uint32_t highWord);
  explicit ConstantValue(double value);

  int64_t AsInt64() const;
  float AsReal32() const;
  double AsReal64() const;

  // The value as source text for the given type.
  QUORstring FormatConstant(const DataType& type) const;
};

// Both words 0 and no text: the value of Nil and of values without a constant.
extern const ConstantValue kEmptyConstantValue;

enum StorageClass : uint8_t {
  kGlobalDataStorage = 0,  // a global or static datum, bound by name at link time
  kStackDataStorage = 1,   // a local at frame pointer - (offset + storage size)
  kObjectDataStorage = 2,  // a field: object base + field base offset + offset
};

// What one walk over a routine's lines noted in an operand, so the walk
// numbers its operands without a table. It holds only while pass is the
// walk's own number (NewOperandPass); any other value means "not met yet".
struct OperandNote {
  uint32_t pass = 0;
  uint32_t number = 0;
};

// A number no walk had before; never 0.
uint32_t NewOperandPass();

// An operand. Operands are compared by identity; the kinds answer only the
// queries that apply to them, the others report and answer a neutral value.
class TacAddr {
 public:
  // A compile makes an operand for every constant and named storage it meets.
  RECYCLED_BLOCKS

  virtual ~TacAddr() = default;
  TacAddr(const TacAddr&) = delete;
  TacAddr& operator=(const TacAddr&) = delete;

  // Asked of nearly every operand of every line: a field, not a virtual call.
  bool IsConstant() const { return mConstant; }
  virtual const ConstantValue& GetValue() const;
  // A variable's; the generators ask of nearly every operand, so they are
  // no virtual calls (a constant reports).
  inline int32_t GetOffset() const;
  inline uint8_t GetStorageClass() const;
  virtual const QUORstring& GetName() const;
  // Made by the compiler for one value in passing; no script can name it.
  bool IsTemporary() const { return mTemporary; }

  DataType mType;
  // Scratch of the walk over the current routine; not part of the value.
  mutable OperandNote mNote;

 protected:
  TacAddr(const DataType& type, bool constant) : mType(type), mConstant(constant) {}

  bool mTemporary = false;

 private:
  static void ReportNoStorage();

  const bool mConstant;
};

class TacConstant : public TacAddr {
 public:
  TacConstant(const DataType& type, const ConstantValue& value) : TacAddr(type, true), mValue(value) {}
  const ConstantValue& GetValue() const override { return mValue; }

  ConstantValue mValue;
};

// A constant's value without the virtual call (every constant is a
// TacConstant): the generators read the constant of nearly every line. Any
// other operand answers through GetValue, which reports.
inline const ConstantValue& ValueOf(const TacAddr* operand) {
  return operand->IsConstant() ? static_cast<const TacConstant*>(operand)->mValue : operand->GetValue();
}

// Every operand that is no constant is one of these.
class TacVariable : public TacAddr {
 public:
  TacVariable(const DataType& type, uint8_t storageClass, const QUORstring& name, int32_t offset)
      : TacAddr(type, false), mStorageClass(storageClass), mName(name), mOffset(offset) {}
  const QUORstring& GetName() const override { return mName; }

  uint8_t mStorageClass;
  // A kind may write it on first request (a temporary's link name).
  mutable QUORstring mName;
  int32_t mOffset;
};

inline int32_t TacAddr::GetOffset() const {
  if (mConstant) {
    ReportNoStorage();
    return 0;
  }
  return static_cast<const TacVariable*>(this)->mOffset;
}

inline uint8_t TacAddr::GetStorageClass() const {
  if (mConstant) {
    ReportNoStorage();
    return 0;
  }
  return static_cast<const TacVariable*>(this)->mStorageClass;
}

// The operand of every empty place of a line; made by the first parse start
// and kept for the life of the process.
extern TacAddr* nilTacAddr;

enum TacOp : uint8_t {
#define TAC_OP(number, name) name = number,
#include "codegen/TacOps.def"
};
constexpr int kQtyTacOps = 50;

// The operation's name as written in golden texts and reports.
const char* TacOpName(uint8_t op);

// Whether the operation calls a routine, the run time's or another's.
inline bool IsCallOp(uint8_t op) {
  return op == CallIntrinsic || op == CallByName || op == CallIndirect || op == CallIndirectNative;
}

constexpr bool IsConditionalJump(uint8_t op) { return op == IfEQI || op == IfNEI || op == IfLTI || op == IfLTU; }
// The lines whose result is the label they may jump to.
constexpr bool IsJumpLine(uint8_t op) { return op == Jump || IsConditionalJump(op); }

// Operations on values alone: no call, jump, pointer or raise on the way.
bool ComputesOnly(uint8_t op);

// One line of code. No place is ever null: empty places hold nilTacAddr.
struct TacLine {
  RECYCLED_BLOCKS_FROM(block_recycler::sLinePool)

  uint8_t op;
  TacAddr* opA;
  TacAddr* opB;
  TacAddr* result;
  uint32_t sourceLine;
  TacLine* next;
};

// Owns a singly linked chain of lines; appends and joins in constant time.
class CodeList {
 public:
  CodeList() = default;
  // Inline: nearly every code value the front end drops was emptied into
  // another first. Not virtual: nothing derives from it, and every code
  // value holds one.
  ~CodeList() {
    if (mHead != nullptr) DeleteLines();
  }
  CodeList(const CodeList&) = delete;
  CodeList& operator=(const CodeList&) = delete;

  // Inline: the front end adds a line for nearly every operation it reads.
  void AddLine(uint8_t op, TacAddr* opA, TacAddr* opB, TacAddr* result, uint32_t sourceLine) {
    if (opA == nullptr || opB == nullptr || result == nullptr) {
      ReportEmptyPlaces(opA, opB, result);
      return;
    }
    Link(new TacLine{op, opA, opB, result, sourceLine, nullptr});
  }
  void AddLineCopy(const TacLine& line);
  // Moves every line of the other list to the end of this one. Inline: the
  // front end joins the code of nearly every expression it reads.
  void Append(CodeList& other) {
    if (other.mHead == nullptr) return;
    if (mTail == nullptr) {
      mHead = other.mHead;
    } else {
      mTail->next = other.mHead;
    }
    mTail = other.mTail;
    other.mHead = nullptr;
    other.mTail = nullptr;
  }
  // Links a copy of line after at, a line of this list; answers the copy.
  TacLine* InsertAfter(TacLine* at, const TacLine& line);

  TacLine* Head() const { return mHead; }
  TacLine* Tail() const { return mTail; }

 private:
  void Link(TacLine* line) {
    line->next = nullptr;
    if (mTail == nullptr) {
      mHead = line;
    } else {
      mTail->next = line;
    }
    mTail = line;
  }
  static void ReportEmptyPlaces(const TacAddr* opA, const TacAddr* opB, const TacAddr* result);
  void DeleteLines();

  TacLine* mHead = nullptr;
  TacLine* mTail = nullptr;
};

// Forward walk over a code list: call Next until it answers false.
class CodeIterator {
 public:
  explicit CodeIterator(const CodeList* target);
  // Inline: the generators step through every line with it.
  bool Next() {
    if (mTarget == nullptr) return false;
    if (!mStarted) {
      mStarted = true;
      mCurrent = mTarget->Head();
    } else if (mCurrent != nullptr) {
      mCurrent = mCurrent->next;
    }
    return mCurrent != nullptr;
  }
  TacLine* Current() const { return mCurrent; }

 private:
  const CodeList* mTarget;
  TacLine* mCurrent = nullptr;
  bool mStarted = false;
};
