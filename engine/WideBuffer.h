// An aligned scratch buffer of UTF-16 code units for the system
// conversions. Record text sits at an odd address, so units are never
// handed over in place. Allocation never throws: the string code runs
// under entry points of compiled code, where a failure must stay a result.
#pragma once

#include <cstdint>
#include <cstdlib>

class WideBuffer {
 public:
  WideBuffer() = default;
  WideBuffer(const WideBuffer&) = delete;
  WideBuffer& operator=(const WideBuffer&) = delete;
  ~WideBuffer() { std::free(mUnits); }

  // Room for count units; false (and no buffer) when there is no memory.
  bool Resize(uint32_t count) {
    std::free(mUnits);
    mUnits = nullptr;
    mCount = 0;
    if (count == 0) return true;
    if (count > UINT32_MAX / sizeof(char16_t)) return false;
    mUnits = static_cast<char16_t*>(std::malloc(count * sizeof(char16_t)));
    if (mUnits == nullptr) return false;
    mCount = count;
    return true;
  }

  char16_t* data() const noexcept { return mUnits; }
  uint32_t size() const noexcept { return mCount; }

 private:
  char16_t* mUnits = nullptr;
  uint32_t mCount = 0;
};
