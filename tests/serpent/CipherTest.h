// Helpers of the cipher-core tests: making schedules and running blocks
// from byte strings in this system's conventions.
#pragma once

#include <string>

#include "serpent/NettleOracle.h"
#include "serpent/SerpentCipher.h"

std::string HexText(const Bytes& bytes);
SerpentKeyInstance MakeSchedule(const Bytes& key, int direction);
SerpentCipherInstance MakeCipher(int mode, const Bytes& vector);
Bytes RunCore(bool encrypt, SerpentCipherInstance& cipher, const SerpentKeyInstance& key,
              const Bytes& data);
