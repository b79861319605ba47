// One handler function per event index: the index, with the instance's
// class, tells which event was raised.
#include "standin/host/EventRecorder.h"

#include "standin/host/HostState.h"

#include <array>
#include <cstring>
#include <utility>

namespace standin {
namespace {

// Turns an event raised through a plain function pointer into an entry in the host's call list and
// an answer. RecordingHandler picks a Handler from a fixed table; when called, it gathers the
// argument words for Dispatch, which finds the event, records the call and then runs the reaction
// set for that instance and event, if there is one.
constexpr uint32_t kMaxEvents = 32;
constexpr size_t kMaxParameters = 6;

// The event at this index of the instance's class (or of a superclass that
// declares events).
const PluginEvent* EventOf(void* instance, uint32_t index) {
  // The nearest class with events decides, even if the index is past its table, because an index
  // has meaning in one table only.
  for (const ClassInfo* c = Host::Current().state().objects.ClassOf(instance); c; c = c->super)
    if (c->eventCount) return index < c->eventCount ? &c->events[index] : nullptr;
  return nullptr;
}

uint32_t Dispatch(uint32_t index, void* instance, const uint32_t (&words)[kMaxParameters]) {
  const PluginEvent* event = EventOf(instance, index);
  if (!event) return 0;
  Host::State& state = Host::Current().state();
  // Six words arrive whatever the event declares, and those past the declared count mean nothing,
  // so they are cut off.
  size_t count = DeclaredParameterCount(event->declaration);
  if (count > kMaxParameters) count = kMaxParameters;
  EventCall call{instance, EventName(event->declaration), {words, words + count}};
  // The list gets a copy, so a reaction that raises more events can't move the call it was given.
  state.eventCalls.push_back(call);
  auto found = state.eventReactions.find({instance, event->systemUse});
  if (found == state.eventReactions.end() || !found->second) return 0;
  EventReaction reaction = found->second;  // the reaction may replace itself
  return reaction(call);
}

template <uint32_t Index>
uint32_t Handler(void* instance, uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t e,
                 uint32_t f) {
  const uint32_t words[kMaxParameters] = {a, b, c, d, e, f};
  return Dispatch(Index, instance, words);
}

template <uint32_t... Index>
constexpr auto MakeHandlers(std::integer_sequence<uint32_t, Index...>) {
  return std::array<PluginCode, sizeof...(Index)>{
      reinterpret_cast<PluginCode>(&Handler<Index>)...};
}

}  // namespace

PluginCode RecordingHandler(uint32_t eventIndex) {
  static const auto handlers = MakeHandlers(std::make_integer_sequence<uint32_t, kMaxEvents>());
  return eventIndex < kMaxEvents ? handlers[eventIndex] : nullptr;
}

// Counts commas and adds one: "Moved(x as Integer, y as Integer)" gives 2. Without the check for a
// non-blank character, "Closed()" would give 1.
size_t DeclaredParameterCount(const char* declaration) {
  const char* open = declaration ? std::strchr(declaration, '(') : nullptr;
  if (!open) return 0;
  const char* close = std::strchr(open, ')');
  size_t count = 0;
  bool any = false;
  for (const char* p = open + 1; *p && p != close; ++p) {
    if (*p == ',') ++count;
    if (*p != ' ') any = true;
  }
  return any ? count + 1 : 0;
}

}  // namespace standin
