// What the current host holds, shared by the Host API and the services the
// resolver answers with.
#pragma once

#include "standin/host/ClassRegistry.h"
#include "standin/host/Host.h"
#include "standin/host/ObjectStore.h"
#include "standin/host/StringStore.h"

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace standin {

struct Host::State {
  double version = 2006.05;
  bool inRuntime = false;
  std::set<std::string> removedServices;
  std::map<std::string, int> resolverAsks;
  std::function<void()> yieldHandler;
  int yields = 0;
  uint32_t buildStringEncoding = kEncodingUTF8;

  std::vector<void*> libraries;
  std::string lastError;
  std::vector<int32_t> announcedVersions;
  std::vector<std::string> registrationErrors;

  StringStore strings;
  ClassRegistry classes;
  ObjectStore objects{classes};
  std::vector<void*> raisedExceptions;
  std::vector<MessageBoxShown> messageBoxes;
};

// The resolver handed to plug-ins: answers from the current host.
void* ResolveService(const char* name);

}  // namespace standin
