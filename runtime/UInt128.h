// Exact 128-bit unsigned products and quotients for the currency entries;
// i386 has no native 128-bit integer.
#pragma once

#include <cstdint>

struct UInt128 {
  uint64_t high;
  uint64_t low;
};

UInt128 MultiplyWide(uint64_t a, uint64_t b);
// n / d truncated; d must not be 0.
UInt128 DivideWide(UInt128 n, uint64_t d);
