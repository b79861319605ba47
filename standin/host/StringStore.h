// The stand-in host's strings: records of the shared string layout, one heap
// block each, reference counted. A record belongs to its references: whoever
// releases the last one frees it, the host here or a plug-in with free, so
// the store never frees one on its own. It remembers the records it built
// and has not seen released, so that tests can see leaks.
#pragma once

#include "host/QUORstringRecord.h"

#include <cstdint>
#include <set>
#include <string>
#include <string_view>

namespace standin {

class StringStore {
 public:
  StringStore() = default;
  StringStore(const StringStore&) = delete;
  StringStore& operator=(const StringStore&) = delete;

  // A new record with one reference; null text gives zeroed bytes for the
  // caller to fill.
  QUORstringRecord* Build(const char* text, uint32_t length, uint32_t encoding);
  QUORstringRecord* Convert(const QUORstringRecord* string, uint32_t encoding);
  void Lock(QUORstringRecord* string);
  void Unlock(QUORstringRecord* string);

  // Records a plug-in released itself stay counted: the store cannot see that.
  size_t LiveCount() const { return mLive.size(); }

 private:
  // Never read through: a plug-in may have freed any of them.
  std::set<QUORstringRecord*> mLive;
};

// A new record with one reference that no store keeps; null text gives
// zeroed bytes.
QUORstringRecord* MakeStringRecord(const char* text, uint32_t length, uint32_t encoding);

// The bytes of a record, empty for null.
std::string StringBytes(const QUORstringRecord* string);

}  // namespace standin
