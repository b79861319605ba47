// The plug-in side of the host binding: the resolver kept by QUORPluginMain,
// and the helpers that read and adjust the records handed to the host. Built
// into each plug-in with its interface version (QUOR_PLUGIN_VERSION), which
// fixes the layout of the plug-in's class definitions.
#pragma once

#include "host/PluginExport.h"
#include "host/PluginRecords.h"
#include "host/QUORstringRecord.h"

#ifndef QUOR_PLUGIN_VERSION
#error "QUOR_PLUGIN_VERSION must name the plug-in's interface version"
#endif

constexpr uint32_t kPluginInterfaceVersion = QUOR_PLUGIN_VERSION;

#if QUOR_PLUGIN_VERSION == 9
using PluginClassDefinition = PluginClassDefinition9;
#elif QUOR_PLUGIN_VERSION == 8
using PluginClassDefinition = PluginClassDefinition8;
#elif QUOR_PLUGIN_VERSION == 5
using PluginClassDefinition = PluginClassDefinition5;
#else
#error "QUOR_PLUGIN_VERSION must be 5, 8 or 9"
#endif

// The host's only way into the plug-in.
QUOR_EXPORT void QUORPluginMain(PluginEntryResolver resolver);

// The resolver's answer for a service name, uncached; null when the host
// lacks the service (or no resolver has been given yet).
void* ResolveHostEntry(const char* name);

// An instance's plug-in data: the instance plus the offset the host wrote
// into the definition; serves for instances of subclasses too.
void* PluginClassData(void* instance, const PluginClassDefinition* definition);
void* PluginControlData(void* instance, const PluginControlDefinition* definition);

#if QUOR_PLUGIN_VERSION >= 8
// Marks a definition with class flag 4 before it is registered.
void SetClassDefinitionFlag(PluginClassDefinition* definition);
#endif

// A fresh table of three-word entries holding the first three words of each
// four-word entry, in order; null for an empty table. Freed when the plug-in
// is unloaded: the host keeps using it until then.
const PluginMethod3* ConvertMethodsForOldHost(const PluginMethod* table, uint32_t count);

// Host strings: null is the empty string.
uint32_t PluginStringLength(const QUORstringRecord* string);
const char* PluginStringText(const QUORstringRecord* string);
