// The bitslice S-box formulas against the published S-box tables, every
// input of every box, and the linear transformation against its inverse.
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <utility>

#include "serpent/SerpentBitslice.h"

namespace {

// The eight S-boxes of the published cipher description, S0 to S7.
constexpr uint8_t kPublishedSboxes[8][16] = {
    {3, 8, 15, 1, 10, 6, 5, 11, 14, 13, 4, 2, 7, 0, 9, 12},
    {15, 12, 2, 7, 9, 0, 5, 10, 1, 11, 14, 8, 6, 13, 3, 4},
    {8, 6, 7, 9, 3, 12, 10, 15, 13, 1, 14, 4, 0, 11, 5, 2},
    {0, 15, 11, 8, 12, 9, 6, 3, 13, 1, 2, 4, 10, 7, 5, 14},
    {1, 15, 8, 3, 12, 0, 11, 6, 2, 5, 4, 10, 9, 14, 7, 13},
    {15, 5, 2, 11, 4, 10, 9, 12, 0, 3, 14, 8, 13, 6, 7, 1},
    {7, 2, 12, 5, 8, 4, 6, 11, 14, 9, 1, 15, 13, 3, 10, 0},
    {1, 13, 15, 0, 14, 8, 2, 11, 7, 4, 12, 10, 9, 3, 5, 6},
};

using BoxFunction = void (*)(BitsliceBlock&);

template <size_t... N>
constexpr std::array<BoxFunction, 8> Boxes(std::index_sequence<N...>) {
  return {Sbox<N>...};
}
template <size_t... N>
constexpr std::array<BoxFunction, 8> InverseBoxes(std::index_sequence<N...>) {
  return {InverseSbox<N>...};
}

// Nibble k of the block (bit k of each word) is the value k mod 16, so one
// call runs the box on all 16 inputs, twice over.
BitsliceBlock AllNibbles() {
  uint32_t w[4] = {};
  for (int k = 0; k < 32; ++k)
    for (int i = 0; i < 4; ++i) w[i] |= uint32_t((k % 16) >> i & 1) << k;
  return {w[0], w[1], w[2], w[3]};
}

int Nibble(const BitsliceBlock& b, int k) {
  return (b.x0 >> k & 1) | (b.x1 >> k & 1) << 1 | (b.x2 >> k & 1) << 2 |
         (b.x3 >> k & 1) << 3;
}

TEST(Bitslice, EverySboxAndItsInverseMatchThePublishedTable) {
  auto boxes = Boxes(std::make_index_sequence<8>());
  auto inverses = InverseBoxes(std::make_index_sequence<8>());
  for (int n = 0; n < 8; ++n) {
    BitsliceBlock forward = AllNibbles(), inverse = AllNibbles();
    boxes[n](forward);
    inverses[n](inverse);
    for (int k = 0; k < 32; ++k) {
      EXPECT_EQ(Nibble(forward, k), kPublishedSboxes[n][k % 16]) << "S" << n << " of " << k % 16;
      EXPECT_EQ(kPublishedSboxes[n][Nibble(inverse, k)], k % 16) << "S" << n << " inverse of " << k % 16;
    }
  }
}

TEST(Bitslice, InverseLinearTransformUndoesIt) {
  std::mt19937 random(7);
  for (int i = 0; i < 1000; ++i) {
    BitsliceBlock b = {uint32_t(random()), uint32_t(random()), uint32_t(random()),
                       uint32_t(random())};
    BitsliceBlock t = b;
    LinearTransform(t);
    EXPECT_FALSE(t.x0 == b.x0 && t.x1 == b.x1 && t.x2 == b.x2 && t.x3 == b.x3);
    InverseLinearTransform(t);
    EXPECT_EQ(t.x0, b.x0);
    EXPECT_EQ(t.x1, b.x1);
    EXPECT_EQ(t.x2, b.x2);
    EXPECT_EQ(t.x3, b.x3);
  }
}

}  // namespace
