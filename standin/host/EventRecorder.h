// Event handlers that tests attach to an instance: each call is recorded
// with its arguments (the words after the instance, as many as the event
// declares) and then handed to the test's reaction, whose answer is the
// handler's result.
#pragma once

#include "host/PluginRecords.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace standin {

struct EventCall {
  void* object;
  std::string name;
  std::vector<uint32_t> arguments;
};

using EventReaction = std::function<uint32_t(const EventCall&)>;

// The recording handler for the event at this index of its class's table;
// null past the handlers the recorder offers.
PluginCode RecordingHandler(uint32_t eventIndex);

// How many parameters an event declaration names.
size_t DeclaredParameterCount(const char* declaration);

}  // namespace standin
