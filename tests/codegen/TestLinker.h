// A small linker for generator tests: places every routine of a unit in one
// executable block, gives each global a zeroed slot, binds calls and
// addresses by name (the unit's routines first, then the given table) and
// seals the block, so tests can call the routines through the call thunk.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/ExecutableMemory.h"
#include "engine/codestorage.h"

class TestLinker {
 public:
  // External names the unit may call or take the address of.
  explicit TestLinker(std::map<std::string, const void*> externals = {});

  // False (with the reason in Failure) when a name could not be bound.
  bool Link(const CompiledUnit& unit);
  const std::string& Failure() const { return mFailure; }

  const void* Entry(const char* routine) const;
  // The global's slot, zeroed when linked.
  void* Global(const char* name);
  // Where a routine's first byte lies in the block.
  uint32_t RoutineOffset(const char* routine) const;

  // Every run-time entry generated code calls for 64-bit arithmetic,
  // powers and conversions, by link name.
  static std::map<std::string, const void*> RuntimeEntries();

 private:
  const void* Resolve(const std::string& name) const;

  std::map<std::string, const void*> mExternals;
  std::map<std::string, uint32_t> mRoutines;
  std::map<std::string, std::vector<uint64_t>> mGlobals;
  ExecutableMemory mCode;
  std::string mFailure;
};
