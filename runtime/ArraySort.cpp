// The order of String elements.
#include "runtime/ArraySort.h"

int32_t CompareStringElements(QUORstringRecord* a, QUORstringRecord* b) {
  const QUORstring first = QUORstring::FromRecord(a);
  const QUORstring second = QUORstring::FromRecord(b);
  return first.Compare(second);
}
