// Fuzz target: any byte string compiled and linked as the engine does it,
// with the host's built-in functions bound, must end, never report an
// internal assertion and give back all it took. The program never runs: a
// random one may loop forever.
#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "engine/EngineAssert.h"
#include "engine/HostBuiltins.h"
#include "engine/ScriptEngine.h"
#include "host/HostBinding.h"
#include "standin/host/Host.h"

namespace {

void AbortOnAssertion(const AssertionReport& report) {
  std::fprintf(stderr, "assertion: %s\n", report.text);
  std::abort();
}

// A host finds the run-time entries among the loaded plug-in's exports;
// here the engine is this program, so its own exports stand in for them.
void* ProgramExport(const char* name) {
  void* address = dlsym(RTLD_DEFAULT, name);
  Dl_info found{}, program{};
  if (address == nullptr || dladdr(address, &found) == 0 ||
      dladdr(reinterpret_cast<void*>(&ProgramExport), &program) == 0)
    return nullptr;
  return found.dli_fbase == program.dli_fbase ? address : nullptr;
}

void* ResolveFromHostOrProgram(const char* name) {
  void* service = standin::Host::Resolver()(name);
  return service != nullptr ? service : ProgramExport(name);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  SetAssertionHook(&AbortOnAssertion);
  static standin::Host host;
  QUORPluginMain(&ResolveFromHostOrProgram);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ScriptEngine engine;
  BindHostBuiltins(engine);
  engine.SetSource(reinterpret_cast<const char*>(data), static_cast<uint32_t>(size));
  engine.Compile();
  return 0;
}
