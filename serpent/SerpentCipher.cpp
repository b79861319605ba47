// The Serpent cipher core: hex-text conversion, the key schedule, and the
// block functions unrolled over the 32 rounds.
#include "serpent/SerpentCipher.h"

#include <cstring>
#include <utility>

#include "serpent/SecureWipe.h"
#include "serpent/SerpentBitslice.h"

namespace {

// Expands a key given as hex digits into 33 round keys and runs 16-byte blocks through 32 rounds
// in either direction. SerpentMakeKey and SerpentCipherInit must both succeed before the block
// functions are called: the first fills the round keys, the second the mode and, outside ECB, the
// chaining value. RunBlocks does the work for both directions, reading the key record and changing
// only the chain in the cipher record. The single-block functions need nothing but round keys, so
// mode and chain play no part in them.
constexpr uint32_t kGoldenRatio = 0x9E3779B9;
constexpr int kPrekeys = 4 * kSerpentRoundKeys;
// The prekey recurrence looks back eight words, so this many must stand ahead of the first prekey.
constexpr int kStartWords = 8;

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The digits must have been checked already: the -1 for a bad character would set all bits of the
// word. At most eight digits fit; more would push the first ones out.
uint32_t ReadHexWord(const char* digits, int count) {
  uint32_t word = 0;
  for (int i = 0; i < count; ++i) word = (word << 4) | HexDigitValue(digits[i]);
  return word;
}

// Puts the lowest byte first whatever the byte order of the machine: 01 02 03 04 becomes
// 0x04030201. The casts come before the shifts so that a high top byte is not shifted into the
// sign of an int.
uint32_t LoadWord(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
         uint32_t(p[3]) << 24;
}

void StoreWord(uint32_t w, uint8_t* p) {
  p[0] = uint8_t(w);
  p[1] = uint8_t(w >> 8);
  p[2] = uint8_t(w >> 16);
  p[3] = uint8_t(w >> 24);
}

BitsliceBlock LoadBlock(const uint8_t* p) {
  return {LoadWord(p), LoadWord(p + 4), LoadWord(p + 8), LoadWord(p + 12)};
}

void StoreBlock(const BitsliceBlock& b, uint8_t* p) {
  StoreWord(b.x0, p);
  StoreWord(b.x1, p + 4);
  StoreWord(b.x2, p + 8);
  StoreWord(b.x3, p + 12);
}

void SetChain(uint32_t chain[4], const BitsliceBlock& b) {
  chain[0] = b.x0;
  chain[1] = b.x1;
  chain[2] = b.x2;
  chain[3] = b.x3;
}

// Round R of encryption; the last round ends with round key 32 instead of
// the linear transformation.
template <int R>
SERPENT_INLINE void EncryptRound(BitsliceBlock& b,
                                 const uint32_t rk[kSerpentRoundKeys][4]) {
  XorRoundKey(b, rk[R]);
  Sbox<R % 8>(b);
  if constexpr (R < 31) {
    LinearTransform(b);
  } else {
    // Only round 31 comes here, so it uses two round keys, 31 before the S-box and 32 after it,
    // which accounts for 33 keys in 32 rounds.
    XorRoundKey(b, rk[32]);
  }
}

// Round R of decryption, undoing EncryptRound<R>.
template <int R>
SERPENT_INLINE void DecryptRound(BitsliceBlock& b,
                                 const uint32_t rk[kSerpentRoundKeys][4]) {
  // The steps of the round are undone last first: the mixing or key 32, then the S-box, then key
  // R.
  if constexpr (R < 31) {
    InverseLinearTransform(b);
  } else {
    XorRoundKey(b, rk[32]);
  }
  InverseSbox<R % 8>(b);
  XorRoundKey(b, rk[R]);
}

template <size_t... R>
SERPENT_INLINE void EncryptRounds(BitsliceBlock& b,
                                  const uint32_t rk[kSerpentRoundKeys][4],
                                  std::index_sequence<R...>) {
  (EncryptRound<R>(b, rk), ...);
}

// Index 0 stands for round 31 and index 31 for round 0. A fold over the comma operator runs from
// left to right, which guarantees the order of the rounds.
template <size_t... R>
SERPENT_INLINE void DecryptRounds(BitsliceBlock& b,
                                  const uint32_t rk[kSerpentRoundKeys][4],
                                  std::index_sequence<R...>) {
  (DecryptRound<31 - R>(b, rk), ...);
}

void EncryptBlock(BitsliceBlock& b, const uint32_t rk[kSerpentRoundKeys][4]) {
  EncryptRounds(b, rk, std::make_index_sequence<32>());
}

void DecryptBlock(BitsliceBlock& b, const uint32_t rk[kSerpentRoundKeys][4]) {
  DecryptRounds(b, rk, std::make_index_sequence<32>());
}

// Round key I is prekeys 4I..4I+3 through S-box (3 - I) mod 8.
template <size_t I>
SERPENT_INLINE void MakeRoundKey(const uint32_t* prekeys,
                                 uint32_t rk[kSerpentRoundKeys][4]) {
  const uint32_t* w = prekeys + 4 * I;
  BitsliceBlock b = {w[0], w[1], w[2], w[3]};
  // The mask brings negative differences back into 0..7: I = 0 takes box 3, I = 4 gives -1 and
  // takes box 7, and I = 32 gives -29 and takes box 3 again.
  Sbox<(3 - int(I)) & 7>(b);
  rk[I][0] = b.x0;
  rk[I][1] = b.x1;
  rk[I][2] = b.x2;
  rk[I][3] = b.x3;
}

template <size_t... I>
void MakeRoundKeys(const uint32_t* prekeys, uint32_t rk[kSerpentRoundKeys][4],
                   std::index_sequence<I...>) {
  (MakeRoundKey<I>(prekeys, rk), ...);
}

// The eight starting words: the key words, and for a key shorter than 256
// bits a 1 bit just above the key's last bit.
void MakeStartWords(const SerpentKeyInstance& key, uint32_t* start) {
  int whole = key.keyBits / 32;
  for (int k = 0; k < kStartWords; ++k) start[k] = k < whole ? key.keyWords[k] : 0;
  // A full 256-bit key has no room for the extra bit: whole would be 8, one past the starting
  // words.
  if (key.keyBits < kSerpentMaxKeyBits) {
    int rest = key.keyBits % 32;
    // The mask drops bits that the last hex digit carries beyond the key length. For 40 bits,
    // whole is 1 and rest is 8, so start[1] is the low byte of key word 1 with 0x100 added; for
    // 128 bits rest is 0 and start[4] is simply 1.
    uint32_t low = rest ? key.keyWords[whole] & ((1u << rest) - 1) : 0;
    start[whole] = low | (1u << rest);
  }
}

// The block loop of both directions. In CBC the chaining value stays in
// locals for the whole call and is stored back at the end, so consecutive
// calls continue one chain.
template <bool kEncrypt>
int RunBlocks(SerpentCipherInstance* cipher, const SerpentKeyInstance* key,
              const uint8_t* input, int32_t lengthBits, uint8_t* output) {
  // CFB1 passes SerpentCipherInit but is turned away here, before output or chain is touched.
  if (cipher->mode != kSerpentModeECB && cipher->mode != kSerpentModeCBC)
    return kSerpentBadVector;
  bool chained = cipher->mode == kSerpentModeCBC;
  uint32_t chain[4];
  memcpy(chain, cipher->chain, sizeof chain);
  // Bits beyond the last whole block are ignored: 300 bits make 2 blocks. The function still
  // returns the length it was given.
  int32_t blocks = lengthBits / kSerpentBlockBits;
  for (int32_t i = 0; i < blocks; ++i, input += 16, output += 16) {
    // The block as read is kept because CBC decryption needs the ciphertext as the next chaining
    // value, and when input and output are the same memory StoreBlock has overwritten it by then.
    BitsliceBlock in = LoadBlock(input);
    BitsliceBlock b = in;
    if constexpr (kEncrypt) {
      // Encryption mixes the chain in before the rounds and keeps the result as the next chain;
      // decryption mixes it in after them and keeps the block it read.
      if (chained) XorRoundKey(b, chain);
      EncryptBlock(b, key->roundKeys);
      if (chained) SetChain(chain, b);
    } else {
      DecryptBlock(b, key->roundKeys);
      if (chained) {
        XorRoundKey(b, chain);
        SetChain(chain, in);
      }
    }
    StoreBlock(b, output);
  }
  if (chained) memcpy(cipher->chain, chain, sizeof chain);
  return lengthBits;
}

// Copies at most 64 characters and terminates the copy in each case, so longer text is cut, not
// refused.
void CopyKeyText(const char* text, char* copy) {
  int i = 0;
  for (; i < kSerpentKeyTextSize - 1 && text[i]; ++i) copy[i] = text[i];
  copy[i] = 0;
}

}  // namespace

void BytesToHexText(const uint8_t* bytes, uint32_t count, char* text) {
  static const char kDigits[] = "0123456789ABCDEF";
  for (uint32_t i = 0; i < count; ++i) {
    text[2 * i] = kDigits[bytes[i] >> 4];
    text[2 * i + 1] = kDigits[bytes[i] & 15];
  }
}

int HexTextToWords(int32_t bits, const char* text, uint32_t* words) {
  if (bits < 0) return -1;
  // Computed in 64 bits so that adding 3 to a bit count near the int32_t limit cannot overflow.
  int64_t digits = (int64_t(bits) + 3) / 4;
  digits = text ? int64_t(strnlen(text, size_t(digits))) : 0;
  // Too short a text, or a null one for a nonzero bit count, fails here, while extra characters
  // after the needed digits are ignored. Zero bits pass and return 0, which is why callers treat 0
  // as failure too.
  if (bits > 4 * digits || bits < 4 * digits - 3) return -1;
  // All digits are checked before the first word is written, so a failure leaves words unchanged.
  for (int64_t i = 0; i < digits; ++i) {
    if (HexDigitValue(text[i]) < 0) return -1;
  }
  int count = 0;
  // Takes groups of eight digits from the end, since the last digits are the least significant.
  // For 40 bits and 0102030405, word 0 is 0x02030405 and word 1 is 0x01.
  for (int64_t end = digits; end > 0; end -= 8) {
    int64_t begin = end > 8 ? end - 8 : 0;
    words[count++] = ReadHexWord(text + begin, int(end - begin));
  }
  int wanted = int((int64_t(bits) + 31) / 32);
  while (count < wanted) words[count++] = 0;
  return count;
}

// A bad direction or bit count leaves the record untouched. Bad key text is found only after
// direction, length and text are stored and the key words cleared, so the round keys are then
// still the earlier ones and must not be used.
int SerpentMakeKey(SerpentKeyInstance* key, int direction, int32_t keyBits,
                   const char* keyText) {
  if (direction != kSerpentEncryptDirection &&
      direction != kSerpentDecryptDirection)
    return kSerpentBadDirection;
  if (keyBits < 1 || keyBits > kSerpentMaxKeyBits) return kSerpentBadKey;
  key->direction = uint8_t(direction);
  key->keyBits = keyBits;
  CopyKeyText(keyText, key->keyText);
  memset(key->keyWords, 0, sizeof key->keyWords);
  if (HexTextToWords(keyBits, keyText, key->keyWords) <= 0) return kSerpentBadKey;

  uint32_t w[kStartWords + kPrekeys];
  MakeStartWords(*key, w);
  // The slot being filled is w[i + 8], so the four terms are the words 8, 5, 3 and 1 places before
  // it. The first pass reads w[0], w[3], w[5] and w[7] and writes w[8].
  for (int i = 0; i < kPrekeys; ++i) {
    w[i + 8] = RotateLeft(w[i] ^ w[i + 3] ^ w[i + 5] ^ w[i + 7] ^ kGoldenRatio ^
                              uint32_t(i),
                          11);
  }
  MakeRoundKeys(w + kStartWords, key->roundKeys,
                std::make_index_sequence<kSerpentRoundKeys>());
  // The array begins with the key words themselves, so it is wiped once the round keys have been
  // made from it.
  WipeBytes(w, sizeof w);
  return kSerpentOK;
}

// The vector text is not read in ECB. In the other modes it needs 32 hex digits; if it fails, the
// new mode is already stored while the chain keeps its old value.
int SerpentCipherInit(SerpentCipherInstance* cipher, int mode,
                      const char* vectorText) {
  if (mode < kSerpentModeECB || mode > kSerpentModeCFB1) return kSerpentBadMode;
  cipher->mode = uint8_t(mode);
  cipher->blockBits = kSerpentBlockBits;
  if (mode != kSerpentModeECB &&
      HexTextToWords(kSerpentBlockBits, vectorText, cipher->chain) <= 0)
    return kSerpentBadVector;
  return kSerpentOK;
}

// The whole block is loaded before anything is stored, so input and output may be the same 16
// bytes.
void SerpentEncrypt128(const uint8_t input[16], uint8_t output[16],
                       const uint32_t roundKeys[kSerpentRoundKeys][4]) {
  BitsliceBlock b = LoadBlock(input);
  EncryptBlock(b, roundKeys);
  StoreBlock(b, output);
}

void SerpentDecrypt128(const uint8_t input[16], uint8_t output[16],
                       const uint32_t roundKeys[kSerpentRoundKeys][4]) {
  BitsliceBlock b = LoadBlock(input);
  DecryptBlock(b, roundKeys);
  StoreBlock(b, output);
}

// The direction comes from the function called; the one recorded in the key is not consulted, as
// the round keys serve both.
int SerpentBlockEncrypt(SerpentCipherInstance* cipher,
                        const SerpentKeyInstance* key, const uint8_t* input,
                        int32_t lengthBits, uint8_t* output) {
  return RunBlocks<true>(cipher, key, input, lengthBits, output);
}

int SerpentBlockDecrypt(SerpentCipherInstance* cipher,
                        const SerpentKeyInstance* key, const uint8_t* input,
                        int32_t lengthBits, uint8_t* output) {
  return RunBlocks<false>(cipher, key, input, lengthBits, output);
}
