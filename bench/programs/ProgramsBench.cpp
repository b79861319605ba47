// Small programs run by the script engine and by its peers (Lua 5.4,
// LuaJIT, the Gambas scripter, C from gcc -O2) in one run. Each program
// prints a result that every language must agree on; the table shows each
// peer's time as a ratio to ours (above 1: ours is faster). Ours is timed
// through the plug-in's Precompile() and Run(), so the run excludes the
// compile, which has its own column; a peer's time is its process time
// less that of an empty program in the same language. Ours runs twice:
// with the default pragmas and with BackgroundTasks off.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "standin/host/Host.h"

namespace {

constexpr int kRuns = 5;
const char* const kPrograms[] = {"fib", "sieve", "floats", "strings", "arrays"};
const char kNoBackgroundTasks[] = "#pragma BackgroundTasks False\n";

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string ProgramPath(const std::string& name, const char* extension) {
  return std::string(BENCH_PROGRAMS_DIR "/") + name + extension;
}

// A measured run: what it printed and its best time.
struct Timing {
  std::string output;
  double seconds = 0;
};

// --- Ours -----------------------------------------------------------------

struct ScriptRun {
  std::string output;
  bool failed = false;
};
ScriptRun gScriptRun;

void OnPrint(void*, QUORstringRecord* message) {
  gScriptRun.output += standin::Host::StringBytes(message) + "\n";
}
void OnCompilerError(void*, int32_t line, int32_t number, QUORstringRecord*) {
  std::fprintf(stderr, "  compile error %d on line %d\n", number, line + 1);
  gScriptRun.failed = true;
}
void OnRuntimeError(void*, int32_t, void*) {
  std::fprintf(stderr, "  run-time error\n");
  gScriptRun.failed = true;
}

struct OurTiming {
  Timing run;
  double compileSeconds = 0;
};

class Engine {
 public:
  bool Load() {
    if (mHost.LoadPlugin(QVSCRIPT_PLUGIN)) return true;
    std::fprintf(stderr, "%s\n", mHost.LastError().c_str());
    return false;
  }

  std::optional<OurTiming> Measure(const std::string& source) {
    void* script = mHost.NewInstance("QvScript");
    mHost.AttachEventHandler(script, "Print", AsPluginCode(&OnPrint));
    mHost.AttachEventHandler(script, "CompilerError", AsPluginCode(&OnCompilerError));
    mHost.AttachEventHandler(script, "RuntimeError", AsPluginCode(&OnRuntimeError));
    QUORstringRecord* text = mHost.BuildString(source);
    mHost.WriteProperty(script, "Source", reinterpret_cast<uint32_t>(text));
    mHost.UnlockString(text);
    gScriptRun = ScriptRun{};
    OurTiming timing;
    Clock::time_point start = Clock::now();
    Call(script, "Precompile()");
    timing.compileSeconds = SecondsSince(start);
    timing.run.seconds = 1e30;
    for (int i = 0; i < kRuns && !gScriptRun.failed; ++i) {
      gScriptRun.output.clear();
      start = Clock::now();
      Call(script, "Run()");
      timing.run.seconds = std::min(timing.run.seconds, SecondsSince(start));
    }
    timing.run.output = gScriptRun.output;
    mHost.UnlockObject(script);
    if (gScriptRun.failed) return std::nullopt;
    return timing;
  }

 private:
  void Call(void* script, const char* method) {
    standin::Host::Call(mHost.FindMethod("QvScript", method)->function, script);
  }

  standin::Host mHost;
};

// --- Peers ----------------------------------------------------------------

struct Peer {
  const char* title;
  const char* tool;        // the command that must be on PATH
  const char* package;     // the Debian package that brings it
  const char* extension;   // of its program files
  std::string (*command)(const Peer&, const std::string& program);
  bool available = false;
};

std::string gWorkDir;

std::string Interpret(const Peer& peer, const std::string& program) {
  return std::string(peer.tool) + " " + program;
}

// C programs are compiled first (32-bit, as our code runs); the command is
// the binary, or empty when the compile failed.
std::string CompileC(const Peer&, const std::string& program) {
  std::string binary = gWorkDir + "/" + std::filesystem::path(program).stem().string();
  std::string compile = "gcc -O2 -m32 -o " + binary + " " + program + " -lm";
  return std::system(compile.c_str()) == 0 ? binary : std::string();
}

std::vector<Peer> gPeers = {
    {"lua5.4", "lua5.4", "lua5.4", ".lua", Interpret},
    {"luajit", "luajit", "luajit", ".lua", Interpret},
    {"gambas", "gbs3", "gambas3-scripter", ".gambas", Interpret},
    {"gcc -O2", "gcc", "gcc", ".c", CompileC},
};

bool OnPath(const char* tool) {
  return std::system(("command -v " + std::string(tool) + " >/dev/null 2>&1").c_str()) == 0;
}

void InstallMissingPeers() {
  std::string missing;
  for (const Peer& peer : gPeers)
    if (!OnPath(peer.tool)) missing += std::string(" ") + peer.package;
  if (missing.empty()) return;
  if (geteuid() == 0) {
    std::printf("installing%s\n", missing.c_str());
    std::fflush(stdout);
    std::system(("apt-get install -y -q" + missing + " >/dev/null").c_str());
  } else {
    std::printf("peers missing; install them with: sudo apt-get install -y%s\n", missing.c_str());
  }
}

// The scripter wants a Main once a file declares routines, as fib does.
std::string EmptyProgram(const std::string& extension) {
  if (extension == ".c") return "int main(void) { return 0; }\n";
  if (extension == ".gambas") return "Public Sub Main()\nEnd\n";
  return "";
}

std::string EmptyProgramPath(const Peer& peer) { return gWorkDir + "/empty" + peer.extension; }

// One timed run of a command; no value when it could not run or failed.
std::optional<Timing> RunOnce(const std::string& command) {
  Clock::time_point start = Clock::now();
  FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
  if (!pipe) return std::nullopt;
  Timing timing;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) timing.output.append(buffer, n);
  if (pclose(pipe) != 0) return std::nullopt;
  timing.seconds = SecondsSince(start);
  return timing;
}

// The best of the runs of a program less the best of the empty program's
// runs made between them: a startup taken once, minutes earlier, can be
// off by more than a short program's whole time on a loaded machine.
std::optional<Timing> MeasurePeer(const Peer& peer, const std::string& program) {
  std::string command = peer.command(peer, program);
  std::string empty = peer.command(peer, EmptyProgramPath(peer));
  if (command.empty() || empty.empty()) return std::nullopt;
  Timing best;
  best.seconds = 1e30;
  double startup = 1e30;
  for (int i = 0; i < kRuns; ++i) {
    std::optional<Timing> base = RunOnce(empty);
    std::optional<Timing> run = RunOnce(command);
    if (!base || !run) return std::nullopt;
    startup = std::min(startup, base->seconds);
    best.seconds = std::min(best.seconds, run->seconds);
    best.output = run->output;
  }
  best.seconds = std::max(best.seconds - startup, 1e-6);
  return best;
}

// Which peers run here; each gets its empty program for the startup runs.
void FindPeers() {
  for (Peer& peer : gPeers) {
    peer.available = OnPath(peer.tool);
    if (!peer.available) continue;
    std::ofstream(EmptyProgramPath(peer)) << EmptyProgram(peer.extension);
    peer.available = RunOnce(peer.command(peer, EmptyProgramPath(peer))).has_value();
  }
}

// --- Tables ---------------------------------------------------------------

struct Row {
  std::string program;
  std::optional<OurTiming> ours[2];  // default pragmas, BackgroundTasks False
  std::optional<Timing> peers[4];
};

std::string RatioCell(const std::optional<Timing>& peer, const std::optional<OurTiming>& ours) {
  if (!peer) return "-";
  if (!ours) return "(ours failed)";
  if (peer->output != ours->run.output) return "WRONG";
  char text[32];
  std::snprintf(text, sizeof text, "%.3gx", peer->seconds / ours->run.seconds);
  return text;
}

void PrintTable(const std::vector<Row>& rows, int pragma, const char* title) {
  std::printf("\n%s (peer time / our time; above 1 means ours is faster)\n", title);
  std::printf("%-9s %10s %11s", "program", "ours ms", "compile ms");
  for (const Peer& peer : gPeers) std::printf(" %9s", peer.title);
  std::printf("\n");
  for (const Row& row : rows) {
    const std::optional<OurTiming>& ours = row.ours[pragma];
    if (ours)
      std::printf("%-9s %10.1f %11.2f", row.program.c_str(), ours->run.seconds * 1e3,
                  ours->compileSeconds * 1e3);
    else
      std::printf("%-9s %10s %11s", row.program.c_str(), "failed", "-");
    for (size_t p = 0; p < gPeers.size(); ++p)
      std::printf(" %9s", RatioCell(row.peers[p], ours).c_str());
    std::printf("\n");
  }
}

void ReportDisagreements(const std::vector<Row>& rows) {
  for (const Row& row : rows) {
    if (!row.ours[0]) continue;
    for (size_t p = 0; p < gPeers.size(); ++p)
      if (row.peers[p] && row.peers[p]->output != row.ours[0]->run.output)
        std::printf("%s: %s printed \"%s\", ours \"%s\"\n", row.program.c_str(), gPeers[p].title,
                    row.peers[p]->output.c_str(), row.ours[0]->run.output.c_str());
    if (row.ours[1] && row.ours[1]->run.output != row.ours[0]->run.output)
      std::printf("%s: ours printed differently with BackgroundTasks False\n", row.program.c_str());
  }
}

}  // namespace

int main() {
  char workDir[] = "/tmp/programs_bench.XXXXXX";
  if (!mkdtemp(workDir)) return 1;
  gWorkDir = workDir;
  InstallMissingPeers();
  FindPeers();
  Engine engine;
  if (!engine.Load()) return 1;
  std::vector<Row> rows;
  for (const char* program : kPrograms) {
    std::printf("running %s\n", program);
    std::fflush(stdout);
    Row row{program, {}, {}};
    std::string source = ReadFile(ProgramPath(program, ".qvs"));
    row.ours[0] = engine.Measure(source);
    row.ours[1] = engine.Measure(kNoBackgroundTasks + source);
    for (size_t p = 0; p < gPeers.size(); ++p)
      if (gPeers[p].available) row.peers[p] = MeasurePeer(gPeers[p], ProgramPath(program, gPeers[p].extension));
    rows.push_back(row);
  }
  PrintTable(rows, 0, "Default pragmas");
  PrintTable(rows, 1, "#pragma BackgroundTasks False");
  ReportDisagreements(rows);
  std::filesystem::remove_all(gWorkDir);
  return 0;
}
