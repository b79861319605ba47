// A Function's ways out, and its self tail calls turned into passes:
//
//   Return A + F(args)   becomes   acc = acc + A; parameters = args; again
//   Return e             becomes   Return acc + e
//
// with acc cleared at entry. Only where nothing can tell: 32-bit integer
// results (Add wraps, so the sums agree in any grouping), A read where the
// call was (a constant or this frame's own variable, which no callee can
// reach), by-value parameters and frame variables that nothing releases,
// no exception regions, no loops of the script and no debugger. A pass
// jumps back to before the clears of the frame and the stack check, and
// the IA-32 generator lowers ESP by one call's frame on it, so every pass
// clears and checks as a call's entry does and uses the stack that call
// would have: runaway recursion still ends in StackOverflowException, and
// like the recursion a pass needs no yield.
//
// Where the body first returns at once when a test of its parameters
// holds, with plain arithmetic of them, the self calls left and the passes
// make that test and Return in place: no frame is opened for a leaf of the
// recursion, as none would have been more than one call deep. A pass that
// made the test names the label past the head's, where it may go on; and
// where every self call left makes it, they enter there too, through a
// second entry that opens the frame, clears and checks as the head does.
#include "statements/TailCallPasses.h"

#include <vector>

#include "codegen/InterRep.h"
#include "codegen/Intrinsics.h"
#include "declarations/LabelUtilities.h"
#include "declarations/MethodDeclaration.h"
#include "declarations/SymbolUtilities.h"
#include "frontend/ParseStart.h"
#include "frontend/SrcContext.h"
#include "semantics/SemanticsEntryPoints.h"
#include "statements/StatementCode.h"

namespace {

bool IsReturnJump(const TacLine* line) {
  return line != nullptr && line->op == Jump && line->result == gContext->mRoutineReturn;
}

bool Mentions(const TacLine* line, const TacAddr* var) {
  return line->opA == var || line->opB == var || line->result == var;
}

bool IsWordInteger(const DataType& type) {
  return type.GetMainType() == kSInt32Type || type.GetMainType() == kUInt32Type;
}

bool SameMainType(const TacAddr* a, const TacAddr* b) { return a->mType.GetMainType() == b->mType.GetMainType(); }

bool IsFrameVariable(const TacAddr* operand) {
  return operand != nilTacAddr && !operand->IsConstant() && operand->GetStorageClass() == kStackDataStorage;
}

// A value that a Move copies whole and nothing releases.
bool IsPlainValue(const DataType& type) {
  MainType main = type.GetMainType();
  return (type.IsNumeric() || main == kBooleanType || main == kColorType || main == kPtrType) && !type.RefCounted() &&
         main != kUnnamedNumericType;
}

// Lines that hand out a frame variable, release one, or open an exception
// region or an object's fields.
bool BarsPasses(uint8_t op) {
  switch (op) {
    case AddressOf:
    case Lock:
    case Unlock:
    case SwapLocks:
    case TryHandler:
    case TryBegin:
    case TryEnd:
    case SetObjectBase:
      return true;
    default:
      return false;
  }
}



bool IsStackCheck(const TacLine* line) {
  return line->op == CallIntrinsic && line->opA->GetValue().uSInt32 == kIntrinsicRuntimeCheckStack &&
         line->next != nullptr && line->next->op == IfNEI;
}

// ByRef, Optional, ParamArray, Assigns or Extends on any parameter.
bool HasModifierWords(const SemRef& parameters) {
  bool found = false;
  ForEachElement(parameters, [&](const SemRef& item) {
    for (const char* word : {"BYREF", "OPTIONAL", "PARAMARRAY", "ASSIGNS", "EXTENDS"}) {
      found = found || (item->IsIdentifier() && NameIs(item, word));
    }
  });
  return found;
}

// The method may pass at all: a plain Function of this module, compiled
// for IA-32 with the stack check on, nothing run at its entry and exit but
// clears, and by-value parameters.
bool MethodMayPass(const MethodDeclaration& method, const SemRef& parameters, const SemRef& body,
                   const TacAddr* returnVar) {
  const PragmaOptions& options = gContext->mOptions;
  return gContext->mTargetBigEndian == 0 && !options.mDebug && options.mStackOverflowChecking &&
         !options.mAutoWaitCursorDisabled && options.mCallingConvention == 0 && !method.HasImplicitSelf() &&
         IsWordInteger(returnVar->mType) && !HasModifierWords(parameters) &&
         EveryWayOutAssignsReturn(body, returnVar);
}

// One Return of the form A + Self(args): lines[first .. jump] go.
constexpr size_t kNowhere = ~size_t{0};

struct TailSite {
  size_t first;
  size_t call;
  size_t jump;
  TacAddr* added;  // A, or null for a bare Self(args)
};

// A self call that stays a call: lines[first .. call].
struct SelfCall {
  size_t first;
  size_t call;
};

// The body's first Return, made when lines[test] does not jump past it to
// the label at lines[jump + 1]; lines[first .. jump - 1] compute it.
struct BaseCase {
  size_t check = kNowhere;
  size_t first = kNowhere;
  size_t test = kNowhere;
  size_t jump = kNowhere;
};

class PassBuilder {
 public:
  PassBuilder(const SemRef& routine, const MethodDeclaration& method, const TacAddr* returnVar)
      : mRoutine(routine), mLinkID(method.GetLinkID()), mReturn(const_cast<TacAddr*>(returnVar)) {}

  void Build() {
    CodeList old;
    old.Append(*mRoutine->Code());
    for (TacLine* line = old.Head(); line != nullptr; line = line->next) mLines.push_back(line);
    if (FrameQualifies() && FindSites()) {
      FindBaseCase();
      Rewrite();
    } else {
      mRoutine->Code()->Append(old);
    }
  }

 private:
  bool IsSelfCall(const TacLine* line) const {
    return line->op == CallByName && line->opB == nilTacAddr && line->opA->IsConstant() &&
           line->opA->GetValue().uString.Compare(mLinkID) == 0;
  }

  // Clears at entry aside.
  size_t CountMentions(const TacAddr* operand) const {
    size_t count = 0;
    for (const TacLine* line : mLines) count += line->op != Clear && Mentions(line, operand) ? 1 : 0;
    return count;
  }

  // Parameters in written order; no line hands out or releases a frame
  // variable, every one of them is a plain value, no call takes a
  // structure, and no jump goes back.
  bool FrameQualifies() {
    std::vector<int32_t> defined;
    for (const TacLine* line : mLines) {
      if (line->op == Parameter) mParameters.insert(mParameters.begin(), line->result);
      if (BarsPasses(line->op)) return false;
      // Pushed whole, a structure would put a callee's frame out of the
      // passes' reach below this one's.
      if (line->op == Argument && line->opA->mType.GetMainType() == kStructureType) return false;
      for (const TacAddr* operand : {line->opA, line->opB, line->result}) {
        if (IsFrameVariable(operand) && !IsPlainValue(operand->mType)) return false;
      }
      if (line->op == Label) defined.push_back(line->opA->GetValue().uSInt32);
      if (IsJumpLine(line->op) && line->result->IsConstant()) {
        for (int32_t label : defined) {
          if (label == line->result->GetValue().uSInt32) return false;
        }
      }
    }
    return true;
  }

  // The self call that the Return at jump adds last, its result read once.
  bool MatchSite(size_t jump, TailSite& site) const {
    if (jump < 3) return false;
    const TacLine* write = mLines[jump - 1];
    const TacLine* add = write;
    size_t call = jump - 2;
    if (write->op == Move && write->opA->IsTemporary() && CountMentions(write->opA) == 2) {
      if (IsSelfCall(mLines[call]) && mLines[call]->result == write->opA) {
        site = TailSite{0, call, jump, nullptr};
        return ArgumentsFit(site);
      }
      add = mLines[call];
      call = jump - 3;
      if (add->op != Add || add->result != write->opA) return false;
    }
    const TacLine* self = mLines[call];
    if (add->op != Add || !IsSelfCall(self) || !self->result->IsTemporary() || CountMentions(self->result) != 2) {
      return false;
    }
    TacAddr* added = add->opB == self->result ? add->opA : add->opA == self->result ? add->opB : nullptr;
    if (added == nullptr || added == self->result || !(added->IsConstant() || IsFrameVariable(added))) return false;
    if (!SameMainType(add->opA, mReturn) || !SameMainType(add->opB, mReturn) || !SameMainType(add->result, mReturn)) {
      return false;
    }
    site = TailSite{0, call, jump, added};
    return ArgumentsFit(site);
  }

  // One Argument line per parameter right before the call, each of its
  // parameter's type: the first of them.
  size_t ArgumentsStart(size_t call) const {
    size_t count = mParameters.size();
    if (call < count + 1 || !SameMainType(mLines[call]->result, mReturn)) return kNowhere;
    size_t first = call - count;
    if (mLines[first - 1]->op == Argument) return kNowhere;
    for (size_t i = 0; i < count; ++i) {
      const TacLine* argument = mLines[first + i];
      if (argument->op != Argument || !SameMainType(argument->opA, mParameters[i])) return kNowhere;
    }
    return first;
  }

  bool ArgumentsFit(TailSite& site) const {
    site.first = ArgumentsStart(site.call);
    return site.first != kNowhere;
  }

  bool IsParameter(const TacAddr* operand) const {
    for (const TacAddr* param : mParameters) {
      if (param == operand) return true;
    }
    return false;
  }

  // Read by a base case line: a constant, a parameter or a temporary that
  // an earlier line of it wrote.
  bool IsBaseCaseInput(const TacAddr* operand, const std::vector<const TacAddr*>& written) const {
    if (operand == nilTacAddr || operand->IsConstant() || IsParameter(operand)) return true;
    for (const TacAddr* temp : written) {
      if (temp == operand) return true;
    }
    return false;
  }

  bool IsBaseCaseLine(size_t at, std::vector<const TacAddr*>& written) const {
    const TacLine* line = mLines[at];
    if (!IsBaseCaseInput(line->opA, written) || !IsBaseCaseInput(line->opB, written)) return false;
    if (IsConditionalJump(line->op)) return line->result->IsConstant();
    // A Clear opens a block's own temporaries, not the value: a base case
    // with one stays in the callee.
    if (!ComputesOnly(line->op) || line->op == Clear || !IsPlainValue(line->result->mType)) return false;
    for (const TacAddr* operand : {line->opA, line->opB}) {
      if (operand != nilTacAddr && !IsPlainValue(operand->mType)) return false;
    }
    if (line->result == mReturn) return IsReturnJump(mLines[at + 1]);
    if (!line->result->IsTemporary() || IsParameter(line->result)) return false;
    written.push_back(line->result);
    return true;
  }

  // Right after the stack check: plain lines, one test, plain lines that
  // write the value, the Return's jump and the label the test jumps to.
  void FindBaseCase() {
    // Before the check nothing runs but clears.
    size_t at = 1;
    while (at < mLines.size() && mLines[at]->op == Parameter) ++at;
    while (at < mLines.size() && mLines[at]->op == Clear) ++at;
    if (at + 2 >= mLines.size() || !IsStackCheck(mLines[at])) return;
    BaseCase found;
    found.check = at;
    found.first = at + 2;
    std::vector<const TacAddr*> written;
    for (at = found.first; found.jump == kNowhere; ++at) {
      if (at + 2 >= mLines.size() || !IsBaseCaseLine(at, written)) return;
      if (IsConditionalJump(mLines[at]->op)) {
        if (found.test != kNowhere) return;
        found.test = at;
      } else if (mLines[at]->result == mReturn) {
        found.jump = at + 1;
      }
    }
    if (found.test == kNowhere) return;
    const TacLine* past = mLines[found.jump + 1];
    if (past->op != Label || past->opA != mLines[found.test]->result) return;
    mBaseCase = found;
    for (size_t i = 0; i < mLines.size(); ++i) {
      if (!IsSelfCall(mLines[i]) || InTailSite(i)) continue;
      size_t first = ArgumentsStart(i);
      if (first != kNowhere) mSelfCalls.push_back(SelfCall{first, i});
    }
  }

  // Every self call left is one that makes the base case's test in place,
  // so that all of them may enter past it.
  bool EverySelfCallTests() const {
    size_t calls = 0;
    for (size_t i = 0; i < mLines.size(); ++i) calls += IsSelfCall(mLines[i]) && !InTailSite(i) ? 1 : 0;
    return calls > 0 && calls == mSelfCalls.size();
  }

  // The self calls' own entry, past the head's base case: a Label that
  // names the routine, then what the head runs before its test, the
  // accumulator cleared last.
  void EmitSecondEntry(uint32_t sourceLine) {
    Emit(Label, NewLabel(), mLines[0]->opA, nilTacAddr, sourceLine);
    for (size_t at = 1; at < mBaseCase.check; ++at) {
      if (mLines[at]->op == Clear) mRoutine->Code()->AddLineCopy(*mLines[at]);
    }
    const TacLine& check = *mLines[mBaseCase.check];
    TacAddr* raised = NewTemp(check.result->mType);
    Emit(check.op, check.opA, check.opB, raised, check.sourceLine);
    const TacLine& test = *check.next;
    Emit(test.op, raised, test.opB, test.result, test.sourceLine);
    Emit(Move, gIntZero, nilTacAddr, mAccumulator, sourceLine);
  }

  bool InTailSite(size_t at) const {
    for (const TailSite& site : mSites) {
      if (at >= site.first && at <= site.jump) return true;
    }
    return false;
  }

  bool FindSites() {
    for (size_t i = 0; i < mLines.size(); ++i) {
      TailSite site;
      if (IsReturnJump(mLines[i]) && MatchSite(i, site)) mSites.push_back(site);
    }
    return !mSites.empty();
  }

  void Emit(uint8_t op, TacAddr* opA, TacAddr* opB, TacAddr* result, uint32_t sourceLine) {
    mRoutine->Code()->AddLine(op, opA, opB, result, sourceLine);
  }

  TacAddr* NewTemp(const DataType& type) { return NewTempOperand(mRoutine, type); }

  // The accumulator takes A right where A is made when nothing comes
  // between but straight-line code (it goes on in a register then), else
  // just before the parameters change.
  size_t AdditionPlace(const TailSite& site) const {
    if (site.added == nullptr || (site.added->IsConstant() && site.added->GetValue().uSInt32 == 0)) return kNowhere;
    if (!site.added->IsTemporary()) return site.first;
    for (size_t i = site.first; i-- > 0;) {
      const TacLine* line = mLines[i];
      if (line->op == Label || IsJumpLine(line->op)) break;
      if (line->result == site.added) return i + 1;
    }
    return site.first;
  }

  // The arguments go to the parameters, each read before any is written;
  // then the pass.
  void EmitPass(const TailSite& site) {
    uint32_t sourceLine = mLines[site.jump]->sourceLine;
    size_t count = mParameters.size();
    std::vector<TacAddr*> values(count);
    for (size_t i = 0; i < count; ++i) {
      values[i] = mLines[site.first + i]->opA;
      bool overwritten = false;
      for (size_t j = 0; j < i; ++j) overwritten = overwritten || values[i] == mParameters[j];
      if (!overwritten) continue;
      TacAddr* copy = NewTemp(values[i]->mType);
      Emit(Move, values[i], nilTacAddr, copy, sourceLine);
      values[i] = copy;
    }
    for (size_t i = 0; i < count; ++i) {
      if (values[i] != mParameters[i]) Emit(Move, values[i], nilTacAddr, mParameters[i], sourceLine);
    }
    TacAddr* resume = nilTacAddr;
    if (mBaseCase.jump != kNowhere) {
      EmitBaseCaseReturn(sourceLine);
      resume = PastBaseCase();
    }
    Emit(Jump, mLines[0]->opA, resume, mPassHead, sourceLine);
  }

  // Any other Return gives the accumulator plus its value.
  void EmitReturnValue(uint8_t op, TacAddr* opA, TacAddr* opB, uint32_t sourceLine, TacAddr* sum) {
    if (op == Move && SameMainType(opA, mReturn)) {
      Emit(Add, opA, mAccumulator, sum, sourceLine);
      return;
    }
    TacAddr* value = NewTemp(mReturn->mType);
    Emit(op, opA, opB, value, sourceLine);
    Emit(Add, value, mAccumulator, sum, sourceLine);
  }

  // The base case's lines again, each parameter read as its value in
  // values, temporaries of their own, the test jumping to past and the
  // value's line made by writeValue.
  template <typename WriteValue>
  void EmitBaseCase(const std::vector<TacAddr*>& values, TacAddr* past, WriteValue writeValue) {
    std::vector<std::pair<const TacAddr*, TacAddr*>> renamed;
    for (size_t i = 0; i < mParameters.size(); ++i) renamed.emplace_back(mParameters[i], values[i]);
    // The latest write of a name is the one its later reads see.
    auto read = [&](TacAddr* operand) {
      for (auto name = renamed.rbegin(); name != renamed.rend(); ++name) {
        if (name->first == operand) return name->second;
      }
      return operand;
    };
    for (size_t at = mBaseCase.first; at < mBaseCase.jump; ++at) {
      const TacLine& line = *mLines[at];
      TacAddr* opA = read(line.opA);
      TacAddr* opB = read(line.opB);
      if (at == mBaseCase.test) {
        Emit(line.op, opA, opB, past, line.sourceLine);
      } else if (line.result == mReturn) {
        writeValue(line.op, opA, opB, line.sourceLine);
      } else {
        TacAddr* temp = NewTemp(line.result->mType);
        renamed.emplace_back(line.result, temp);
        Emit(line.op, opA, opB, temp, line.sourceLine);
      }
    }
  }

  // A self call whose arguments meet the base case gives its value in
  // place; where the accumulator takes the value next, each way adds it.
  void EmitSelfCall(const SelfCall& self, bool accumulates) {
    const TacLine& call = *mLines[self.call];
    std::vector<TacAddr*> values;
    for (size_t at = self.first; at < self.call; ++at) values.push_back(mLines[at]->opA);
    TacAddr* calls = NewLabel();
    TacAddr* joined = NewLabel();
    EmitBaseCase(values, calls, [&](uint8_t op, TacAddr* opA, TacAddr* opB, uint32_t sourceLine) {
      if (accumulates) {
        EmitReturnValue(op, opA, opB, sourceLine, mAccumulator);
      } else {
        Emit(op, opA, opB, call.result, sourceLine);
      }
    });
    Emit(Jump, nilTacAddr, nilTacAddr, joined, call.sourceLine);
    Emit(Label, calls, nilTacAddr, nilTacAddr, call.sourceLine);
    for (size_t at = self.first; at <= self.call; ++at) mRoutine->Code()->AddLineCopy(*mLines[at]);
    if (accumulates) Emit(Add, call.result, mAccumulator, mAccumulator, call.sourceLine);
    Emit(Label, joined, nilTacAddr, nilTacAddr, call.sourceLine);
  }

  // The site whose accumulator takes the call's value right after it; it
  // adds no more.
  bool TakesAddition(const SelfCall& self, std::vector<size_t>& additions) const {
    for (size_t s = 0; s < mSites.size(); ++s) {
      if (additions[s] == self.call + 1 && mSites[s].added == mLines[self.call]->result) {
        additions[s] = kNowhere;
        return true;
      }
    }
    return false;
  }

  // The label past the head's base case, where a pass that made the test
  // may go on, when no later line reads what the head's test computed;
  // else nil.
  TacAddr* PastBaseCase() const {
    for (size_t at = mBaseCase.first; at < mBaseCase.jump; ++at) {
      const TacAddr* made = mLines[at]->result;
      if (!made->IsTemporary()) continue;
      for (size_t later = mBaseCase.jump + 1; later < mLines.size(); ++later) {
        if (Mentions(mLines[later], made)) return nilTacAddr;
      }
    }
    return mLines[mBaseCase.jump + 1]->opA;
  }

  // With the parameters set, a pass that meets the base case returns.
  void EmitBaseCaseReturn(uint32_t sourceLine) {
    TacAddr* passes = NewLabel();
    EmitBaseCase(mParameters, passes, [&](uint8_t op, TacAddr* opA, TacAddr* opB, uint32_t line) {
      EmitReturnValue(op, opA, opB, line, mReturn);
    });
    mRoutine->Code()->AddLineCopy(*mLines[mBaseCase.jump]);
    Emit(Label, passes, nilTacAddr, nilTacAddr, sourceLine);
  }

  // A variable of its own, not a temporary: it lives across the jumps back
  // to the head.
  TacAddr* NewAccumulator() {
    SemRef name = NewSemIdentifier(QUORstring("% sum"));
    name->SetType(mReturn->mType);
    AddVariableSymbol(name);
    SemRef sum = LookupVariableValue(name);
    return sum ? sum->GetAddr() : nullptr;
  }

  void Rewrite() {
    mAccumulator = NewAccumulator();
    mPassHead = NewLabel();
    std::vector<size_t> additions;
    for (const TailSite& found : mSites) additions.push_back(AdditionPlace(found));
    size_t site = 0;
    size_t self = 0;
    bool secondEntry = mBaseCase.jump != kNowhere && EverySelfCallTests();
    for (size_t i = 0; i < mLines.size(); ++i) {
      const TacLine& line = *mLines[i];
      for (size_t s = 0; s < mSites.size(); ++s) {
        if (additions[s] == i) Emit(Add, mSites[s].added, mAccumulator, mAccumulator, line.sourceLine);
      }
      if (site < mSites.size() && i == mSites[site].first) {
        EmitPass(mSites[site]);
        i = mSites[site++].jump;
        continue;
      }
      if (self < mSelfCalls.size() && i == mSelfCalls[self].first) {
        EmitSelfCall(mSelfCalls[self], TakesAddition(mSelfCalls[self], additions));
        i = mSelfCalls[self++].call;
        continue;
      }
      if (secondEntry && i == mBaseCase.jump + 1) EmitSecondEntry(line.sourceLine);
      if (IsReturnJump(line.next) && line.result == mReturn) {
        EmitReturnValue(line.op, line.opA, line.opB, line.sourceLine, mReturn);
        continue;
      }
      mRoutine->Code()->AddLineCopy(line);
      if (line.op == Parameter || line.op == FunctionEntry) {
        if (line.next == nullptr || line.next->op != Parameter) {
          Emit(Move, gIntZero, nilTacAddr, mAccumulator, line.sourceLine);
          Emit(Label, mPassHead, nilTacAddr, nilTacAddr, line.sourceLine);
        }
      }
    }
  }

  SemRef mRoutine;
  QUORstring mLinkID;
  TacAddr* mReturn;
  std::vector<TacLine*> mLines;
  std::vector<TacAddr*> mParameters;
  std::vector<TailSite> mSites;
  BaseCase mBaseCase;
  std::vector<SelfCall> mSelfCalls;
  TacAddr* mAccumulator = nullptr;
  TacAddr* mPassHead = nullptr;
};

}  // namespace

bool EveryWayOutAssignsReturn(const SemRef& body, const TacAddr* returnVar) {
  if (gContext->mOptions.mDebug || !body || body->Code() == nullptr) return false;
  DataType type = returnVar->mType;
  if (!type.IsNumeric() && type.GetMainType() != kBooleanType) return false;
  const TacAddr* exitLabel = gContext->mExitLabelStack.Find(kNoLoop, QUORstring());
  const TacLine* last = nullptr;
  for (const TacLine* line = body->Code()->Head(); line != nullptr; line = line->next) {
    if (line->result == exitLabel) return false;
    if (Mentions(line, returnVar) &&
        (line->result != returnVar || line->opA == returnVar || line->opB == returnVar || !IsReturnJump(line->next))) {
      return false;
    }
    if (IsReturnJump(line) && (last == nullptr || last->result != returnVar)) return false;
    last = line;
  }
  return last != nullptr && last->op == Jump;
}

void AppendFunctionBody(const SemRef& routine, const SemRef& body, const MethodDeclaration& method,
                        const SemRef& parameters) {
  SemRef returnVar = ReturnVariableValue();
  bool mayPass = returnVar && MethodMayPass(method, parameters, body, returnVar->GetAddr());
  AppendIfCode(routine, body);
  if (mayPass) PassBuilder(routine, method, returnVar->GetAddr()).Build();
}
