// The cipher core against published NESSIE vectors and against the
// independent library, plus the result codes of its interface.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "serpent/CipherTest.h"
#include "serpent/NessieVectors.h"

namespace {

// Runs the cipher core through its result-code interface and compares its output with the
// oracle's. The two ECB helpers build a fresh schedule and cipher state for each call, so no chain
// or key carries over between vectors. Tests that call the library directly pass the key to the
// core reversed, while the Oracle functions do that reversal themselves and take the same key
// bytes as the core. Later tests leave the oracle aside and pin down result codes, untouched
// output buffers and the hex text conversions that key and vector text go through.
Bytes EncryptECB(const Bytes& key, const Bytes& data) {
  SerpentKeyInstance schedule = MakeSchedule(key, kSerpentEncryptDirection);
  SerpentCipherInstance cipher = MakeCipher(kSerpentModeECB, {});
  return RunCore(true, cipher, schedule, data);
}

Bytes DecryptECB(const Bytes& key, const Bytes& data) {
  SerpentKeyInstance schedule = MakeSchedule(key, kSerpentDecryptDirection);
  SerpentCipherInstance cipher = MakeCipher(kSerpentModeECB, {});
  return RunCore(false, cipher, schedule, data);
}

// This system reads key text as one big-endian number, NESSIE lists key
// bytes least significant first: the key text is of the reversed bytes.
TEST(SerpentCipher, PublishedNessieVectors) {
  for (const NessieVector& v : kNessieVectors) {
    Bytes key = HexBytes(v.key), plain = HexBytes(v.plain), cipher = HexBytes(v.cipher);
    // The library is held to the published ciphertext first, so a wrong vector or a misused
    // library shows up as an oracle failure and not as a fault of the core.
    EXPECT_EQ(LibraryEncryptBlock(key, plain), cipher) << v.name << " (oracle)";
    EXPECT_EQ(EncryptECB(Reversed(key), plain), cipher) << v.name;
    EXPECT_EQ(DecryptECB(Reversed(key), cipher), plain) << v.name;
  }
}

// NESSIE's sets 1 to 3 by their rules (set 1: one key bit, plaintext 0;
// set 2: key 0, one plaintext bit; set 3: every byte of key and plaintext
// the vector number), with the ciphertexts from the independent library.
TEST(SerpentCipher, NessieSetsOneToThreeAgreeWithTheLibrary) {
  for (int keyBytes : {16, 24, 32}) {
    for (int set = 1; set <= 3; ++set) {
      // Set 1 has one vector for each key bit, so 128, 192 or 256 of them. Set 2 has one for each
      // of the 128 plaintext bits, and set 3 one for each byte value.
      int vectors = set == 1 ? 8 * keyBytes : set == 2 ? 128 : 256;
      for (int n = 0; n < vectors; ++n) {
        Bytes key(keyBytes), plain(16);
        // Bits count from the high end of byte 0, and % binds tighter than >>. For n = 10 this
        // sets key[1] to 0x80 >> 2, which is 0x20.
        if (set == 1) key[n / 8] = uint8_t(0x80 >> n % 8);
        if (set == 2) plain[n / 8] = uint8_t(0x80 >> n % 8);
        // The comma joins both assignments into one statement, so both depend on the if.
        if (set == 3) key.assign(keyBytes, uint8_t(n)), plain.assign(16, uint8_t(n));
        Bytes cipher = LibraryEncryptBlock(key, plain);
        ASSERT_EQ(EncryptECB(Reversed(key), plain), cipher)
            << 8 * keyBytes << "-bit Set " << set << " vector# " << n;
        // Any 16 bytes are a valid block to decrypt, so the plaintext is decrypted directly. This
        // tests decryption on its own and not just as the undoing of encryption.
        ASSERT_EQ(DecryptECB(Reversed(key), plain), LibraryDecryptBlock(key, plain))
            << 8 * keyBytes << "-bit Set " << set << " vector# " << n << " decrypted";
      }
    }
  }
}

// NESSIE's "Iterated 1000 times" lines: encrypt the same block repeatedly.
TEST(SerpentCipher, NessieIteratedLinesAgreeWithTheLibrary) {
  for (const NessieVector& v : kNessieVectors) {
    // The order of the declarators matters: theirs copies ours, which must already hold the
    // plaintext.
    Bytes key = HexBytes(v.key), ours = HexBytes(v.plain), theirs = ours;
    SerpentKeyInstance schedule = MakeSchedule(Reversed(key), kSerpentEncryptDirection);
    for (int i = 0; i < 1000; ++i) {
      // Input and output are the same buffer, so each round takes the last round's result. The
      // call goes below the mode handling and needs only the round keys.
      SerpentEncrypt128(ours.data(), ours.data(), schedule.roundKeys);
      theirs = LibraryEncryptBlock(key, theirs);
    }
    EXPECT_EQ(ours, theirs) << v.name;
  }
}

// Takes the low byte of one draw for each byte. With a fixed seed the data is the same on every
// run, but an added or moved draw changes all the data after it.
Bytes RandomBytes(std::mt19937& random, size_t n) {
  Bytes bytes(n);
  for (uint8_t& b : bytes) b = uint8_t(random());
  return bytes;
}

// Keys of every length from 1 to 32 bytes, both modes, many blocks at once.
TEST(SerpentCipher, RandomKeysOfEveryLengthAgreeWithTheLibrary) {
  std::mt19937 random(20061);
  for (int keyBytes = 1; keyBytes <= 32; ++keyBytes) {
    for (int trial = 0; trial < 20; ++trial) {
      Bytes key = RandomBytes(random, keyBytes);
      Bytes vector = RandomBytes(random, 16);
      // One to eight whole blocks, 16 to 128 bytes, because the core is given whole blocks here.
      Bytes data = RandomBytes(random, 16 * (1 + random() % 8));
      SerpentKeyInstance encrypt = MakeSchedule(key, kSerpentEncryptDirection);
      SerpentKeyInstance decrypt = MakeSchedule(key, kSerpentDecryptDirection);
      // One ECB state serves both directions, since ECB carries nothing from block to block. An
      // empty vector is accepted in this mode.
      SerpentCipherInstance ecb = MakeCipher(kSerpentModeECB, {});
      ASSERT_EQ(RunCore(true, ecb, encrypt, data), OracleEncryptECB(key, data)) << keyBytes;
      ASSERT_EQ(RunCore(false, ecb, decrypt, data), OracleDecryptECB(key, data)) << keyBytes;
      SerpentCipherInstance cbc = MakeCipher(kSerpentModeCBC, vector);
      ASSERT_EQ(RunCore(true, cbc, encrypt, data), OracleEncryptCBC(key, vector, data));
      // The encryption has moved the chain on to its last ciphertext block, so decryption needs a
      // state that starts from the vector again.
      cbc = MakeCipher(kSerpentModeCBC, vector);
      ASSERT_EQ(RunCore(false, cbc, decrypt, data), OracleDecryptCBC(key, vector, data));
    }
  }
}

// Splits 48 bytes into calls of 16 and 32 on one cipher state. The joined output can equal a
// single CBC run only if the state carries the chain from the first call to the second.
TEST(SerpentCipher, CBCContinuesOneChainAcrossCallsAndDirections) {
  std::mt19937 random(5);
  Bytes key = RandomBytes(random, 16), vector = RandomBytes(random, 16);
  Bytes data = RandomBytes(random, 48);
  SerpentKeyInstance encrypt = MakeSchedule(key, kSerpentEncryptDirection);
  SerpentKeyInstance decrypt = MakeSchedule(key, kSerpentDecryptDirection);
  SerpentCipherInstance cipher = MakeCipher(kSerpentModeCBC, vector);
  Bytes first = RunCore(true, cipher, encrypt, Bytes(data.begin(), data.begin() + 16));
  Bytes rest = RunCore(true, cipher, encrypt, Bytes(data.begin() + 16, data.end()));
  first.insert(first.end(), rest.begin(), rest.end());
  EXPECT_EQ(first, OracleEncryptCBC(key, vector, data));
  // Decrypting now starts from the last ciphertext block, not the vector.
  Bytes last(first.end() - 16, first.end());
  Bytes block(data.begin(), data.begin() + 16);
  // The oracle reverses the vector it is given. Reversing the last ciphertext block beforehand
  // cancels that, so the oracle's chain starts from the block exactly as it stands.
  EXPECT_EQ(RunCore(false, cipher, decrypt, block),
            OracleDecryptCBC(key, Reversed(last), block));
}

TEST(SerpentCipher, BlocksMayBeHandledInPlace) {
  std::mt19937 random(11);
  Bytes key = RandomBytes(random, 24), vector = RandomBytes(random, 16);
  Bytes data = RandomBytes(random, 64);
  SerpentKeyInstance decrypt = MakeSchedule(key, kSerpentDecryptDirection);
  for (int mode : {kSerpentModeECB, kSerpentModeCBC}) {
    SerpentCipherInstance cipher = MakeCipher(mode, vector);
    Bytes buffer = data;
    int32_t bits = int32_t(8 * buffer.size());
    // Output overwrites input. In CBC each ciphertext block is also the chain value for the next
    // one, so the core has to keep it before the plaintext lands on top. The expected value comes
    // from data, which stays unchanged.
    SerpentBlockDecrypt(&cipher, &decrypt, buffer.data(), bits, buffer.data());
    EXPECT_EQ(buffer, mode == kSerpentModeECB ? OracleDecryptECB(key, data)
                                              : OracleDecryptCBC(key, vector, data));
  }
}

TEST(SerpentCipher, ZeroLengthWritesNothing) {
  SerpentKeyInstance key = MakeSchedule({1, 2, 3}, kSerpentEncryptDirection);
  // The parentheses matter: Bytes(16, 9) is sixteen bytes of value 9, while braces would make a
  // two-byte vector that is too short for CBC.
  SerpentCipherInstance cipher = MakeCipher(kSerpentModeCBC, Bytes(16, 9));
  uint8_t out[16];
  // The filler makes a write visible, as a zeroed buffer could hide one that stores zeros.
  memset(out, 0xEE, sizeof out);
  EXPECT_EQ(SerpentBlockEncrypt(&cipher, &key, out, 0, out), 0);
  EXPECT_EQ(out[0], 0xEE);
}

TEST(SerpentCipher, LowercaseKeyTextGivesTheSameSchedule) {
  SerpentKeyInstance upper = {}, lower = {};
  // 40 bits take all ten digits, and these include each of the letters A to F.
  ASSERT_EQ(SerpentMakeKey(&upper, 0, 40, "ABCDEF0123"), kSerpentOK);
  ASSERT_EQ(SerpentMakeKey(&lower, 0, 40, "abcdef0123"), kSerpentOK);
  EXPECT_EQ(memcmp(upper.roundKeys, lower.roundKeys, sizeof upper.roundKeys), 0);
}

TEST(SerpentCipher, MakeKeyResultCodes) {
  // 64 digits are the full 256 bits. The string must outlive the table, which holds only a pointer
  // to its characters.
  const std::string longest(64, 'F');
  // The rows step just past each limit: directions 2 and -1, 0 and 257 bits, and the non-digit G.
  // The row with 16 bits and "AB" fails because 16 bits need four digits and there are two.
  struct Case {
    int direction;
    int32_t bits;
    const char* text;
    int result;
  } cases[] = {
      {0, 8, "AB", kSerpentOK},         {1, 256, longest.c_str(), kSerpentOK},
      {2, 8, "AB", kSerpentBadDirection}, {-1, 8, "AB", kSerpentBadDirection},
      {0, 0, "", kSerpentBadKey},        {0, 257, "AB", kSerpentBadKey},
      {0, 8, "AG", kSerpentBadKey},      {0, 16, "AB", kSerpentBadKey},
      {0, 8, "", kSerpentBadKey},
  };
  for (const Case& c : cases) {
    SerpentKeyInstance key = {};
    EXPECT_EQ(SerpentMakeKey(&key, c.direction, c.bits, c.text), c.result)
        << c.direction << " " << c.bits << " " << c.text;
  }
}

TEST(SerpentCipher, CipherInitResultCodes) {
  // A vector is 32 digits for 16 bytes. badDigit has that full length, so it can fail only by its
  // last character, while shorter fails by its length.
  const std::string vector(32, 'a'), shorter(31, 'a'), badDigit = shorter + "x";
  // Mode 1 accepts a null text because it needs no vector, modes 2 and 3 take a full one, and 0
  // and 4 lie outside the range.
  struct Case {
    int mode;
    const char* text;
    int result;
  } cases[] = {
      {1, nullptr, kSerpentOK},       {2, vector.c_str(), kSerpentOK},
      {3, vector.c_str(), kSerpentOK}, {0, vector.c_str(), kSerpentBadMode},
      {4, vector.c_str(), kSerpentBadMode}, {2, shorter.c_str(), kSerpentBadVector},
      {2, "", kSerpentBadVector},     {2, badDigit.c_str(), kSerpentBadVector},
  };
  for (const Case& c : cases) {
    SerpentCipherInstance cipher = {};
    EXPECT_EQ(SerpentCipherInit(&cipher, c.mode, c.text), c.result) << c.mode;
  }
}

TEST(SerpentCipher, ModesNotCarriedWriteNothing) {
  SerpentKeyInstance key = MakeSchedule({1}, kSerpentEncryptDirection);
  // Initialisation accepts this mode, and the refusal comes only from the block calls.
  SerpentCipherInstance cipher = MakeCipher(kSerpentModeCFB1, Bytes(16, 0));
  uint8_t in[16] = {}, out[16];
  memset(out, 0xEE, sizeof out);
  EXPECT_EQ(SerpentBlockEncrypt(&cipher, &key, in, 128, out), kSerpentBadVector);
  EXPECT_EQ(SerpentBlockDecrypt(&cipher, &key, in, 128, out), kSerpentBadVector);
  // A zeroed state holds mode 0, which stands for one that was never initialised. It gets the same
  // result code.
  SerpentCipherInstance unset = {};
  EXPECT_EQ(SerpentBlockEncrypt(&unset, &key, in, 128, out), kSerpentBadVector);
  EXPECT_EQ(out[0], 0xEE);
}

TEST(SerpentCipher, HexTextToWords) {
  // The result is the number of words filled, or -1. Words are stored least significant first, so
  // "AB11223344" gives 0x11223344 and then 0xAB. Bits round up to whole digits: 5 bits take two
  // digits and keep the full 0xAB, 12 bits take the first three of "ABCD", and 9 bits need three,
  // so "AB" is refused.
  struct Case {
    int32_t bits;
    const char* text;
    int result;
    std::vector<uint32_t> words;
  } cases[] = {
      {8, "AB", 1, {0xAB}},
      {8, "ab", 1, {0xAB}},
      {5, "AB", 1, {0xAB}},
      {12, "ABCD", 1, {0xABC}},  // only the digits that the bits take
      {40, "0011223344", 2, {0x11223344, 0x00}},
      {40, "AB11223344", 2, {0x11223344, 0xAB}},
      {128, "000102030405060708090A0B0C0D0E0F", 4,
       {0x0C0D0E0F, 0x08090A0B, 0x04050607, 0x00010203}},
      {0, "", 0, {}},
      {-1, "AB", -1, {}},
      {9, "AB", -1, {}},   // more bits than digits
      {4, "AB", 1, {0xA}},
      {8, "A", -1, {}},
      {8, "G0", -1, {}},
      {16, "12 4", -1, {}},
  };
  for (const Case& c : cases) {
    uint32_t words[8] = {};
    EXPECT_EQ(HexTextToWords(c.bits, c.text, words), c.result) << c.bits << " " << c.text;
    // Only the listed words are compared, so the rows that give -1 or 0 check the result alone.
    for (size_t i = 0; i < c.words.size(); ++i)
      EXPECT_EQ(words[i], c.words[i]) << c.text << " word " << i;
  }
}

TEST(SerpentCipher, BytesToHexTextIsUppercaseHighNibbleFirst) {
  // Three bytes give six digits. The two stars left behind show that nothing is written past them,
  // not even a terminator; the one in the array comes from this initialiser.
  char text[9] = "********";
  const uint8_t bytes[] = {0x0F, 0xA0, 0x5c};
  BytesToHexText(bytes, 3, text);
  EXPECT_STREQ(text, "0FA05C**");
}

}  // namespace
