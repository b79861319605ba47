// Directive actions over the compile context's nesting state.
#include "frontend/ConditionalDirectives.h"

#include "frontend/CompileErrorReport.h"
#include "frontend/ParseStart.h"
#include "frontend/Scanner.h"
#include "frontend/SrcContext.h"

namespace {

// Decides, as each directive is parsed, whether the text after it is compiled or skipped by the
// scanner. Two pieces of state in the compile context link the actions: mIfDepth counts the open
// blocks, and mIfTaken records whether a block has had a true branch yet. The "Then" action runs
// first and settles the one-line form; the "#if" action opens a block, which the later directives
// consult and close.
constexpr bool kToNextBranch = false;
constexpr bool kToEndIf = true;

// Reports what makes the condition unusable; true when it is a Boolean
// constant. With reportBoth, both faults of one condition are reported.
bool ValidCondition(const SemRef& condition, bool reportBoth) {
  bool constant = condition && condition->IsConstant();
  // A null condition counts as neither constant nor Boolean.
  bool boolean = condition && condition->GetType().GetMainType() == kBooleanType;
  if (!constant) ReportError(kErrorDirectiveConditionNotConstant);
  // A non-constant Integer gives two errors with reportBoth and one without it; a constant Integer
  // gives this one either way.
  if (!boolean && (constant || reportBoth)) ReportError(kErrorDirectiveConditionNotBoolean);
  return constant && boolean;
}

bool IsTrue(const SemRef& condition) { return condition->GetValue().uSInt32 != 0; }

}  // namespace

SemRef CompileIfDirectiveThen(const SemRef& condition) {
  if (PeekEndOfLine()) return condition;
  // The validity test must come first, because IsTrue dereferences the condition.
  if (!ValidCondition(condition, true) || !IsTrue(condition)) SkipRestOfLine();
  return SemRef();
}

SemRef CompileIfDirective(const SemRef& head, const SemRef& statement) {
  if (!head) return statement ? statement : NewSemCode(DataType(kNoType));
  if (statement) {
    ReportError(kErrorThenMissing);
    return NewSemCode(DataType(kNoType));
  }
  ++gContext->mIfDepth;
  if (ValidCondition(head, true)) {
    gContext->mIfTaken.Append(IsTrue(head) ? 1 : 0);
    if (!IsTrue(head)) SkipConditionalText(kToNextBranch);
  }
  return SemRef();
}

void CompileElseIfDirective(const SemRef& condition) {
  if (gContext->mIfDepth == 0 || gContext->mIfTaken.size() == 0) {
    ReportError(kErrorDirectiveElseWithoutIf);
    return;
  }
  if (!ValidCondition(condition, false)) return;
  // A reference, so setting it below updates the stack entry itself. With conditions false, true,
  // true, the "#if" stores 0, the first "#ElseIf" turns it into 1 and is compiled, and the second
  // finds 1 and skips to the end.
  uint8_t& taken = gContext->mIfTaken.peek_back();
  if (taken) {
    SkipConditionalText(kToEndIf);
  } else if (IsTrue(condition)) {
    taken = 1;
  } else {
    SkipConditionalText(kToNextBranch);
  }
}

void CompileElseDirective() {
  if (gContext->mIfDepth == 0) {
    ReportError(kErrorDirectiveElseWithoutIf);
    return;
  }
  SkipConditionalText(kToNextBranch);
}

void CompileEndIfDirective() {
  if (gContext->mIfTaken.size() != 0) gContext->mIfTaken.pop_back();
  if (gContext->mIfDepth == 0) {
    ReportError(kErrorDirectiveEndIfWithoutIf);
  } else {
    --gContext->mIfDepth;
  }
}
