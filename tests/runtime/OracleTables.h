// Row types of the generated oracle tables (OracleTables.inc).
#pragma once

#include <cstdint>

struct CurrencyCase {
  int64_t a, b, expected;
};

struct HsvToColorCase {
  double h, s, v;
  uint32_t color;
};

struct ColorToHsvCase {
  uint32_t color;
  double h, s, v;
};

#include "OracleTables.inc"
