// Reading and adjusting the records a plug-in hands to the host: instance
// data, the class flag, the method tables older hosts read, host strings.
#include "host/HostBinding.h"

#include <memory>
#include <new>
#include <vector>

namespace {

constexpr uint32_t kScriptClassFlag = 4;

const char sEmptyText[1] = {0};

// The three-word copies handed to old hosts. The host reads them for as long
// as the plug-in is loaded, so they go when the library is unloaded.
std::vector<std::unique_ptr<PluginMethod3[]>> sConvertedTables;

}  // namespace

void* PluginClassData(void* instance, const PluginClassDefinition* definition) {
  return static_cast<uint8_t*>(instance) + definition->dataOffset;
}

void* PluginControlData(void* instance, const PluginControlDefinition* definition) {
  return static_cast<uint8_t*>(instance) + definition->dataOffset;
}

#if QUOR_PLUGIN_VERSION >= 8
void SetClassDefinitionFlag(PluginClassDefinition* definition) {
  definition->flags |= kScriptClassFlag;
}
#endif

const PluginMethod3* ConvertMethodsForOldHost(const PluginMethod* table, uint32_t count) {
  if (count == 0) return nullptr;
  std::unique_ptr<PluginMethod3[]> shortTable(new (std::nothrow) PluginMethod3[count]);
  if (!shortTable) return nullptr;
  for (uint32_t i = 0; i < count; ++i)
    shortTable[i] = PluginMethod3{table[i].function, table[i].assign, table[i].declaration};
  try {
    sConvertedTables.push_back(std::move(shortTable));
  } catch (const std::bad_alloc&) {
    return shortTable.release();  // kept for good when it cannot be listed
  }
  return sConvertedTables.back().get();
}

uint32_t PluginStringLength(const QUORstringRecord* string) {
  return string ? string->length : 0;
}

const char* PluginStringText(const QUORstringRecord* string) {
  return string ? reinterpret_cast<const char*>(string->buffer) + 1 : sEmptyText;
}
