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

// Class and control records share the words the probe fills.
template <typename Definition>
Definition ProbeRecord(uint32_t version, const char* name, uint32_t dataSize) {
  Definition definition{};
  definition.version = version;
  definition.name = name;
  definition.dataSize = dataSize;
  definition.methods = kMethods;
  definition.methodCount = 2;
  return definition;
}

PluginClassDefinition sProbe =
    ProbeRecord<PluginClassDefinition>(kPluginInterfaceVersion, "Probe", 4);
#if QUOR_PLUGIN_VERSION == 8
PluginControlDefinition sProbeControl =
    ProbeRecord<PluginControlDefinition>(kInterfaceVersion8, "ProbeControl", 8);
#endif

}  // namespace

void RegisterBindingProbe() {
  host::PluginRegisterClass(&sProbe);
#if QUOR_PLUGIN_VERSION == 8
  host::PluginRegisterControl(&sProbeControl);
#endif
}
