// If, While, Do, For/Next, Select Case, Exit and Continue, GoTo and the
// zeroing and release of scope variables, as intermediate code.
#include "statements/StatementsFixture.h"

#include <algorithm>
#include <iterator>

#include "declarations/LabelUtilities.h"
#include "frontend/LabelStack.h"
#include "semantics/CompilerServices.h"
#include "types/ArraySlotCall.h"

namespace {

// Builds small statement trees through the Begin and Compile calls and compares the intermediate
// code they yield, rendered as text, with expected lines. A Begin call takes the statement's
// labels and opens its entry on stacks in mContext; clauses, bodies, Exit and Continue compiled
// next read those stacks, and the closing Compile call joins the pieces and removes the entry.
// Labels come from one counter, so the numbers in the expected text also pin the order in which
// they are taken. The derived fixtures add a table of Exit and Continue statements and a builder
// for loops that store into an array.
class FlowControlTest : public StatementsTest {
 protected:
  // Var declares and Ident looks up names in the current scope, so a method scope has to be open
  // before a test body starts.
  FlowControlTest() { PushScope(new MethodScopeTable(QUORstring("F"))); }

  SemRef Less(const SemRef& a, const SemRef& b) {
    SemRef result;
    return ExprBinaryOperator(result, a, kOperatorLess, b);
  }
};

// BeginBlockIf takes L1 for the common end, since the ElseIf clause is compiled before the whole
// If and must already know where to jump after its block. The clause then takes L2 for its own
// false branch and CompileIf takes L3 for the first one, which is why L3 comes first in the text.
TEST_F(FlowControlTest, IfWithElseIfAndElseTakesItsEndLabelAtItsStart) {
  SemRef b = Var("b", DataType(kBooleanType));
  SemRef start = BeginBlockIf();
  SemRef elseIf = CompileElseIfClause(b, Stmt("second"));
  SemRef code = CompileIf(b, start, Stmt("first"), elseIf, Stmt("other"));
  EXPECT_EQ(Golden(code),
            "IfEQI b, bool 0 -> L3\n"
            "CallByName str \"first\", - -> -\n"
            "Jump -, - -> L1\n"
            "Label L3, - -> -\n"
            "IfEQI b, bool 0 -> L2\n"
            "CallByName str \"second\", - -> -\n"
            "Jump -, - -> L1\n"
            "Label L2, - -> -\n"
            "CallByName str \"other\", - -> -\n"
            "Label L1, - -> -\n");
  // CompileIf has to remove the end label that BeginBlockIf opened; a leftover would become the
  // end of the next enclosing statement.
  EXPECT_EQ(mContext.mStatementEnds.size(), 0u);
  EXPECT_TRUE(Errors().empty());
}

// A null start means no BeginBlockIf ran. Without an ElseIf or Else the false branch and the end
// are the same place, so one label serves both. The wrong condition type is reported as error 2,
// yet the test and its label are still made.
TEST_F(FlowControlTest, IfWithoutOtherPartsTakesOneLabelAndReportsAConditionThatIsNoBoolean) {
  SemRef s = Var("s", DataType(kStringType));
  SemRef code = CompileIf(s, SemRef(), SemRef(), SemRef(), SemRef());
  EXPECT_EQ(Golden(code),
            "IfEQI s, bool 0 -> L1\n"
            "Label L1, - -> -\n");
  EXPECT_EQ(ErrorNumbers(), std::vector<int>{2});
}

// The Unlock of t1 must stand before IfEQI: the false branch jumps straight to L1, so a release
// placed after the test would be skipped on that path and the string would stay locked. The result
// t2 is a Boolean and needs no release.
TEST_F(FlowControlTest, IfReleasesTheTemporariesOfItsConditionBeforeTheTest) {
  SemRef s = Var("s", DataType(kStringType));
  SemRef test = NewSemCode(DataType(kBooleanType));
  SemRef str = test->NewTemp(DataType(kStringType), nullptr);
  test->AddLine(Move, s->GetAddr(), nilTacAddr, str->GetAddr());
  test->AddLine(CallByName, mContext.StringConstant(QUORstring("Empty")), nilTacAddr, test->GetAddr());
  SemRef code = CompileIf(test, SemRef(), Stmt("then"), SemRef(), SemRef());
  EXPECT_EQ(Golden(code),
            "Move s, - -> t1\n"
            "CallByName str \"Empty\", - -> t2\n"
            "Unlock t1, - -> -\n"
            "IfEQI t2, bool 0 -> L1\n"
            "CallByName str \"then\", - -> -\n"
            "Label L1, - -> -\n");
}

// With an Else but no BeginBlockIf, CompileIf takes the end label itself, L1, before L2 for the
// Else part.
TEST_F(FlowControlTest, OneLineIfWithElseAndIfWithoutCondition) {
  SemRef b = Var("b", DataType(kBooleanType));
  EXPECT_EQ(Golden(CompileIf(b, SemRef(), Stmt("yes"), SemRef(), Stmt("no"))),
            "IfEQI b, bool 0 -> L2\n"
            "CallByName str \"yes\", - -> -\n"
            "Jump -, - -> L1\n"
            "Label L2, - -> -\n"
            "CallByName str \"no\", - -> -\n"
            "Label L1, - -> -\n");
  SemRef head = BeginBlockIf();
  // With no condition there is nothing to test: the head comes back as the same object, still
  // empty, both blocks are dropped and error 72 is the one report.
  EXPECT_EQ(CompileIf(SemRef(), head, Stmt("yes"), SemRef(), Stmt("no")).Get(), head.Get());
  EXPECT_EQ(Golden(head), "");
  EXPECT_EQ(ErrorNumbers(), std::vector<int>{72});
}

// The hook call comes before the condition is tested, so it runs whether or not the block is
// entered.
TEST_F(FlowControlTest, DebugSwitchPutsTheHookInTheHead) {
  mContext.mOptions.mDebug = 1;
  SemRef b = Var("b", DataType(kBooleanType));
  EXPECT_EQ(Golden(CompileIf(b, SemRef(), Stmt("yes"), SemRef(), SemRef())),
            "CallIntrinsic i32 119, - -> -\n"
            "IfEQI b, bool 0 -> L1\n"
            "CallByName str \"yes\", - -> -\n"
            "Label L1, - -> -\n");
}

// BeginWhileLoop takes L1 for the exit and L2 for the top. Exit and Continue have to be compiled
// between it and CompileWhileLoop, while those labels are on the stacks. Continue jumps to L2 and
// so passes over the yield, intrinsic 118, which sits just before the closing jump.
TEST_F(FlowControlTest, WhileLoopTestsAtTheTopAndYields) {
  SemRef b = Var("b", DataType(kBooleanType));
  SemRef start = BeginWhileLoop(b);
  SemRef exit = CompileExit(kWhileLoop, SemRef());
  SemRef again = CompileContinue(kNoLoop, SemRef());
  SemRef body = AppendCode(AppendCode(Stmt("body"), exit), again);
  EXPECT_EQ(Golden(CompileWhileLoop(b, start, body)),
            "Label L2, - -> -\n"
            "IfEQI b, bool 0 -> L1\n"
            "CallByName str \"body\", - -> -\n"
            "Jump -, - -> L1\n"
            "Jump -, - -> L2\n"
            "CallIntrinsic i32 118, - -> -\n"
            "Jump -, - -> L2\n"
            "Label L1, - -> -\n");
  EXPECT_TRUE(Errors().empty());
}

// Both conditions end the loop when true: the top one jumps out to L1 on true, the bottom one
// jumps back to L2 on false. With a bottom condition that conditional jump closes the loop, so no
// plain Jump follows.
TEST_F(FlowControlTest, DoLoopWithBothConditionsAndWithoutBackgroundTasks) {
  mContext.mOptions.mBackgroundTasks = 0;
  SemRef top = Var("top", DataType(kBooleanType));
  SemRef bottom = Var("bottom", DataType(kBooleanType));
  SemRef start = BeginDoLoop(top);
  EXPECT_EQ(Golden(CompileDoLoop(top, start, Stmt("body"), bottom)),
            "Label L2, - -> -\n"
            "IfNEI top, bool 0 -> L1\n"
            "CallByName str \"body\", - -> -\n"
            "IfEQI bottom, bool 0 -> L2\n"
            "Label L1, - -> -\n");
  // Without conditions the loop closes with a plain jump to its top. The exit label L3 is still
  // placed, since an Exit in the body would need it. Numbering goes on from the first loop because
  // the counter is never reset between statements.
  start = BeginDoLoop(SemRef());
  EXPECT_EQ(Golden(CompileDoLoop(SemRef(), start, SemRef(), SemRef())),
            "Label L4, - -> -\n"
            "Jump -, - -> L4\n"
            "Label L3, - -> -\n");
}

// A test that reads plain numbers is made again after the increment, so a
// pass ends in one jump back to the body.
TEST_F(FlowControlTest, ForLoopWithConstantStepTestsOnEntryAndAfterEachIncrement) {
  // BeginForLoop takes L1 for the exit and L2 for Continue; L3 marks the entry test and L4 the
  // body. The loop leaves when the limit is less than the counter: i runs 1, 2, 3, the increment
  // makes it 4, 3 < 4 holds and control falls through to L1. The name after Next is matched
  // without regard to case, so "I" closes "i".
  SemRef i = Var("i", DataType(kSInt32Type));
  SemRef name = Ident("i");
  SemRef start = BeginForLoop(name, Int(1));
  SemRef code = CompileForNext(name, start, 0, Int(3), SemRef(), Stmt("body"), Ident("I"));
  EXPECT_EQ(Golden(code),
            "Move i32 1, - -> i\n"
            "Label L3, - -> -\n"
            "CmpLT i32 3, i -> t1\n"
            "IfNEI t1, bool 0 -> L1\n"
            "Label L4, - -> -\n"
            "CallByName str \"body\", - -> -\n"
            "CallIntrinsic i32 118, - -> -\n"
            "Label L2, - -> -\n"
            "Add i, i32 1 -> t2\n"
            "Move t2, - -> i\n"
            "CmpLT i32 3, i -> t3\n"
            "IfEQI t3, bool 0 -> L4\n"
            "Label L1, - -> -\n");
  EXPECT_TRUE(Errors().empty());
}

// An end value with code of its own is evaluated once a pass, at the top.
TEST_F(FlowControlTest, ForLoopWithAComputedEndTestsAtTheTop) {
  // Switching background tasks off drops the intrinsic 118 line and leaves only the loop's own
  // code to compare.
  mContext.mOptions.mBackgroundTasks = 0;
  SemRef i = Var("i", DataType(kSInt32Type));
  SemRef n = Var("n", DataType(kSInt32Type));
  SemRef name = Ident("i");
  SemRef start = BeginForLoop(name, Int(1));
  SemRef end;
  // The Add belongs to the end value, so copying the test below the increment would repeat that
  // code. The closing jump goes to L3 instead, and a body that changes n moves the limit: with n =
  // 2 the passes are 1, 2 and 3, unless the body writes n.
  ExprBinaryOperator(end, n, kOperatorAdd, Int(1));
  EXPECT_EQ(Golden(CompileForNext(name, start, 0, end, SemRef(), Stmt("body"), SemRef())),
            "Move i32 1, - -> i\n"
            "Label L3, - -> -\n"
            "Add n, i32 1 -> t1\n"
            "CmpLT t1, i -> t2\n"
            "IfNEI t2, bool 0 -> L1\n"
            "CallByName str \"body\", - -> -\n"
            "Label L2, - -> -\n"
            "Add i, i32 1 -> t3\n"
            "Move t3, - -> i\n"
            "Jump -, - -> L3\n"
            "Label L1, - -> -\n");
}

// The fourth-from-last argument pattern matters here: 1 selects DownTo, and a missing step then
// becomes -1. The compare swaps its operands, so the loop leaves when x is less than the limit:
// from 10 it runs down to 1 and stops at 0. The integer constants are converted to the counter's
// type, Real64, before use.
TEST_F(FlowControlTest, DownToAndNegativeStepsTestTheOtherWay) {
  mContext.mOptions.mBackgroundTasks = 0;
  SemRef x = Var("x", DataType(kReal64Type));
  SemRef name = Ident("x");
  SemRef start = BeginForLoop(name, Int(10));
  EXPECT_EQ(Golden(CompileForNext(name, start, 1, Int(1), SemRef(), SemRef(), SemRef())),
            "Move f64 1e+01, - -> x\n"
            "Label L3, - -> -\n"
            "CmpLT x, f64 1 -> t1\n"
            "IfNEI t1, bool 0 -> L1\n"
            "Label L4, - -> -\n"
            "Label L2, - -> -\n"
            "Add x, f64 -1 -> t2\n"
            "Move t2, - -> x\n"
            "CmpLT x, f64 1 -> t3\n"
            "IfEQI t3, bool 0 -> L4\n"
            "Label L1, - -> -\n");
  // A negative constant step reverses the test even without DownTo, here with the limit -1 on the
  // right.
  start = BeginForLoop(name, Int(0));
  std::string negative = Golden(CompileForNext(name, start, 0, Int(-1), Real(-0.5), SemRef(), SemRef()));
  EXPECT_NE(negative.find("CmpLT x, f64 -1 ->"), std::string::npos) << negative;
  // Negative zero carries a sign bit but is not less than zero, so the direction must come from a
  // comparison with zero and not from the sign; the test stays the upward one.
  start = BeginForLoop(name, Int(0));
  std::string negativeZero = Golden(CompileForNext(name, start, 0, Int(1), Real(-0.0), SemRef(), SemRef()));
  EXPECT_NE(negativeZero.find("CmpLT f64 1, x ->"), std::string::npos) << negativeZero;
}

// The sign of st is known only at run time, so it is tested on entry and again after each
// increment. The downward test stands once, at L4, and both places jump to it. With st = 4, i
// takes 1, 5, 9 and leaves at 13; with st = -1, the entry goes to L4, where 1 < 9 leaves without a
// pass. A zero step counts as upward.
TEST_F(FlowControlTest, ForLoopWithVariableStepDecidesTheDirectionEachPass) {
  mContext.mOptions.mBackgroundTasks = 0;
  SemRef i = Var("i", DataType(kSInt32Type));
  SemRef step = Var("st", DataType(kSInt32Type));
  SemRef name = Ident("i");
  SemRef start = BeginForLoop(name, Int(1));
  EXPECT_EQ(Golden(CompileForNext(name, start, 0, Int(9), step, Stmt("body"), SemRef())),
            "Move i32 1, - -> i\n"
            "Label L3, - -> -\n"
            "CmpLT st, i32 0 -> t1\n"
            "IfNEI t1, bool 0 -> L4\n"
            "CmpLT i32 9, i -> t2\n"
            "IfNEI t2, bool 0 -> L1\n"
            "Label L5, - -> -\n"
            "CallByName str \"body\", - -> -\n"
            "Label L2, - -> -\n"
            "Add i, st -> t3\n"
            "Move t3, - -> i\n"
            "CmpLT st, i32 0 -> t4\n"
            "IfNEI t4, bool 0 -> L4\n"
            "CmpLT i32 9, i -> t5\n"
            "IfEQI t5, bool 0 -> L5\n"
            "Jump -, - -> L1\n"
            "Label L4, - -> -\n"
            "CmpLT i, i32 9 -> t6\n"
            "IfEQI t6, bool 0 -> L5\n"
            "Label L1, - -> -\n");
}

TEST_F(FlowControlTest, ForLoopNameErrors) {
  Var("i", DataType(kSInt32Type));
  SemRef start = BeginForLoop(Ident("i"), Int(1));
  CompileForNext(Ident("i"), start, 0, Int(2), SemRef(), SemRef(), Ident("j"));
  // The report names the variable after Next first, then the loop's own counter.
  EXPECT_EQ(Errors(), (std::vector<ReportedError>{{47, {"j", "i"}}}));
  Errors().clear();
  start = BeginForLoop(Ident("nowhere"), Int(1));
  CompileForNext(Ident("nowhere"), start, 0, Int(2), SemRef(), SemRef(), SemRef());
  // One report per lookup, and none about the tests built on them.
  EXPECT_EQ(ErrorNumbers(), (std::vector<int>{11, 11, 11, 11}));
}

// One Exit or Continue statement with its expected outcome. An error of 0 means a jump to target
// is expected; otherwise error and arguments describe the single report and target is not read.
struct LoopJumpCase {
  const char* statement;
  bool exit;
  // kNoLoop stands for a statement without a loop word, which picks the innermost entry.
  int32_t kind;
  // Null when the statement names no loop variable.
  const char* name;
  int error;
  std::vector<std::string> arguments;
  int target;  // label jumped to when there is no error
};

// GoogleTest prints parameters through this operator, so a failing case shows its statement
// instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const LoopJumpCase& c) { return out << c.statement; }

class LoopJumpTest : public FlowControlTest, public ::testing::WithParamInterface<LoopJumpCase> {};

// Open: Function (exit L1), For i (L2 exit, L3 continue), Do (L4, L5),
// While (L6, L7), innermost last.
TEST_P(LoopJumpTest, FindsTheEnclosingLoopOfItsKind) {
  // The order of the pushes and Begin calls fixes the label numbers. The function pushes an exit
  // entry only, because there is nothing in it to continue; the loops put one entry on each stack.
  const LoopJumpCase& c = GetParam();
  mContext.mExitLabelStack.Push(kFunctionExit, QUORstring());
  mContext.mExitLabelStack.Push(kForLoop, QUORstring("i"));
  mContext.mContinueLabelStack.Push(kForLoop, QUORstring("i"));
  BeginDoLoop(SemRef());
  BeginWhileLoop(SemRef());
  SemRef name = c.name ? Ident(c.name) : SemRef();
  SemRef code = c.exit ? CompileExit(c.kind, name) : CompileContinue(c.kind, name);
  if (c.error == 0) {
    EXPECT_TRUE(Errors().empty()) << c.statement;
    EXPECT_EQ(Golden(code), "Jump -, - -> L" + std::to_string(c.target) + "\n") << c.statement;
  } else {
    EXPECT_EQ(Errors(), (std::vector<ReportedError>{{c.error, c.arguments}})) << c.statement;
    // A refused statement yields no code at all, so no jump to a label that does not exist can
    // follow from it.
    EXPECT_EQ(Golden(code), "") << c.statement;
  }
}

// Exit For skips the inner Do and While to reach L2, and Exit Function passes all three loops to
// L1. Naming the variable narrows the search: "I" matches the open loop over i, while "j" matches
// none and gives error 104 with the searched loop as an extra argument.
INSTANTIATE_TEST_SUITE_P(
    Statements, LoopJumpTest,
    ::testing::Values(LoopJumpCase{"Exit", true, kNoLoop, nullptr, 0, {}, 6},
                      LoopJumpCase{"Exit Do", true, kDoLoop, nullptr, 0, {}, 4},
                      LoopJumpCase{"Exit For", true, kForLoop, nullptr, 0, {}, 2},
                      LoopJumpCase{"Exit For I", true, kForLoop, "I", 0, {}, 2},
                      LoopJumpCase{"Exit Function", true, kFunctionExit, nullptr, 0, {}, 1},
                      LoopJumpCase{"Exit Sub", true, kSubExit, nullptr, 104, {"Exit"}, 0},
                      LoopJumpCase{"Exit For j", true, kForLoop, "j", 104, {"Exit", "For j"}, 0},
                      LoopJumpCase{"Continue", false, kNoLoop, nullptr, 0, {}, 7},
                      LoopJumpCase{"Continue For", false, kForLoop, nullptr, 0, {}, 3},
                      LoopJumpCase{"Continue While", false, kWhileLoop, nullptr, 0, {}, 7}));

// Error 103 is for an empty stack, where 104 above is for open entries of which none match.
// Continue While still gets 103 after the Push, since that fills only the exit stack. A plain Exit
// with no loop open leaves the Sub, and its label is L1 because the refused statements took none.
TEST_F(FlowControlTest, ExitAndContinueOutsideAnyLoop) {
  CompileExit(kSubExit, SemRef());
  CompileContinue(kNoLoop, SemRef());
  mContext.mExitLabelStack.Push(kSubExit, QUORstring());
  SemRef exit = CompileExit(kNoLoop, SemRef());
  CompileContinue(kWhileLoop, SemRef());
  EXPECT_EQ(ErrorNumbers(), (std::vector<int>{103, 103, 103}));
  EXPECT_EQ(Golden(exit), "Jump -, - -> L1\n");
}

// BeginSelectCase takes L1 for the end, and the clauses take their own labels for a failed test. A
// plain variable is compared directly, without a copy, hence "CmpEQ n" in the first line.
TEST_F(FlowControlTest, SelectCaseComparesTheSubjectAndEndsEachBlockAtTheEnd) {
  SemRef n = Var("n", DataType(kSInt32Type));
  SemRef head = BeginSelectCase(n);
  SemRef eq;
  SemRef first = CompileCaseClause(ExprBinaryOperator(eq, CurrentSelectCaseTemp(), kOperatorEqual, Int(1)),
                                   NewSemCode(DataType(kNoType)), Stmt("one"));
  SemRef low;
  SemRef high;
  SemRef lowTest = ExprBinaryOperator(low, CurrentSelectCaseTemp(), kOperatorGreaterEqual, Int(2));
  SemRef highTest = ExprBinaryOperator(high, CurrentSelectCaseTemp(), kOperatorLessEqual, Int(5));
  SemRef range;
  SemRef second = CompileCaseClause(ExprAnd(range, lowTest, highTest), NewSemCode(DataType(kNoType)), Stmt("few"));
  SemRef other = CompileCaseElse(NewSemCode(DataType(kNoType)), Stmt("many"));
  SemRef clauses = AppendCode(AppendCode(first, second), other);
  SemRef statement = CompileSelectCase(head, clauses);
  std::string text = Golden(statement);
  // Only the first four and last three lines are compared, 89 and 63 characters, which leaves open
  // how the And of the range test is laid out between them.
  EXPECT_EQ(text.substr(0, 89),
            "CmpEQ n, i32 1 -> t1\n"
            "IfEQI t1, bool 0 -> L2\n"
            "CallByName str \"one\", - -> -\n"
            "Jump -, - -> L1\n");
  EXPECT_EQ(text.substr(text.size() - 63),
            "CallByName str \"many\", - -> -\n"
            "Jump -, - -> L1\n"
            "Label L1, - -> -\n");
  size_t jumps = 0;
  for (size_t at = text.find("Jump -, - -> L1\n"); at != std::string::npos; at = text.find("Jump -, - -> L1\n", at + 1)) {
    ++jumps;
  }
  // One jump to the end per clause, Case Else included, although its jump lands on the very next
  // line.
  EXPECT_EQ(jumps, 3u);
  EXPECT_EQ(mContext.mSelectCaseTemps.size(), 0u);
  EXPECT_EQ(mContext.mStatementEnds.size(), 0u);
  EXPECT_TRUE(Errors().empty());
}

// The clauses read the subject again for each comparison, so a call must run once in the head and
// leave its result in a temporary. The subject handed to them then has no code of its own;
// otherwise "Next" would be called once per Case.
TEST_F(FlowControlTest, SelectSubjectWithCodeIsComputedOnceInTheHead) {
  SemRef call = NewSemCode(DataType(kSInt32Type));
  call->AddLine(CallByName, mContext.StringConstant(QUORstring("Next")), nilTacAddr, call->GetAddr());
  SemRef head = BeginSelectCase(call);
  SemRef subject = CurrentSelectCaseTemp();
  EXPECT_EQ(subject->Code(), nullptr);
  EXPECT_EQ(Golden(head), "CallByName str \"Next\", - -> t1\n");
  CompileSelectCase(head, SemRef());
}

// After Case Else the subject is withdrawn: asking for it reports error 90 and yields a value
// without a type. The second Case Else gives the other 90. The select still closes and clears its
// stack entry.
TEST_F(FlowControlTest, CaseAfterCaseElseAndSecondCaseElse) {
  SemRef n = Var("n", DataType(kSInt32Type));
  SemRef head = BeginSelectCase(n);
  CompileCaseElse(NewSemCode(DataType(kNoType)), SemRef());
  SemRef subject = CurrentSelectCaseTemp();
  EXPECT_EQ(subject->GetType().GetMainType(), kNoType);
  CompileCaseElse(NewSemCode(DataType(kNoType)), SemRef());
  CompileSelectCase(head, SemRef());
  EXPECT_EQ(ErrorNumbers(), (std::vector<int>{90, 90}));
  EXPECT_EQ(mContext.mSelectCaseTemps.size(), 0u);
}

// Subjects form a stack. Closing the inner select must bring the outer subject back, or the outer
// clauses that follow would compare the wrong variable.
TEST_F(FlowControlTest, NestedSelectsCompareTheirOwnSubjects) {
  SemRef outer = Var("outer", DataType(kSInt32Type));
  SemRef inner = Var("inner", DataType(kSInt32Type));
  SemRef outerHead = BeginSelectCase(outer);
  SemRef innerHead = BeginSelectCase(inner);
  EXPECT_EQ(CurrentSelectCaseTemp()->GetAddr(), inner->GetAddr());
  CompileSelectCase(innerHead, SemRef());
  EXPECT_EQ(CurrentSelectCaseTemp()->GetAddr(), outer->GetAddr());
  CompileSelectCase(outerHead, SemRef());
}

// A GoTo may come before its label, so whichever of the two is compiled first takes the number for
// the name, here L1, and the other looks it up regardless of case. NewLabel in between gets 2,
// which shows that named labels cannot collide with those made by loops and Ifs.
TEST_F(FlowControlTest, LabelsAndGoToShareOneNumberPerNameAndTheLabelCounter) {
  SemRef forward = CompileGoTo(Ident("Again"));
  TacAddr* own = NewLabel();
  SemRef place = CompileLabel(Ident("again"));
  SemRef back = CompileGoTo(Ident("AGAIN"));
  EXPECT_EQ(Golden(forward), "Jump -, - -> L1\n");
  EXPECT_EQ(Golden(place), "Label L1, - -> -\n");
  EXPECT_EQ(Golden(back), "Jump -, - -> L1\n");
  EXPECT_EQ(own->GetValue().uSInt32, 2);
}

// For i = 0 To n (Step step): a(i) = 1 and what more adds, the lines
// made; BackgroundTasks is off unless asked.
struct ElementLoopCase {
  const char* what;
  MainType counter;
  MainType element;
  // A step of 1 is passed as no step at all; other values become a constant Step.
  int32_t step;
  bool nextIndex;   // a(i + 1) instead of a(i)
  bool writesLimit;
  bool calls;
  bool yields;
  bool unchecked;  // the passes within the bounds are made
};

class ElementLoopTest : public FlowControlTest {
 protected:
  // The variables are declared anew on each call, so the caller must open a fresh scope around it.
  // The store comes first in the body, followed by the optional write to n and the optional call.
  std::string Loop(const ElementLoopCase& c) {
    mContext.mOptions.mBackgroundTasks = c.yields ? 1 : 0;
    Var("i", DataType(c.counter));
    SemRef n = Var("n", DataType(kSInt32Type));
    SemRef a = Var("a", DataType(c.element).MakeArray(1));
    SemRef start = BeginForLoop(Ident("i"), Int(0));
    SemRef body = NewSemCode(DataType(kNoType));
    SemRef index = ResolveVar("i");
    // The extra SemRef keeps hold of the old index as the operand while the result is written to
    // index.
    if (c.nextIndex) ExprBinaryOperator(index, SemRef(index), kOperatorAdd, Int(1));
    SemRef value = c.element == kStringType ? Str("x") : Int(1);
    StoreArrayElement(a, index, value, body);
    if (c.writesLimit) body->AddLine(Move, gIntZero, nilTacAddr, n->GetAddr());
    if (c.calls) body->Append(Stmt("other"));
    return Golden(CompileForNext(Ident("i"), start, 0, n, c.step == 1 ? SemRef() : Int(c.step), body, SemRef()));
  }
};

// The Peeks of a slot at offset from a table.
size_t SlotPeeks(const std::string& code, int32_t offset) {
  std::regex peek("Peek t\\d+, i32 " + std::to_string(offset) + " ->");
  return static_cast<size_t>(std::distance(std::sregex_iterator(code.begin(), code.end(), peek), std::sregex_iterator()));
}

// Unchecked passes rest on one look at the bound before the loop. A call or a yield can run code
// that changes the array or the limit, and a write to n moves the limit directly. With a(i + 1), a
// counter that ends at the upper bound would reach one past it, so a bound on i proves too little.
TEST_F(ElementLoopTest, OnlyABodyThatChangesNothingTheEntryReadsGetsUncheckedPasses) {
  const ElementLoopCase cases[] = {
      {"plain", kSInt32Type, kSInt32Type, 1, false, false, false, false, true},
      {"step 3", kSInt32Type, kUInt8Type, 3, false, false, false, false, true},
      {"counting down", kSInt32Type, kSInt32Type, -1, false, false, false, false, false},
      {"Int64 counter", kSInt64Type, kSInt32Type, 1, false, false, false, false, false},
      {"strings", kSInt32Type, kStringType, 1, false, false, false, false, false},
      {"other index", kSInt32Type, kSInt32Type, 1, true, false, false, false, false},
      {"limit written", kSInt32Type, kSInt32Type, 1, false, true, false, false, false},
      {"a call", kSInt32Type, kSInt32Type, 1, false, false, true, false, false},
      {"a yield", kSInt32Type, kSInt32Type, 1, false, false, false, true, false},
  };
  for (const ElementLoopCase& c : cases) {
    // A block scope per case lets i, n and a be declared again with other types.
    PushScope(new BlockScopeTable);
    std::string code = Loop(c);
    PopScope();
    // The checked loop stays as it was in every case; the entry reads the
    // bound once.
    EXPECT_EQ(SlotPeeks(code, kSlotSet), 1u) << c.what << "\n" << code;
    // The unchecked store appears beside the checked one, never in its place, since passes outside
    // the bounds still need the check.
    EXPECT_EQ(SlotPeeks(code, kSlotSetUnchecked), c.unchecked ? 1u : 0u) << c.what << "\n" << code;
    EXPECT_EQ(SlotPeeks(code, kSlotUBound), c.unchecked ? 1u : 0u) << c.what << "\n" << code;
  }
  EXPECT_TRUE(Errors().empty());
}

}  // namespace
