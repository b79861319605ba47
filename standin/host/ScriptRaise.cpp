// Raises in the running script through the engine's own exports.
#include "standin/host/ScriptRaise.h"

#include "standin/host/HostState.h"

namespace standin {

// Keeps its frame, so the raise walk passes through it to the script.
__attribute__((noinline)) void RaiseInScript(const char* exportName) {
  using Raise = void (*)();
  if (auto raise = reinterpret_cast<Raise>(FindPluginExport(exportName))) raise();
}

}  // namespace standin
