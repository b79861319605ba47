// Key conversion of the string maps.
#include "engine/stringmap.h"

namespace stringmap_detail {

QUORstring MapKey(const QUORstring& key) {
  // Its UTF-8 form would be a copy of the same bytes: every lookup of a
  // name would allocate one.
  if (key.Encoding() == kEncodingASCII) return key;
  QUORstring k = key.ToUTF8();
  return k.Length() != 0 ? k : key;
}

}  // namespace stringmap_detail
