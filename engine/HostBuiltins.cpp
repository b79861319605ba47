// Binding the built-in table; one resolver question per declaration.
#include "engine/HostBuiltins.h"

#include "host/HostBinding.h"

namespace {

// Expands the built-in table into pairs of text, then registers with the engine each declaration
// whose link name resolves to an address.
struct HostBuiltin {
  const char* linkName;
  const char* declaration;
};

// Each table entry gives its link name as a bare token, which the # operator turns into text.
const HostBuiltin kHostBuiltins[] = {
#define HOST_BUILTIN(linkName, declaration) {#linkName, declaration},
#include "engine/HostBuiltins.def"
};

}  // namespace

void BindHostBuiltins(ScriptEngine& engine) {
  if (!ENGINE_ASSERT(!engine.IsRunning())) return;
  for (const HostBuiltin& builtin : kHostBuiltins) {
    const void* entry = ResolveHostEntry(builtin.linkName);
    if (entry != nullptr) engine.AddDeclaration(entry, 0, builtin.declaration);
  }
}
