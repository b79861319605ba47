// The stand-in host's strings: records of the shared string layout, one heap
// block each, reference counted, with every live record remembered so that
// tests can see leaks.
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
  ~StringStore();

  // A new record with one reference; null text gives zeroed bytes for the
  // caller to fill.
  QUORstringRecord* Build(const char* text, uint32_t length, uint32_t encoding);
  QUORstringRecord* Convert(const QUORstringRecord* string, uint32_t encoding);
  void Lock(QUORstringRecord* string);
  void Unlock(QUORstringRecord* string);

  size_t LiveCount() const { return mLive.size(); }

 private:
  std::set<QUORstringRecord*> mLive;
};

// A new record with one reference that no store keeps; null text gives
// zeroed bytes.
QUORstringRecord* MakeStringRecord(const char* text, uint32_t length, uint32_t encoding);

// The bytes of a record, empty for null.
std::string StringBytes(const QUORstringRecord* string);

}  // namespace standin
