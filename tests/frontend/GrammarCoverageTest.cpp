// Every rule of the grammar is reduced by the programs of the corpus
// (grammar/*.qvs), each of which parses. The traced build of the parser
// reports each reduction through its trace, which is counted here.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "frontend/ParseFixture.h"
#include "support/AssertionCapture.h"

extern int yydebug;
int GrammarRuleCount();
int GrammarRuleLine(int rule);
const char* GrammarRuleName(int rule);

namespace {

std::vector<int>& Reductions() {
  static std::vector<int> counts(GrammarRuleCount() + 1, 0);
  return counts;
}

}  // namespace

// The parser's trace: only the reductions are counted, nothing is printed.
int ReductionTrace(FILE*, const char* format, ...) {
  static const char kReducing[] = "Reducing stack by rule ";
  if (std::strncmp(format, kReducing, sizeof(kReducing) - 1) != 0) return 0;
  va_list args;
  va_start(args, format);
  int rule = va_arg(args, int);
  va_end(args);
  if (rule >= 0 && rule < static_cast<int>(Reductions().size())) ++Reductions()[rule];
  return 0;
}

namespace {

std::string ReadCorpusFile(const char* name) {
  std::ifstream in(std::string("grammar/") + name);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(GrammarCoverageTest, TheCorpusParsesAndReducesEveryRule) {
  yydebug = 1;
  struct Program {
    const char* file;
    std::vector<ReportedError> syntaxErrors;
  } corpus[] = {
      {"statements.qvs", {}},
      {"control.qvs", {}},
      {"definitions.qvs", {}},
      {"recovery.qvs", {{kErrorSyntax, 4}}},
      {"empty.qvs", {}},
  };
  for (const Program& program : corpus) {
    std::string text = ReadCorpusFile(program.file);
    ASSERT_FALSE(text.empty()) << program.file;
    ParsedSource parsed(text);
    EXPECT_EQ(parsed.result, 0) << program.file;
    std::vector<ReportedError> syntaxErrors;
    for (const ReportedError& e : parsed.AllReports()) {
      if (e.code == kErrorSyntax || e.code == kErrorParserStackOverflow) syntaxErrors.push_back(e);
    }
    EXPECT_EQ(syntaxErrors, program.syntaxErrors) << program.file;
  }
  yydebug = 0;
  // No source reaches the enum member value after a plain "=": the scanner
  // turns the first "=" after a line's leading name into the assignment.
  std::vector<std::string> unreachable{"EnumMemberValue"};
  std::vector<std::string> missed;
  for (int rule = 1; rule <= GrammarRuleCount(); ++rule) {
    if (Reductions()[rule] == 0) {
      std::string name = GrammarRuleName(rule);
      if (name != unreachable[0]) {
        ADD_FAILURE() << "rule " << rule << " (" << name << ", grammar line " << GrammarRuleLine(rule)
                      << ") is never reduced";
      }
      missed.push_back(name);
    }
  }
  EXPECT_EQ(missed, unreachable);
}

}  // namespace
