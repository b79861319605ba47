// The cipher state of one Serpent instance, apart from host strings: the
// two key schedules, the shared cipher state and the partial block that
// each direction keeps between streaming calls. Also the set-up rules of
// the Serpent constructors (mode fallback, key and vector choice).
#pragma once

#include <cstdint>

#include "serpent/SerpentCipher.h"

// Build settings (CMake cache variables SERPENT_DEFAULT_KEY and
// SERPENT_DEFAULT_VECTOR): the key text used for an empty key and the 16
// vector bytes, as 32 hex digits, used in CBC when no usable vector is given.
constexpr char kSerpentDefaultKey[] = SERPENT_DEFAULT_KEY;
constexpr char kSerpentDefaultVector[] = SERPENT_DEFAULT_VECTOR;

constexpr uint32_t kSerpentMaxKeyBytes = 32;
constexpr uint32_t kSerpentVectorBytes = 16;
constexpr uint32_t kSerpentVectorTextLength = 2 * kSerpentVectorBytes;

// Bytes of an unfinished block kept for the next call of one direction.
struct KeptBlock {
  uint8_t bytes[kSerpentBlockBytes];
  int16_t count;  // 0 to 15 between calls
};

// Mode 2 is CBC; every other number is taken as 1, ECB.
int NormaliseMode(int mode);

// Writes the vector text: 32 uppercase hex digits and a terminator, of the
// first 16 bytes of iv when it holds that many, else of the default vector.
void WriteVectorText(const uint8_t* iv, uint32_t ivLength, char* text);

class SerpentState {
 public:
  SerpentState();
  ~SerpentState();
  SerpentState(const SerpentState&) = delete;
  SerpentState& operator=(const SerpentState&) = delete;

  // Makes the schedules that keyType asks for: 0 encryption, 1 decryption,
  // above 1 both, negative neither. The key is cut at 32 bytes; an empty
  // key stands for the default key text.
  void SerpentSetKey(const uint8_t* key, uint32_t length, int32_t keyType);
  // mode: 1 or 2; vectorText is read in mode 2 only.
  void InitCipher(int mode, const char* vectorText);

  // Whether the schedule of that direction was made.
  bool Ready(SerpentDirection direction) const;
  // Whether n more bytes only join the kept bytes, with no result at all.
  bool KeepsAll(SerpentDirection direction, uint32_t n) const;
  // The number of bytes that Stream gives for n more bytes.
  uint64_t OutputLength(SerpentDirection direction, uint32_t n) const;
  // Passes n bytes through the cipher after the kept ones; writes every
  // complete block to output and keeps the rest. Returns the bytes written.
  uint64_t Stream(SerpentDirection direction, const uint8_t* data, uint32_t n,
                  uint8_t* output);
  const KeptBlock& Kept(SerpentDirection direction) const;

 private:
  KeptBlock& KeptFor(SerpentDirection direction);
  void RunBlocks(SerpentDirection direction, const uint8_t* input,
                 uint32_t blocks, uint8_t* output);

  SerpentCipherInstance mCipher;
  SerpentKeyInstance mEncryptKey;
  SerpentKeyInstance mDecryptKey;
  KeptBlock mKeptEncrypt;
  KeptBlock mKeptDecrypt;
  bool mEncryptKeyMade;
  bool mDecryptKeyMade;
};
