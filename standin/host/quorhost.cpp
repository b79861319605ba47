// quorhost: runs a script file with the script engine, in the stand-in host.
//
//   quorhost run FILE
//
// Print writes its text and a line feed to standard output; Input writes
// its prompt and reads one line from standard input (its line end dropped,
// "" at the end of input). Each compile error goes to standard error as
// "FILE:LINE: error N" (lines counted from 1), an uncaught run-time error as
// "FILE: RuntimeError: CLASS" (with ":LINE" after FILE when the engine
// gives a line), and a message box (an internal assertion report) as
// "CAPTION: TEXT". Exit status: 0, 1 after compile errors, 2 after a
// run-time error, 3 when the script could not be run at all.
#include "standin/host/Host.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

namespace {

constexpr int kExitCompileError = 1;
constexpr int kExitRuntimeError = 2;
constexpr int kExitNotRun = 3;

const char kEnginePlugin[] = QUOR_PLUGIN_DIR "/QVScript600.so";

struct Run {
  std::string file;
  bool compileErrors = false;
  bool runtimeError = false;
};

Run gRun;

void OnPrint(void*, QUORstringRecord* message) {
  std::string text = standin::Host::StringBytes(message);
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
}

QUORstringRecord* OnInput(void*, QUORstringRecord* prompt) {
  std::string text = standin::Host::StringBytes(prompt);
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
  std::string line;
  if (!std::getline(std::cin, line)) line.clear();
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return standin::Host::Current().BuildString(line);
}

void OnCompilerError(void*, int32_t line, int32_t number, QUORstringRecord*) {
  gRun.compileErrors = true;
  std::fprintf(stderr, "%s:%d: error %d\n", gRun.file.c_str(), line + 1, number);
}

void OnRuntimeError(void*, int32_t line, void* error) {
  gRun.runtimeError = true;
  const standin::ClassInfo* info = standin::Host::Current().ClassOf(error);
  std::string where = gRun.file + (line != 0 ? ":" + std::to_string(line) : "");
  std::fprintf(stderr, "%s: RuntimeError: %s\n", where.c_str(), info ? info->name.c_str() : "?");
}

bool ReadFile(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

bool AttachHandlers(standin::Host& host, void* script) {
  return host.AttachEventHandler(script, "Print", AsPluginCode(&OnPrint)) &&
         host.AttachEventHandler(script, "Input", AsPluginCode(&OnInput)) &&
         host.AttachEventHandler(script, "CompilerError", AsPluginCode(&OnCompilerError)) &&
         host.AttachEventHandler(script, "RuntimeError", AsPluginCode(&OnRuntimeError));
}

int RunScript(const std::string& source) {
  standin::Host host;
  host.EchoMessageBoxes(true);
  if (!host.LoadPlugin(kEnginePlugin)) {
    std::fprintf(stderr, "quorhost: %s\n", host.LastError().c_str());
    return kExitNotRun;
  }
  void* script = host.NewInstance("QvScript");
  if (script == nullptr || !AttachHandlers(host, script)) {
    std::fprintf(stderr, "quorhost: the script engine offers no QvScript class\n");
    return kExitNotRun;
  }
  QUORstringRecord* text = host.BuildString(source);
  host.WriteProperty(script, "Source", reinterpret_cast<uint32_t>(text));
  host.UnlockString(text);
  standin::Host::Call(host.FindMethod("QvScript", "Run()")->function, script);
  host.UnlockObject(script);
  std::fflush(stdout);
  if (gRun.compileErrors) return kExitCompileError;
  return gRun.runtimeError ? kExitRuntimeError : 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || std::strcmp(argv[1], "run") != 0) {
    std::fprintf(stderr, "usage: quorhost run FILE\n");
    return kExitNotRun;
  }
  gRun.file = argv[2];
  std::string source;
  if (!ReadFile(gRun.file, source)) {
    std::fprintf(stderr, "quorhost: cannot read %s\n", gRun.file.c_str());
    return kExitNotRun;
  }
  return RunScript(source);
}
