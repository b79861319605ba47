// Building the entries of the property and method tables the host reads.
#pragma once

#include "host/PluginRecords.h"

#include <cstddef>
#include <cstdint>

namespace definitions {

constexpr uint32_t kNoFlags = 0;

// The host reads and writes the field at this offset of the instance data.
inline PluginProperty Field(const char* group, const char* name, const char* type, uint32_t flags,
                            uint32_t offset) {
  return PluginProperty{group, name, type, flags, HostAccessesField(), HostAccessesField(),
                        offset, 0, 0, nullptr};
}

template <size_t N>
PluginProperty EnumeratedField(const char* group, const char* name, uint32_t flags,
                               uint32_t offset, const char* const (&texts)[N]) {
  return PluginProperty{group, name, "Integer", flags, HostAccessesField(), HostAccessesField(),
                        offset, 0, N, texts};
}

// The host reads the field itself; writes go through the setter.
template <typename Setter>
PluginProperty FieldWithSetter(const char* group, const char* name, const char* type,
                               uint32_t flags, uint32_t offset, Setter setter) {
  return PluginProperty{group, name, type, flags, HostAccessesField(), AsPluginCode(setter),
                        offset, 0, 0, nullptr};
}

template <typename Getter, typename Setter>
PluginProperty Accessors(const char* group, const char* name, const char* type, uint32_t flags,
                         Getter getter, Setter setter) {
  return PluginProperty{group, name, type, flags, AsPluginCode(getter), AsPluginCode(setter),
                        0, 0, 0, nullptr};
}

template <typename Getter>
PluginProperty ReadOnly(const char* group, const char* name, const char* type, uint32_t flags,
                        Getter getter) {
  return PluginProperty{group, name, type, flags, AsPluginCode(getter), nullptr, 0, 0, 0, nullptr};
}

template <typename Function>
PluginMethod Method(const char* declaration, Function function) {
  return PluginMethod{AsPluginCode(function), nullptr, declaration, kNoFlags};
}

// A method with an assignment form: (instance, arguments..., value).
template <typename Function, typename Assign>
PluginMethod Method(const char* declaration, Function function, Assign assign) {
  return PluginMethod{AsPluginCode(function), AsPluginCode(assign), declaration, kNoFlags};
}

}  // namespace definitions
