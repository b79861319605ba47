// The benchmarks' script host: loads the plug-in, makes the script and
// notes its first Print; compile errors go to standard error.
#include "bench/script/ScriptBenchHost.h"

#include <cstdio>
#include <cstdlib>


namespace {

constexpr uint32_t kErrorState = 3;

// Shared by every host in the process, because the handler ignores its sender argument.
bool sPrinted = false;
ScriptBenchHost::Clock::time_point sFirstPrint;

void OnPrint(void*, QUORstringRecord*) {
  // Later prints return early, so the recorded moment stays that of the first one since
  // ForgetPrints.
  if (sPrinted) return;
  sFirstPrint = ScriptBenchHost::Clock::now();
  sPrinted = true;
}

void OnCompilerError(void*, int32_t line, int32_t number, QUORstringRecord*) {
  fprintf(stderr, "compile error %d on line %d\n", number, line);
}

}  // namespace

ScriptBenchHost::ScriptBenchHost() {
  if (!mHost.LoadPlugin(QVSCRIPT_PLUGIN)) {
    fprintf(stderr, "cannot load %s: %s\n", QVSCRIPT_PLUGIN, mHost.LastError().c_str());
    // Ending here lets every other method rely on a loaded plug-in and a created script.
    exit(1);
  }
  mScript = mHost.NewInstance("QvScript");
  mHost.AttachEventHandler(mScript, "Print", AsPluginCode(&OnPrint));
  mHost.AttachEventHandler(mScript, "CompilerError", AsPluginCode(&OnCompilerError));
}

ScriptBenchHost::~ScriptBenchHost() { mHost.UnlockObject(mScript); }

void ScriptBenchHost::SetSource(const std::string& text) {
  QUORstringRecord* source = mHost.BuildString(text);
  // The string's pointer is passed as a 32-bit value, so this relies on 32-bit addresses. Our own
  // reference is released after the write.
  mHost.WriteProperty(mScript, "Source", reinterpret_cast<uint32_t>(source));
  mHost.UnlockString(source);
}

void ScriptBenchHost::Call(const char* method) {
  // The text must match a declaration of the class, such as "Run()", because the lookup result is
  // dereferenced at once.
  standin::Host::Call(mHost.FindMethod("QvScript", method)->function, mScript);
}

bool ScriptBenchHost::Failed() { return mHost.ReadProperty(mScript, "State") == kErrorState; }

// The old time stays in sFirstPrint, so FirstPrint has meaning only while Printed returns true.
void ScriptBenchHost::ForgetPrints() { sPrinted = false; }
bool ScriptBenchHost::Printed() const { return sPrinted; }
ScriptBenchHost::Clock::time_point ScriptBenchHost::FirstPrint() const { return sFirstPrint; }

double SecondsBetween(ScriptBenchHost::Clock::time_point from, ScriptBenchHost::Clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}
