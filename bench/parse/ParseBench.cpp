// Lines per second of the front end on a synthetic program of 100000 lines
// (declarations, expressions, nested blocks inside methods and at the top
// level): the declaration miner's pass with the resolution of what it
// mined, then the parser's, as a compile runs them, each made afresh
// several times. Prints the best rate of both together and of the parse
// alone.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "declarations/ModuleDeclaration.h"
#include "frontend/CompileErrorReport.h"
#include "frontend/DeclarationResolution.h"
#include "frontend/Miner.h"
#include "frontend/ParseStart.h"
#include "frontend/Parser.h"
#include "frontend/Scanner.h"
#include "frontend/SrcContext.h"

namespace {

constexpr int kLines = 100000;
// Best of several runs, as the other benches take, so that one run slowed by
// the machine or by first-touch page faults does not stand for the rate.
constexpr int kRuns = 5;

const char* const kBlock[] = {
    "Sub Work#(a As Integer, b As Double)",
    "Dim x As Integer = 1 + 2 * 3",
    "Dim s As String = \"text\", t(10) As Double",
    "Const k = 10",
    "For i As Integer = 1 To 10 Step 2",
    "If i > 5 And i < 9 Then",
    "x = x + i * (2 - 1)",
    "ElseIf i = 3 Then",
    "s = s + \"a\"",
    "Else",
    "While a < 10",
    "a = a + 1",
    "Wend",
    "End If",
    "Next",
    "Return",
    "End Sub",
    "Dim g# As Integer = 5 * 7 - 2",
    "g# = g# + 1",
    "Select Case g#",
    "Case 1, 2 To 4",
    "g# = g# - 1",
    "Case Else",
    "Do Until g# > 3",
    "Loop",
    "End Select",
};
constexpr int kBlockLines = sizeof(kBlock) / sizeof(kBlock[0]);

std::string SyntheticProgram() {
  std::string text;
  int lines = 0;
  for (int n = 0; lines + kBlockLines <= kLines; ++n) {
    for (const char* line : kBlock) {
      std::string row(line);
      for (size_t at = row.find('#'); at != std::string::npos; at = row.find('#')) row.replace(at, 1, std::to_string(n));
      text += row + "\n";
      ++lines;
    }
  }
  for (; lines < kLines; ++lines) text += "g0 = g0 + 1\n";
  return text;
}

// Counts every report and never stops the parse: a rate measured over
// error reporting is not a parse rate, so the count is printed.
class CountingListener : public CompileErrorListener {
 public:
  bool Report(const CompileErrorRecord& record) override {
    if (mReports++ == 0) mFirst = record.code, mFirstLine = record.range.startLine;
    return true;
  }
  int mReports = 0;
  int mFirst = 0;
  int mFirstLine = 0;
};

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// One mining and parse of the program, as a compile runs them.
struct PassTimes {
  double mining = 0;
  double parsing = 0;
  int result = 0;
};

PassTimes MineAndParse(const std::string& program, CountingListener& listener) {
  PassTimes times;
  auto start = std::chrono::steady_clock::now();
  bool failed = false;
  ModuleDeclaration* module = MineDeclarations(program.c_str(), &failed);
  ResolveDeclarations(module);
  times.mining = Seconds(start);

  module->Lock();
  SrcContext* context = new SrcContext;
  BeginParse(context);
  context->mErrorListener = &listener;
  context->blocks.Push(module);
  auto parseStart = std::chrono::steady_clock::now();
  StartScanning(program.c_str());
  times.result = yyparse();
  times.parsing = Seconds(parseStart);
  context->blocks.Pop(module);
  delete context;
  module->Unlock();
  return times;
}

}  // namespace

int main() {
  std::string program = SyntheticProgram();
  CountingListener listener;
  double bestBoth = 1e30;
  double bestParsing = 1e30;
  int result = 0;
  for (int run = 0; run < kRuns; ++run) {
    PassTimes times = MineAndParse(program, listener);
    bestBoth = std::min(bestBoth, times.mining + times.parsing);
    bestParsing = std::min(bestParsing, times.parsing);
    result |= times.result;
  }

  std::printf("parse result %d over %d lines, best of %d runs\n", result, kLines, kRuns);
  if (listener.mReports != 0) {
    std::printf("WARNING: %d compile errors reported (first: error %d at line %d); the rates include reporting\n",
                listener.mReports, listener.mFirst, listener.mFirstLine);
  }
  std::printf("mining and parsing: %.0f lines per second\n", kLines / bestBoth);
  std::printf("parsing alone:      %.0f lines per second\n", kLines / bestParsing);
  return result;
}
