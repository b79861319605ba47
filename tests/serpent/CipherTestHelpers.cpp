// Helpers of the cipher-core tests.
#include "serpent/CipherTest.h"

#include <gtest/gtest.h>

// Turns byte strings into the hex text and bit counts that the cipher core takes, and checks the
// result code of each call, where a failed check is recorded but the test goes on.
std::string HexText(const Bytes& bytes) {
  std::string text(2 * bytes.size(), '?');
  // The text is sized beforehand because the conversion writes digits only and adds no terminator.
  BytesToHexText(bytes.data(), uint32_t(bytes.size()), text.data());
  return text;
}

SerpentKeyInstance MakeSchedule(const Bytes& key, int direction) {
  SerpentKeyInstance schedule = {};
  EXPECT_EQ(SerpentMakeKey(&schedule, direction, int32_t(8 * key.size()),
                           HexText(key).c_str()),
            kSerpentOK);
  return schedule;
}

SerpentCipherInstance MakeCipher(int mode, const Bytes& vector) {
  SerpentCipherInstance cipher = {};
  EXPECT_EQ(SerpentCipherInit(&cipher, mode, HexText(vector).c_str()), kSerpentOK);
  return cipher;
}

Bytes RunCore(bool encrypt, SerpentCipherInstance& cipher, const SerpentKeyInstance& key,
              const Bytes& data) {
  Bytes out(data.size());
  int32_t bits = int32_t(8 * data.size());
  auto run = encrypt ? SerpentBlockEncrypt : SerpentBlockDecrypt;
  // On success the core returns the number of bits handled, so 48 bytes must give 384.
  EXPECT_EQ(run(&cipher, &key, data.data(), bits, out.data()), bits);
  return out;
}
