// Exceptions the stand-in raises in the running script, through the script
// engine's exports, and the guard around entries that compiled code calls.
#pragma once

#include <new>
#include <stdexcept>

#include "standin/host/NamedEntries.h"

namespace standin {

// Raises the engine export of that name (one without arguments); nothing
// when no loaded plug-in has it. Returns once the raise has redirected the
// script, like every run-time entry.
void RaiseInScript(const char* exportName);

// An entry that compiled code calls by address: generated code has no
// unwind tables, so memory the entry cannot get raises the script's
// OutOfMemoryException instead of ending the host process, and the entry
// returns an empty result.
template <auto kFunction>
struct Guarded;

template <typename Result, typename... Args, Result (*kFunction)(Args...)>
struct Guarded<kFunction> {
  static Result Call(Args... args) noexcept {
    try {
      return kFunction(args...);
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
    RaiseInScript("RaiseOutOfMemoryException");
    return Result();
  }
};

// A table row for a guarded entry.
template <auto kFunction>
NamedEntry OfferGuarded(const char* name) {
  return Offer(name, &Guarded<kFunction>::Call);
}

}  // namespace standin
