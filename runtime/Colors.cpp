// Colour construction and channel reading by the hexcone model.
#include "runtime/Colors.h"

#include <algorithm>

#include "runtime/NumericConversions.h"

namespace {

// Colours are handled as bytes in one packed word and as fractions of 255 for the arithmetic.
// RuntimeHSV and RuntimeCMY end in ColorFromUnitRGB, which scales, truncates, clamps and packs, so
// 0.5 gives channel 127 and nothing rounds up. The hue, saturation and value readers unpack the
// word and run the whole ColorToHSV conversion, then keep one field.
int32_t ClampChannel(int32_t value) { return std::clamp(value, 0, 255); }

int32_t UnitToChannel(double unit) {
  return ClampChannel(RuntimeCvtReal64ToSInt32(unit * 255.0));
}

// Channels must already lie in 0 .. 255: a blue of -1 would cast to 0xFFFFFFFF and set every bit
// of the word.
uint32_t PackColor(int32_t r, int32_t g, int32_t b) {
  return static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(b);
}

double UnitChannel(int32_t channel) { return channel / 255.0; }

ColorHSV SplitToHSV(uint32_t color) {
  return ColorToHSV(UnitChannel(readColorRed(color)), UnitChannel(readColorGreen(color)),
                    UnitChannel(readColorBlue(color)));
}

}  // namespace

int32_t readColorRed(uint32_t color) noexcept { return (color >> 16) & 255; }
int32_t readColorGreen(uint32_t color) noexcept { return (color >> 8) & 255; }
int32_t readColorBlue(uint32_t color) noexcept { return color & 255; }
double readColorHue(uint32_t color) noexcept { return SplitToHSV(color).h; }
double readColorSaturation(uint32_t color) noexcept { return SplitToHSV(color).s; }
double readColorValue(uint32_t color) noexcept { return SplitToHSV(color).v; }
double readColorCyan(uint32_t color) noexcept { return (255 - readColorRed(color)) / 255.0; }
double readColorMagenta(uint32_t color) noexcept { return (255 - readColorGreen(color)) / 255.0; }
double readColorYellow(uint32_t color) noexcept { return (255 - readColorBlue(color)) / 255.0; }

uint32_t RuntimeRGB(int32_t r, int32_t g, int32_t b) noexcept {
  return PackColor(ClampChannel(r), ClampChannel(g), ClampChannel(b));
}

uint32_t RuntimeHSV(double h, double s, double v) noexcept {
  // Grey needs no hue, so even a NaN hue is accepted here. The product copies the byte into all
  // three channels: 127 gives 0x7F7F7F.
  if (s == 0) return static_cast<uint32_t>(UnitToChannel(v)) * 0x010101;
  if (h >= 1.0 || h < 0.0) h = 0.0;
  h *= 6.0;
  const int32_t sector = RuntimeCvtReal64ToSInt32(h);
  const double f = h - sector;
  // p is the lowest channel, q falls and t rises across the sector. Hue 0.25 with s = v = 1 gives
  // sector 1, f = 0.5 and the channels (0.5, 1, 0), packed as 0x7FFF00.
  const double p = (1 - s) * v;
  const double q = (1 - s * f) * v;
  const double t = (1 - s * (1 - f)) * v;
  switch (sector) {
    case 0: return ColorFromUnitRGB(v, t, p);
    case 1: return ColorFromUnitRGB(q, v, p);
    case 2: return ColorFromUnitRGB(p, v, t);
    case 3: return ColorFromUnitRGB(p, q, v);
    case 4: return ColorFromUnitRGB(t, p, v);
    case 5: return ColorFromUnitRGB(v, p, q);
    default: return 0;  // only a NaN hue
  }
}

uint32_t RuntimeCMY(double c, double m, double y) noexcept {
  return ColorFromUnitRGB(1.0 - c, 1.0 - m, 1.0 - y);
}

uint32_t ColorFromUnitRGB(double r, double g, double b) {
  return PackColor(UnitToChannel(r), UnitToChannel(g), UnitToChannel(b));
}

ColorHSV ColorToHSV(double r, double g, double b) {
  const double max = std::max({r, g, b});
  const double min = std::min({r, g, b});
  const double delta = max - min;
  const double s = max == 0 ? 0 : delta / max;
  // Leaving here keeps a zero delta out of the divisions below.
  if (s == 0) return {0, 0, max};
  double h;
  if (r == max)
    h = (g - b) / delta;
  else if (g == max)
    h = (b - r) / delta + 2;
  else
    h = (r - g) / delta + 4;
  h /= 6;
  // Red largest with blue above green gives a negative hue: (1, 0, 0.5) yields -1/12, which
  // becomes 11/12.
  if (h < 0) h += 1;
  return {h, s, max};
}
