// The stand-in for unresolved routines and its table of call sites.
#include "engine/UnresolvedRoutineStub.h"

#include <map>

#include "runtime/RuntimeExceptions.h"

namespace {

// Remembers, by return address, which routine each unresolved call wanted, so that the stub can
// look up its own return address and raise the exception with that name.
struct WantedRoutine {
  QUORstring name;
  QUORstring library;
};

std::map<uintptr_t, WantedRoutine>& CallSites() {
  static std::map<uintptr_t, WantedRoutine> sites;
  return sites;
}

}  // namespace

void UnresolvedRoutineStub() noexcept {
  // This is the address just after the call instruction, so sites must be registered under that
  // address and not under the call's own.
  auto returnAddress = reinterpret_cast<uintptr_t>(__builtin_return_address(0));
  WantedRoutine wanted;
  auto site = CallSites().find(returnAddress);
  if (site != CallSites().end()) wanted = site->second;
  RuntimeRaiseFunctionNotFoundException(wanted.name.Record(), wanted.library.Record());
}

uint32_t UnresolvedRoutineAddress() noexcept {
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&UnresolvedRoutineStub));
}

void RegisterUnresolvedCall(const void* returnAddress, const QUORstring& name,
                            const QUORstring& library) {
  // Registering an address again replaces its entry.
  CallSites()[reinterpret_cast<uintptr_t>(returnAddress)] = WantedRoutine{name, library};
}

void UnregisterUnresolvedCalls(const void* start, uint32_t size) noexcept {
  auto begin = reinterpret_cast<uintptr_t>(start);
  std::map<uintptr_t, WantedRoutine>& sites = CallSites();
  sites.erase(sites.lower_bound(begin), sites.lower_bound(begin + size));
}
