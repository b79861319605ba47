// Set-up and streaming of one instance's cipher state: random keys and
// random splits of the data against the independent library, the key-type
// and fallback rules, and the wiping of key material.
#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <random>

#include "serpent/NettleOracle.h"
#include "serpent/SerpentState.h"

namespace {

// Exercises the cipher state directly, below the plug-in's string handling. SetUpState sets the
// key and then the mode and vector text, and StreamPieces asks for the output length of each piece
// before streaming it, because streaming changes how many bytes are kept. Results are compared
// with the oracle, and the kept bytes, schedule flags and fallback values are checked on the state
// itself. Fixed seeds make the random keys, data and splits the same on every run.
Bytes RandomBytes(std::mt19937& random, size_t n) {
  Bytes bytes(n);
  for (uint8_t& b : bytes) b = uint8_t(random());
  return bytes;
}

Bytes AsBytes(const char* text) { return Bytes(text, text + strlen(text)); }

struct StateSetup {
  Bytes key;
  int32_t keyType;
  int mode;
  Bytes vector;
};

// Sets the key first and the cipher second. The mode is normalised beforehand, and only CBC turns
// the vector into hex text; other modes pass the empty text.
void SetUpState(SerpentState& state, const StateSetup& s) {
  char text[kSerpentVectorTextLength + 1] = "";
  int mode = NormaliseMode(s.mode);
  if (mode == kSerpentModeCBC)
    WriteVectorText(s.vector.data(), uint32_t(s.vector.size()), text);
  state.SerpentSetKey(s.key.data(), uint32_t(s.key.size()), s.keyType);
  state.InitCipher(mode, text);
}

// Streams data through the state in the given pieces; returns all output.
Bytes StreamPieces(SerpentState& state, SerpentDirection direction, const Bytes& data,
                   const std::vector<size_t>& pieces) {
  Bytes out;
  size_t at = 0;
  for (size_t n : pieces) {
    Bytes piece(n);
    uint64_t length = state.OutputLength(direction, uint32_t(n));
    // The output can be longer or shorter than the input: with 7 bytes kept, 25 more give 32,
    // while 5 bytes with none kept give 0.
    piece.resize(length);
    EXPECT_EQ(state.Stream(direction, data.data() + at, uint32_t(n), piece.data()), length);
    out.insert(out.end(), piece.begin(), piece.end());
    at += n;
  }
  return out;
}

// The pieces add up to exactly the total. Zero-length pieces can occur in between and leave the
// remainder unchanged, so empty calls are tested too.
std::vector<size_t> RandomPieces(std::mt19937& random, size_t total) {
  std::vector<size_t> pieces;
  while (total > 0) {
    size_t n = std::min<size_t>(total, random() % 3 == 0 ? random() % 4 : random() % 40);
    pieces.push_back(n);
    total -= n;
  }
  return pieces;
}

// n must not exceed the size of b.
Bytes Head(const Bytes& b, size_t n) { return Bytes(b.begin(), b.begin() + n); }

TEST(SerpentState, RandomKeysAndPiecesAgreeWithTheLibrary) {
  std::mt19937 random(1995);
  for (int keyBytes = 1; keyBytes <= 32; ++keyBytes) {
    for (int trial = 0; trial < 12; ++trial) {
      for (int mode : {kSerpentModeECB, kSerpentModeCBC}) {
        StateSetup setup = {RandomBytes(random, keyBytes), 2, mode, RandomBytes(random, 16)};
        Bytes data = RandomBytes(random, random() % 200);
        size_t whole = data.size() / 16 * 16;
        // Two states, because encryption moves the CBC chain on and decryption has to start from
        // the vector.
        SerpentState encrypter, decrypter;
        SetUpState(encrypter, setup);
        SetUpState(decrypter, setup);
        Bytes cipher = StreamPieces(encrypter, kSerpentEncryptDirection, data,
                                    RandomPieces(random, data.size()));
        Bytes expected = mode == kSerpentModeECB
                             ? OracleEncryptECB(setup.key, Head(data, whole))
                             : OracleEncryptCBC(setup.key, setup.vector, Head(data, whole));
        ASSERT_EQ(cipher, expected) << keyBytes << "-byte key, mode " << mode;
        const KeptBlock& kept = encrypter.Kept(kSerpentEncryptDirection);
        // Whatever does not fill a block must still be held: of 149 bytes 144 come out and 5 are
        // kept, byte for byte the tail of the data.
        ASSERT_EQ(size_t(kept.count), data.size() - whole);
        EXPECT_EQ(memcmp(kept.bytes, data.data() + whole, kept.count), 0);

        Bytes plain = StreamPieces(decrypter, kSerpentDecryptDirection, cipher,
                                   RandomPieces(random, cipher.size()));
        ASSERT_EQ(plain, Head(data, whole)) << keyBytes << "-byte key, mode " << mode;
      }
    }
  }
}

TEST(SerpentState, KeptBytesCompleteTheNextBlock) {
  // In the last row an empty piece changes nothing, 16 bytes go straight through, and 17 give one
  // block and leave 1 kept.
  struct Case {
    std::vector<size_t> pieces;
    std::vector<uint64_t> outputs;
    int kept;
  } cases[] = {
      {{20, 12}, {16, 16}, 0}, {{5, 5, 6}, {0, 0, 16}, 0}, {{15, 1}, {0, 16}, 0},
      {{9, 23}, {0, 32}, 0},   {{7, 25}, {0, 32}, 0},      {{0, 16, 17}, {0, 16, 16}, 1},
  };
  std::mt19937 random(3);
  Bytes key = RandomBytes(random, 16), data = RandomBytes(random, 64);
  for (const Case& c : cases) {
    SerpentState state;
    SetUpState(state, {key, 0, 1, {}});
    size_t at = 0;
    for (size_t i = 0; i < c.pieces.size(); ++i) {
      // The length is asked for before the call that streams the same piece, as it depends on the
      // bytes kept at that moment.
      Bytes out(state.OutputLength(kSerpentEncryptDirection, uint32_t(c.pieces[i])));
      EXPECT_EQ(out.size(), c.outputs[i]) << "piece " << i;
      state.Stream(kSerpentEncryptDirection, data.data() + at, uint32_t(c.pieces[i]), out.data());
      at += c.pieces[i];
    }
    EXPECT_EQ(state.Kept(kSerpentEncryptDirection).count, c.kept);
  }
}

TEST(SerpentState, KeepsAllOnlyWhileBytesAreAlreadyKept) {
  SerpentState state;
  SetUpState(state, {{1}, 0, 1, {}});
  // Five bytes would produce no block here either, but the answer is true only if earlier bytes
  // are waiting.
  EXPECT_FALSE(state.KeepsAll(kSerpentEncryptDirection, 5));  // nothing kept yet
  uint8_t data[16] = {}, out[16];
  state.Stream(kSerpentEncryptDirection, data, 5, out);
  // With 5 bytes kept, 10 more make 15 and stay below a block, while 11 make 16 and complete it.
  EXPECT_TRUE(state.KeepsAll(kSerpentEncryptDirection, 10));
  EXPECT_FALSE(state.KeepsAll(kSerpentEncryptDirection, 11));
  EXPECT_FALSE(state.KeepsAll(kSerpentDecryptDirection, 5));
}

TEST(SerpentState, KeyTypeChoosesTheSchedules) {
  // 0 prepares encryption and 1 decryption, larger values such as 7 act like 2 and prepare both,
  // and -1 prepares neither.
  struct Case {
    int32_t keyType;
    bool encrypt, decrypt;
  } cases[] = {{0, true, false}, {1, false, true}, {2, true, true},
               {7, true, true},  {-1, false, false}};
  for (const Case& c : cases) {
    SerpentState state;
    SetUpState(state, {{1, 2, 3}, c.keyType, 1, {}});
    EXPECT_EQ(state.Ready(kSerpentEncryptDirection), c.encrypt) << c.keyType;
    EXPECT_EQ(state.Ready(kSerpentDecryptDirection), c.decrypt) << c.keyType;
  }
  SerpentState fresh;
  EXPECT_FALSE(fresh.Ready(kSerpentEncryptDirection));
  EXPECT_FALSE(fresh.Ready(kSerpentDecryptDirection));
}

// Uses a new state for each call and streams the data as one piece. Only whole blocks come back,
// as a remainder would be lost with the state.
Bytes EncryptWhole(const StateSetup& setup, const Bytes& data) {
  SerpentState state;
  SetUpState(state, setup);
  return StreamPieces(state, kSerpentEncryptDirection, data, {data.size()});
}

TEST(SerpentState, KeyIsCutAt32BytesAndEmptyMeansTheDefault) {
  std::mt19937 random(9);
  Bytes key = RandomBytes(random, 40), data = RandomBytes(random, 32);
  EXPECT_EQ(EncryptWhole({key, 0, 1, {}}, data), EncryptWhole({Head(key, 32), 0, 1, {}}, data));
  // The line above only shows that both keys act alike; this one shows that the shared result is
  // the right one.
  EXPECT_EQ(EncryptWhole({key, 0, 1, {}}, data), OracleEncryptECB(Head(key, 32), data));
  Bytes defaultKey = AsBytes(kSerpentDefaultKey);
  EXPECT_EQ(EncryptWhole({{}, 0, 1, {}}, data), OracleEncryptECB(defaultKey, data));
}

TEST(SerpentState, VectorTextAndModeFallback) {
  Bytes twenty(20);
  // The bytes run from A0 to B3, so the text must stop at AF, after 16 bytes and 32 digits.
  for (size_t i = 0; i < twenty.size(); ++i) twenty[i] = uint8_t(0xA0 + i);
  char text[kSerpentVectorTextLength + 1];
  WriteVectorText(twenty.data(), 20, text);
  EXPECT_STREQ(text, "A0A1A2A3A4A5A6A7A8A9AAABACADAEAF");
  std::string defaultText(kSerpentDefaultVector);
  // The default is compared in uppercase, so the case in which the constant is written does not
  // matter.
  for (char& c : defaultText) c = char(toupper(c));
  WriteVectorText(twenty.data(), 15, text);
  EXPECT_EQ(text, defaultText);
  // No vector at all is passed as a null pointer with length 0 and takes the same path as one that
  // is too short.
  WriteVectorText(nullptr, 0, text);
  EXPECT_EQ(text, defaultText);

  for (auto [mode, normal] : {std::pair{0, 1}, {1, 1}, {2, 2}, {3, 1}, {-1, 1}})
    EXPECT_EQ(NormaliseMode(mode), normal) << mode;
}

TEST(SerpentState, DefaultVectorIsUsedInCBC) {
  std::mt19937 random(4);
  Bytes key = RandomBytes(random, 16), data = RandomBytes(random, 48);
  Bytes defaultVector = HexBytes(kSerpentDefaultVector);
  // A 15-byte vector is one byte short, so the whole of it must give way to the default.
  EXPECT_EQ(EncryptWhole({key, 0, 2, Bytes(15, 1)}, data),
            OracleEncryptCBC(key, defaultVector, data));
}

TEST(SerpentState, DestructionWipesKeysAndKeptBytes) {
  // The object lives in storage of the test's own, so its bytes can be looked at after
  // destruction. Starting from zeros keeps padding the state never writes from failing the check.
  alignas(SerpentState) unsigned char storage[sizeof(SerpentState)] = {};
  SerpentState* state = new (storage) SerpentState;
  // Key type 2 with CBC fills both schedules and the chain, so there is key material in each place
  // to wipe.
  SetUpState(*state, {AsBytes("secret key bytes"), 2, 2, AsBytes("vector of sixteen")});
  uint8_t data[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, out[16];
  // 10 bytes are less than a block, so each direction only keeps them and has plain data to wipe
  // as well.
  state->Stream(kSerpentEncryptDirection, data, 10, out);
  state->Stream(kSerpentDecryptDirection, data, 10, out);
  // Placement new needs an explicit destructor call, and this is the step under test.
  state->~SerpentState();
  for (size_t i = 0; i < sizeof storage; ++i) ASSERT_EQ(storage[i], 0) << "byte " << i;
}

}  // namespace
