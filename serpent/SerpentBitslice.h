// The Serpent round functions in bitslice form: the eight S-boxes, their
// inverses and the linear transformation, as straight-line operations on the
// four words X0..X3 of a block. Bit k of word i is bit i of the k-th nibble.
// Everything is forced inline so that the unrolled rounds stay branch-free.
#pragma once

#include <cstdint>

// Changes one 128-bit block in place using only XOR, AND, OR, NOT, shifts and rotations, with no
// table lookup and no state kept between calls. A forward round mixes in a key with XorRoundKey,
// substitutes with Sbox and spreads the bits with LinearTransform; the inverse functions undo
// these steps when applied in the opposite order. The S-box number is a template argument, so the
// choice is made at compile time. The key schedule uses the forward S-boxes as well.
#define SERPENT_INLINE inline __attribute__((always_inline))

// x0 holds the lowest bit of each nibble and x3 the highest. If bit 0 is set in x0 and x2 and
// clear in x1 and x3, nibble 0 is 1 + 4 = 5.
struct BitsliceBlock {
  uint32_t x0, x1, x2, x3;
};

// n must lie in 1..31, because 0 would shift by 32, which is undefined for a 32-bit word. Rotating
// 0x80000001 left by 1 gives 3.
SERPENT_INLINE uint32_t RotateLeft(uint32_t x, int n) {
  return (x << n) | (x >> (32 - n));
}

SERPENT_INLINE uint32_t RotateRight(uint32_t x, int n) {
  return (x >> n) | (x << (32 - n));
}

// Applying the same key twice restores the block, so encryption and decryption share this
// function. RunBlocks also uses it to mix in the chaining value.
SERPENT_INLINE void XorRoundKey(BitsliceBlock& b, const uint32_t key[4]) {
  b.x0 ^= key[0];
  b.x1 ^= key[1];
  b.x2 ^= key[2];
  b.x3 ^= key[3];
}

// The order is fixed, since later steps read words that earlier ones changed. From x0 = 1 and the
// rest 0, the first half gives x1 = 0x4000 and x3 = 0x800000, and the block ends as 0x100C0000,
// 0x4000, 0x2800, 0x800000.
SERPENT_INLINE void LinearTransform(BitsliceBlock& b) {
  b.x0 = RotateLeft(b.x0, 13);
  b.x2 = RotateLeft(b.x2, 3);
  b.x1 ^= b.x0 ^ b.x2;
  // This is a plain shift, not a rotation: the top three bits of x0 drop out. Nothing is lost,
  // since x0 itself is still there for the inverse to compute the same term.
  b.x3 ^= b.x2 ^ (b.x0 << 3);
  b.x1 = RotateLeft(b.x1, 1);
  b.x3 = RotateLeft(b.x3, 7);
  b.x0 ^= b.x1 ^ b.x3;
  b.x2 ^= b.x3 ^ (b.x1 << 7);
  b.x0 = RotateLeft(b.x0, 5);
  b.x2 = RotateLeft(b.x2, 22);
}

// Runs the steps of LinearTransform from last to first, with right rotations in place of left
// ones; the XOR steps are their own inverses.
SERPENT_INLINE void InverseLinearTransform(BitsliceBlock& b) {
  b.x2 = RotateRight(b.x2, 22);
  b.x0 = RotateRight(b.x0, 5);
  // Needs x1 and x3 exactly as the forward pass left them, so it must stay ahead of the two
  // rotations that turn them back.
  b.x2 ^= b.x3 ^ (b.x1 << 7);
  b.x0 ^= b.x1 ^ b.x3;
  b.x3 = RotateRight(b.x3, 7);
  b.x1 = RotateRight(b.x1, 1);
  b.x3 ^= b.x2 ^ (b.x0 << 3);
  b.x1 ^= b.x0 ^ b.x2;
  b.x2 = RotateRight(b.x2, 3);
  b.x0 = RotateRight(b.x0, 13);
}

// S-box N applied to the 32 nibbles of a block at once. Each formula works
// in five registers and leaves the output words in a register order of its
// own, which the final assignment puts back into X0..X3.
template <int N>
void Sbox(BitsliceBlock& b);
// InverseSbox<N> undoes Sbox<N> for the same N. Neither general template has a body, so only the
// specializations for 0 to 7 can be used.
template <int N>
void InverseSbox(BitsliceBlock& b);

// Each statement overwrites a register that later ones read, so none can be moved freely. For
// nibble 0 the registers end as x2 = 1, x1 = 1, x3 = 0, x0 = 0, which the final assignment reads
// as 1 + 2 = 3.
template <>
SERPENT_INLINE void Sbox<0>(BitsliceBlock& b) {
  uint32_t x0 = b.x0, x1 = b.x1, x2 = b.x2, x3 = b.x3, x4;
  x4 = x3; x3 |= x0; x0 ^= x4; x4 ^= x2; x4 = ~x4; x3 ^= x1; x1 &= x0;
  x1 ^= x4; x2 ^= x0; x0 ^= x3; x4 |= x0; x0 ^= x2; x2 &= x1; x3 ^= x2;
  x1 = ~x1; x2 ^= x4; x1 ^= x2;
  b = {x2, x1, x3, x0};
}

// Nibble 0 leaves a 1 in x4, x2, x3 and x0, so it becomes 15. The order in the final braces
// belongs to this formula alone; copying that of another S-box would permute the output bits.
template <>
SERPENT_INLINE void Sbox<1>(BitsliceBlock& b) {
  uint32_t x0 = b.x0, x1 = b.x1, x2 = b.x2, x3 = b.x3, x4;
  x4 = x1; x1 ^= x0; x0 ^= x3; x3 = ~x3; x4 &= x1; x0 |= x1; x3 ^= x2;
  x0 ^= x3; x1 ^= x3; x3 ^= x4; x1 |= x4; x4 ^= x2; x2 &= x0; x2 ^= x1;
  x1 |= x0; x0 = ~x0; x0 ^= x2; x4 ^= x1;
  b = {x4, x2, x3, x0};
}

template <>
SERPENT_INLINE void Sbox<2>(BitsliceBlock& b) {
  uint32_t x0 = b.x0, x1 = b.x1, x2 = b.x2, x3 = b.x3, x4;
  x3 = ~x3; x1 ^= x0; x4 = x0; x0 &= x2; x0 ^= x3; x3 |= x4; x2 ^= x1;
  x3 ^= x1; x1 &= x0; x0 ^= x2; x2 &= x3; x3 |= x1; x0 = ~x0; x3 ^= x0;
  x4 ^= x0; x0 ^= x2; x1 |= x2;
  b = {x4, x1, x0, x3};
}

// Nibble 1, only x0 set, becomes 15. Besides its own rounds, this box also makes the first and the
// last round key, numbers 0 and 32.
template <>
SERPENT_INLINE void Sbox<3>(BitsliceBlock& b) {
  uint32_t x0 = b.x0, x1 = b.x1, x2 = b.x2, x3 = b.x3, x4;
  x4 = x1; x1 ^= x3; x3 |= x0; x4 &= x0; x0 ^= x2; x2 ^= x1; x1 &= x3;
  x2 ^= x3; x0 |= x4; x4 ^= x3; x1 ^= x0; x0 &= x3; x3 &= x4; x3 ^= x2;
  x4 |= x1; x2 &= x1; x4 ^= x3; x0 ^= x3; x3 ^= x2;
  b = {x3, x4, x1, x0};
}

template <>
SERPENT_INLINE void Sbox<4>(BitsliceBlock& b) {
  uint32_t x0 = b.x0, x1 = b.x1, x2 = b.x2, x3 = b.x3, x4;
  x4 = x3; x3 &= x0; x0 ^= x4; x3 ^= x2; x2 |= x4; x0 ^= x1; x4 ^= x3;
  x2 |= x0; x2 ^= x1; x1 &= x0; x1 ^= x4; x4 &= x2; x2 ^= x3; x4 ^= x0;
  x3 |= x1; x1 = ~x1; x3 ^= x0;
  b = {x1, x2, x3, x4};
}

template <>
SERPENT_INLINE void Sbox<5>(BitsliceBlock& b) {
  uint32_t x0 = b.x0, x1 = b.x1, x2 = b.x2, x3 = b.x3, x4;
  x4 = x1; x1 |= x0; x2 ^= x1; x3 = ~x3; x4 ^= x0; x0 ^= x2; x1 &= x4;
  x4 |= x3; x4 ^= x0; x0 &= x3; x1 ^= x3; x3 ^= x2; x0 ^= x1; x2 &= x4;
  x1 ^= x2; x2 &= x0; x3 ^= x2;
  b = {x4, x0, x1, x3};
}

template <>
SERPENT_INLINE void Sbox<6>(BitsliceBlock& b) {
  uint32_t x0 = b.x0, x1 = b.x1, x2 = b.x2, x3 = b.x3, x4;
  x4 = x1; x3 ^= x0; x1 ^= x2; x2 ^= x0; x0 &= x3; x1 |= x3; x4 = ~x4;
  x0 ^= x1; x1 ^= x2; x3 ^= x4; x4 ^= x0; x2 &= x0; x4 ^= x1; x2 ^= x3;
  x3 &= x1; x3 ^= x0; x1 ^= x2;
  b = {x2, x4, x1, x3};
}

// Serves rounds 7, 15, 23 and 31. Nibble 0 becomes 1: only x4, the register assigned to the lowest
// output word, ends set.
template <>
SERPENT_INLINE void Sbox<7>(BitsliceBlock& b) {
  uint32_t x0 = b.x0, x1 = b.x1, x2 = b.x2, x3 = b.x3, x4;
  x1 = ~x1; x4 = x1; x0 = ~x0; x1 &= x2; x1 ^= x3; x3 |= x4; x4 ^= x2;
  x2 ^= x3; x3 ^= x0; x0 |= x1; x2 &= x0; x0 ^= x4; x4 ^= x3; x3 &= x0;
  x4 ^= x1; x2 ^= x4; x3 ^= x1; x4 |= x0; x4 ^= x1;
  b = {x4, x2, x3, x0};
}

// Takes the 3 that Sbox<0> makes of nibble 0 back to 0: x0 and x1 start set, and all five
// registers end clear.
template <>
SERPENT_INLINE void InverseSbox<0>(BitsliceBlock& b) {
  uint32_t x0 = b.x0, x1 = b.x1, x2 = b.x2, x3 = b.x3, x4;
  x4 = x3; x1 ^= x0; x3 |= x1; x4 ^= x1; x0 = ~x0; x2 ^= x3; x3 ^= x0;
  x0 &= x1; x0 ^= x2; x2 &= x3; x3 ^= x4; x2 ^= x3; x1 ^= x3; x3 &= x0;
  x1 ^= x0; x0 ^= x2; x4 ^= x3;
  b = {x2, x4, x1, x0};
}

template <>
SERPENT_INLINE void InverseSbox<1>(BitsliceBlock& b) {
  uint32_t x0 = b.x0, x1 = b.x1, x2 = b.x2, x3 = b.x3, x4;
  x1 ^= x3; x4 = x0; x0 ^= x2; x2 = ~x2; x4 |= x1; x4 ^= x3; x3 &= x1;
  x1 ^= x2; x2 &= x4; x4 ^= x1; x1 |= x3; x3 ^= x0; x2 ^= x0; x0 |= x4;
  x2 ^= x4; x1 ^= x0; x4 ^= x1;
  b = {x4, x1, x2, x3};
}

template <>
SERPENT_INLINE void InverseSbox<2>(BitsliceBlock& b) {
  uint32_t x0 = b.x0, x1 = b.x1, x2 = b.x2, x3 = b.x3, x4;
  x2 ^= x1; x4 = x3; x3 = ~x3; x3 |= x2; x2 ^= x4; x4 ^= x0; x3 ^= x1;
  x1 |= x2; x2 ^= x0; x1 ^= x4; x4 |= x3; x2 ^= x3; x4 ^= x2; x2 &= x1;
  x2 ^= x3; x3 ^= x4; x4 ^= x0;
  b = {x1, x4, x3, x2};
}

template <>
SERPENT_INLINE void InverseSbox<3>(BitsliceBlock& b) {
  uint32_t x0 = b.x0, x1 = b.x1, x2 = b.x2, x3 = b.x3, x4;
  x2 ^= x1; x4 = x1; x1 &= x2; x1 ^= x0; x0 |= x4; x4 ^= x3; x0 ^= x3;
  x3 |= x1; x1 ^= x2; x1 ^= x3; x0 ^= x2; x2 ^= x3; x3 &= x1; x1 ^= x0;
  x0 &= x2; x4 ^= x3; x3 ^= x0; x0 ^= x1;
  b = {x2, x0, x4, x3};
}

template <>
SERPENT_INLINE void InverseSbox<4>(BitsliceBlock& b) {
  uint32_t x0 = b.x0, x1 = b.x1, x2 = b.x2, x3 = b.x3, x4;
  x2 ^= x3; x4 = x0; x0 &= x1; x0 ^= x2; x2 |= x3; x4 = ~x4; x1 ^= x0;
  x0 ^= x2; x2 &= x4; x2 ^= x0; x0 |= x4; x0 ^= x3; x3 &= x2; x4 ^= x3;
  x3 ^= x1; x1 &= x0; x4 ^= x1; x0 ^= x3;
  b = {x0, x2, x4, x3};
}

template <>
SERPENT_INLINE void InverseSbox<5>(BitsliceBlock& b) {
  uint32_t x0 = b.x0, x1 = b.x1, x2 = b.x2, x3 = b.x3, x4;
  x4 = x1; x1 |= x2; x2 ^= x4; x1 ^= x3; x3 &= x4; x2 ^= x3; x3 |= x0;
  x0 = ~x0; x3 ^= x2; x2 |= x0; x4 ^= x1; x2 ^= x4; x4 &= x0; x0 ^= x1;
  x1 ^= x3; x0 &= x2; x2 ^= x3; x0 ^= x2; x2 ^= x4; x4 ^= x3;
  b = {x1, x4, x0, x2};
}

template <>
SERPENT_INLINE void InverseSbox<6>(BitsliceBlock& b) {
  uint32_t x0 = b.x0, x1 = b.x1, x2 = b.x2, x3 = b.x3, x4;
  x0 ^= x2; x4 = x0; x0 &= x3; x2 ^= x3; x0 ^= x2; x3 ^= x1; x2 |= x4;
  x2 ^= x3; x3 &= x0; x0 = ~x0; x3 ^= x1; x1 &= x2; x4 ^= x0; x3 ^= x4;
  x4 ^= x2; x0 ^= x1; x2 ^= x0;
  b = {x2, x4, x3, x0};
}

// The first inverse box decryption applies, since round 31 uses box 31 mod 8 = 7. It turns nibble
// 1 back into 0.
template <>
SERPENT_INLINE void InverseSbox<7>(BitsliceBlock& b) {
  uint32_t x0 = b.x0, x1 = b.x1, x2 = b.x2, x3 = b.x3, x4;
  x4 = x3; x3 &= x0; x0 ^= x2; x2 |= x4; x4 ^= x1; x0 = ~x0; x1 |= x3;
  x4 ^= x0; x0 &= x2; x0 ^= x1; x1 &= x2; x3 ^= x2; x4 ^= x3; x2 &= x3;
  x3 |= x0; x1 ^= x4; x3 ^= x4; x4 &= x0; x4 ^= x2;
  b = {x1, x3, x0, x4};
}
