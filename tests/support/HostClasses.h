// A host class of a test's own (a context class for scripts, say),
// registered with the current stand-in host the way a plug-in registers
// its classes.
#pragma once

#include <cstddef>

#include "host/PluginRecords.h"
#include "standin/host/Host.h"

template <size_t MethodCount, size_t PropertyCount>
void RegisterHostClass(PluginClassDefinition9& definition, const char* name, uint32_t dataSize,
                       const PluginMethod (&methods)[MethodCount],
                       const PluginProperty (&properties)[PropertyCount]) {
  definition = PluginClassDefinition9{};
  definition.version = kInterfaceVersion9;
  definition.name = name;
  definition.dataSize = dataSize;
  definition.properties = properties;
  definition.propertyCount = PropertyCount;
  definition.methods = methods;
  definition.methodCount = MethodCount;
  reinterpret_cast<void (*)(void*)>(standin::Host::Resolver()("PluginRegisterClass"))(&definition);
}
