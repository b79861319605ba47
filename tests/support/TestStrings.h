// Engine strings from and to raw bytes, for tests that check exact bytes
// and encodings.
#pragma once

#include <string>

#include "engine/QUORstring.h"

inline QUORstring Text(const std::string& bytes, uint32_t encoding) {
  QUORstring s;
  s.SetBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
  s.SetEncoding(encoding);
  return s;
}

inline std::string Bytes(const QUORstring& s) { return std::string(s.CString(), s.Length()); }
