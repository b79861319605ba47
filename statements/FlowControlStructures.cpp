// Flow control: If, While, Do and For/Next loops, Select Case, Exit and
// Continue, GoTo and labels. Every construct jumps to labels taken in
// advance: a block If and a Select Case take their end label where they
// start, so each clause, compiled before the statement closes, jumps there.
#include <functional>
#include <initializer_list>
#include <optional>

#include "codegen/Intrinsics.h"
#include "declarations/LabelUtilities.h"
#include "declarations/SymbolUtilities.h"
#include "engine/EngineAssert.h"
#include "frontend/CompileErrorReport.h"
#include "frontend/LabelStack.h"
#include "frontend/ParseStart.h"
#include "frontend/Scanner.h"
#include "frontend/SrcContext.h"
#include "frontend/StatementWrappers.h"
#include "semantics/OperatorLines.h"
#include "semantics/SemanticsEntryPoints.h"
#include "statements/BoundedForLoops.h"
#include "statements/StatementCode.h"
#include "statements/StatementsEntryPoints.h"

namespace {

QUORstring NameText(const SemRef& name) { return name ? name->toString() : QUORstring(); }

// The end of the innermost open block If or Select Case: a clause is
// compiled once the statements of its body have closed, so the innermost
// is its own. A clause outside any has been reported.
TacAddr* InnermostStatementEnd() {
  SimpleVector<TacAddr*>& ends = gContext->mStatementEnds;
  return ends.size() > 0 ? ends[ends.size() - 1] : NewLabel();
}

TacAddr* CloseStatementEnd() {
  TacAddr* end = InnermostStatementEnd();
  if (ENGINE_ASSERT(gContext->mStatementEnds.size() > 0)) gContext->mStatementEnds.pop_back();
  return end;
}

// A stack that holds only the placeholders it starts with has no entry.
bool HasLoopEntry(const LabelStack& stack) { return stack.Find(kNoLoop, QUORstring()) != nullptr; }

SemRef ReportMissingLoop(const char* word, int32_t kind, const SemRef& name, uint8_t errorType, SemRef code) {
  SourceRange here = LineRange(static_cast<uint32_t>(CurrentLine()));
  if (errorType == kErrorNoLoopOpen) {
    ReportErrorAt(kErrorNoLoopOpen, here);
  } else if (errorType == kErrorLoopNotOpen) {
    SimpleVector<QUORstring> args;
    args.Append(QUORstring(word));
    if (kind == kForLoop) {
      args.Append(name ? QUORstring("For ") + name->toString() : QUORstring("For"));
    } else if (kind == kDoLoop) {
      args.Append(QUORstring("Do"));
    } else if (kind == kWhileLoop) {
      args.Append(QUORstring("While"));
    }
    ReportErrorWithArgs(kErrorLoopNotOpen, here, args);
  }
  return code;
}

// The sign of a constant step: only a signed type can count down.
bool ConstantStepIsNegative(const SemRef& step) {
  ConstantValue value = step->GetValue();
  switch (step->GetType().GetMainType()) {
    case kSInt8Type:
    case kSInt16Type:
    case kSInt32Type:
      return value.uSInt32 < 0;
    case kSInt64Type:
    case kCurrencyType:
      return static_cast<int32_t>(value.uHighWord) < 0;
    case kReal32Type:
      return value.AsReal32() < 0.0f;
    case kReal64Type:
      return value.AsReal64() < 0.0;
    default:
      return false;
  }
}

SemRef Compare(SemRef left, uint32_t op, SemRef right) {
  SemRef result;
  ExprBinaryOperator(result, left, op, right);
  return ReleaseTemporaries(result);
}

// The comparison's code, then a jump on its value.
void AppendComparisonJump(const SemRef& code, const SemRef& comparison, uint8_t jump, TacAddr* label) {
  AppendIfCode(code, comparison);
  code->AddLine(jump, comparison ? comparison->GetAddr() : nilTacAddr, gFalse, label);
}

SemRef LoopVariableValue(const SemRef& name) {
  return ResolveIdentifier(name, SemRef(), SemRef(), kRequireFunctionResult, kErrorNotFound, false);
}

// The test of a step known only at run time: counting up leaves when the
// variable passes the end, counting down when it falls below it.
void AppendRunTimeStepTest(const SemRef& code, SemRef step, SemRef var, SemRef toVal, TacAddr* exitLabel) {
  TacAddr* descending = NewLabel();
  TacAddr* body = NewLabel();
  step = MaterializeExpression(step, code);
  var = MaterializeExpression(var, code);
  toVal = MaterializeExpression(toVal, code);
  AppendComparisonJump(code, Compare(step, kOperatorLess, NewSemValue(gIntZero)), IfNEI, descending);
  AppendComparisonJump(code, Compare(var, kOperatorGreater, toVal), IfEQI, body);
  code->AddLine(Jump, nilTacAddr, nilTacAddr, exitLabel);
  code->AddLine(Label, descending, nilTacAddr, nilTacAddr);
  AppendComparisonJump(code, Compare(var, kOperatorLess, toVal), IfNEI, exitLabel);
  code->AddLine(Label, body, nilTacAddr, nilTacAddr);
}

// Tests that read plain numbers and make no code of their own may stand
// at the bottom as well: evaluated there they read what they would read
// at the top, and no raise can come from them.
bool TestsAreCodeFree(const SemRef& var, const SemRef& toVal, const SemRef& step) {
  for (const SemRef* value : {&var, &toVal, &step}) {
    if ((*value)->Code() != nullptr || !(*value)->GetType().IsNumeric()) return false;
  }
  return true;
}

// The tests of a loop whose test also follows each pass: the entry's test
// leaves for the exit, the one after the increment goes back to the body.
// A step known only at run time tests its sign in both; counting down has
// one test, behind the loop.
class BottomTestedLoop {
 public:
  BottomTestedLoop(const SemRef& step, const SemRef& var, const SemRef& toVal, TacAddr* exit)
      : mStep(step), mVar(var), mToVal(toVal), mExit(exit) {
    if (!mStep->IsConstant()) mDescending = NewLabel();
    mBody = NewLabel();
  }

  void AppendEntryTest(const SemRef& code) {
    if (mDescending == nullptr) {
      SemRef passed = Passed();
      KeepSoleLine(passed);
      AppendComparisonJump(code, passed, IfNEI, mExit);
    } else {
      AppendComparisonJump(code, Compare(mStep, kOperatorLess, NewSemValue(gIntZero)), IfNEI, mDescending);
      AppendComparisonJump(code, Compare(mVar, kOperatorGreater, mToVal), IfNEI, mExit);
    }
    code->AddLine(Label, mBody, nilTacAddr, nilTacAddr);
  }

  void AppendPassTest(const SemRef& code) const {
    if (mEntryTest) {
      AppendEntryTestAgain(code);
      return;
    }
    if (mDescending == nullptr) {
      AppendComparisonJump(code, Passed(), IfEQI, mBody);
      return;
    }
    AppendComparisonJump(code, Compare(mStep, kOperatorLess, NewSemValue(gIntZero)), IfNEI, mDescending);
    AppendComparisonJump(code, Compare(mVar, kOperatorGreater, mToVal), IfEQI, mBody);
    code->AddLine(Jump, nilTacAddr, nilTacAddr, mExit);
    code->AddLine(Label, mDescending, nilTacAddr, nilTacAddr);
    AppendComparisonJump(code, Compare(mVar, kOperatorLess, mToVal), IfEQI, mBody);
  }

 private:
  // A constant step: true once the variable is beyond the end.
  SemRef Passed() const {
    bool down = ConstantStepIsNegative(mStep);
    const SemRef& left = down ? mVar : mToVal;
    const SemRef& right = down ? mToVal : mVar;
    if (!ArePlainNumberOperands(*left, *right)) return Compare(left, kOperatorLess, right);
    return ReleaseTemporaries(PlainOperatorCode(kOperatorLess, left, right));
  }

  // A test of one line into its own result is kept to be made again.
  void KeepSoleLine(const SemRef& passed) {
    const TacLine* line = passed && passed->Code() != nullptr ? passed->Code()->Head() : nullptr;
    if (line == nullptr || line->next != nullptr || line->result != passed->GetAddr()) return;
    mEntryTest = passed;
    mEntryLine = *line;
    mEntryLine.next = nullptr;
  }

  // Passed() made again would be the same line into a new result, under
  // the same range: that line, and the jump back to the body on it.
  void AppendEntryTestAgain(const SemRef& code) const {
    TacLine line = mEntryLine;
    line.result = NewTempOperand(mEntryTest, mEntryLine.result->mType, true);
    mEntryTest->Temporaries()->Clear();
    code->ExtendSourceRange(mEntryTest->Range());
    code->Code()->AddLineCopy(line);
    code->AddLine(IfEQI, line.result, gFalse, mBody);
  }

  SemRef mStep;
  SemRef mVar;
  SemRef mToVal;
  TacAddr* mExit;
  TacAddr* mDescending = nullptr;
  TacAddr* mBody = nullptr;
  SemRef mEntryTest;  // the entry's Passed(), when it is one line
  TacLine mEntryLine{};
};

// The assignment of the variable plus the step. A variable looked up again
// gives a value equal to the first: that value, or a copy the operator may
// take, stands for the second lookup, and the store into it is the store
// the lookup would make (the For line's store of the start has reported a
// variable that takes none).
SemRef IncrementOf(const SemRef& variable, const SemRef& current, const SemRef& increment, bool resolved) {
  bool plain = current && current->mClass == kSemValueTag;
  SemRef sum;
  if (plain && resolved && ArePlainNumberOperands(*current, *increment)) {
    sum = PlainOperatorCode(kOperatorAdd, current, increment);
  } else {
    sum = plain ? current->Clone() : LoopVariableValue(variable);
    if (resolved) ExprBinaryOperator(sum, SemRef(sum), kOperatorAdd, increment);
  }
  if (!plain || current->IsConstant()) {
    return ResolveIdentifier(variable, SemRef(), sum, kProhibitFunctionResult, kErrorNotFound, false);
  }
  // The sum is this function's own: its code becomes the store's.
  return CompileStore(current->GetAddr(), sum, true);
}

}  // namespace

SemRef BeginBlockIf() {
  gContext->mStatementEnds.Append(NewLabel());
  SemRef head = NewStatementCode();
  return AddDebuggerHook(head);
}

SemRef CompileElseIfClause(const SemRef& condition, const SemRef& block) {
  SemRef clause = NewStatementCode();
  if (!ENGINE_ASSERT(condition)) return clause;
  clause->ExtendSourceRange(condition->Range());
  SemRef converted = ConvertOperandToType(condition, DataType(kBooleanType), clause);
  TacAddr* next = NewLabel();
  clause->AddLine(IfEQI, converted ? converted->GetAddr() : nilTacAddr, gFalse, next);
  AppendIfCode(clause, block);
  clause->AddLine(Jump, nilTacAddr, nilTacAddr, InnermostStatementEnd());
  clause->AddLine(Label, next, nilTacAddr, nilTacAddr);
  return clause;
}

SemRef CompileIf(const SemRef& condition, const SemRef& start, const SemRef& thenPart, const SemRef& elseIfs,
                 const SemRef& elsePart) {
  SemRef head = start;
  if (!head) {
    head = NewStatementCode();
    head = AddDebuggerHook(head);
  }
  // A block If took its end label where it began.
  TacAddr* end = start ? CloseStatementEnd() : NewLabel();
  if (!condition) {
    ReportErrorAt(kErrorIfWithoutCondition, head->Range());
    return head;
  }
  TacAddr* falseBranch = (elseIfs || elsePart) ? NewLabel() : end;
  TacAddr* test = AppendBooleanTest(condition, head);
  head->AddLine(IfEQI, test, gFalse, falseBranch);
  AppendIfCode(head, thenPart);
  if (elseIfs || elsePart) {
    head->AddLine(Jump, nilTacAddr, nilTacAddr, end);
    head->AddLine(Label, falseBranch, nilTacAddr, nilTacAddr);
  }
  AppendIfCode(head, elseIfs);
  AppendIfCode(head, elsePart);
  head->AddLine(Label, end, nilTacAddr, nilTacAddr);
  return head;
}

SemRef FindLoopLabel(const LabelStack& stack, int32_t kind, const SemRef& name, uint8_t* errorType) {
  *errorType = 0;
  SemRef code = NewStatementCode();
  if (!HasLoopEntry(stack)) {
    *errorType = kErrorNoLoopOpen;
    return code;
  }
  TacAddr* label = stack.Find(kind, NameText(name));
  if (label == nullptr) {
    *errorType = kErrorLoopNotOpen;
    return code;
  }
  code->AddLine(Jump, nilTacAddr, nilTacAddr, label);
  return code;
}

SemRef CompileExit(int32_t kind, const SemRef& loopVariable) {
  uint8_t errorType = 0;
  SemRef code = FindLoopLabel(gContext->mExitLabelStack, kind, loopVariable, &errorType);
  return ReportMissingLoop("Exit", kind, loopVariable, errorType, code);
}

SemRef CompileContinue(int32_t kind, const SemRef& loopVariable) {
  uint8_t errorType = 0;
  SemRef code = FindLoopLabel(gContext->mContinueLabelStack, kind, loopVariable, &errorType);
  return ReportMissingLoop("Continue", kind, loopVariable, errorType, code);
}

SemRef BeginWhileLoop(const SemRef&) {
  PushLoopLabels(kWhileLoop, QUORstring());
  return NewStatementCode();
}

SemRef BeginDoLoop(const SemRef&) {
  PushLoopLabels(kDoLoop, QUORstring());
  return NewStatementCode();
}

SemRef CompileWhileLoop(const SemRef& condition, const SemRef& start, const SemRef& body) {
  TacAddr* again = gContext->mContinueLabelStack.Pop().mLabel;
  TacAddr* exit = gContext->mExitLabelStack.Pop().mLabel;
  SemRef code = start ? start : NewStatementCode();
  code->AddLine(Label, again, nilTacAddr, nilTacAddr);
  code->AddLine(IfEQI, AppendBooleanTest(condition, code), gFalse, exit);
  AppendIfCode(code, body);
  AddYieldIfBackgroundTasks(code);
  code->AddLine(Jump, nilTacAddr, nilTacAddr, again);
  code->AddLine(Label, exit, nilTacAddr, nilTacAddr);
  return code;
}

SemRef CompileDoLoop(const SemRef& topCondition, const SemRef& start, const SemRef& body,
                     const SemRef& bottomCondition) {
  TacAddr* again = gContext->mContinueLabelStack.Pop().mLabel;
  TacAddr* exit = gContext->mExitLabelStack.Pop().mLabel;
  SemRef code = start ? start : NewStatementCode();
  code->AddLine(Label, again, nilTacAddr, nilTacAddr);
  if (topCondition) code->AddLine(IfNEI, AppendBooleanTest(topCondition, code), gFalse, exit);
  AppendIfCode(code, body);
  AddYieldIfBackgroundTasks(code);
  if (bottomCondition) {
    code->AddLine(IfEQI, AppendBooleanTest(bottomCondition, code), gFalse, again);
  } else {
    code->AddLine(Jump, nilTacAddr, nilTacAddr, again);
  }
  code->AddLine(Label, exit, nilTacAddr, nilTacAddr);
  return code;
}

SemRef BeginForLoop(const SemRef& variable, const SemRef& startValue) {
  if (!ENGINE_ASSERT(gContext) || !ENGINE_ASSERT(variable)) return NewStatementCode();
  PushLoopLabels(kForLoop, variable->toString());
  SemRef assignment = ResolveIdentifier(variable, SemRef(), startValue, kProhibitFunctionResult, kErrorNotFound, false);
  if (!assignment || assignment->Code() == nullptr) assignment = NewStatementCode();
  return AddDebuggerHook(assignment);
}

SemRef CompileForNext(const SemRef& variable, const SemRef& start, int32_t direction, const SemRef& limit,
                      const SemRef& step, const SemRef& body, const SemRef& nextName) {
  if (!ENGINE_ASSERT(variable) || !ENGINE_ASSERT(start)) return NewStatementCode();
  SemRef code = start;
  TacAddr* top = NewLabel();
  TacAddr* exit = gContext->mExitLabelStack.Pop().mLabel;
  CheckNextVariableName(nextName, variable);
  SemRef increment = step ? step : NewSemValue(gIntOne);
  if (direction == 1) {
    SemRef negated;
    increment = ExprNegate(negated, increment);
  }
  // A loop variable that resolved to nothing, or a step that did not
  // compile, has been reported; the tests and increment would only add
  // errors about it.
  SemRef current = LoopVariableValue(variable);
  bool resolved = current && current->GetType().GetMainType() != kNoType &&
                  increment->GetType().GetMainType() != kNoType;
  bool codeFreeTests = limit && resolved && TestsAreCodeFree(current, limit, increment);
  TacAddr* again = gContext->mContinueLabelStack.Pop().mLabel;
  if (codeFreeTests) {
    auto incrementOf = [&] { return IncrementOf(variable, current, increment, resolved); };
    // Held by reference, the function makes no copy of its own.
    AppendBoundedPasses(code, CountingLoop{current, limit, increment, body, again, top}, std::cref(incrementOf));
  }
  code->AddLine(Label, top, nilTacAddr, nilTacAddr);
  std::optional<BottomTestedLoop> bottomTested;
  if (codeFreeTests) {
    bottomTested.emplace(increment, current, limit, exit);
    bottomTested->AppendEntryTest(code);
  } else if (limit && resolved) {
    if (increment->IsConstant()) {
      SemRef passed = ConstantStepIsNegative(increment) ? Compare(current, kOperatorLess, limit)
                                                        : Compare(limit, kOperatorLess, current);
      AppendComparisonJump(code, passed, IfNEI, exit);
    } else {
      AppendRunTimeStepTest(code, increment, current, limit, exit);
    }
  }
  AppendIfCode(code, body);
  AddYieldIfBackgroundTasks(code);
  code->AddLine(Label, again, nilTacAddr, nilTacAddr);
  SemRef next = NewStatementCode();
  AppendIfCode(next, IncrementOf(variable, current, increment, resolved));
  if (bottomTested) {
    bottomTested->AppendPassTest(next);
  } else {
    next->AddLine(Jump, nilTacAddr, nilTacAddr, top);
  }
  next->AddLine(Label, exit, nilTacAddr, nilTacAddr);
  code->Append(AddDebuggerHook(next));
  return code;
}

void CheckNextVariableName(const SemRef& nextName, const SemRef& loopVariable) {
  if (!nextName || !loopVariable) return;
  if (nextName->toString().Compare(loopVariable->toString()) == 0) return;
  SimpleVector<QUORstring> args;
  args.Append(nextName->toString());
  args.Append(loopVariable->toString());
  ReportErrorWithArgs(kErrorNextNameMismatch, nextName->Range(), args);
}

SemRef BeginSelectCase(const SemRef& subject) {
  SemRef head = NewStatementCode();
  if (!ENGINE_ASSERT(subject) || !ENGINE_ASSERT(gContext)) return head;
  if (subject->GetType().GetMainType() == kNoType) {
    gContext->mSelectCaseTemps.Append(head->NewTemp(DataType(kSInt32Type), nullptr));
  } else {
    gContext->mSelectCaseTemps.Append(MaterializeExpression(subject, head));
  }
  gContext->mStatementEnds.Append(NewLabel());
  return AddDebuggerHook(head);
}

SemRef CurrentSelectCaseTemp() {
  SimpleVector<SemRef>& subjects = gContext->mSelectCaseTemps;
  if (!ENGINE_ASSERT(subjects.size() > 0)) return NewStatementCode();
  SemRef subject = subjects[subjects.size() - 1];
  if (!subject) {
    ReportError(kErrorCaseWithoutSelect);
    return NewStatementCode();
  }
  return subject;
}

SemRef CompileCaseClause(const SemRef& test, const SemRef& start, const SemRef& block) {
  if (!ENGINE_ASSERT(start) || !ENGINE_ASSERT(test)) return start;
  TacAddr* next = NewLabel();
  AppendIfCode(start, test);
  start->AddLine(IfEQI, test->GetAddr(), gFalse, next);
  AppendIfCode(start, block);
  start->AddLine(Jump, nilTacAddr, nilTacAddr, InnermostStatementEnd());
  start->AddLine(Label, next, nilTacAddr, nilTacAddr);
  return start;
}

SemRef CompileCaseElse(const SemRef& start, const SemRef& block) {
  if (!ENGINE_ASSERT(start)) return start;
  AppendIfCode(start, block);
  start->AddLine(Jump, nilTacAddr, nilTacAddr, InnermostStatementEnd());
  SimpleVector<SemRef>& subjects = gContext->mSelectCaseTemps;
  if (!ENGINE_ASSERT(subjects.size() > 0)) return start;
  if (!subjects.pop_back()) ReportErrorAt(kErrorCaseWithoutSelect, start->Range());
  subjects.Append(SemRef());
  return start;
}

SemRef CompileSelectCase(const SemRef& head, const SemRef& clauses) {
  SemRef statement = NewStatementCode();
  if (!ENGINE_ASSERT(head) || !ENGINE_ASSERT(gContext)) return statement;
  statement->ExtendSourceRange(head->Range());
  AppendIfCode(statement, head);
  AppendIfCode(statement, clauses);
  statement->AddLine(Label, CloseStatementEnd(), nilTacAddr, nilTacAddr);
  if (ENGINE_ASSERT(gContext->mSelectCaseTemps.size() > 0)) gContext->mSelectCaseTemps.pop_back();
  return statement;
}

SemRef CompileLabel(const SemRef& name) {
  SemRef code = NewStatementCode();
  if (ENGINE_ASSERT(name)) code->AddLine(Label, gContext->NameIndexConstant(name->toString()), nilTacAddr, nilTacAddr);
  return code;
}

SemRef CompileGoTo(const SemRef& name) {
  SemRef code = NewStatementCode();
  if (ENGINE_ASSERT(name)) code->AddLine(Jump, nilTacAddr, nilTacAddr, gContext->NameIndexConstant(name->toString()));
  return code;
}
