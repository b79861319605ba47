// The host's bevel colours, from its global methods "LightBevelColor() as
// Color" and "DarkBevelColor() as Color"; each is looked up on first use and
// kept. A host without them gets the classic bevel greys.
#include "host/HostBinding.h"
#include "treeview/Drawing.h"

namespace {

using GlobalMethodLoader = PluginCode (*)(const char* module, const char* declaration);
using ColorMethod = uint32_t (*)();

constexpr uint32_t kFallbackLight = 0xFFFFFF;
constexpr uint32_t kFallbackDark = 0x808080;

GlobalMethodLoader sLoader = nullptr;

PluginCode LoadGlobalMethod(const char* declaration) {
  if (!sLoader) sLoader = reinterpret_cast<GlobalMethodLoader>(ResolveHostEntry("QUORLoadGlobalMethod"));
  return sLoader ? sLoader("", declaration) : nullptr;
}

uint32_t BevelColor(ColorMethod& method, const char* declaration, uint32_t fallback) {
  if (!method) method = reinterpret_cast<ColorMethod>(LoadGlobalMethod(declaration));
  return method ? method() : fallback;
}

ColorMethod sLight = nullptr;
ColorMethod sDark = nullptr;

}  // namespace

uint32_t LightBevelColor() { return BevelColor(sLight, "LightBevelColor() as Color", kFallbackLight); }
uint32_t DarkBevelColor() { return BevelColor(sDark, "DarkBevelColor() as Color", kFallbackDark); }
