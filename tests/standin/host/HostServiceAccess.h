// Tests acting as a plug-in: host services through the stand-in's resolver.
#pragma once

#include "standin/host/Host.h"

template <typename Function>
Function HostService(const char* name) {
  return reinterpret_cast<Function>(standin::Host::Resolver()(name));
}
