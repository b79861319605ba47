// Key hashing and exact key equality of the string maps.
#include "engine/stringmap.h"

#include <cstring>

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

namespace {

// ASCII text converts to UTF-8 byte for byte, so the two labels name one
// form of a key.
uint32_t KeyEncoding(const QUORstring& key) {
  uint32_t encoding = key.Encoding();
  return encoding == kEncodingASCII ? kEncodingUTF8 : encoding;
}

}  // namespace

QUORstring MapKey(const QUORstring& key) {
  // Its UTF-8 form would be a copy of the same bytes: every lookup of a
  // name would allocate one.
  if (key.Encoding() == kEncodingASCII) return key;
  QUORstring k = key.ToUTF8();
  return k.Length() != 0 ? k : key;
}

bool ExactlyEqual(const QUORstring& a, const QUORstring& b) {
  if (a.Record() == b.Record()) return true;
  if (a.Length() == 0 || b.Length() == 0) return false;
  return a.Length() == b.Length() && KeyEncoding(a) == KeyEncoding(b) &&
         std::memcmp(a.CString(), b.CString(), a.Length()) == 0;
}

}  // namespace stringmap_detail
