// The test linker: layout, name binding, patching and sealing.
#include "TestLinker.h"

#include <cstring>

#include "runtime/Int64Arithmetic.h"
#include "runtime/NumericConversions.h"
#include "runtime/RuntimeMath.h"

// Turns a compiled unit into machine code that a test can run in its own process. Link places the
// routines end to end, gives globals and data blocks their own buffers, patches each import field
// and seals the block last. Resolve supplies the addresses of routines and externals while that
// patching runs. Entry, Global and RoutineOffset read the name maps that Link fills, so call them
// only after Link has returned true.
TestLinker::TestLinker(std::map<std::string, const void*> externals) : mExternals(std::move(externals)) {}

// The macro makes both the map key and the address from one token, so a link name cannot drift
// from the function it stands for.
std::map<std::string, const void*> TestLinker::RuntimeEntries() {
  std::map<std::string, const void*> entries;
#define ENTRY(name) entries[#name] = reinterpret_cast<const void*>(&name)
  ENTRY(RuntimePow);
  ENTRY(RuntimeMulSInt64);
  ENTRY(RuntimeMulUInt64);
  ENTRY(RuntimeDivSInt64);
  ENTRY(RuntimeDivUInt64);
  ENTRY(RuntimeModSInt64);
  ENTRY(RuntimeModUInt64);
  ENTRY(RuntimeShiftLeftInt64);
  ENTRY(RuntimeShiftRightInt64);
  ENTRY(RuntimeMulCurrency);
  ENTRY(RuntimeDivCurrency);
  ENTRY(RuntimeCvtSInt32ToReal64);
  ENTRY(RuntimeCvtSInt32ToCurrency);
  ENTRY(RuntimeCvtUInt32ToReal64);
  ENTRY(RuntimeCvtUInt32ToCurrency);
  ENTRY(RuntimeCvtSInt64ToReal64);
  ENTRY(RuntimeCvtSInt64ToCurrency);
  ENTRY(RuntimeCvtUInt64ToReal64);
  ENTRY(RuntimeCvtUInt64ToCurrency);
  ENTRY(RuntimeCvtReal32ToSInt32);
  ENTRY(RuntimeCvtReal32ToUInt32);
  ENTRY(RuntimeCvtReal32ToSInt64);
  ENTRY(RuntimeCvtReal32ToUInt64);
  ENTRY(RuntimeCvtReal32ToCurrency);
  ENTRY(RuntimeCvtReal64ToSInt32);
  ENTRY(RuntimeCvtReal64ToUInt32);
  ENTRY(RuntimeCvtReal64ToSInt64);
  ENTRY(RuntimeCvtReal64ToUInt64);
  ENTRY(RuntimeCvtReal64ToCurrency);
  ENTRY(RuntimeCvtCurrencyToSInt32);
  ENTRY(RuntimeCvtCurrencyToUInt32);
  ENTRY(RuntimeCvtCurrencyToSInt64);
  ENTRY(RuntimeCvtCurrencyToUInt64);
  ENTRY(RuntimeCvtCurrencyToReal64);
#undef ENTRY
  return entries;
}

// Routines are kept as offsets and need the block's base added, while externals are already full
// addresses. Null means that neither table has the name, and Link turns that into a failure.
const void* TestLinker::Resolve(const std::string& name) const {
  auto routine = mRoutines.find(name);
  if (routine != mRoutines.end()) return mCode.Bytes() + routine->second;
  auto external = mExternals.find(name);
  return external != mExternals.end() ? external->second : nullptr;
}

bool TestLinker::Link(const CompiledUnit& unit) {
  uint32_t size = 0;
  // Offsets are settled for the whole unit before patching starts, so a routine can call one that
  // comes later. Lengths 10 and 6 give offsets 0 and 10 and a size of 16.
  for (uint32_t i = 0; i < unit.mStorages.size(); ++i) {
    mRoutines[unit.mStorages[i]->mName.CString()] = size;
    size += unit.mStorages[i]->Length();
  }
  // The extra byte keeps the request above zero for a unit without routines.
  mCode = ExecutableMemory(size + 1);
  if (!mCode.IsValid()) {
    mFailure = "no executable memory";
    return false;
  }
  for (NameMapIterator<uint32_t> iterator(unit.mGlobals); iterator.Next();) {
    // Rounds the byte size up to 8-byte words and adds a spare one: 12 bytes take 3 words, and 0
    // bytes still take 1, so the slot has an address.
    mGlobals[iterator.Key().CString()].assign((iterator.Value() + 7) / 8 + 1, 0);
  }
  for (uint32_t i = 0; i < unit.mDataBlocks.size(); ++i) {
    const DataBlock& block = *unit.mDataBlocks[i];
    std::vector<uint64_t>& image = mGlobals[block.mName.CString()];
    // A data block replaces a global slot of the same name. This must precede patching, because
    // assign may move the buffer whose address gets written into the code.
    image.assign((block.Length() + 7) / 8 + 1, 0);
    std::memcpy(image.data(), block.Bytes(), block.Length());
  }
  for (uint32_t i = 0; i < unit.mStorages.size(); ++i) {
    const UnitStorage& routine = *unit.mStorages[i];
    uint8_t* start = mCode.Bytes() + mRoutines[routine.mName.CString()];
    std::memcpy(start, routine.Bytes(), routine.Length());
    for (uint32_t k = 0; k < routine.mImports.size(); ++k) {
      const LinkItem& item = routine.mImports[k];
      uint8_t* field = start + item.offset;
      uint32_t value;
      std::memcpy(&value, field, 4);
      std::string name = item.mName.CString();
      uintptr_t address;
      if (item.kind == kLinkDataAddress) {
        auto global = mGlobals.find(name);
        if (global == mGlobals.end()) {
          mFailure = "no global " + name;
          return false;
        }
        address = reinterpret_cast<uintptr_t>(global->second.data());
      } else if (item.kind == kLinkStringLiteral) {
        // Uses the item's own text, since the local copy in name dies at the end of this
        // iteration.
        address = reinterpret_cast<uintptr_t>(item.mName.CString());
      } else {
        address = reinterpret_cast<uintptr_t>(Resolve(name));
        if (address == 0) {
          mFailure = "no routine " + name;
          return false;
        }
      }
      if (item.kind == kLinkCallByName || item.kind == kLinkRuntimeCall) {
        // A call is relative to the end of its 4-byte field, and the stored value is discarded. A
        // field at 0x1000 with its target at 0x1100 gets 0xFC.
        value = static_cast<uint32_t>(address - reinterpret_cast<uintptr_t>(field + 4));
      } else {
        // The value already in the field is kept as an offset: 8 stored there and an address of
        // 0x2000 give 0x2008.
        value += static_cast<uint32_t>(address);
      }
      std::memcpy(field, &value, 4);
    }
  }
  if (!mCode.Seal()) {
    mFailure = "cannot seal";
    return false;
  }
  return true;
}

// Looks only at the unit's own routines, so the name of an external gives null.
const void* TestLinker::Entry(const char* routine) const {
  auto found = mRoutines.find(routine);
  return found != mRoutines.end() ? mCode.Bytes() + found->second : nullptr;
}

// Returns the same buffer that the patched code addresses, so a test can set inputs before a call
// and read results after it.
void* TestLinker::Global(const char* name) {
  auto found = mGlobals.find(name);
  return found != mGlobals.end() ? found->second.data() : nullptr;
}

// Throws std::out_of_range for an unknown name, where Entry returns null.
uint32_t TestLinker::RoutineOffset(const char* routine) const { return mRoutines.at(routine); }
