// ZNSerpent as a host program uses it: the stand-in host loads the library,
// creates Serpent instances and calls the registered constructors and
// methods through the method table. Results are checked against the
// independent library.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>

#include "host/PluginRecords.h"
#include "serpent/NessieVectors.h"
#include "serpent/NettleOracle.h"
#include "serpent/Serpent.h"
#include "standin/host/Host.h"

namespace {

using standin::Host;
using MaybeBytes = std::optional<Bytes>;  // nullopt stands for nil

// Drives the plug-in through a host's method table and compares its strings with the oracle's.
// HostSerpent owns one instance: it finds each method by its declaration, lends the arguments as
// host strings for the length of the call, and copies and releases the result. The fixture loads
// the plug-in into a new host for each test and afterwards expects no live strings, so each
// HostSerpent has to be gone by then. The order of these declarations is also the expected order
// of registration, and the wrapper picks them by index.
const char* const kDeclarations[] = {
    "Serpent(key as String,keyType as Integer,mode as Integer)",
    "Serpent(key as String,keyType as Integer,mode as Integer,iv as String)",
    "Encrypt(data as String) as String",
    "Decrypt(data as String) as String",
    "FinishEncrypt() as String",
    "FinishDecrypt() as String",
    "PaddingBlockSize() as Integer",
};

// One Serpent object of the host, driven through its method table.
class HostSerpent {
 public:
  // Creates the instance without calling a Serpent constructor. The other two constructors build
  // on this one, and tests use it alone to see how a bare instance behaves.
  explicit HostSerpent(Host& host) : mHost(host), mInstance(host.NewInstance("Serpent")) {}
  HostSerpent(Host& host, const MaybeBytes& key, int32_t keyType, int32_t mode)
      : HostSerpent(host) {
    QUORstringRecord* k = Argument(key);
    Host::Call(Method(kDeclarations[0]), mInstance, k, keyType, mode);
    // The test gives up its hold on the key as soon as the constructor returns, so the instance
    // has to work without it from then on.
    Release(k);
  }
  HostSerpent(Host& host, const MaybeBytes& key, int32_t keyType, int32_t mode,
              const MaybeBytes& iv)
      : HostSerpent(host) {
    QUORstringRecord* k = Argument(key);
    QUORstringRecord* v = Argument(iv);
    // Key and vector are separate host strings, and each is released once after the call. A nil
    // one is passed as a null pointer and needs no release.
    Host::Call(Method(kDeclarations[1]), mInstance, k, keyType, mode, v);
    Release(k);
    Release(v);
  }
  ~HostSerpent() { mHost.UnlockObject(mInstance); }

  MaybeBytes Encrypt(const MaybeBytes& data) { return Pass(kDeclarations[2], data); }
  MaybeBytes Decrypt(const MaybeBytes& data) { return Pass(kDeclarations[3], data); }
  MaybeBytes FinishEncrypt() { return Take(Host::Call<QUORstringRecord*>(Method(kDeclarations[4]), mInstance)); }
  MaybeBytes FinishDecrypt() { return Take(Host::Call<QUORstringRecord*>(Method(kDeclarations[5]), mInstance)); }
  int32_t PaddingBlockSize() { return Host::Call<int32_t>(Method(kDeclarations[6]), mInstance); }

 private:
  // The whole declaration is the lookup key, because both constructors share the name Serpent and
  // differ only in their parameters.
  PluginCode Method(const char* declaration) {
    const standin::MethodView* method = mHost.FindMethod("Serpent", declaration);
    EXPECT_NE(method, nullptr) << declaration;
    return method->function;
  }
  // Keeps nil and empty apart: nullopt becomes a null pointer, while empty bytes become a real
  // string of length 0 that has to be released.
  QUORstringRecord* Argument(const MaybeBytes& bytes) {
    if (!bytes) return nullptr;
    return mHost.BuildString(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
  }
  void Release(QUORstringRecord* string) {
    if (string) mHost.UnlockString(string);
  }
  // A result string: its length word, length byte and terminator agree.
  MaybeBytes Take(QUORstringRecord* result) {
    if (!result) return std::nullopt;
    // The first buffer byte holds the length only up to 255: a result of 16 bytes has 16 there,
    // and one of 304 bytes has 255.
    EXPECT_EQ(result->buffer[0], std::min<uint32_t>(result->length, 255));
    // The bytes are copied out before the release, after which the record may be gone.
    std::string bytes = Host::StringBytes(result);
    EXPECT_EQ(bytes.size(), result->length);
    Release(result);
    return Bytes(bytes.begin(), bytes.end());
  }
  MaybeBytes Pass(const char* declaration, const MaybeBytes& data) {
    QUORstringRecord* d = Argument(data);
    QUORstringRecord* result = Host::Call<QUORstringRecord*>(Method(declaration), mInstance, d);
    // The argument is released before the result is read, so the result must not depend on the
    // test's hold on the argument.
    Release(d);
    return Take(result);
  }

  // Only a reference is kept, and the destructor uses it, so the host must outlive this object.
  Host& mHost;
  void* mInstance;
};

Bytes RandomBytes(std::mt19937& random, size_t n) {
  Bytes bytes(n);
  for (uint8_t& b : bytes) b = uint8_t(random());
  return bytes;
}

// Nil maps to the largest size_t, which no real length reaches, so a comparison with 0 accepts
// only an empty string.
size_t SizeOf(const MaybeBytes& b) { return b ? b->size() : size_t(-1); }

Bytes AsBytes(const char* text) { return Bytes(text, text + strlen(text)); }
// The range from + n must lie within b, as nothing here checks it.
Bytes Slice(const Bytes& b, size_t from, size_t n) { return Bytes(b.begin() + from, b.begin() + from + n); }
Bytes Joined(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

class SerpentPlugin : public ::testing::Test {
 protected:
  // A fatal failure in SetUp makes the test framework skip the test body, so no test runs without
  // a loaded plug-in.
  void SetUp() override { ASSERT_TRUE(host.LoadPlugin(ZNSERPENT_PLUGIN)) << host.LastError(); }
  // Every string the plug-in made or kept has been given back.
  void TearDown() override { EXPECT_EQ(host.LiveStringCount(), 0u); }

  // Encrypts the data in the given pieces and joins every result.
  Bytes EncryptPieces(HostSerpent& serpent, const Bytes& data, const std::vector<size_t>& pieces,
                      std::vector<size_t>* lengths = nullptr) {
    Bytes out;
    size_t at = 0;
    for (size_t n : pieces) {
      MaybeBytes piece = serpent.Encrypt(Slice(data, at, n));
      at += n;
      // Nil is recorded as size_t(-1) and adds nothing to the output, so a caller can tell it from
      // an empty piece, which is recorded as 0.
      if (lengths) lengths->push_back(piece ? piece->size() : size_t(-1));
      if (piece) out = Joined(out, *piece);
    }
    return out;
  }

  Host host;
};

TEST_F(SerpentPlugin, RegistersTheSerpentClassInTheThreeWordForm) {
  EXPECT_EQ(host.AnnouncedVersions(), std::vector<int32_t>{5});
  ASSERT_EQ(host.RegisteredNames(), std::vector<std::string>{"Serpent"});
  const standin::ClassInfo* info = host.FindClass("Serpent");
  ASSERT_NE(info, nullptr);
  auto definition = static_cast<const PluginClassDefinition5*>(info->definition);
  EXPECT_EQ(definition->version, 5u);
  EXPECT_EQ(definition->superName, nullptr);
  // The data size in the definition must match the structure the plug-in keeps for each instance.
  EXPECT_EQ(definition->dataSize, sizeof(SerpentData));
  EXPECT_STREQ(definition->interfaces, "IEncryptionAlgorithm");
  EXPECT_EQ(definition->propertyCount, 0u);
  EXPECT_EQ(definition->eventCount, 0u);
  EXPECT_EQ(definition->eventInstanceCount, 0u);
  ASSERT_EQ(definition->methodCount, 7u);
  // Checks the order as well as the text, since entry i must equal kDeclarations[i].
  for (int i = 0; i < 7; ++i) {
    EXPECT_STREQ(definition->methods[i].declaration, kDeclarations[i]);
    EXPECT_EQ(definition->methods[i].assign, nullptr);
  }
}

// Does not use the fixture, because version and services must be set before the plug-in is loaded
// and the fixture's SetUp would already have loaded it.
TEST(SerpentPluginRegistration, DependsOnTheHostVersionAndStringServices) {
  // Host version 5.5 is the lowest that registers. The last three rows keep an accepted version
  // and take away one service each, so the missing service alone explains the result.
  struct Case {
    double version;
    const char* removed;
    bool registers;
  } cases[] = {
      {5.4, nullptr, false}, {5.5, nullptr, true}, {5.89, nullptr, true},
      {2006.05, nullptr, true}, {2006.05, "QUORGetQVVersion", false},
      {2006.05, "QUORBuildString", false}, {2006.05, "QUORUnlockString", false},
  };
  for (const Case& c : cases) {
    Host host;
    host.SetHostVersion(c.version);
    if (c.removed) host.RemoveService(c.removed);
    // Loading succeeds in every case. A host that is too old or lacks a service shows only in the
    // empty list of registered classes.
    ASSERT_TRUE(host.LoadPlugin(ZNSERPENT_PLUGIN)) << host.LastError();
    EXPECT_EQ(host.RegisteredNames().size(), c.registers ? 1u : 0u)
        << c.version << " " << (c.removed ? c.removed : "");
  }
}

TEST_F(SerpentPlugin, PublishedNessieVectors) {
  for (const NessieVector& v : kNessieVectors) {
    Bytes key = Reversed(HexBytes(v.key)), plain = HexBytes(v.plain), cipher = HexBytes(v.cipher);
    // Key type 0 prepares encryption and 1 decryption, and mode 1 is ECB, so each instance holds
    // just the schedule its call needs.
    HostSerpent encrypter(host, key, 0, 1), decrypter(host, key, 1, 1);
    EXPECT_EQ(encrypter.Encrypt(plain), cipher) << v.name;
    EXPECT_EQ(decrypter.Decrypt(cipher), plain) << v.name;
  }
}

// Random keys of every length, both modes, data split into random pieces:
// the joined results equal the library's, and a second instance decrypts.
TEST_F(SerpentPlugin, RandomKeysAndPiecesAgreeWithTheLibrary) {
  std::mt19937 random(2006);
  for (int keyBytes = 1; keyBytes <= 32; ++keyBytes) {
    for (int trial = 0; trial < 6; ++trial) {
      for (int32_t mode : {1, 2}) {
        Bytes key = RandomBytes(random, keyBytes);
        // 16 to 20 bytes, of which only the first 16 may count, as the expected CBC value below
        // uses just those.
        Bytes iv = RandomBytes(random, 16 + random() % 5);
        Bytes data = RandomBytes(random, random() % 150);
        // Rounds down to whole blocks: 149 bytes give 144, and the other 5 should stay in the
        // instance.
        size_t whole = data.size() / 16 * 16;
        std::vector<size_t> pieces;
        for (size_t left = data.size(); left > 0;) {
          // About a third of the pieces have 0 to 3 bytes and the rest up to 39, capped at what is
          // left. A piece of 0 leaves the remainder as it is, and the loop simply draws again.
          size_t n = std::min<size_t>(left, random() % 3 ? random() % 40 : random() % 4);
          pieces.push_back(n);
          left -= n;
        }
        HostSerpent encrypter(host, key, 0, mode, iv);
        Bytes cipher = EncryptPieces(encrypter, data, pieces);
        Bytes expected = mode == 1 ? OracleEncryptECB(key, Slice(data, 0, whole))
                                   : OracleEncryptCBC(key, Slice(iv, 0, 16), Slice(data, 0, whole));
        ASSERT_EQ(cipher, expected) << keyBytes << "-byte key, mode " << mode;
        MaybeBytes kept = encrypter.FinishEncrypt();
        // With nothing left over the finish call gives nil and not an empty string.
        if (whole == data.size()) {
          EXPECT_FALSE(kept);
        } else {
          EXPECT_EQ(kept, Slice(data, whole, data.size() - whole));
        }
        HostSerpent decrypter(host, key, 1, mode, iv);
        MaybeBytes plain = decrypter.Decrypt(cipher);
        // Data shorter than one block gives an empty ciphertext, and value_or lets a nil or an
        // empty result count as no plaintext.
        ASSERT_EQ(plain.value_or(Bytes()), Slice(data, 0, whole));
      }
    }
  }
}

TEST_F(SerpentPlugin, KeptBytesAndNilResults) {
  std::mt19937 random(1);
  Bytes key = RandomBytes(random, 16), data = RandomBytes(random, 64);
  {
    HostSerpent s(host, key, 0, 1);
    // 20 bytes complete one block and leave 4 in the instance.
    EXPECT_EQ(s.Encrypt(Slice(data, 0, 20)), OracleEncryptECB(key, Slice(data, 0, 16)));
    EXPECT_EQ(s.FinishEncrypt(), Slice(data, 16, 4));
    // Asking a second time gives the same 4 bytes, so the finish call reads them without clearing
    // them.
    EXPECT_EQ(s.FinishEncrypt(), Slice(data, 16, 4));
    // The 4 kept bytes and these 12 make the second block, which shows that the finish calls did
    // not disturb the stream.
    EXPECT_EQ(s.Encrypt(Slice(data, 20, 12)), OracleEncryptECB(key, Slice(data, 16, 16)));
    EXPECT_FALSE(s.FinishEncrypt());
  }
  {
    HostSerpent s(host, key, 0, 1);
    // The nil rule depends on what was kept before. The first 5 bytes find nothing kept and give
    // an empty string, the next 5 join them without filling a block and give nil, and the last 6
    // complete the 16.
    EXPECT_EQ(s.Encrypt(Slice(data, 0, 5)), Bytes());  // empty, not nil
    EXPECT_FALSE(s.Encrypt(Slice(data, 5, 5)));        // nil: all kept
    EXPECT_EQ(s.Encrypt(Slice(data, 10, 6)), OracleEncryptECB(key, Slice(data, 0, 16)));
    EXPECT_EQ(s.Encrypt(std::nullopt), Bytes());       // nil data is empty data
    // Each direction keeps its own bytes, so encrypting leaves nothing for this call.
    EXPECT_FALSE(s.FinishDecrypt());
  }
}

TEST_F(SerpentPlugin, PiecesGiveTheSameBlocksAsOneCall) {
  // In the last row 3 bytes give an empty string, 4 more give nil because 3 are already kept, and
  // 25 more complete 32 bytes, which come out together.
  struct Case {
    std::vector<size_t> pieces;
    std::vector<size_t> lengths;  // -1 for nil
  } cases[] = {
      {{32}, {32}},       {{16, 16}, {16, 16}}, {{7, 25}, {0, 32}},
      {{15, 1, 16}, {0, 16, 16}}, {{9, 23}, {0, 32}}, {{3, 4, 25}, {0, size_t(-1), 32}},
  };
  std::mt19937 random(2);
  Bytes key = RandomBytes(random, 24), iv = RandomBytes(random, 16), data = RandomBytes(random, 32);
  for (int32_t mode : {1, 2}) {
    Bytes expected = mode == 1 ? OracleEncryptECB(key, data) : OracleEncryptCBC(key, iv, data);
    for (const Case& c : cases) {
      HostSerpent s(host, key, 0, mode, iv);
      std::vector<size_t> lengths;
      EXPECT_EQ(EncryptPieces(s, data, c.pieces, &lengths), expected) << "mode " << mode;
      EXPECT_EQ(lengths, c.lengths) << "mode " << mode;
    }
  }
}

TEST_F(SerpentPlugin, ModeFallbackAndVectorRules) {
  std::mt19937 random(3);
  Bytes key = RandomBytes(random, 16), data = RandomBytes(random, 48);
  Bytes iv20 = RandomBytes(random, 20);
  Bytes ecb = OracleEncryptECB(key, data);
  // Only mode 2 selects CBC, and every other value here behaves like mode 1.
  for (int32_t mode : {0, 3, -1, 1}) {
    HostSerpent s(host, key, 0, mode, iv20);  // the vector is ignored
    EXPECT_EQ(s.Encrypt(data), ecb) << "mode " << mode;
    HostSerpent without(host, key, 0, mode);
    EXPECT_EQ(without.Encrypt(data), ecb) << "mode " << mode;
  }
  // The default vector is stored as hex text and has to be decoded before the oracle can use it.
  Bytes defaultVector = HexBytes(kSerpentDefaultVector);
  // A vector of 15 bytes is not padded but replaced by the default as a whole. From 16 bytes on
  // the first 16 are used.
  struct Case {
    MaybeBytes iv;
    Bytes used;
  } cases[] = {
      {Slice(iv20, 0, 15), defaultVector},
      {std::nullopt, defaultVector},
      {Slice(iv20, 0, 16), Slice(iv20, 0, 16)},
      {iv20, Slice(iv20, 0, 16)},
  };
  for (const Case& c : cases) {
    HostSerpent s(host, key, 0, 2, c.iv);
    EXPECT_EQ(s.Encrypt(data), OracleEncryptCBC(key, c.used, data));
  }
  // The constructor without a vector still allows CBC and then starts from the default one.
  HostSerpent threeArguments(host, key, 0, 2);
  EXPECT_EQ(threeArguments.Encrypt(data), OracleEncryptCBC(key, defaultVector, data));
}

TEST_F(SerpentPlugin, KeyIsCutAt32BytesAndEmptyMeansTheDefault) {
  std::mt19937 random(4);
  Bytes key40 = RandomBytes(random, 40), data = RandomBytes(random, 32);
  HostSerpent longKey(host, key40, 0, 1);
  // The 40-byte key must act exactly like its first 32 bytes.
  EXPECT_EQ(longKey.Encrypt(data), OracleEncryptECB(Slice(key40, 0, 32), data));
  // Unlike the default vector, the default key is used as the characters themselves and is not
  // decoded from hex.
  Bytes defaultKey = AsBytes(kSerpentDefaultKey);
  for (const MaybeBytes& key : {MaybeBytes(Bytes()), MaybeBytes(std::nullopt)}) {
    HostSerpent s(host, key, 0, 1);
    EXPECT_EQ(s.Encrypt(data), OracleEncryptECB(defaultKey, data));
  }
}

TEST_F(SerpentPlugin, KeyTypeTwoMakesBothSchedules) {
  std::mt19937 random(5);
  Bytes key = RandomBytes(random, 16), data = RandomBytes(random, 32);
  HostSerpent ecb(host, key, 2, 1);
  MaybeBytes cipher = ecb.Encrypt(data);
  EXPECT_EQ(cipher, OracleEncryptECB(key, data));
  EXPECT_EQ(ecb.Decrypt(*cipher), data);

  // In CBC one instance keeps one chain for both directions.
  HostSerpent encrypter(host, key, 2, 2, data);
  cipher = encrypter.Encrypt(data);
  // The 32 bytes of data also serve as the vector, of which the first 16 count. A second instance
  // is needed because its chain still stands at that vector.
  HostSerpent decrypter(host, key, 2, 2, data);
  EXPECT_EQ(decrypter.Decrypt(*cipher), data);
  // After encrypting, the chain holds the last ciphertext block. The first decrypted block is
  // therefore combined with the wrong value, and the result differs from the data.
  EXPECT_NE(encrypter.Decrypt(*cipher), data);
}

// Without the schedule of a direction (or without any Serpent constructor)
// the call gives an empty string and keeps nothing.
TEST_F(SerpentPlugin, MissingScheduleGivesEmptyResults) {
  // 20 bytes give 16 of output and leave 4, so a working direction shows both a result and kept
  // bytes.
  Bytes data(20, 7);
  struct Case {
    int32_t keyType;
    bool encrypts, decrypts;
  } cases[] = {{0, true, false}, {1, false, true}, {-1, false, false}, {5, true, true}};
  // Key type 5 acts like 2 and makes both schedules, while -1 makes neither.
  for (const Case& c : cases) {
    HostSerpent s(host, AsBytes("key"), c.keyType, 2);
    // A missing schedule must give size 0, an empty string; nil would show up as size_t(-1) and
    // fail.
    EXPECT_EQ(SizeOf(s.Encrypt(data)), c.encrypts ? 16u : 0u) << c.keyType;
    EXPECT_EQ(s.FinishEncrypt().has_value(), c.encrypts) << c.keyType;
    EXPECT_EQ(SizeOf(s.Decrypt(data)), c.decrypts ? 16u : 0u) << c.keyType;
    EXPECT_EQ(s.FinishDecrypt().has_value(), c.decrypts) << c.keyType;
  }
  HostSerpent unconstructed(host);
  EXPECT_EQ(unconstructed.Encrypt(data), Bytes());
  EXPECT_EQ(unconstructed.Decrypt(data), Bytes());
  EXPECT_FALSE(unconstructed.FinishEncrypt());
}

TEST_F(SerpentPlugin, LongResultsClipTheLengthByte) {
  std::mt19937 random(6);
  Bytes key = RandomBytes(random, 16);
  // 240 fits the length byte. Cutting the longer lengths to eight bits would give 0, 48 and 0, so
  // these sizes tell clipping to 255 apart from wrapping round.
  for (size_t n : {240u, 256u, 304u, 4096u}) {
    Bytes data = RandomBytes(random, n);
    HostSerpent s(host, key, 0, 1);
    EXPECT_EQ(s.Encrypt(data), OracleEncryptECB(key, data)) << n;  // Take checks the byte
  }
}

TEST_F(SerpentPlugin, PaddingBlockSizeIsAlways16) {
  HostSerpent s(host, AsBytes("key"), 2, 2);
  EXPECT_EQ(s.PaddingBlockSize(), 16);
  // Leaves 5 bytes in the instance, so the second query shows that the answer does not depend on
  // the stream.
  s.Encrypt(Bytes(21, 1));
  s.FinishEncrypt();
  EXPECT_EQ(s.PaddingBlockSize(), 16);
  HostSerpent unconstructed(host);
  EXPECT_EQ(unconstructed.PaddingBlockSize(), 16);
}

}  // namespace
