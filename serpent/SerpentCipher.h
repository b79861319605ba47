// The Serpent block cipher behind the Serpent class: key schedules, the
// cipher state of a stream (mode and chaining value), hex-text conversion
// and the block functions in ECB and CBC. Keys and vectors enter as hex
// text read as one big-endian number; blocks are four little-endian words.
// Plain functions over records the caller owns: no allocation, no globals.
#pragma once

#include <cstdint>

constexpr int kSerpentBlockBytes = 16;
constexpr int kSerpentBlockBits = 128;
constexpr int kSerpentMaxKeyBits = 256;
constexpr int kSerpentRoundKeys = 33;
constexpr int kSerpentKeyTextSize = 65;  // 64 digits and a terminator

// Result codes of the cipher functions.
constexpr int kSerpentOK = 1;
constexpr int kSerpentBadDirection = -1;
constexpr int kSerpentBadKey = -2;
constexpr int kSerpentBadMode = -4;
constexpr int kSerpentBadVector = -5;

enum SerpentDirection : uint8_t {
  kSerpentEncryptDirection = 0,
  kSerpentDecryptDirection = 1,
};

enum SerpentMode : uint8_t {
  kSerpentModeECB = 1,
  kSerpentModeCBC = 2,
  kSerpentModeCFB1 = 3,  // accepted by SerpentCipherInit, not carried
};

// One key schedule; the round keys do not depend on the direction.
struct SerpentKeyInstance {
  uint8_t direction;
  int32_t keyBits;
  char keyText[kSerpentKeyTextSize];
  uint32_t keyWords[8];  // word 0 least significant
  uint32_t roundKeys[kSerpentRoundKeys][4];
};

// The state of one stream; in CBC the chaining value carries over between
// calls, whether they encrypt or decrypt.
struct SerpentCipherInstance {
  uint8_t mode;
  uint32_t chain[4];
  int32_t blockBits;
};

// Writes 2 * count uppercase hex digits, high nibble first, no terminator.
void BytesToHexText(const uint8_t* bytes, uint32_t count, char* text);

// Reads the first (bits + 3) / 4 digits of text as one number into words
// (word k holds bits 32k..32k+31); words must hold (bits + 31) / 32 words.
// Returns the number of words written, or -1 for a bit count that does not
// match the digits or a character that is not a hex digit.
int HexTextToWords(int32_t bits, const char* text, uint32_t* words);

int SerpentMakeKey(SerpentKeyInstance* key, int direction, int32_t keyBits,
                   const char* keyText);
int SerpentCipherInit(SerpentCipherInstance* cipher, int mode,
                      const char* vectorText);

// Handle lengthBits / 128 whole blocks; input and output may be the same.
// Return lengthBits, or kSerpentBadVector (nothing written) for a mode that
// is not carried.
int SerpentBlockEncrypt(SerpentCipherInstance* cipher,
                        const SerpentKeyInstance* key, const uint8_t* input,
                        int32_t lengthBits, uint8_t* output);
int SerpentBlockDecrypt(SerpentCipherInstance* cipher,
                        const SerpentKeyInstance* key, const uint8_t* input,
                        int32_t lengthBits, uint8_t* output);

void SerpentEncrypt128(const uint8_t input[16], uint8_t output[16],
                       const uint32_t roundKeys[kSerpentRoundKeys][4]);
void SerpentDecrypt128(const uint8_t input[16], uint8_t output[16],
                       const uint32_t roundKeys[kSerpentRoundKeys][4]);
