// Wiping of key material and plaintext before its memory is given back: a
// plain memset before a free or a return may be dropped by the compiler.
#pragma once

#include <cstddef>
#include <cstring>

inline void WipeBytes(void* bytes, size_t count) {
  explicit_bzero(bytes, count);
}
