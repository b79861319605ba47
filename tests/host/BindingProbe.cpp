// A plug-in that exists only to show the host binding at interface versions
// 5 and 8: one class with two methods and, at version 8, one control.
#include "host/HostServices.h"

namespace {

void Measure() {}
void Width() {}
void SetWidth() {}

#if QUOR_PLUGIN_VERSION == 5
const PluginMethod3 kMethods[] = {
    {AsPluginCode(&Measure), nullptr, "Measure()"},
    {AsPluginCode(&Width), AsPluginCode(&SetWidth), "Width(index as Integer) as Integer"},
};
#else
const PluginMethod kMethods[] = {
    {AsPluginCode(&Measure), nullptr, "Measure()", 7},
    {AsPluginCode(&Width), AsPluginCode(&SetWidth), "Width(index as Integer) as Integer", 7},
};
#endif

PluginClassDefinition ProbeClass() {
  PluginClassDefinition definition{};
  definition.version = kPluginInterfaceVersion;
  definition.name = "Probe";
  definition.dataSize = 4;
  definition.methods = kMethods;
  definition.methodCount = 2;
  return definition;
}

PluginClassDefinition sProbe = ProbeClass();

#if QUOR_PLUGIN_VERSION == 8
PluginControlDefinition ProbeControl() {
  PluginControlDefinition definition{};
  definition.version = kInterfaceVersion8;
  definition.name = "ProbeControl";
  definition.dataSize = 8;
  definition.methods = kMethods;
  definition.methodCount = 2;
  return definition;
}

PluginControlDefinition sProbeControl = ProbeControl();
#endif

}  // namespace

void RegisterBindingProbe() {
  host::PluginRegisterClass(&sProbe);
#if QUOR_PLUGIN_VERSION == 8
  host::PluginRegisterControl(&sProbeControl);
#endif
}
