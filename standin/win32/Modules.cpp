// LoadLibraryA, GetProcAddress and FreeLibrary over the stand-in's named
// modules. A module can be made absent, and so can each of its exports.
#include "standin/win32/Window.h"

#include <cctype>
#include <set>
#include <string>

// Imitates the loader with two fixed modules, kept as function-local statics whose addresses serve
// as the handles. LoadLibraryA finds a module by name and counts a reference, GetProcAddress
// searches its export list, and FreeLibrary lowers the count. Modules and exports are switched off
// by state that is read at the time of each call, so handles and function addresses given out
// earlier are not withdrawn.
struct Win32Module {
  struct Export {
    const char* name;
    FARPROC address;
  };
  Win32Module(const char* name, std::vector<Export> exports) : name(name), exports(std::move(exports)) {}

  const char* name;
  std::vector<Export> exports;
  bool present = true;
  std::set<std::string> missingExports;
  int references = 0;
};

namespace win32standin {
namespace {

template <typename Function>
Win32Module::Export Exported(const char* name, Function function) {
  // The cast drops the function's real type, so whoever gets the address must cast it back to the
  // exact signature before calling it.
  return {name, reinterpret_cast<FARPROC>(function)};
}

Win32Module& User32() {
  static Win32Module module{"User32.dll",
                            {Exported("GetWindowLongA", &GetWindowLongA),
                             Exported("SetWindowLongA", &SetWindowLongA),
                             Exported("GetWindowLongW", &GetWindowLongW),
                             Exported("SetWindowLongW", &SetWindowLongW)}};
  return module;
}

Win32Module& UxTheme() {
  // The exported names differ from the functions behind them: asking for "OpenThemeData" returns
  // the address of OpenTheme.
  static Win32Module module{"UxTheme.dll",
                            {Exported("OpenThemeData", &OpenTheme),
                             Exported("CloseThemeData", &CloseTheme),
                             Exported("DrawThemeBackground", &DrawThemeBackgroundOf)}};
  return module;
}

bool SameName(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b)
    if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b)))
      return false;
  // The loop ends with the shorter name, so this is true only when both ended together: "user32"
  // against "User32.dll" compares NUL with '.' and fails.
  return *a == *b;
}

Win32Module* FindModule(const char* name) {
  if (name == nullptr) return nullptr;
  for (Win32Module* module : {&User32(), &UxTheme()})
    if (SameName(module->name, name)) return module;
  return nullptr;
}

// Only addresses are compared, so a null or foreign handle is rejected without being dereferenced.
bool IsModule(HMODULE module) { return module == &User32() || module == &UxTheme(); }

}  // namespace

void ResetModules() {
  for (Win32Module* module : {&User32(), &UxTheme()}) {
    module->present = true;
    module->missingExports.clear();
    module->references = 0;
  }
}

void SetModuleAvailable(const char* name, bool present) {
  if (Win32Module* module = FindModule(name)) module->present = present;
}

void SetModuleExportPresent(const char* name, const char* function, bool present) {
  Win32Module* module = FindModule(name);
  if (!module || function == nullptr) return;
  if (present)
    module->missingExports.erase(function);
  else
    module->missingExports.insert(function);
}

int ModuleReferences(const char* name) {
  Win32Module* module = FindModule(name);
  return module ? module->references : 0;
}

int LoadedModuleCount() { return User32().references + UxTheme().references; }

}  // namespace win32standin

HMODULE LoadLibraryA(const char* name) {
  Win32Module* module = win32standin::FindModule(name);
  // A module switched off fails before the count is touched, so a failed load needs no
  // FreeLibrary.
  if (!module || !module->present) return nullptr;
  ++module->references;
  return module;
}

FARPROC GetProcAddress(HMODULE module, const char* name) {
  // Neither present nor the reference count is consulted here. Unlike module names, export names
  // must match in case.
  if (!win32standin::IsModule(module) || name == nullptr || module->missingExports.count(name))
    return nullptr;
  for (const Win32Module::Export& entry : module->exports)
    if (std::string(entry.name) == name) return entry.address;
  return nullptr;
}

BOOL FreeLibrary(HMODULE module) {
  // Refusing at zero keeps the count from going negative, so one surplus FreeLibrary cannot hide a
  // later leak in LoadedModuleCount.
  if (!win32standin::IsModule(module) || module->references <= 0) return FALSE;
  --module->references;
  return TRUE;
}
