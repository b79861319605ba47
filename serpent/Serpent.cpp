// The Serpent class: its definition record and method table, the entry
// points the host calls, and the plug-in's registration. Results are host
// strings that belong to the caller; strings passed in are only read.
#include "serpent/Serpent.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "host/HostServices.h"

namespace {

constexpr double kFirstSupportedHostVersion = 5.5;
constexpr uint32_t kMaxLengthByte = 255;
// The vector string: 32 digits, a terminator, and one byte to spare.
constexpr uint32_t kVectorStringLength = kSerpentVectorTextLength + 2;

using BuildStringService = QUORstringRecord* (*)(const char* text, uint32_t length);
using UnlockStringService = void (*)(QUORstringRecord* string);

// The string services, fetched once at registration.
BuildStringService sBuildString = nullptr;
UnlockStringService sUnlockString = nullptr;

bool FetchStringServices() {
  sBuildString = reinterpret_cast<BuildStringService>(ResolveHostEntry("QUORBuildString"));
  sUnlockString = reinterpret_cast<UnlockStringService>(ResolveHostEntry("QUORUnlockString"));
  return sBuildString && sUnlockString;
}

extern PluginClassDefinition sSerpentDefinition;

SerpentData& DataOf(void* instance) {
  return *static_cast<SerpentData*>(PluginClassData(instance, &sSerpentDefinition));
}

const uint8_t* BytesOf(const QUORstringRecord* string) {
  return reinterpret_cast<const uint8_t*>(PluginStringText(string));
}

uint8_t* WritableText(QUORstringRecord* string) { return string->buffer + 1; }

// The length word and the length byte, which the record clips to 255.
void SetBuiltLength(QUORstringRecord* string, uint32_t length) {
  string->length = length;
  string->buffer[0] = uint8_t(std::min(length, kMaxLengthByte));
}

void ReleaseVectorText(SerpentData& data) {
  if (data.vectorText) sUnlockString(data.vectorText);
  data.vectorText = nullptr;
}

void ConstructInstance(void* instance) { new (&DataOf(instance)) SerpentData; }

void DestroyInstance(void* instance) {
  SerpentData& data = DataOf(instance);
  ReleaseVectorText(data);
  data.~SerpentData();
}

void ConstructWithVector(void* instance, QUORstringRecord* key, int32_t keyType,
                         int32_t mode, QUORstringRecord* iv) {
  SerpentData& data = DataOf(instance);
  mode = NormaliseMode(mode);
  char vectorText[kSerpentVectorTextLength + 1] = "";
  if (mode == kSerpentModeCBC) {
    WriteVectorText(iv ? BytesOf(iv) : nullptr, PluginStringLength(iv), vectorText);
    ReleaseVectorText(data);
    data.vectorText = sBuildString(nullptr, kVectorStringLength);
    if (data.vectorText) memcpy(WritableText(data.vectorText), vectorText, sizeof vectorText);
  }
  data.state.SerpentSetKey(BytesOf(key), PluginStringLength(key), keyType);
  data.state.InitCipher(mode, vectorText);
}

void Construct(void* instance, QUORstringRecord* key, int32_t keyType, int32_t mode) {
  ConstructWithVector(instance, key, keyType, mode, nullptr);
}

// Every complete block of the kept bytes and the data, as a new string; nil
// when the data only joins the kept bytes. Without the direction's schedule
// the result is empty and nothing is kept.
QUORstringRecord* Transform(void* instance, SerpentDirection direction,
                            const QUORstringRecord* data) {
  SerpentState& state = DataOf(instance).state;
  uint32_t n = PluginStringLength(data);
  if (!state.Ready(direction)) return sBuildString(nullptr, 0);
  if (state.KeepsAll(direction, n)) {
    state.Stream(direction, BytesOf(data), n, nullptr);
    return nullptr;
  }
  // A string of 4 GiB cannot exist in this process, so the length fits.
  uint32_t length = uint32_t(state.OutputLength(direction, n));
  QUORstringRecord* result = sBuildString(nullptr, length);
  if (!result && length > 0) return nullptr;
  state.Stream(direction, BytesOf(data), n, result ? WritableText(result) : nullptr);
  if (result) SetBuiltLength(result, length);
  return result;
}

QUORstringRecord* Encrypt(void* instance, const QUORstringRecord* data) {
  return Transform(instance, kSerpentEncryptDirection, data);
}

QUORstringRecord* Decrypt(void* instance, const QUORstringRecord* data) {
  return Transform(instance, kSerpentDecryptDirection, data);
}

// The kept bytes as they stand, neither enciphered nor padded; they stay
// kept. Nil when nothing is kept.
QUORstringRecord* Finish(void* instance, SerpentDirection direction) {
  const KeptBlock& kept = DataOf(instance).state.Kept(direction);
  if (kept.count == 0) return nullptr;
  return sBuildString(reinterpret_cast<const char*>(kept.bytes), uint32_t(kept.count));
}

QUORstringRecord* FinishEncrypt(void* instance) {
  return Finish(instance, kSerpentEncryptDirection);
}

QUORstringRecord* FinishDecrypt(void* instance) {
  return Finish(instance, kSerpentDecryptDirection);
}

int32_t PaddingBlockSize(void*) { return kSerpentBlockBytes; }

const PluginMethod3 kSerpentMethods[] = {
    {AsPluginCode(Construct), nullptr,
     "Serpent(key as String,keyType as Integer,mode as Integer)"},
    {AsPluginCode(ConstructWithVector), nullptr,
     "Serpent(key as String,keyType as Integer,mode as Integer,iv as String)"},
    {AsPluginCode(Encrypt), nullptr, "Encrypt(data as String) as String"},
    {AsPluginCode(Decrypt), nullptr, "Decrypt(data as String) as String"},
    {AsPluginCode(FinishEncrypt), nullptr, "FinishEncrypt() as String"},
    {AsPluginCode(FinishDecrypt), nullptr, "FinishDecrypt() as String"},
    {AsPluginCode(PaddingBlockSize), nullptr, "PaddingBlockSize() as Integer"},
};

PluginClassDefinition sSerpentDefinition = {
    kInterfaceVersion5,
    "Serpent",
    nullptr,
    sizeof(SerpentData),
    0,
    ConstructInstance,
    DestroyInstance,
    nullptr,
    0,
    kSerpentMethods,
    sizeof kSerpentMethods / sizeof kSerpentMethods[0],
    nullptr,
    0,
    nullptr,
    0,
    "IEncryptionAlgorithm",
    {0, 0},
};

}  // namespace

// A host without the string services cannot use the class: it gets none.
void RegisterSerpentPlugin() {
  if (!FetchStringServices()) return;
  if (host::QUORGetQVVersion() < kFirstSupportedHostVersion) return;
  host::PluginRegisterClass(&sSerpentDefinition);
}
