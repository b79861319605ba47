// QUORPluginMain: keeps the host's resolver, announces the plug-in's
// interface version and runs the plug-in's registration function, whose
// name the build gives as QUOR_PLUGIN_REGISTER.
#include "host/HostBinding.h"

#ifndef QUOR_PLUGIN_REGISTER
#error "QUOR_PLUGIN_REGISTER must name the plug-in's registration function"
#endif

void QUOR_PLUGIN_REGISTER();

namespace {

PluginEntryResolver gResolver = nullptr;

// A host without the service is left unannounced rather than called
// through null.
void AnnounceInterfaceVersion() {
  using RegisterPluginVersion = void (*)(int32_t version);
  auto announce = reinterpret_cast<RegisterPluginVersion>(ResolveHostEntry("RegisterPluginVersion"));
  if (announce) announce(static_cast<int32_t>(kPluginInterfaceVersion));
}

}  // namespace

void* ResolveHostEntry(const char* name) {
  return gResolver ? gResolver(name) : nullptr;
}

void QUORPluginMain(PluginEntryResolver resolver) {
  gResolver = resolver;
  AnnounceInterfaceVersion();
  QUOR_PLUGIN_REGISTER();
}
