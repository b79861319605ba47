// The oracle's use of the independent Serpent library.
#include "serpent/NettleOracle.h"

#include <nettle/serpent.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace {

// Computes the expected results with Nettle's Serpent. The Library functions pass key and blocks
// on in the library's own order, and the Oracle functions reverse the key first. Nettle supplies
// the block cipher, and the CBC chaining is done by hand around it, with the vector reversed as
// the chain's first value. Each call builds its key context anew, so nothing is shared between
// calls.
struct LibraryKey {
  serpent_ctx context;
  explicit LibraryKey(const Bytes& key) {
    if (key.empty() || key.size() > SERPENT_MAX_KEY_SIZE)
      throw std::invalid_argument("oracle key must hold 1 to 32 bytes");
    serpent_set_key(&context, key.size(), key.data());
  }
};

void XorInto(uint8_t* target, const uint8_t* source) {
  for (int i = 0; i < SERPENT_BLOCK_SIZE; ++i) target[i] ^= source[i];
}

}  // namespace

Bytes Reversed(Bytes bytes) {
  std::reverse(bytes.begin(), bytes.end());
  return bytes;
}

Bytes HexBytes(const char* hex) {
  Bytes bytes;
  // Stops at the terminator, and an odd last digit is dropped: "ABC" gives the single byte 0xAB.
  for (size_t i = 0; hex[i] && hex[i + 1]; i += 2) {
    char pair[3] = {hex[i], hex[i + 1], 0};
    bytes.push_back(uint8_t(strtoul(pair, nullptr, 16)));
  }
  return bytes;
}

Bytes LibraryEncryptBlock(const Bytes& key, const Bytes& block) {
  LibraryKey k(key);
  // The library works on whole blocks only, so the size must be a multiple of 16.
  Bytes out(block.size());
  serpent_encrypt(&k.context, block.size(), out.data(), block.data());
  return out;
}

Bytes LibraryDecryptBlock(const Bytes& key, const Bytes& block) {
  LibraryKey k(key);
  Bytes out(block.size());
  serpent_decrypt(&k.context, block.size(), out.data(), block.data());
  return out;
}

Bytes OracleEncryptECB(const Bytes& key, const Bytes& data) {
  return LibraryEncryptBlock(Reversed(key), data);
}

Bytes OracleDecryptECB(const Bytes& key, const Bytes& data) {
  return LibraryDecryptBlock(Reversed(key), data);
}

Bytes OracleEncryptCBC(const Bytes& key, const Bytes& vector, const Bytes& data) {
  LibraryKey k(Reversed(key));
  Bytes chain = Reversed(vector);
  Bytes out(data.size());
  for (size_t at = 0; at + SERPENT_BLOCK_SIZE <= data.size(); at += SERPENT_BLOCK_SIZE) {
    // The chain buffer holds the previous ciphertext, takes in the plaintext and is then encrypted
    // in place, which makes it ready for the next block.
    XorInto(chain.data(), &data[at]);
    serpent_encrypt(&k.context, SERPENT_BLOCK_SIZE, chain.data(), chain.data());
    memcpy(&out[at], chain.data(), SERPENT_BLOCK_SIZE);
  }
  return out;
}

Bytes OracleDecryptCBC(const Bytes& key, const Bytes& vector, const Bytes& data) {
  LibraryKey k(Reversed(key));
  Bytes chain = Reversed(vector);
  Bytes out(data.size());
  for (size_t at = 0; at + SERPENT_BLOCK_SIZE <= data.size(); at += SERPENT_BLOCK_SIZE) {
    serpent_decrypt(&k.context, SERPENT_BLOCK_SIZE, &out[at], &data[at]);
    XorInto(&out[at], chain.data());
    // The chain moves on to the ciphertext just read, and only after the old value has been used
    // above.
    memcpy(chain.data(), &data[at], SERPENT_BLOCK_SIZE);
  }
  return out;
}
