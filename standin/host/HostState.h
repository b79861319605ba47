// What the current host holds, shared by the Host API and the services the
// resolver answers with.
#pragma once

#include "standin/host/ClassRegistry.h"
#include "standin/host/ControlServices.h"
#include "standin/host/EventRecorder.h"
#include "standin/host/Graphics.h"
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
  GraphicsStore graphics{classes, objects};
  std::vector<void*> raisedExceptions;
  std::vector<MessageBoxShown> messageBoxes;
  std::map<std::string, void*> declareLibraries;  // by the name a Declare gives

  std::map<void*, ControlState> controls;
  struct Window {
    void* handle = nullptr;  // what "QUORGetWindowHandle" answers
  } window;                  // the one host window every control is in
  bool contextClick = false;
  std::string defaultFont = "System";
  int32_t defaultFontSize = 12;
  uint32_t lightBevelColor = 0xFFFFFF;
  uint32_t darkBevelColor = 0x808080;
  std::map<std::pair<void*, uint32_t>, EventReaction> eventReactions;
  std::vector<EventCall> eventCalls;
};

// The resolver handed to plug-ins: answers from the current host. A name
// is answered, in this order, by a host service, by a loaded plug-in's own
// export of that name (so a script engine's run-time entries reach the
// engine itself), by a built-in function or by a host-only run-time entry.
void* ResolveService(const char* name);

// The first loaded plug-in's export of that name; null when none has it.
void* FindPluginExport(const char* name);

}  // namespace standin
