// Semantic values: what every grammar action and every compiling routine
// takes and returns, always through SmartRef<SemBase> handles. A value is
// the empty value, one operand, a piece of code with its result and
// temporaries, a list, or an unresolved name; each carries its source range.
#pragma once

#include <cstdint>

#include "codegen/InterRep.h"
#include "engine/QUORstring.h"
#include "engine/SimpleVector.h"
#include "frontend/Scanner.h"
#include "frontend/SourceRange.h"
#include "declarations/SymbolList.h"
#include "semantics/SemRef.h"

class Symbol;
struct NameFacts;

// The class tags of the values (SemBase::mClass): four characters, the
// first in the highest byte. Hot paths read a value's kind through them
// instead of a virtual call.
constexpr uint32_t SemClassTag(const char (&t)[5]) {
  return (uint32_t(uint8_t(t[0])) << 24) | (uint32_t(uint8_t(t[1])) << 16) | (uint32_t(uint8_t(t[2])) << 8) |
         uint32_t(uint8_t(t[3]));
}
constexpr uint32_t kSemValueTag = SemClassTag("Valu");
constexpr uint32_t kSemCodeTag = SemClassTag("Code");
constexpr uint32_t kSemIdentifierTag = SemClassTag("Iden");
// A destroyed value's: a second delete reports.
constexpr uint32_t kSemDeadTag = SemClassTag("DEAD");

class SemBase : public CountedInObject<SemBase> {
 public:
  RECYCLED_BLOCKS

  // Without a range, the value covers the line being read.
  explicit SemBase(const SourceRange* range = nullptr) : SemBase(SemClassTag("Base"), range) {}
  // Inline: the deletions by tag take it in place.
  virtual ~SemBase() {
    ENGINE_ASSERT(mClass != kSemDeadTag);
    mClass = kSemDeadTag;
  }
  // What the last handle does in place of delete: a parse drops a value
  // for nearly every one it makes, so the common classes, known by their
  // tags, are destroyed directly, without the virtual destructor's call.
  static inline void DeleteCounted(SemBase* value);
  SemBase(const SemBase&) = delete;
  SemBase& operator=(const SemBase&) = delete;

  virtual QUORstring toString() const;
  virtual bool IsList() const { return false; }
  virtual bool IsSymbol() const { return false; }
  virtual bool IsIdentifier() const { return false; }
  virtual bool IsConstant() const { return false; }
  virtual void Append(const SemRef& value);
  virtual SemRef Head() const { return SemRef(); }
  virtual SemRef Next() const { return mNext; }
  virtual SemRef Clone() const;
  virtual CodeList* Code() { return nullptr; }
  // A line of code at the start of the value's range; only code takes lines.
  // Inline, not virtual: the front end adds one for nearly every operation.
  inline void AddLine(uint8_t op, TacAddr* opA, TacAddr* opB, TacAddr* result);
  // What AddLine does with a value that is not code.
  void ReportLineOutsideCode() const;
  virtual SemRef NewTemp(const DataType& type, const SourceRange* range);
  virtual SymbolList* Temporaries();
  virtual void SetType(const DataType& type);
  virtual DataType GetType() const { return DataType(kNoType); }
  virtual ConstantValue GetValue() const { return kEmptyConstantValue; }
  virtual TacAddr* GetAddr() const { return nilTacAddr; }
  // A value that can stand for this code once its lines have moved
  // elsewhere, exactly as a new value of its result would; empty if none.
  virtual SemRef SoleResultValue() const { return SemRef(); }

  // Inline: every join of code widens a range.
  inline void ExtendSourceRange(const SourceRange& other);
  const SourceRange& Range() const { return mRange; }

  uint32_t mClass;
  SourceRange mRange;
  SemRef mNext;  // the next element while the value is in a list

 protected:
  // Inline: a parse makes a value for nearly every token it reads and
  // every operation it compiles.
  SemBase(uint32_t classTag, const SourceRange* range)
      : mClass(classTag), mRange(range != nullptr ? *range : LineRange(static_cast<uint32_t>(CurrentLine()))) {}
};

class SemValue final : public SemBase {
 public:
  SemValue(TacAddr* addr, const SourceRange* range) : SemBase(kSemValueTag, range), mAddr(addr) {}
  QUORstring toString() const override;
  bool IsSymbol() const override { return !mAddr->IsConstant(); }
  bool IsConstant() const override { return mAddr->IsConstant(); }
  SemRef Clone() const override;
  void SetType(const DataType& type) override;
  DataType GetType() const override { return mAddr->mType; }
  ConstantValue GetValue() const override { return mAddr->GetValue(); }
  TacAddr* GetAddr() const override { return mAddr; }

  TacAddr* mAddr;  // owned by the operand pool or a symbol
};

class SemCode final : public SemBase {
 public:
  explicit SemCode(const SourceRange* range) : SemBase(kSemCodeTag, range) {}
  QUORstring toString() const override { return QUORstring("<code>"); }
  void Append(const SemRef& value) override;
  SemRef Clone() const override;
  CodeList* Code() override { return &mCode; }
  SemRef NewTemp(const DataType& type, const SourceRange* range) override;
  // writtenBeforeRead: the code writes it before any line can read it
  // (see NewComputedSemCode).
  SemRef MakeTemp(const DataType& type, const SourceRange* range, bool writtenBeforeRead);
  // The same temporary as its operand alone; null after an assertion.
  TacAddr* MakeTempOperand(const DataType& type, bool writtenBeforeRead);
  // The code goes on to compute a new result from its own under a wider
  // range: a new temporary, which its next line writes, becomes the result.
  // Answers the former result operand.
  TacAddr* ContinueWithNewResult(const DataType& type, const SourceRange& range);
  SymbolList* Temporaries() override { return &mTemporaries; }
  DataType GetType() const override {
    if (mResultOperand != nullptr) return mResultOperand->mType;
    return mResult ? mResult->GetType() : DataType(kNoType);
  }
  TacAddr* GetAddr() const override {
    if (mResultOperand != nullptr) return mResultOperand;
    return mResult ? mResult->GetAddr() : nilTacAddr;
  }
  SemRef SoleResultValue() const override;

  CodeList mCode;
  // The result: the code's own temporary, which NewSemCode made with the
  // code (an operand, so no value object is made for it until one is
  // asked for), or else a value given with the code (NewSemCodeWithResult).
  TacAddr* mResultOperand = nullptr;
  SemRef mResult;
  SymbolList mTemporaries;  // owned by their symbol table
};

void SemBase::AddLine(uint8_t op, TacAddr* opA, TacAddr* opB, TacAddr* result) {
  if (mClass != kSemCodeTag) {
    ReportLineOutsideCode();
    return;
  }
  static_cast<SemCode*>(this)->mCode.AddLine(op, opA, opB, result, mRange.startLine);
}

class SemList : public SemBase {
 public:
  explicit SemList(const SemRef& head);
  ~SemList() override;
  QUORstring toString() const override;
  bool IsList() const override { return true; }
  void Append(const SemRef& value) override;
  SemRef Head() const override { return mHead; }
  SemRef Clone() const override;
  void SetType(const DataType& type) override;

  SemRef mHead;
  SemRef mTail;
};

class SemIdentifier final : public SemBase {
 public:
  SemIdentifier(const QUORstring& name, const SourceRange* range, NameFacts* nameFacts = nullptr)
      : SemBase(kSemIdentifierTag, range), mType(kNoType), mName(name), mNameFacts(nameFacts) {}
  QUORstring toString() const override { return mName; }
  bool IsIdentifier() const override { return true; }
  SemRef Clone() const override;
  void SetType(const DataType& type) override { mType = type; }
  DataType GetType() const override { return mType; }

  DataType mType;
  QUORstring mName;
  NameFacts* mNameFacts;  // the scanner's, for a shared name; else null
};

namespace sem_detail {

template <class Value>
inline void DestroyAs(SemBase* value) {
  auto* object = static_cast<Value*>(value);
  object->Value::~Value();
  Value::operator delete(object, sizeof(Value));
}

}  // namespace sem_detail

void SemBase::DeleteCounted(SemBase* value) {
  switch (value->mClass) {
    case kSemValueTag:
      return sem_detail::DestroyAs<SemValue>(value);
    case kSemCodeTag:
      return sem_detail::DestroyAs<SemCode>(value);
    case kSemIdentifierTag:
      return sem_detail::DestroyAs<SemIdentifier>(value);
    default:  // a list, a plain value, or one already dead, whose destructor reports
      delete value;
  }
}

// The scanner's facts of an identifier's shared name, as the scanner gave
// them (see FactsOfSharedName); null for any other value.
inline NameFacts* ScannedNameFacts(const SemBase& value) {
  return value.mClass == kSemIdentifierTag ? static_cast<const SemIdentifier&>(value).mNameFacts : nullptr;
}

// The type of a value of a variable or constant, read where it lies; null
// for every other kind of value.
inline const DataType* ValueTypeInPlace(const SemBase& value) {
  return value.mClass == kSemValueTag ? &static_cast<const SemValue&>(value).mAddr->mType : nullptr;
}

// As ValueTypeInPlace, and for code whose result is such a value: the type
// GetType answers, without a copy.
inline const DataType* OperandTypeInPlace(const SemBase& value) {
  if (value.mClass != kSemCodeTag) return ValueTypeInPlace(value);
  const SemCode& code = static_cast<const SemCode&>(value);
  if (code.mResultOperand != nullptr) return &code.mResultOperand->mType;
  const SemBase* result = code.mResult.Get();
  return result != nullptr ? ValueTypeInPlace(*result) : nullptr;
}

SemRef NewSemBase();
// Inline, as the constructors: nearly every operand read makes one.
inline SemRef NewSemValue(TacAddr* addr, const SourceRange* range = nullptr) {
  return SemRef(new SemValue(addr, range));
}
SemRef NewSemCode(const DataType& type, const SourceRange* range = nullptr);
// Code whose own lines write its result on every way through them before
// anything can read it (its operation's line, or one on each branch of a
// join): the result's temporary takes no zero where its scope starts.
SemRef NewComputedSemCode(const DataType& type, const SourceRange* range = nullptr);
// A temporary of the code that the code's next line writes, in the same way.
SemRef NewWrittenTemp(const SemRef& code, const DataType& type);
SemRef NewSemCodeWithResult(const SemRef& result, const SourceRange* range = nullptr);
SemRef NewSemIdentifier(const QUORstring& name);
// nameFacts: the scanner's facts of the name (a TokenValue's), kept so
// what is learnt about the name is found again.
inline SemRef NewSemIdentifierAt(const QUORstring& name, const SourceRange& range, NameFacts* nameFacts = nullptr) {
  return SemRef(new SemIdentifier(name, &range, nameFacts));
}
SemRef NewSemList(const SemRef& head);

// Inline: every operator and join widens a range.
inline SourceRange MergeSourceRanges(const SourceRange& a, const SourceRange& b) {
  SourceRange r;
  if (a.startLine == b.startLine) {
    r.startLine = a.startLine;
    r.startColumn = a.startColumn < b.startColumn ? a.startColumn : b.startColumn;
  } else {
    const SourceRange& first = a.startLine < b.startLine ? a : b;
    r.startLine = first.startLine;
    r.startColumn = first.startColumn;
  }
  if (a.endLine == b.endLine) {
    r.endLine = a.endLine;
    r.endColumn = a.endColumn > b.endColumn ? a.endColumn : b.endColumn;
  } else {
    const SourceRange& last = a.endLine > b.endLine ? a : b;
    r.endLine = last.endLine;
    r.endColumn = last.endColumn;
  }
  return r;
}

void SemBase::ExtendSourceRange(const SourceRange& other) { mRange = MergeSourceRanges(mRange, other); }

SemRef AppendToList(SemRef a, SemRef b);
// As AppendToList, but a code value on the left absorbs the right value.
SemRef AppendToCodeOrList(SemRef a, SemRef b);
SemRef AppendCode(SemRef a, SemRef b);

// Calls visit for each element of a flat list in order, or once for a value
// that is not a list; nothing for an empty handle.
template <class Visit>
void ForEachElement(const SemRef& values, Visit visit) {
  if (!values) return;
  if (!values->IsList()) {
    visit(values);
    return;
  }
  for (SemRef item = values->Head(); item; item = item->Next()) visit(item);
}

// The elements ForEachElement visits: how many, and the first of them.
uint32_t CountElements(const SemRef& values);
SemRef FirstElement(const SemRef& values);
