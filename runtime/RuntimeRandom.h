// The run-time random-number generator: the minimal standard multiplicative
// generator (16807 mod 2^31 - 1), shared by the script's Rnd and Shuffle.
// Its state lives as long as the library and is never reset between runs.
#pragma once

#include <cstdint>

#include "runtime/RuntimeExport.h"

// A multiple of 1/1048576 in [0, 1); seeds itself from the tick count when
// unseeded.
RUNTIME_EXPORT double rnd() noexcept;
// Stores the seed truncated toward zero (out of Int32 range or NaN:
// -2147483648; 0 makes the next rnd seed itself) and gives the old seed.
RUNTIME_EXPORT double srnd(double seed) noexcept;

// One generator step; the new seed, 1 .. 2147483647.
int32_t NextRandom();
