// LoadLibraryA, FreeLibrary and GetProcAddress over the few system modules
// the plug-ins ask for by name. A module handle is the address of its table
// entry; every load counts, so tests can see that each load is freed.
#include "standin/win32/Win32Control.h"

#include <strings.h>

#include <atomic>
#include <cstring>
#include <iterator>

namespace win32standin {
namespace {

struct ModuleExport {
  const char* name;
  FARPROC address;
};

template <typename Function>
constexpr ModuleExport Export(const char* name, Function function) {
  return ModuleExport{name, reinterpret_cast<FARPROC>(function)};
}

const ModuleExport kUser32Exports[] = {
    Export("SetWindowLongA", &SetWindowLongA),
    Export("SetWindowLongW", &SetWindowLongW),
    Export("GetWindowLongA", &GetWindowLongA),
    Export("GetWindowLongW", &GetWindowLongW),
};

struct Module {
  const char* name;
  const ModuleExport* exports;
  size_t exportCount;
  std::atomic<bool> available;
};

Module gModules[] = {
    {"User32.dll", kUser32Exports, std::size(kUser32Exports), {true}},
    {"UxTheme.dll", nullptr, 0, {true}},
};

std::atomic<int> gLoaded{0};

Module* FindModule(const char* name) {
  if (!name) return nullptr;
  for (Module& module : gModules)
    if (strcasecmp(module.name, name) == 0) return &module;
  return nullptr;
}

Module* FromHandle(HMODULE handle) {
  for (Module& module : gModules)
    if (handle == &module) return &module;
  return nullptr;
}

}  // namespace

void SetModuleAvailable(const char* name, bool available) {
  if (Module* module = FindModule(name)) module->available = available;
}

int LoadedModuleCount() { return gLoaded; }

}  // namespace win32standin

HMODULE LoadLibraryA(const char* name) {
  win32standin::Module* module = win32standin::FindModule(name);
  if (!module || !module->available) return nullptr;
  ++win32standin::gLoaded;
  return module;
}

BOOL FreeLibrary(HMODULE handle) {
  if (!win32standin::FromHandle(handle)) return FALSE;
  --win32standin::gLoaded;
  return TRUE;
}

FARPROC GetProcAddress(HMODULE handle, const char* name) {
  win32standin::Module* module = win32standin::FromHandle(handle);
  if (!module || !name) return nullptr;
  for (size_t i = 0; i < module->exportCount; ++i)
    if (std::strcmp(module->exports[i].name, name) == 0) return module->exports[i].address;
  return nullptr;
}
