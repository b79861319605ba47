// Colours: the defined edge results, and HSV both ways against Python's
// colorsys (the tables are generated from it at build time).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "OracleTables.h"
#include "runtime/Colors.h"

namespace {

// Channels must be clamped before they are packed: 300 is 0x12C and would spill into the byte
// above, and a negative value would set every higher bit.
TEST(Colors, RgbClampsEachChannel) {
  EXPECT_EQ(RuntimeRGB(300, -5, 128), 0x00FF0080u);
  EXPECT_EQ(RuntimeRGB(0x12, 0x34, 0x56), 0x00123456u);
  EXPECT_EQ(RuntimeRGB(INT32_MIN, INT32_MAX, 255), 0x0000FFFFu);
}

TEST(Colors, ChannelReadersIgnoreTheTopByte) {
  const uint32_t color = 0xAB123456;
  EXPECT_EQ(readColorRed(color), 0x12);
  EXPECT_EQ(readColorGreen(color), 0x34);
  EXPECT_EQ(readColorBlue(color), 0x56);
  EXPECT_EQ(readColorCyan(0x00FF0000), 0.0);
  EXPECT_EQ(readColorYellow(0x00FF0000), 1.0);
  // Each of these readers is the complement of one channel: red for cyan, green for magenta, blue
  // for yellow. Green 0x80 gives 127 / 255.
  EXPECT_EQ(readColorMagenta(0x00FF8000), (255 - 0x80) / 255.0);
}

TEST(Colors, HsvEdgeResults) {
  const double kNaN = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(RuntimeHSV(0, 1, 1), 0x00FF0000u);
  EXPECT_EQ(RuntimeHSV(1.0, 1, 1), 0x00FF0000u);
  EXPECT_EQ(RuntimeHSV(0.5, 1, 1), 0x0000FFFFu);
  // Hue 1.0 comes round to red, but a negative hue does not wrap to 0.75; it gives red as well.
  EXPECT_EQ(RuntimeHSV(-0.25, 1, 1), 0x00FF0000u);
  // Without saturation the hue has no effect, not even NaN. 0.5 * 255 = 127.5 is truncated to
  // 0x7F.
  for (double hue : {0.0, 0.3, 7.0, -1.0, kNaN}) EXPECT_EQ(RuntimeHSV(hue, 0, 0.5), 0x007F7F7Fu);
  EXPECT_EQ(RuntimeHSV(kNaN, 1, 1), 0u);
  EXPECT_EQ(RuntimeHSV(0, 1, 1e10), 0x00000000u);  // channels out of Int32 range give 0
}

TEST(Colors, CmyIsTheComplementAndHugeChannelsGiveZero) {
  EXPECT_EQ(RuntimeCMY(0, 0, 0), 0x00FFFFFFu);
  EXPECT_EQ(RuntimeCMY(1, 1, 1), 0u);
  // 0.999 * 255 = 254.7 gives 0xFE, 0.5 gives 0x7F, and 1 - 1.2 is negative and clamps to 0.
  EXPECT_EQ(RuntimeCMY(0.001, 0.5, 1.2), 0x00FE7F00u);
  // The red channel would be about 2.55e12, beyond Int32, and becomes 0 instead of clamping to
  // 255.
  EXPECT_EQ(RuntimeCMY(-1e10, 0, 0), 0x0000FFFFu);
}

TEST(Colors, UnitChannelsTruncateAndClamp) {
  EXPECT_EQ(ColorFromUnitRGB(1.0, 0.999, 0.5), 0x00FFFE7Fu);
  // In range of Int32 but outside 0 to 255, channels clamp: 1.7 * 255 = 433.5 gives 0xFF. NaN
  // gives 0.
  EXPECT_EQ(ColorFromUnitRGB(-0.2, 1.7, std::numeric_limits<double>::quiet_NaN()), 0x0000FF00u);
}

TEST(Colors, HueSaturationAndValueReaders) {
  EXPECT_DOUBLE_EQ(readColorHue(0x000000FF), 2.0 / 3);
  EXPECT_DOUBLE_EQ(readColorHue(0x00FF00FF), 5.0 / 6);
  // In a grey the largest and smallest channels are equal, so the usual hue formula would divide
  // by zero; black would do so for saturation too. Both are defined as 0.
  for (uint32_t grey : {0x000000u, 0x7F7F7Fu, 0xFFFFFFu}) {
    EXPECT_EQ(readColorHue(grey), 0.0);
    EXPECT_EQ(readColorSaturation(grey), 0.0);
  }
  EXPECT_EQ(readColorValue(0x00000080), 128 / 255.0);
}

TEST(Colors, HsvToColorAgreesWithColorsys) {
  // The packed colour is an integer, so the match must be exact, truncation of each channel
  // included.
  for (const HsvToColorCase& c : kHsvToColorCases)
    ASSERT_EQ(RuntimeHSV(c.h, c.s, c.v), c.color) << c.h << " " << c.s << " " << c.v;
}

TEST(Colors, ColorToHsvAgreesWithColorsys) {
  for (const ColorToHsvCase& c : kColorToHsvCases) {
    // Hue and saturation take several floating-point steps whose rounding may differ from
    // Python's, hence the tolerance; value is compared exactly.
    ASSERT_NEAR(readColorHue(c.color), c.h, 1e-12) << std::hex << c.color;
    ASSERT_NEAR(readColorSaturation(c.color), c.s, 1e-12) << std::hex << c.color;
    ASSERT_EQ(readColorValue(c.color), c.v) << std::hex << c.color;
  }
}

}  // namespace
