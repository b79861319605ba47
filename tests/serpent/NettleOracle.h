// Serpent as the independent library computes it, in this system's byte
// conventions: the key bytes read as one big-endian number, blocks as they
// stand, and a CBC vector whose bytes enter the chain reversed. The library
// reads keys little-endian, so both key and vector are reversed for it.
#pragma once

#include <cstdint>
#include <vector>

using Bytes = std::vector<uint8_t>;

Bytes OracleEncryptECB(const Bytes& key, const Bytes& data);
Bytes OracleDecryptECB(const Bytes& key, const Bytes& data);
Bytes OracleEncryptCBC(const Bytes& key, const Bytes& vector, const Bytes& data);
Bytes OracleDecryptCBC(const Bytes& key, const Bytes& vector, const Bytes& data);

// The library in its own byte order, for published vectors.
Bytes LibraryEncryptBlock(const Bytes& key, const Bytes& block);
Bytes LibraryDecryptBlock(const Bytes& key, const Bytes& block);

Bytes HexBytes(const char* hex);
Bytes Reversed(Bytes bytes);
