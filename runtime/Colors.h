// Run-time entries for the Color type, one word 0x00RRGGBB: the RGB, HSV
// and CMY constructors and the channel readers. HSV and CMY channels are
// Doubles where 1.0 is a full channel.
#pragma once

#include <cstdint>

#include "runtime/RuntimeExport.h"

RUNTIME_EXPORT int32_t readColorRed(uint32_t color) noexcept;
RUNTIME_EXPORT int32_t readColorGreen(uint32_t color) noexcept;
RUNTIME_EXPORT int32_t readColorBlue(uint32_t color) noexcept;
RUNTIME_EXPORT double readColorHue(uint32_t color) noexcept;
RUNTIME_EXPORT double readColorSaturation(uint32_t color) noexcept;
RUNTIME_EXPORT double readColorValue(uint32_t color) noexcept;
RUNTIME_EXPORT double readColorCyan(uint32_t color) noexcept;
RUNTIME_EXPORT double readColorMagenta(uint32_t color) noexcept;
RUNTIME_EXPORT double readColorYellow(uint32_t color) noexcept;

// Each channel clamped to 0 .. 255.
RUNTIME_EXPORT uint32_t RuntimeRGB(int32_t r, int32_t g, int32_t b) noexcept;
// Hue as a fraction of a turn; a hue below 0 or from 1 on counts as 0.
RUNTIME_EXPORT uint32_t RuntimeHSV(double h, double s, double v) noexcept;
RUNTIME_EXPORT uint32_t RuntimeCMY(double c, double m, double y) noexcept;

struct ColorHSV {
  double h, s, v;
};

// Unit channels scaled by 255, truncated and clamped; a product out of the
// Int32 range counts as its most negative value and so gives 0.
uint32_t ColorFromUnitRGB(double r, double g, double b);
// The hexcone inverse on unit channels: h in [0, 1), s and v in [0, 1].
ColorHSV ColorToHSV(double r, double g, double b);
