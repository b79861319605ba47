// The parser driver and the parser's own actions: acceptance, syntax
// errors and their recovery, stack overflow, the stop check, pragmas,
// conditional directives, the main program's frame, and the values that
// Dim, Static, Const and typed For loops hand to the declaration actions.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "codegen/TacPrinter.h"
#include "declarations/MethodDeclaration.h"
#include "declarations/SymbolTable.h"
#include "declarations/SymbolUtilities.h"
#include "frontend/ConditionalDirectives.h"
#include "frontend/ParseFixture.h"
#include "frontend/Pragmas.h"
#include "statements/StatementsEntryPoints.h"
#include "frontend/TypeNames.h"
#include "support/AssertionCapture.h"

namespace {

using Errors = std::vector<ReportedError>;

// Temporaries are numbered across the process; the text names them "t:T".
std::string ProgramText(ParsedSource& parsed) {
  std::string text = PrintCodeList(*parsed.Context().mProgramCode->Code());
  return std::regex_replace(text, std::regex("t:[0-9A-F]{8}"), "t:T");
}

// Closed scopes can no longer be searched; their symbols are walked.
Symbol* FindSymbol(SymbolTable* table, const char* name) {
  for (uint32_t i = 0; i < table->SymbolCount(); ++i) {
    if (table->SymbolAt(i)->GetName().Compare(QUORstring(name)) == 0) return table->SymbolAt(i);
  }
  return nullptr;
}

SymbolTable* Scope(ParsedSource& parsed, uint32_t number) { return (*parsed.Context().mAllScopes)[number]; }

TEST(ParserTest, EmptySourceIsAcceptedAndFramesAnEmptyMainBody) {
  ParsedSource parsed("");
  EXPECT_EQ(parsed.result, 0);
  EXPECT_EQ(parsed.AllReports(), Errors{});
  EXPECT_EQ(ProgramText(parsed),
            "CallIntrinsic i32 1, - -> -\n"
            "CallByName str \"% initialize\", - -> -\n"
            "Label L1, - -> -\n"
            "CallByName str \"% finalize\", - -> -\n"
            "CallIntrinsic i32 2, - -> t:T\n"
            "MainBody t:T, - -> -\n");
}

// A Catch variable and a Finally block at the top level need stack slots
// for their handlers, which only a frame of the main body's own gives.
TEST(ParserTest, TopLevelHandlersGiveTheMainBodyAFrame) {
  ParsedSource parsed("Try\nCatch e\nFinally\nEnd Try\n");
  std::string text = ProgramText(parsed);
  int32_t frame = MainBodyFrameNumber();
  ASSERT_GT(frame, 0);
  EXPECT_EQ(text.substr(0, text.find('\n')),
            "FunctionEntry str \"% main\", i32 " + std::to_string(frame) + " -> -");
  std::smatch slot;
  ASSERT_TRUE(std::regex_search(text, slot, std::regex("TryHandler (s:[^,]*),")));
  EXPECT_EQ(Scope(parsed, static_cast<uint32_t>(frame))->SymbolAt(0)->mVariable.mStorageClass, kStackDataStorage);
}

TEST(ParserTest, SyntaxErrorsAreReportedAtTheirLineAndRecoveredInsideAStatementList) {
  struct Case {
    const char* source;
    int result;
    Errors errors;
  } cases[] = {
      // The second statement of a method body: the body and what follows go on.
      {"Sub F()\nExit\nExit )\nExit\nEnd Sub\nSub G()\nExit\nExit (\nEnd Sub\n", 0, {{1, 3}, {1, 8}}},
      // The first statement of a body, and a top-level statement, end the parse.
      {"Sub F()\nExit )\nEnd Sub\n", 1, {{1, 2}}},
      {"Exit )\nExit\n", 1, {{103, 1}, {1, 1}}},
      // Inside an If of a body whose first statement is complete: the If is
      // abandoned and the body's list takes over; a token that may close the
      // body (here the If's own End) ends the recovery there.
      {"Sub F()\nExit\nIf True Then\n)\nExit\nEnd Sub\nSub G()\nExit\nEnd Sub\n", 0, {{1, 4}}},
      {"Sub F()\nExit\nIf True Then\n)\nEnd If\nEnd Sub\n", 1, {{1, 4}}},
      // Bad tokens right after an error go without reports; three shifted
      // tokens later an error is reported again.
      {"Sub F()\nExit\nExit ) ) )\nExit\nExit\nExit )\nEnd Sub\n", 0, {{1, 3}, {1, 6}}},
      // Words no rule uses, and characters without a token of their own.
      {"Sub F()\nExit\nWith x\nExit\nNamespace\nExit\nExit ; \nEnd Sub\n", 0, {{1, 3}, {11, 3}, {1, 5}, {1, 7}}},
  };
  for (const Case& c : cases) {
    ParsedSource parsed(c.source);
    EXPECT_EQ(parsed.result, c.result) << c.source;
    EXPECT_EQ(parsed.Errors(), c.errors) << c.source;
  }
}

TEST(ParserTest, UnbuiltConstructsKeepTheScopesBalanced) {
  ParsedSource parsed(
      "Class C\nSub M(a As Integer)\nExit\nFor i As Integer = 1 To 2\nNext\nEnd Sub\nEnd Class\n"
      "Interface I\nSub S(x As Integer)\nEnd Interface\n"
      "Module M\nProperty P As Integer\nGet\nReturn 1\nEnd Get\nEnd Property\nEnd Module\n");
  EXPECT_EQ(parsed.result, 0);
  // Every block of the source is built now.
  EXPECT_EQ(parsed.Errors(), Errors{});
  EXPECT_EQ(parsed.Context().mSymbols, Scope(parsed, 0));
}

TEST(ParserTest, NestingBeyondTheStackReportsOverflow) {
  auto nested = [](int depth) {
    return "Dim x As Integer\nx = " + std::string(depth, '(') + "1" + std::string(depth, ')') + "\n";
  };
  int deepest = 0;
  for (int depth = 150; depth < 400; ++depth) {
    ParsedSource parsed(nested(depth));
    if (parsed.result == 2) {
      EXPECT_EQ(parsed.Errors(), (Errors{{5, 2}}));
      break;
    }
    EXPECT_EQ(parsed.Errors(), Errors{});
    deepest = depth;
  }
  EXPECT_GT(deepest, 150);
  EXPECT_LT(deepest, 399);
}

TEST(ParserTest, WithoutAListenerTheFirstStopCheckAfterAnErrorEndsTheParse) {
  ParsedSource parsed("Sub F()\nExit\nExit )\nExit\nExit\nEnd Sub\n", false);
  EXPECT_EQ(parsed.result, 1);
  EXPECT_TRUE(parsed.Context().mHadError);
}

namespace {

// Answers true from the given line on, and keeps every question.
class StoppingListener : public CompileErrorListener {
 public:
  bool ShouldStop(int32_t currentLine, int32_t lineCount) override {
    questions.push_back({currentLine, lineCount});
    return currentLine >= stopAtLine;
  }
  int32_t stopAtLine = 0;
  std::vector<std::pair<int32_t, int32_t>> questions;
};

StoppingListener sStoppingListener;

}  // namespace

// The checks after expressions and statements ask the listener with the
// current line and the text's line count; its first true ends the parse.
TEST(ParserTest, AListenerThatAnswersStopEndsTheParseAtThatQuestion) {
  sStoppingListener = StoppingListener();
  sStoppingListener.stopAtLine = 2;
  ParsedSource parsed("Dim a As Integer\na = 1 + 2\na = a * 3\nPrint Str(a)\n", true,
                      [](SrcContext& context) { context.mErrorListener = &sStoppingListener; });
  EXPECT_EQ(parsed.result, 1);
  const auto& questions = sStoppingListener.questions;
  ASSERT_GT(questions.size(), 2u);
  for (size_t i = 0; i < questions.size(); ++i) {
    EXPECT_EQ(questions[i].first < 2, i + 1 < questions.size()) << i;
    EXPECT_EQ(questions[i].second, 4) << i;
  }
  EXPECT_EQ(questions.back().first, 2);
}

TEST(ParserTest, PragmasSetTheSwitchesCaseBlind) {
  struct Case {
    const char* source;
    uint8_t PragmaOptions::*field;
    int expected;
  } cases[] = {
      {"#pragma debug True\n", &PragmaOptions::mDebug, 1},
      {"#pragma BoundsChecking\n", &PragmaOptions::mBoundsChecking, 0},
      {"#pragma BoundsChecking True\n", &PragmaOptions::mBoundsChecking, 1},
      {"#pragma disableBackgroundTasks\n", &PragmaOptions::mBackgroundTasks, 0},
      {"#pragma NilObjectChecking False\n", &PragmaOptions::mNilObjectChecking, 0},
      {"#pragma StackOverflowChecking Yes\n", &PragmaOptions::mStackOverflowChecking, 1},
      {"#pragma disableAutoWaitCursor\n", &PragmaOptions::mAutoWaitCursorDisabled, 1},
      {"#pragma LockRefCountedParameters\n", &PragmaOptions::mLockRefCountedParameters, 0},
      {"#pragma ProfileCode True\n#pragma Debug True\n", &PragmaOptions::mProfileCode, 1},
      {"#pragma ProfileCode True\n#pragma Debug False\n", &PragmaOptions::mProfileCode, 0},
      {"#pragma BindingPart x, \"a\", \"b\"\n#pragma Deprecated y, z, \"c\"\n", &PragmaOptions::mBoundsChecking, 1},
  };
  for (const Case& c : cases) {
    ParsedSource parsed(c.source);
    EXPECT_EQ(parsed.AllReports(), Errors{}) << c.source;
    EXPECT_EQ(parsed.Context().mOptions.*c.field, c.expected) << c.source;
  }
}

TEST(ParserTest, OnlyTheExactWordStdCallSelectsThatConvention) {
  struct Case {
    const char* value;
    int convention;
  } cases[] = {{"StdCall", 1}, {"stdcall", 0}, {"CDecl", 0}, {"True", 0}, {"", 0}};
  for (const Case& c : cases) {
    ParsedSource parsed(std::string("#pragma X86CallingConvention ") + c.value + "\n");
    EXPECT_EQ(parsed.Context().mOptions.mCallingConvention, c.convention) << c.value;
  }
}

TEST(ParserTest, AnUnknownPragmaIsReportedAndChangesNothing) {
  ParsedSource parsed("Exit\n#pragma Bogus True\n");
  EXPECT_EQ(parsed.Errors(), (Errors{{103, 1}, {87, 2}}));
  EXPECT_EQ(parsed.Context().mOptions.mDebug, 0);
}

TEST(ParserTest, TheOptionStackSavesRestoresAndResets) {
  ParsedSource parsed("");
  SrcContext& context = parsed.Context();
  BeginParse(&context);
  context.mOptions.mDebug = 1;
  ResetOptions();  // nothing saved: nothing changes
  EXPECT_EQ(context.mOptions.mDebug, 1);
  PushOptions();
  context.mOptions.mDebug = 0;
  context.mOptions.mCallingConvention = 1;
  ResetOptions();
  EXPECT_EQ(context.mOptions.mDebug, 1);
  EXPECT_EQ(context.mOptions.mCallingConvention, 0);
  EXPECT_EQ(context.mOptionStack.size(), 1u);
  context.mOptions.mBoundsChecking = 0;
  PopOptions();
  EXPECT_EQ(context.mOptions.mBoundsChecking, 1);
  EXPECT_EQ(context.mOptionStack.size(), 0u);
}

TEST(ParserTest, DebugSwitchPutsOneHookBeforeEachStatementAtItsFirstLine) {
  ParsedSource parsed("#pragma Debug True\nDim a As Integer\n\nExit\n");
  CodeIterator lines(parsed.Context().mProgramCode->Code());
  std::vector<uint32_t> hookLines;
  while (lines.Next()) {
    if (lines.Current()->op == CallIntrinsic && lines.Current()->opA->GetValue().uSInt32 == 119) {
      hookLines.push_back(lines.Current()->sourceLine);
    }
  }
  EXPECT_EQ(hookLines, (std::vector<uint32_t>{1, 3}));
}

// Which of the names a to e the compiled branches declared.
std::string DeclaredNames(ParsedSource& parsed) {
  std::string names;
  for (const char* name : {"a", "b", "c", "d", "e"}) {
    if (FindSymbol(Scope(parsed, 0), name) != nullptr) names += name;
  }
  return names;
}

TEST(ParserTest, DirectivesCompileOnlyTheBranchesTaken) {
  struct Case {
    const char* source;
    const char* declared;
    Errors errors;
  } cases[] = {
      {"#if True\nDim a As Integer\n#else\nDim b As Integer\n)(\n#endif\nDim c As Integer\n", "ac", {}},
      {"#if False\nDim a As Integer\n)(\n#else\nDim b As Integer\n#endif\n", "b", {}},
      {"#if False\nDim a As Integer\n#ElseIf True\nDim b As Integer\n#ElseIf True\nDim c As Integer\n"
       "#else\nDim d As Integer\n#endif\nDim e As Integer\n",
       "be", {}},
      {"#if False\n#if True\nDim a As Integer\n#else\nDim b As Integer\n#endif\nDim c As Integer\n#endif\n"
       "Dim d As Integer\n",
       "d", {}},
      {"#if 1\nDim a As Integer\n#else\nDim b As Integer\n#endif\n", "a", {{45, 1}}},
      {"Dim a As Integer\n#else\nDim b As Integer\n", "ab", {{43, 2}}},
      {"Dim a As Integer\n#ElseIf True\n", "a", {{43, 2}}},
      {"Dim a As Integer\n#endif\n", "a", {{44, 2}}},
  };
  for (const Case& c : cases) {
    ParsedSource parsed(c.source);
    EXPECT_EQ(parsed.result, 0) << c.source;
    EXPECT_EQ(DeclaredNames(parsed), c.declared) << c.source;
    EXPECT_EQ(parsed.Errors(), c.errors) << c.source;
    EXPECT_EQ(parsed.Context().mIfTaken.size(), 0u) << c.source;
  }
}

TEST(ParserTest, AStatementAfterABlockConditionWithoutThenIsReported) {
  ParsedSource parsed("");
  BeginParse(&parsed.Context());
  StartScanning("");
  SemRef result = CompileIfDirective(NewSemValue(gTrue), NewSemCode(DataType(kNoType)));
  EXPECT_EQ(parsed.Errors(), (Errors{{86, 1}}));
  ASSERT_TRUE(result);
  EXPECT_EQ(parsed.Context().mIfDepth, 0u);
}

TEST(ParserTest, OneLineDirectivesCompileOrDropTheirStatement) {
  // A compiled Exit outside any loop is reported at its line.
  ParsedSource parsed("#if True Then Exit\n#if False Then Exit\n#if 1 Then Exit\n");
  EXPECT_EQ(parsed.AllReports(), (Errors{{103, 1}, {45, 3}}));
  EXPECT_EQ(parsed.Context().mIfDepth, 0u);
}

TEST(ParserTest, DimDeclaresEachNameWithItsTypeAndBounds) {
  ParsedSource parsed("Dim a, b(3), c() As Integer, s As String\nDim Each As Double\nDim t(2, 3) As Boolean\n");
  EXPECT_EQ(parsed.result, 0);
  SymbolTable* global = Scope(parsed, 0);
  struct Case {
    const char* name;
    MainType type;
    int dimensions;
  } cases[] = {{"a", kSInt32Type, 0},  {"b", kSInt32Type, 1},     {"c", kSInt32Type, 1},
               {"s", kStringType, 0},  {"bogus", kReal64Type, 0}, {"t", kBooleanType, 2}};
  for (const Case& c : cases) {
    Symbol* symbol = FindSymbol(global, c.name);
    ASSERT_NE(symbol, nullptr) << c.name;
    EXPECT_EQ(symbol->mVariable.mType.GetDimensions(), c.dimensions) << c.name;
    DataType element = c.dimensions ? symbol->mVariable.mType.GetElementDataType() : symbol->mVariable.mType;
    EXPECT_EQ(element.GetMainType(), c.type) << c.name;
    EXPECT_EQ(symbol->mVariable.mStorageClass, kGlobalDataStorage) << c.name;
  }
  EXPECT_EQ(parsed.Errors(), (Errors{{62, 2}}));
}

TEST(ParserTest, DeclarationsLandInTheScopeOfTheirMethodBlockOrLoop) {
  ParsedSource parsed(
      "Sub F()\nDim x As Double\nStatic n As Integer\nWhile True\nDim y As String\nWend\nEnd Sub\n"
      "For i As Integer = 1 To 3\nNext\nDim i As Double\n");
  EXPECT_EQ(parsed.result, 0);
  EXPECT_EQ(parsed.Errors(), Errors{});
  SymbolTable* method = Scope(parsed, 1);
  Symbol* x = FindSymbol(method, "x");
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(x->mVariable.mType.GetMainType(), kReal64Type);
  EXPECT_EQ(x->mVariable.mStorageClass, kStackDataStorage);
  Symbol* n = FindSymbol(method, "n");
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n->mVariable.mStorageClass, kGlobalDataStorage);
  EXPECT_STREQ(n->mVariable.GetName().CString(), "F.n");
  EXPECT_EQ(FindSymbol(method, "y"), nullptr);  // a block variable, hoisted under a hidden name
  Symbol* y = FindSymbol(Scope(parsed, 2), "y");
  ASSERT_NE(y, nullptr);
  EXPECT_EQ(y->mVariable.mType.GetMainType(), kStringType);
  Symbol* i = FindSymbol(Scope(parsed, 3), "i");  // the For statement's own scope
  ASSERT_NE(i, nullptr);
  EXPECT_EQ(i->mVariable.mType.GetMainType(), kSInt32Type);
  Symbol* global = FindSymbol(Scope(parsed, 0), "i");
  ASSERT_NE(global, nullptr);
  EXPECT_EQ(global->mVariable.mType.GetMainType(), kReal64Type);
}

TEST(ParserTest, ConstInsideAMethodDeclaresALocalConstant) {
  ParsedSource parsed("");
  SrcContext& context = parsed.Context();
  BeginParse(&context);
  MethodDeclaration* method = new MethodDeclaration;
  method->Lock();
  context.blocks.Push(method);
  StartScanning("Const limit = 10\nConst bad = x\nDim limit As Integer\n");
  PushScope(new MethodScopeTable(QUORstring("F")));
  ASSERT_EQ(yyparse(), 0);
  ConstantDeclaration* limit = context.mSymbols->FindConstant(QUORstring("LIMIT"));
  ASSERT_NE(limit, nullptr);
  EXPECT_EQ(limit->GetValue().uSInt32, 10);
  EXPECT_EQ(limit->GetType().GetMainType(), kSInt32Type);
  PopScope();
  context.blocks.Pop(method);
  method->Unlock();
}

TEST(ParserTest, ObjectAndClassTypeNamesCarryTheLineOfTheirUse) {
  ParsedSource parsed("");
  BeginParse(&parsed.Context());
  StartScanning("Object\n\nClass\n");
  NextToken();
  SemRef first = BuiltInTypeKeyword(kObjectKeyword);
  NextToken();
  NextToken();
  SemRef second = BuiltInTypeKeyword(kObjectKeyword);
  SemRef classType = BuiltInTypeKeyword(kClassKeyword);
  EXPECT_EQ(first->Range().startLine, 0u);
  EXPECT_EQ(second->Range().startLine, 2u);
  EXPECT_EQ(second->GetType().GetMainType(), kObjectType);
  EXPECT_EQ(classType->GetType().GetMainType(), kClassType);
  EXPECT_STREQ(classType->toString().CString(), "Class");
}

TEST(ParserTest, UnknownTypeNamesAreReportedAtTheName) {
  ParsedSource parsed("Dim a As Integer\nDim b As Widget\n");
  EXPECT_EQ(parsed.Errors(), (Errors{{63, 2}}));
  Symbol* b = FindSymbol(Scope(parsed, 0), "b");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->mVariable.mType.GetMainType(), kNamedType);
}

}  // namespace

// A call's code takes the line where its arguments close, also when the
// token after it comes from a joined line: it is compiled before that
// token is read.
TEST(ParserTest, ACallBeforeAJoinedLineKeepsItsOwnLine) {
  ParsedSource parsed(
      "Function F(n As Integer) As Integer\n"
      "End Function\n"
      "Dim a As Integer = F(1) _\n"
      "  + F(2) _\n"
      "  + 3\n");
  CodeIterator code(parsed.Context().mProgramCode->Code());
  std::vector<uint32_t> callLines;
  while (code.Next()) {
    // The calls of F give a result; the program's own entries do not.
    const TacLine* line = code.Current();
    if (line->op == CallByName && line->result != nilTacAddr) callLines.push_back(line->sourceLine);
  }
  EXPECT_EQ(callLines, (std::vector<uint32_t>{2, 3})) << ProgramText(parsed);
}
