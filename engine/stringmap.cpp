// Key hashing and key conversion of the string maps.
#include "engine/stringmap.h"

namespace stringmap_detail {

uint32_t HashBytes(const QUORstring& key, bool foldCase) {
  uint32_t h = 0;
  const char* bytes = key.CString();
  for (uint32_t i = 0, n = key.Length(); i < n; ++i) {
    int8_t b = static_cast<int8_t>(bytes[i]);
    if (foldCase && b >= 'a' && b <= 'z') b = static_cast<int8_t>(b - 32);
    h = h * 31 + static_cast<uint32_t>(static_cast<int32_t>(b));
  }
  return h;
}

QUORstring MapKey(const QUORstring& key) {
  // Its UTF-8 form would be a copy of the same bytes: every lookup of a
  // name would allocate one.
  if (key.Encoding() == kEncodingASCII) return key;
  QUORstring k = key.ToUTF8();
  return k.Length() != 0 ? k : key;
}

}  // namespace stringmap_detail
