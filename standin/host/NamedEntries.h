// Tables of functions the stand-in answers by name.
#pragma once

#include <cstring>

namespace standin {

struct NamedEntry {
  const char* name;
  void* address;
};

template <typename Function>
NamedEntry Offer(const char* name, Function function) {
  return NamedEntry{name, reinterpret_cast<void*>(function)};
}

template <size_t N>
void* FindNamedEntry(const NamedEntry (&table)[N], const char* name) {
  for (const NamedEntry& entry : table)
    if (std::strcmp(entry.name, name) == 0) return entry.address;
  return nullptr;
}

}  // namespace standin
