// Compile speed: a synthetic script of 20000 lines compiled and linked by
// the QVScript600 plug-in (Precompile in the stand-in host: mining,
// parsing, code generation and linking), against tcc compiling the same
// program written in C, in one run. tcc is looked up on the PATH and, when
// missing and this runs as root, installed; without it only the engine's
// time is printed.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

#include "bench/script/ScriptBenchHost.h"

extern char** environ;

namespace {

constexpr int kRoutines = 20;
constexpr int kBlocksPerRoutine = 200;  // five lines each
constexpr int kRuns = 7;

// One program in both languages, block for block: the same globals,
// routines, statements and calls.
struct Program {
  std::string script;
  std::string c;
  int scriptLines = 0;
};

void AddLine(std::string& text, int& lines, const std::string& line) {
  text += line + "\n";
  ++lines;
}

Program MakeProgram() {
  Program p;
  int cLines = 0;
  AddLine(p.script, p.scriptLines, "Dim a As Integer = 1");
  AddLine(p.script, p.scriptLines, "Dim b As Integer = 2");
  AddLine(p.c, cLines, "int a = 1;");
  AddLine(p.c, cLines, "int b = 2;");
  for (int r = 0; r < kRoutines; ++r) {
    std::string name = "S" + std::to_string(r);
    AddLine(p.script, p.scriptLines, "Sub " + name + "(i As Integer)");
    AddLine(p.c, cLines, "void " + name + "(int i) {");
    for (int k = 0; k < kBlocksPerRoutine; ++k) {
      std::string n = std::to_string(k + 3);
      AddLine(p.script, p.scriptLines, "a = a + i * " + n + " - b \\ 7");
      AddLine(p.script, p.scriptLines, "b = b Xor (a + " + n + ")");
      AddLine(p.script, p.scriptLines, "If a > b Then");
      AddLine(p.script, p.scriptLines, "a = a - b");
      AddLine(p.script, p.scriptLines, "End If");
      AddLine(p.c, cLines, "a = a + i * " + n + " - b / 7;");
      AddLine(p.c, cLines, "b = b ^ (a + " + n + ");");
      AddLine(p.c, cLines, "if (a > b) {");
      AddLine(p.c, cLines, "a = a - b;");
      AddLine(p.c, cLines, "}");
    }
    AddLine(p.script, p.scriptLines, "End Sub");
    AddLine(p.c, cLines, "}");
  }
  AddLine(p.c, cLines, "int main(void) {");
  for (int r = 0; r < kRoutines; ++r) {
    AddLine(p.script, p.scriptLines, "S" + std::to_string(r) + "(" + std::to_string(r) + ")");
    AddLine(p.c, cLines, "S" + std::to_string(r) + "(" + std::to_string(r) + ");");
  }
  AddLine(p.script, p.scriptLines, "Print Str(a)");
  AddLine(p.c, cLines, "return a; }");
  return p;
}

double Seconds(const std::function<void()>& work) {
  auto start = ScriptBenchHost::Clock::now();
  work();
  return SecondsBetween(start, ScriptBenchHost::Clock::now());
}

bool OnPath(const std::string& program) {
  return system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

bool FindOrInstallTcc() {
  if (OnPath("tcc")) return true;
  if (geteuid() != 0) return false;
  fprintf(stderr, "installing tcc...\n");
  if (system("apt-get install -y tcc >/dev/null 2>&1") != 0) return false;
  return OnPath("tcc");
}

// Runs the command and waits for it; false when it could not run or failed.
bool RunProgram(std::vector<std::string> arguments) {
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t pid;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status = 0;
  return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

int main() {
  Program program = MakeProgram();
  ScriptBenchHost host;

  double bestEngine = 1e30;
  for (int i = 0; i < kRuns; ++i) {
    host.SetSource(program.script);  // a new source is compiled afresh
    bestEngine = std::min(bestEngine, Seconds([&] { host.Call("Precompile()"); }));
    if (host.Failed()) {
      fprintf(stderr, "the script did not compile\n");
      return 1;
    }
  }
  double lines = program.scriptLines;
  printf("engine: %d lines in %.1f ms, %.2f us per line\n", program.scriptLines, bestEngine * 1e3,
         bestEngine * 1e6 / lines);

  if (!FindOrInstallTcc()) {
    printf("tcc: not found, no comparison\n");
    return 0;
  }
  std::string source = "/tmp/quor_compile_bench.c";
  std::string object = "/tmp/quor_compile_bench.o";
  std::ofstream(source) << program.c;
  double bestTcc = 1e30;
  for (int i = 0; i < kRuns; ++i) {
    bool compiled = true;
    bestTcc = std::min(bestTcc, Seconds([&] { compiled = RunProgram({"tcc", "-c", source, "-o", object}); }));
    if (!compiled) {
      printf("tcc: could not compile the C program, no comparison\n");
      return 0;
    }
  }
  remove(source.c_str());
  remove(object.c_str());
  printf("tcc:    %d lines in %.1f ms, %.2f us per line (process start included)\n", program.scriptLines,
         bestTcc * 1e3, bestTcc * 1e6 / lines);
  printf("engine / tcc per line: %.2f (target: at most 2)\n", bestEngine / bestTcc);
  return 0;
}
