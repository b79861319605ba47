// The classes and controls the stand-in host knows: its own built-in classes
// and the definitions plug-ins register, with the data offset it gives each
// and the system word it gives each event.
#pragma once

#include "host/PluginRecords.h"

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

namespace standin {

// A method entry as the host read it, whichever form the table had.
struct MethodView {
  PluginCode function;
  PluginCode assign;
  const char* declaration;
  uint32_t flags;  // 0 in three-word entries
};

struct ClassInfo {
  std::string name;
  const ClassInfo* super = nullptr;
  const void* definition = nullptr;  // what word 1 of an instance holds
  bool isControl = false;
  bool builtIn = false;
  uint32_t dataOffset = 0;
  uint32_t dataSize = 0;
  PluginInstanceCallback constructor = nullptr;
  PluginInstanceCallback destructor = nullptr;
  const PluginControlBehaviour* behaviour = nullptr;
  std::vector<MethodView> methods;
  const PluginProperty* properties = nullptr;
  uint32_t propertyCount = 0;
  PluginEvent* events = nullptr;
  uint32_t eventCount = 0;
};

// A class the host itself provides.
struct BuiltInClass {
  const char* name;
  const char* superName = nullptr;
  uint32_t dataSize = 0;
  PluginInstanceCallback constructor = nullptr;
  PluginInstanceCallback destructor = nullptr;
  std::vector<MethodView> methods;
};

// An event as "GetEventInstance" names it: its class and table index.
struct EventRef {
  const ClassInfo* owner;
  uint32_t index;
};

class ClassRegistry {
 public:
  ClassRegistry();
  ClassRegistry(const ClassRegistry&) = delete;
  ClassRegistry& operator=(const ClassRegistry&) = delete;

  // Both give false (and a reason in LastError) for a record the host
  // refuses; an accepted record gets its data offset and event words.
  bool RegisterClass(void* definition, double hostVersion);
  bool RegisterControl(PluginControlDefinition* definition, double hostVersion);

  void AddBuiltIn(const BuiltInClass& builtIn);

  // Plug-in classes and controls shadow built-in classes of the same name.
  const ClassInfo* Find(const std::string& name) const;
  const ClassInfo* FindByDefinition(const void* definition) const;
  const EventRef* FindEvent(uint32_t systemWord) const;

  // Registered definitions, in the order they arrived.
  const std::vector<const ClassInfo*>& Registered() const { return mRegistered; }
  const std::string& LastError() const { return mLastError; }

 private:
  ClassInfo& AddClass(ClassInfo info);
  bool Refuse(const std::string& reason);
  bool CheckNewName(const char* name);
  void ReadMethods(ClassInfo& info, const void* table, uint32_t count, bool fourWords);
  // The name, data size and member tables of a class or control record; an
  // old host reads every method table in three-word entries.
  template <typename Record>
  ClassInfo MemberTables(const Record& record, bool fourWordMethods, double hostVersion);
  // Keeps an accepted record, numbers its events; gives its data offset.
  uint32_t Admit(ClassInfo info);

  std::deque<ClassInfo> mClasses;                   // stable addresses
  std::deque<PluginClassDefinition9> mBuiltInDefinitions;
  std::map<std::string, const ClassInfo*> mByName;  // lower-cased
  std::map<const void*, const ClassInfo*> mByDefinition;
  std::map<uint32_t, EventRef> mEvents;
  std::vector<const ClassInfo*> mRegistered;
  uint32_t mNextEventWord = 0x100;
  std::string mLastError;
};

// The name of an event declaration: the text before "(" or the first blank.
std::string EventName(const char* declaration);

}  // namespace standin
