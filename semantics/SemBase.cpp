// Semantic values, their factories and the three joining functions.
#include "semantics/SemBase.h"

#include <utility>

#include "declarations/SymbolTable.h"
#include "engine/EngineAssert.h"
#include "engine/utility.h"
#include "frontend/ParseStart.h"
#include "frontend/Scanner.h"
#include "frontend/SrcContext.h"

namespace {

// Makes, copies and joins the values that the compiling routines pass around by counted handle.
// The factories wrap each new object in a handle at once, and code values also get temporaries
// from the symbol table of gContext. Joining code carries over lines and temporaries, while
// joining lists links elements through their mNext. Because that link lies in the element itself,
// a value can be in one list at a time. Operations that a kind of value does not support report an
// assertion and answer an empty handle or null.
constexpr uint32_t Tag(const char (&t)[5]) { return SemClassTag(t); }

// Counts across compiles: temporary names stay unique for the process.
uint32_t sTemporaryCounter = 0;

void ReportInvalid(const char* text) {
  QUORstring message("failed assertion: \r");
  message += text;
  ReportAssertion(message.CString(), __FILE__, __LINE__);
}

template <class T>
SemRef Wrap(T* value) {
  return SemRef(static_cast<SemBase*>(value));
}

}  // namespace

QUORstring SemBase::toString() const { return QUORstring("<null>"); }
void SemBase::Append(const SemRef&) { ReportInvalid("Append called on invalid SemBase type"); }
SemRef SemBase::Clone() const {
  ReportInvalid("Clone called on invalid SemBase type");
  return SemRef();
}
void SemBase::ReportLineOutsideCode() const { ReportInvalid("AddLine called on invalid SemBase type"); }
SemRef SemBase::NewTemp(const DataType&, const SourceRange*) {
  ReportInvalid("NewTemp called on invalid SemBase type");
  return SemRef();
}
SymbolList* SemBase::Temporaries() {
  ReportInvalid("Temporaries called on invalid SemBase type");
  return nullptr;
}
void SemBase::SetType(const DataType&) { ReportInvalid("SetType called on invalid SemBase type"); }

QUORstring SemValue::toString() const {
  if (mAddr->IsConstant()) return mAddr->GetValue().FormatConstant(mAddr->mType);
  return QUORstring("Symbol") + IntegerToString(static_cast<int32_t>(reinterpret_cast<uintptr_t>(mAddr)));
}

// The copy shares the operand but not mNext, so it starts outside any list.
SemRef SemValue::Clone() const { return NewSemValue(mAddr, &mRange); }

// The type belongs to the operand, which other values may share, so it cannot be changed through
// one of them.
void SemValue::SetType(const DataType&) { ReportInvalid("SetType is prohibited on SemValue"); }

// Only code values hold lines: their class tag says so without a call.
void SemCode::Append(const SemRef& value) {
  SemBase* other = value.Get();
  if (other != nullptr) ExtendSourceRange(other->mRange);
  if (!ENGINE_ASSERT(other && other->mClass == Tag("Code")) || !ENGINE_ASSERT(other != this)) return;
  SemCode& appended = *static_cast<SemCode*>(other);
  mCode.Append(appended.mCode);
  // The temporaries follow the lines that use them. The result of the appended code is not taken
  // over: this code keeps its own.
  mTemporaries.AppendAll(appended.mTemporaries);
}

// The lines are copied one by one, but the result and the temporaries are shared, so both copies
// name the same operands.
SemRef SemCode::Clone() const {
  SemCode* copy = new SemCode(nullptr);
  SemRef handle = Wrap(copy);
  copy->mResultOperand = mResultOperand;
  copy->mResult = mResult;
  copy->mRange = mRange;
  for (TacLine* line = mCode.Head(); line != nullptr; line = line->next) copy->mCode.AddLineCopy(*line);
  copy->mTemporaries.AppendAll(mTemporaries);
  return handle;
}

SemRef SemCode::NewTemp(const DataType& type, const SourceRange* range) { return MakeTemp(type, range, false); }

SemRef SemCode::MakeTemp(const DataType& type, const SourceRange* range, bool writtenBeforeRead) {
  TacAddr* operand = MakeTempOperand(type, writtenBeforeRead);
  return operand != nullptr ? NewSemValue(operand, range) : SemRef();
}

// A counted temporary or a structure keeps its zero: releases read it.
TacAddr* SemCode::MakeTempOperand(const DataType& type, bool writtenBeforeRead) {
  // The number is used up even when a check below fails, so it is not given out twice.
  uint32_t number = sTemporaryCounter++;
  if (!ENGINE_ASSERT(gContext) || !ENGINE_ASSERT(gContext->mSymbols)) return nullptr;
  Symbol* symbol = gContext->mSymbols->AddTemporary(number, type);
  if (symbol == nullptr) return nullptr;
  symbol->mWrittenBeforeRead = writtenBeforeRead && !SymbolTable::HasTwins(type);
  mTemporaries.Append(symbol);
  return &symbol->mVariable;
}

// The former operand is answered because the next line usually reads it. It is null if the code
// was made by NewSemCodeWithResult. From here on the new operand hides mResult, since GetAddr and
// GetType look at the operand first.
TacAddr* SemCode::ContinueWithNewResult(const DataType& type, const SourceRange& range) {
  TacAddr* former = mResultOperand;
  mRange = range;
  mResultOperand = MakeTempOperand(type, true);
  return former;
}

// The result itself, when this code alone holds it, it is in no list, it
// names a variable and it covers the code's range: then nothing tells it
// from a new value of that variable and range.
SemRef SemCode::SoleResultValue() const {
  // The code's own temporary has no value yet: a new one is that value.
  if (mResultOperand != nullptr) return NewSemValue(mResultOperand, &mRange);
  // A count of one means that only this code holds the value. A set mNext means that it is linked
  // to a following list element.
  if (!mResult || mResult->mClass != Tag("Valu") || mResult.GetRep()->mRefCount != 1 || mResult->mNext) {
    return SemRef();
  }
  const SourceRange& range = mResult->mRange;
  if (range.startLine != mRange.startLine || range.startColumn != mRange.startColumn ||
      range.endLine != mRange.endLine || range.endColumn != mRange.endColumn) {
    return SemRef();
  }
  TacAddr* result = mResult->GetAddr();
  if (result == nilTacAddr || result->IsConstant()) return SemRef();
  return mResult;
}

// One element is both head and tail. It must not be empty, because Append writes through mTail;
// NewSemList checks this.
SemList::SemList(const SemRef& head) : SemBase(Tag("List"), nullptr), mHead(head), mTail(head) {}

SemList::~SemList() {
  mTail.Clear();
  mHead.Clear();
}

QUORstring SemList::toString() const {
  QUORstring text("[");
  for (SemRef e = mHead; e; e = e->mNext) {
    text += e->toString();
    if (e->mNext) text += ",";
  }
  text += "]";
  return text;
}

void SemList::Append(const SemRef& value) {
  if (!ENGINE_ASSERT(value)) return;
  ExtendSourceRange(value->Range());
  // The value may bring a chain of its own, so the tail is then moved to the end. Appending b,
  // linked to c, to [a] gives [a,b,c] with c as the tail.
  mTail->mNext = value;
  while (mTail->mNext) mTail = mTail->mNext;
}

SemRef SemList::Clone() const {
  if (!ENGINE_ASSERT(mHead)) return SemRef();
  SemRef copy = NewSemList(mHead->Clone());
  for (SemRef e = mHead->mNext; e; e = e->mNext) copy->Append(e->Clone());
  // The appends widened the copy's range element by element; the list's own range replaces that.
  copy->mRange = mRange;
  return copy;
}

void SemList::SetType(const DataType& type) {
  // The type goes to each element, so a list holding a SemValue reports an assertion.
  for (SemRef e = mHead; e; e = e->mNext) e->SetType(type);
}

SemRef SemIdentifier::Clone() const { return NewSemIdentifierAt(mName, mRange, mNameFacts); }

SemRef NewSemBase() { return Wrap(new SemBase()); }

namespace {

inline SemRef MakeSemCode(const DataType& type, const SourceRange* range, bool writtenBeforeRead) {
  SemCode* code = new SemCode(range);
  SemRef handle = Wrap(code);
  // With kNoType there is no temporary, and GetAddr answers nilTacAddr.
  if (type.GetMainType() != kNoType) code->mResultOperand = code->MakeTempOperand(type, writtenBeforeRead);
  return handle;
}

}  // namespace

SemRef NewSemCode(const DataType& type, const SourceRange* range) { return MakeSemCode(type, range, false); }

SemRef NewComputedSemCode(const DataType& type, const SourceRange* range) { return MakeSemCode(type, range, true); }

// Only code makes temporaries; anything else reports as NewTemp does.
SemRef NewWrittenTemp(const SemRef& code, const DataType& type) {
  if (code->mClass != kSemCodeTag) return code->NewTemp(type, nullptr);
  return static_cast<SemCode&>(*code).MakeTemp(type, nullptr, true);
}

SemRef NewSemCodeWithResult(const SemRef& result, const SourceRange* range) {
  // Without a range, the code covers the line being read, not the range of the result.
  SemCode* code = new SemCode(range);
  code->mResult = result;
  return Wrap(code);
}

SemRef NewSemIdentifier(const QUORstring& name) { return Wrap(new SemIdentifier(name, nullptr)); }

SemRef NewSemList(const SemRef& head) {
  if (!ENGINE_ASSERT(head)) return SemRef();
  return Wrap(new SemList(head));
}

namespace {

bool IsListValue(SemBase& left) { return left.IsList(); }
bool IsListOrCode(SemBase& left) { return left.IsList() || left.Code() != nullptr; }

// The shared steps of the two list joins; absorbs tells whether the left
// value itself receives the right one.
template <bool (*absorbs)(SemBase& left)>
SemRef JoinValues(SemRef a, SemRef b) {
  if (!a) return b;
  if (!b) return a;
  if (b->IsList()) {
    // A list on the right is opened and its first element brings the rest along, so [a] joined
    // with [b,c] becomes [a,b,c] and not a nested list.
    b = b->Head();
    if (!b) return a;
  }
  // A left value that cannot absorb becomes the head of a new list.
  SemRef target = absorbs(*a) ? std::move(a) : NewSemList(a);
  target->Append(b);
  return target;
}

}  // namespace

SemRef AppendToList(SemRef a, SemRef b) { return JoinValues<IsListValue>(std::move(a), std::move(b)); }

SemRef AppendToCodeOrList(SemRef a, SemRef b) { return JoinValues<IsListOrCode>(std::move(a), std::move(b)); }

// An empty handle counts 0, a value that is not a list 1, and a list of three 3.
uint32_t CountElements(const SemRef& values) {
  uint32_t count = 0;
  ForEachElement(values, [&count](const SemRef&) { ++count; });
  return count;
}

SemRef FirstElement(const SemRef& values) { return values && values->IsList() ? values->Head() : values; }

// Unlike the list joins, this never makes a list: the left value itself must be able to take the
// right one. If either side is empty, the other is answered unchanged.
SemRef AppendCode(SemRef a, SemRef b) {
  if (!a) return b;
  if (b) a->Append(b);
  return a;
}
