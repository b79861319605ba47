// Host-only run-time entries. The nil-object report raises the script
// engine's own exception, through the engine's export of the raise.
#include "standin/host/RuntimeServices.h"

#include "standin/host/HostState.h"
#include "standin/host/NamedEntries.h"
#include "standin/host/ScriptRaise.h"
#include "standin/host/ScriptText.h"

#include <dirent.h>
#include <dlfcn.h>

#include <cctype>
#include <cstdlib>
#include <string_view>

namespace standin {
namespace {

const char* const kLibraryFolders[] = {"/lib/i386-linux-gnu", "/usr/lib/i386-linux-gnu", "/lib32",
                                       "/usr/lib32"};

// The suffix must be given in lower case, since only the text is folded: "Foo.DLL" ends with
// ".dll".
bool EndsWithNoCase(const std::string& text, std::string_view suffix) {
  if (text.size() < suffix.size()) return false;
  for (size_t i = 0; i < suffix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[text.size() - suffix.size() + i])) != suffix[i])
      return false;
  return true;
}

// The file name of the highest-numbered "<stem>.N" in the folders; "" for none.
std::string HighestNumbered(const std::string& stem) {
  std::string best;
  // Starts below 0 so that a file numbered 0 can win.
  long bestNumber = -1;
  for (const char* folder : kLibraryFolders) {
    DIR* dir = opendir(folder);
    // A folder that is absent or unreadable is passed over, as not every system has all of them.
    if (dir == nullptr) continue;
    while (dirent* entry = readdir(dir)) {
      std::string name = entry->d_name;
      if (name.compare(0, stem.size() + 1, stem + ".") != 0) continue;
      char* end = nullptr;
      long number = std::strtol(name.c_str() + stem.size() + 1, &end, 10);
      // The rest of the name must be one whole number: "libz.so.1" counts, while "libz.so.1.2"
      // stops at the second point and is skipped. Comparing numbers ranks 10 above 6, which
      // comparing text would not.
      if (*end != 0 || end == name.c_str() + stem.size() + 1 || number <= bestNumber) continue;
      bestNumber = number;
      best = name;
    }
    closedir(dir);
  }
  return best;
}

// Tries the numbered file name first and the plain one second. Handles are kept open and shared by
// later calls that use the same library name.
void* OpenLibrary(const std::string& libraryName) {
  Host::State& state = Host::Current().state();
  auto cached = state.declareLibraries.find(libraryName);
  if (cached != state.declareLibraries.end()) return cached->second;
  std::string numbered = SharedObjectCandidate(libraryName, true);
  void* handle = numbered.empty() ? nullptr : dlopen(numbered.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr)
    handle = dlopen(SharedObjectCandidate(libraryName, false).c_str(), RTLD_NOW | RTLD_LOCAL);
  // Only a success is remembered, so a library that failed to open is tried again at the next
  // call.
  if (handle != nullptr) state.declareLibraries[libraryName] = handle;
  return handle;
}

// The routine's address, or 0: the compiled call then raises the
// function-not-found exception itself.
void* LoadFunctionPointerFromLibrary(QUORstringRecord* function, QUORstringRecord* library) {
  std::string name = ScriptTextUtf8(function);
  // An empty routine name ends in null without opening the library.
  void* handle = name.empty() ? nullptr : OpenLibrary(ScriptTextUtf8(library));
  return handle != nullptr ? dlsym(handle, name.c_str()) : nullptr;
}

// Case is ignored and the result is -1, 0 or 1. A nil string compares as empty text, so nil and
// nil are equal.
int32_t RuntimeStringCompare(QUORstringRecord* a, QUORstringRecord* b) {
  return CompareText(ScriptTextUtf8(a), ScriptTextUtf8(b), true);
}

// Relies on a loaded plug-in exporting the raise; without one, this returns and nothing is raised.
void RuntimeNilObject() { RaiseInScript("RaiseNilObjectException"); }

// The entries that do nothing still need a real address, because null would tell the resolver that
// the name is unknown.
void DoNothing() {}
void DebuggerHook(int32_t) {}

// Offer drops the function types, so each signature has to match what compiled scripts pass under
// that name.
const NamedEntry kRuntimeServices[] = {
    Offer("RuntimeStringCompare", &RuntimeStringCompare),
    Offer("RuntimeNilObject", &RuntimeNilObject),
    Offer("LoadFunctionPointerFromLibrary", &LoadFunctionPointerFromLibrary),
    Offer("DebuggerHook", &DebuggerHook),
    Offer("DisableAutoWaitCursor", &DoNothing),
    Offer("EnableAutoWaitCursor", &DoNothing),
};

}  // namespace

std::string SharedObjectCandidate(const std::string& libraryName, bool numbered) {
  // Such a name has no numbered form. The empty answer makes OpenLibrary go straight to the name
  // as it stands.
  if (libraryName.find('/') != std::string::npos || libraryName.find(".so") != std::string::npos)
    return numbered ? std::string() : libraryName;
  std::string stem = libraryName;
  // The ending goes before the stem is built: "x.dll" becomes "x", then "libx.so". For the
  // numbered form HighestNumbered then looks for names such as "libx.so.6".
  if (EndsWithNoCase(stem, ".dll")) stem.resize(stem.size() - 4);
  stem = "lib" + stem + ".so";
  return numbered ? HighestNumbered(stem) : stem;
}

void* FindRuntimeService(const char* linkName) { return FindNamedEntry(kRuntimeServices, linkName); }

}  // namespace standin
