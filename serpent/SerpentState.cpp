// Set-up and streaming of one Serpent instance's cipher state.
#include "serpent/SerpentState.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "serpent/SecureWipe.h"

namespace {

// Sets up the key schedules and cipher mode, then passes byte runs of any length through block
// functions that take whole blocks. SerpentSetKey and InitCipher come before the first Stream
// call. Stream puts new bytes behind the direction's kept bytes, lets RunBlocks process the
// complete blocks and keeps the remainder. KeepsAll and OutputLength work from the same kept
// count, so their answers hold only until the next Stream call in that direction. Each direction
// has its own schedule and kept bytes, but both share mCipher.
constexpr bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') ||
         (c >= 'a' && c <= 'f');
}

// A text that is too short fails at its terminator, which is no hex digit, so the loop never reads
// past the array.
constexpr bool IsVectorText(const char* text) {
  for (uint32_t i = 0; i < kSerpentVectorTextLength; ++i) {
    if (!IsHexDigit(text[i])) return false;
  }
  return text[kSerpentVectorTextLength] == 0;
}

constexpr uint32_t TextLength(const char* text) {
  uint32_t n = 0;
  while (text[n]) ++n;
  return n;
}

static_assert(IsVectorText(kSerpentDefaultVector),
              "SERPENT_DEFAULT_VECTOR must be 32 hex digits");
static_assert(TextLength(kSerpentDefaultKey) >= 1 &&
                  TextLength(kSerpentDefaultKey) <= kSerpentMaxKeyBytes,
              "SERPENT_DEFAULT_KEY must hold 1 to 32 bytes");

// The block functions take a length in signed 32-bit bits.
constexpr uint32_t kMaxBlocksPerCall = 0x7FFFFFFF / kSerpentBlockBits;

}  // namespace

int NormaliseMode(int mode) {
  return mode == kSerpentModeCBC ? kSerpentModeCBC : kSerpentModeECB;
}

void WriteVectorText(const uint8_t* iv, uint32_t ivLength, char* text) {
  // A vector of 15 bytes is not padded; the default replaces it as a whole. Either branch gives 32
  // characters, so text needs room for 33.
  if (iv && ivLength >= kSerpentVectorBytes) {
    BytesToHexText(iv, kSerpentVectorBytes, text);
  } else {
    for (uint32_t i = 0; i < kSerpentVectorTextLength; ++i)
      text[i] = char(toupper(kSerpentDefaultVector[i]));
  }
  text[kSerpentVectorTextLength] = 0;
}

SerpentState::SerpentState()
    : mCipher(), mEncryptKey(), mDecryptKey(), mKeptEncrypt(), mKeptDecrypt(),
      mEncryptKeyMade(false), mDecryptKeyMade(false) {}

// The schedules, the key text they keep and the kept plaintext bytes must
// not stay behind in memory that the host frees.
SerpentState::~SerpentState() { WipeBytes(this, sizeof *this); }

void SerpentState::SerpentSetKey(const uint8_t* key, uint32_t length,
                                 int32_t keyType) {
  // Length alone decides, so key may be null when length is 0.
  if (length == 0) {
    key = reinterpret_cast<const uint8_t*>(kSerpentDefaultKey);
    length = TextLength(kSerpentDefaultKey);
  }
  // The cut must come before the conversion, because text has room for the digits of 32 bytes and
  // a terminator. A 40-byte key becomes 64 digits and 256 bits.
  length = std::min(length, kSerpentMaxKeyBytes);
  char text[2 * kSerpentMaxKeyBytes + 1];
  BytesToHexText(key, length, text);
  text[2 * length] = 0;
  int32_t bits = int32_t(8 * length);
  // Both flags are set anew on every call, so a later call with type 1 makes encryption not ready
  // even if an earlier call made its schedule.
  mEncryptKeyMade = keyType == 0 || keyType > 1;
  mDecryptKeyMade = keyType >= 1;
  if (mEncryptKeyMade)
    SerpentMakeKey(&mEncryptKey, kSerpentEncryptDirection, bits, text);
  if (mDecryptKeyMade)
    SerpentMakeKey(&mDecryptKey, kSerpentDecryptDirection, bits, text);
  // The hex text is a second copy of the key and would otherwise stay on the stack.
  WipeBytes(text, sizeof text);
}

void SerpentState::InitCipher(int mode, const char* vectorText) {
  // The mode and vector apply to both directions; bytes already kept are not touched.
  SerpentCipherInit(&mCipher, mode, vectorText);
}

bool SerpentState::Ready(SerpentDirection direction) const {
  return direction == kSerpentEncryptDirection ? mEncryptKeyMade
                                               : mDecryptKeyMade;
}

const KeptBlock& SerpentState::Kept(SerpentDirection direction) const {
  return direction == kSerpentEncryptDirection ? mKeptEncrypt : mKeptDecrypt;
}

KeptBlock& SerpentState::KeptFor(SerpentDirection direction) {
  return direction == kSerpentEncryptDirection ? mKeptEncrypt : mKeptDecrypt;
}

bool SerpentState::KeepsAll(SerpentDirection direction, uint32_t n) const {
  uint64_t kept = uint64_t(Kept(direction).count);
  // With 5 bytes kept, 10 more make 15 and are all kept, while 11 complete a block. With nothing
  // kept this is false even for 10 bytes; Stream then runs zero blocks and keeps them as the rest.
  return kept > 0 && kept + n < kSerpentBlockBytes;
}

uint64_t SerpentState::OutputLength(SerpentDirection direction,
                                    uint32_t n) const {
  // The sum is taken in 64 bits so that a length near the 32-bit limit cannot wrap. With 5 bytes
  // kept, 30 more make 35, which gives 32 bytes of output.
  uint64_t total = uint64_t(Kept(direction).count) + n;
  return total - total % kSerpentBlockBytes;
}

void SerpentState::RunBlocks(SerpentDirection direction, const uint8_t* input,
                             uint32_t blocks, uint8_t* output) {
  const SerpentKeyInstance& key =
      direction == kSerpentEncryptDirection ? mEncryptKey : mDecryptKey;
  auto run = direction == kSerpentEncryptDirection ? SerpentBlockEncrypt
                                                   : SerpentBlockDecrypt;
  while (blocks > 0) {
    uint32_t chunk = std::min(blocks, kMaxBlocksPerCall);
    run(&mCipher, &key, input, int32_t(chunk * kSerpentBlockBits), output);
    input += chunk * kSerpentBlockBytes;
    output += chunk * kSerpentBlockBytes;
    blocks -= chunk;
  }
}

// Needs the direction's schedule made, which it does not check, and room in output for
// OutputLength bytes.
uint64_t SerpentState::Stream(SerpentDirection direction, const uint8_t* data,
                              uint32_t n, uint8_t* output) {
  KeptBlock& kept = KeptFor(direction);
  if (KeepsAll(direction, n)) {
    memcpy(kept.bytes + kept.count, data, n);
    kept.count = int16_t(kept.count + n);
    return 0;
  }
  uint64_t produced = 0;
  // KeepsAll was false, so n is at least fill and the subtraction cannot wrap. With 5 kept and 30
  // new bytes, 11 fill the first block, 16 of the other 19 form the second and 3 are kept.
  if (kept.count > 0) {
    uint32_t fill = kSerpentBlockBytes - kept.count;
    memcpy(kept.bytes + kept.count, data, fill);
    data += fill;
    n -= fill;
    RunBlocks(direction, kept.bytes, 1, output);
    produced = kSerpentBlockBytes;
    output += kSerpentBlockBytes;
    kept.count = 0;
  }
  uint32_t blocks = n / kSerpentBlockBytes;
  RunBlocks(direction, data, blocks, output);
  produced += uint64_t(blocks) * kSerpentBlockBytes;
  data += uint64_t(blocks) * kSerpentBlockBytes;
  uint32_t rest = n % kSerpentBlockBytes;
  // When nothing is left over, count is already 0, either from the start or from the step that
  // emptied the kept block.
  if (rest > 0) {
    memcpy(kept.bytes, data, rest);
    kept.count = int16_t(rest);
  }
  return produced;
}
