// Assignment of a value to a whole variable: converted to the variable's
// type, the new counted value locked before the old one is released, then
// a Move, or a Poke through the address a ByRef parameter holds. A String
// variable assigned the join of itself and more (v = v + a + b ...) takes
// the run-time append entry instead, one call per piece, so that building
// a string piece by piece stays linear; so does a ByRef String parameter
// assigned the join of its own string and one more piece.
#include <utility>
#include <vector>

#include "codegen/Intrinsics.h"
#include "declarations/SymbolTable.h"
#include "engine/EngineAssert.h"
#include "frontend/CompileErrorReport.h"
#include "frontend/ParseStart.h"
#include "frontend/Scanner.h"
#include "frontend/SrcContext.h"
#include "semantics/SemanticsEntryPoints.h"

namespace {

// The lines of one join: "Argument a; Argument b; CallIntrinsic join -> t".
struct Join {
  TacLine* left;
  TacLine* right;
  TacLine* call;
};

bool IsCall(uint8_t op) {
  return op == CallIntrinsic || op == CallByName || op == CallIndirect || op == CallIndirectNative;
}

// The join whose call sets result, its two argument lines just before it.
bool FindJoin(const CodeList& code, const TacAddr* result, Join* join) {
  TacLine* before[2] = {nullptr, nullptr};
  for (TacLine* line = code.Head(); line != nullptr; line = line->next) {
    if (IsCall(line->op) && line->result == result) {
      *join = Join{before[0], before[1], line};
      return line->opA == GetIntrinsic(kIntrinsicRuntimeAddString) && before[0] != nullptr &&
             before[0]->op == Argument && before[1]->op == Argument;
    }
    before[0] = before[1];
    before[1] = line;
  }
  return false;
}

// Whether the lines from first up to last (not included) neither name the
// variable nor run anything that could read or change it (or raise, and
// so show a half-appended value to a handler).
bool LeaveAlone(const TacLine* first, const TacLine* last, const TacAddr* variable) {
  for (const TacLine* line = first; line != last; line = line->next) {
    if (line == nullptr || IsCall(line->op)) return false;
    if (line->opA == variable || line->opB == variable || line->result == variable) return false;
  }
  return true;
}

// The joins of value = ((target + a) + b) + ..., innermost first, when its
// code ends with them and nothing after the first of them touches the
// target; empty otherwise.
std::vector<Join> AppendChain(const CodeList& code, const TacAddr* target, const TacAddr* value) {
  std::vector<Join> chain;
  Join join;
  for (const TacAddr* result = value; FindJoin(code, result, &join); result = join.left->opA) {
    chain.insert(chain.begin(), join);
    if (join.left->opA != target) continue;
    if (chain.back().call != code.Tail()) return {};
    for (size_t i = 1; i < chain.size(); ++i) {
      if (!LeaveAlone(chain[i - 1].call->next, chain[i].call, target)) return {};
    }
    return chain;
  }
  return {};
}

// A local or global String variable that holds its own reference (a
// parameter holds one only while parameters are locked).
bool OwnsItsString(const TacAddr* variable) {
  if (variable->IsConstant() || variable->mType.GetMainType() != kStringType) return false;
  uint8_t storage = variable->GetStorageClass();
  bool plain = storage == kGlobalDataStorage || storage == kStackDataStorage;
  return plain && gContext->mOptions.mLockRefCountedParameters;
}

// A temporary that is never set is neither cleared nor released, nor is
// the hidden twin outside each block whose storage it shares (twins share
// the temporary's number); one without twins is in its own table alone.
void ForgetTemporary(const TacAddr* temporary) {
  if (!temporary->IsTemporary()) return;
  uint32_t number = static_cast<const SymbolVariable*>(temporary)->TemporaryNumber();
  bool twinned = SymbolTable::HasTwins(temporary->mType);
  for (SymbolTable* table = gContext->mSymbols; table != nullptr; table = table->Enclosing()) {
    bool found = false;
    for (uint32_t i = table->SymbolCount(); i-- > 0 && !found;) {
      Symbol* symbol = table->SymbolAt(i);
      if (!symbol->IsTemporary() || symbol->TemporaryNumber() != number) continue;
      symbol->mNeedsInitialization = 0;
      symbol->mNeedsFinalization = 0;
      found = true;
    }
    if ((found && !twinned) || table->GetStorageScope() == table) break;
  }
}

// A temporary that no longer holds a reference of its own (a join's
// result, never set once the join appends, or a read that is no longer
// counted) is not released.
void DropJoinResult(const TacAddr* result, const SemRef& code) {
  for (TacLine* line = code->Code()->Head(); line != nullptr; line = line->next) {
    if (line->op == Unlock && line->opA == result) line->op = NoCode;
  }
  ForgetTemporary(result);
}

// Each join "Argument x; Argument e; CallIntrinsic join -> t" of the chain
// becomes "Argument p; Argument v; Argument e; CallIntrinsic append", p
// holding v's address from an AddressOf in place of the first join's left
// argument. False, with the code unchanged, for any other value.
bool CompileStringAppend(TacAddr* target, TacAddr* value, const SemRef& code) {
  if (!OwnsItsString(target)) return false;
  std::vector<Join> chain = AppendChain(*code->Code(), target, value);
  if (chain.empty()) return false;
  TacAddr* slot = code->NewTemp(DataType(kStringType).MakeReference(), nullptr)->GetAddr();
  TacAddr* append = GetIntrinsic(kIntrinsicRuntimeAppendString);
  for (size_t i = 0; i < chain.size(); ++i) {
    const Join& join = chain[i];
    TacAddr* result = join.call->result;
    TacLine* left = join.left;
    if (i == 0) {
      *left = TacLine{AddressOf, target, nilTacAddr, slot, left->sourceLine, left->next};
      left = code->Code()->InsertAfter(left, TacLine{Argument, slot, nilTacAddr, nilTacAddr, left->sourceLine, nullptr});
    } else {
      *left = TacLine{Argument, slot, nilTacAddr, nilTacAddr, left->sourceLine, left->next};
    }
    code->Code()->InsertAfter(left, TacLine{Argument, target, nilTacAddr, nilTacAddr, left->sourceLine, nullptr});
    *join.call = TacLine{CallIntrinsic, append, nilTacAddr, nilTacAddr, join.call->sourceLine, join.call->next};
    DropJoinResult(result, code);
  }
  return true;
}

// The line "Peek reference -> read" followed by "Lock read", or null.
TacLine* CountedRead(const CodeList& code, const TacAddr* reference, const TacAddr* read) {
  for (TacLine* line = code.Head(); line != nullptr; line = line->next) {
    if (line->op != Peek || line->opA != reference || line->result != read) continue;
    TacLine* lock = line->next;
    return lock != nullptr && lock->op == Lock && lock->opA == read ? line : nullptr;
  }
  return nullptr;
}

// r = r + e through a ByRef String r, whose left operand x was read by
// "Peek r -> x; Lock x". When nothing after the read could change what r
// refers to, x needs no reference of its own: the Lock goes, and the join
// becomes "Argument r; Argument x; Argument e; CallIntrinsic append".
// False, with the code unchanged, for any other value.
bool CompileReferenceAppend(TacAddr* reference, TacAddr* value, const SemRef& code) {
  if (reference->mType.GetElementType() != kStringType) return false;
  Join join;
  if (!FindJoin(*code->Code(), value, &join) || join.call != code->Code()->Tail()) return false;
  TacAddr* read = join.left->opA;
  TacLine* peek = CountedRead(*code->Code(), reference, read);
  if (peek == nullptr || !LeaveAlone(peek->next->next, join.call, reference)) return false;
  peek->next->op = NoCode;
  DropJoinResult(read, code);
  *join.left = TacLine{Argument, reference, nilTacAddr, nilTacAddr, join.left->sourceLine, join.left->next};
  code->Code()->InsertAfter(join.left, TacLine{Argument, read, nilTacAddr, nilTacAddr, join.left->sourceLine, nullptr});
  *join.call = TacLine{CallIntrinsic, GetIntrinsic(kIntrinsicRuntimeAppendString), nilTacAddr, nilTacAddr,
                       join.call->sourceLine, join.call->next};
  DropJoinResult(value, code);
  return true;
}

// Whether giving back a value of the type (an array: its elements) can run
// a destructor, which may raise.
bool ReleaseCanRaise(const DataType& type) {
  switch (type.GetElementType()) {
    case kObjectType:
    case kVariantType:
    case kArrayType:
    case kStructureType:
    case kNamedType:
      return true;
    default:
      return false;
  }
}

// A store whose old value's release can raise: the old value is read into a
// temporary, the new value goes in (through the reference, or into the
// variable) and the old one is given back after. A raise out of a
// destructor then leaves the place holding the new value and the handler
// releasing the temporary's one reference, so nothing names a freed object
// or array.
void StoreThenRelease(TacAddr* place, bool byRef, TacAddr* newValue, const DataType& target, const SemRef& code) {
  TacAddr* old = code->NewTemp(target, nullptr)->GetAddr();
  code->AddLine(byRef ? Peek : Move, place, nilTacAddr, old);
  code->AddLine(Lock, newValue, nilTacAddr, nilTacAddr);
  code->AddLine(byRef ? Poke : Move, newValue, nilTacAddr, place);
  code->AddLine(Unlock, old, nilTacAddr, nilTacAddr);
}

// The variable that code's result is, when it is one of the type: such
// code is stored without a conversion, its lines as they are.
TacAddr* ResultVariableOfType(const SemBase& code, const DataType& type) {
  TacAddr* operand = static_cast<const SemCode&>(code).mResultOperand;
  if (operand == nullptr) {
    const SemBase* result = static_cast<const SemCode&>(code).mResult.Get();
    if (result == nullptr || result->mClass != kSemValueTag) return nullptr;
    operand = static_cast<const SemValue*>(result)->mAddr;
  }
  bool fits = operand != nilTacAddr && !operand->IsConstant() && operand->mType.GetMainType() != kNoType &&
              operand->mType == type;
  return fits ? operand : nullptr;
}

// The operand of the value to store, with the value's code appended to
// code. The commonest values, a value of the target's type and code whose
// result is a variable of it, need no conversion.
TacAddr* NewValueIn(const SemRef& rhs, const DataType& target, const SemRef& code) {
  if (const DataType* own = ValueTypeInPlace(*rhs)) {
    if (own->GetMainType() != kNoType && *own == target) return static_cast<const SemValue&>(*rhs).mAddr;
  } else if (rhs->mClass == kSemCodeTag) {
    if (TacAddr* operand = ResultVariableOfType(*rhs, target)) {
      code->Append(rhs);
      return operand;
    }
  }
  return ConvertOperandToType(rhs, target, code)->GetAddr();
}

DataType TargetType(const TacAddr* lhs) {
  return lhs->mType.GetMainType() == kReferenceType ? lhs->mType.GetElementDataType() : lhs->mType;
}

// A target that did not resolve has been reported where it failed.
bool IsAssignable(const TacAddr* lhs) {
  if (lhs == nilTacAddr) return false;
  if (lhs->IsConstant()) {
    ReportError(kErrorNotAssignable);
    return false;
  }
  return true;
}

// The lines that store newValue, an operand of target (TargetType(lhs)).
void StoreOperand(TacAddr* lhs, const DataType& target, TacAddr* newValue, const SemRef& code) {
  if (newValue == lhs) return;
  bool byRef = lhs->mType.GetMainType() == kReferenceType;
  if (byRef) {
    if (CompileReferenceAppend(lhs, newValue, code)) return;
    if (target.RefCounted() && ReleaseCanRaise(target)) {
      StoreThenRelease(lhs, true, newValue, target, code);
      return;
    }
    if (target.RefCounted()) {
      TacAddr* old = code->NewTemp(target, nullptr)->GetAddr();
      code->AddLine(Peek, lhs, nilTacAddr, old);
      code->AddLine(SwapLocks, newValue, old, nilTacAddr);
    }
    code->AddLine(Poke, newValue, nilTacAddr, lhs);
    return;
  }
  if (CompileStringAppend(lhs, newValue, code)) return;
  if (lhs->mType.GetMainType() == kArrayType && ReleaseCanRaise(lhs->mType)) {
    // The array's release runs its elements' destructors, which the swap's
    // run-time entry cannot hand over to a handler.
    StoreThenRelease(lhs, false, newValue, target, code);
    return;
  }
  if (lhs->mType.RefCounted()) code->AddLine(SwapLocks, newValue, lhs, nilTacAddr);
  code->AddLine(Move, newValue, nilTacAddr, lhs);
}

}  // namespace

void CompileAssignment(TacAddr* lhs, const SemRef& rhs, const SemRef& code) {
  if (!ENGINE_ASSERT(lhs) || !ENGINE_ASSERT(rhs) || !ENGINE_ASSERT(code) || !IsAssignable(lhs)) return;
  DataType target = TargetType(lhs);
  StoreOperand(lhs, target, NewValueIn(rhs, target, code), code);
}

SemRef CompileStore(TacAddr* lhs, const SemRef& rhs, bool handedOver) {
  DataType target(kNoType);
  TacAddr* result = nullptr;
  if (handedOver && lhs != nullptr && lhs != nilTacAddr && rhs && rhs->mClass == kSemCodeTag &&
      rhs.GetRep()->mRefCount == 1) {
    target = TargetType(lhs);
    result = ResultVariableOfType(*rhs, target);
  }
  if (result == nullptr) {
    SemRef code = NewSemCode(DataType(kNoType));
    CompileAssignment(lhs, rhs, code);
    return code;
  }
  // The value's code becomes the store's, covering the line as new code
  // would; its result is the stored operand, so the store has none.
  auto& code = static_cast<SemCode&>(*rhs);
  code.mResultOperand = nullptr;
  code.mResult.Clear();
  code.mRange = MergeSourceRanges(LineRange(static_cast<uint32_t>(CurrentLine())), code.mRange);
  if (IsAssignable(lhs)) StoreOperand(lhs, target, result, rhs);
  return rhs;
}
