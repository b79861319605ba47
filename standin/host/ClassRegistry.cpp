// Class and control registration as the stand-in host does it. Instances lay
// out a class's data after its superclass's, so the data offset of a class
// without a plug-in superclass is the size of the host's object header.
#include "standin/host/ClassRegistry.h"

#include <algorithm>
#include <cctype>
#include <sstream>

namespace standin {
namespace {

// Word 0 reference count, word 1 definition, words 2 and 3 the host's.
constexpr uint32_t kObjectHeaderSize = 16;
constexpr uint32_t kDataAlignment = 8;

// The order of the rows matters. The constructor adds them from top to bottom, and AddBuiltIn
// looks the superclass up among the classes added so far, so a superclass placed below its
// subclass would leave that subclass with a null super.
const char* const kBuiltInClasses[][2] = {
    {"RuntimeException", nullptr},
    {"OutOfBoundsException", "RuntimeException"},
    {"stackOverflowException", "RuntimeException"},
    {"QvScriptException", "RuntimeException"},
    {"QvScriptAlreadyRunningException", "QvScriptException"},
};

const char* const kKnownInterfaces[] = {"IEncryptionAlgorithm"};

// Makes the key of mByName. AddClass and Find both fold, so class names match whatever their
// letter case. The cast to unsigned char is needed because std::tolower is undefined for negative
// values.
std::string Folded(const std::string& name) {
  std::string folded = name;
  for (char& c : folded) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return folded;
}

std::string Trimmed(const std::string& text) {
  size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Compares the exact spelling, unlike class names, which are looked up folded.
bool IsKnownInterface(const std::string& name) {
  return std::find(std::begin(kKnownInterfaces), std::end(kKnownInterfaces), name) !=
         std::end(kKnownInterfaces);
}

// Rounds the end of the superclass's data up to the next multiple of 8. A superclass at offset 16
// with 5 bytes of data ends at 21, so the subclass starts at (21 + 7) / 8 * 8 = 24; with no data
// of its own it ends at 16, and the subclass starts there too.
uint32_t DataOffsetAfter(const ClassInfo* super) {
  if (!super) return kObjectHeaderSize;
  uint32_t end = super->dataOffset + super->dataSize;
  return (end + kDataAlignment - 1) / kDataAlignment * kDataAlignment;
}

}  // namespace

// "Moved(x as Integer)" gives "Moved". A declaration with neither a blank nor a parenthesis is
// taken whole, and a null one gives an empty name.
std::string EventName(const char* declaration) {
  std::string text = declaration ? declaration : "";
  return Trimmed(text.substr(0, text.find_first_of("( ")));
}

ClassRegistry::ClassRegistry() {
  for (const auto& builtIn : kBuiltInClasses) AddBuiltIn(BuiltInClass{builtIn[0], builtIn[1], 0, nullptr, nullptr, {}});
}

void ClassRegistry::AddBuiltIn(const BuiltInClass& builtIn) {
  // The definition is kept in a deque because its address identifies the class in mByDefinition; a
  // vector would move its elements as it grew.
  PluginClassDefinition9& definition = mBuiltInDefinitions.emplace_back();
  definition.version = kInterfaceVersion9;
  definition.name = builtIn.name;
  definition.superName = builtIn.superName;
  definition.dataSize = builtIn.dataSize;
  ClassInfo info;
  info.name = builtIn.name;
  info.super = builtIn.superName ? Find(builtIn.superName) : nullptr;
  info.definition = &definition;
  info.builtIn = true;
  info.dataOffset = DataOffsetAfter(info.super);
  info.dataSize = builtIn.dataSize;
  info.constructor = builtIn.constructor;
  info.destructor = builtIn.destructor;
  info.methods = builtIn.methods;
  definition.dataOffset = info.dataOffset;
  AddClass(std::move(info));
}

// A later class of the same folded name takes over the entry in mByName, which is how shadowing
// works. The older ClassInfo stays in mClasses and mByDefinition, so subclasses and instances that
// refer to it still reach it.
ClassInfo& ClassRegistry::AddClass(ClassInfo info) {
  ClassInfo& added = mClasses.emplace_back(std::move(info));
  mByName[Folded(added.name)] = &added;
  mByDefinition[added.definition] = &added;
  return added;
}

bool ClassRegistry::Refuse(const std::string& reason) {
  mLastError = reason;
  return false;
}

bool ClassRegistry::CheckNewName(const char* name) {
  if (!name || !*name) return Refuse("a definition without a name");
  const ClassInfo* existing = Find(name);
  if (existing && !existing->builtIn) return Refuse(std::string("\"") + name + "\" is registered twice");
  return true;
}

// The two table forms differ in entry size, so the choice sets the stride as well as the fields:
// with the wrong form, entries after the first would be read from the wrong place.
void ClassRegistry::ReadMethods(ClassInfo& info, const void* table, uint32_t count,
                                bool fourWords) {
  for (uint32_t i = 0; i < count; ++i) {
    if (fourWords) {
      const PluginMethod& entry = static_cast<const PluginMethod*>(table)[i];
      info.methods.push_back({entry.function, entry.assign, entry.declaration, entry.flags});
    } else {
      const PluginMethod3& entry = static_cast<const PluginMethod3*>(table)[i];
      info.methods.push_back({entry.function, entry.assign, entry.declaration, 0});
    }
  }
}

// Serves both record types because they use the same field names. The caller must have run
// CheckNewName first, since a null name can't become a std::string, and fills in the definition,
// offset and callbacks itself. Methods are copied, but the property and event tables are only
// pointed to, so they must outlive the registry.
template <typename Record>
ClassInfo ClassRegistry::MemberTables(const Record& record, bool fourWordMethods,
                                      double hostVersion) {
  ClassInfo info;
  info.name = record.name;
  info.dataSize = record.dataSize;
  bool fourWords = fourWordMethods && !(hostVersion < kFourWordMethodHostVersion);
  ReadMethods(info, record.methods, record.methodCount, fourWords);
  info.properties = record.properties;
  info.propertyCount = record.propertyCount;
  info.events = record.events;
  info.eventCount = record.eventCount;
  return info;
}

// Event words run on across classes: if the first class has three events, they get 0x100 to 0x102
// and the next class starts at 0x103. The words are written into the plug-in's own table, and each
// EventRef points to the stored ClassInfo, not to the parameter, which is gone after the call.
uint32_t ClassRegistry::Admit(ClassInfo info) {
  ClassInfo& added = AddClass(std::move(info));
  for (uint32_t i = 0; i < added.eventCount; ++i) {
    uint32_t word = mNextEventWord++;
    added.events[i].systemUse = word;
    mEvents[word] = EventRef{&added, i};
  }
  mRegistered.push_back(&added);
  return added.dataOffset;
}

bool ClassRegistry::RegisterClass(void* record, double hostVersion) {
  if (!record) return Refuse("a null class definition");
  // All three versions are read through the version 5 layout, so the fields used here must lie at
  // the same offsets in each. The checks that follow come before Admit, so a refused record leaves
  // no class and uses up no event words.
  auto* head = static_cast<PluginClassDefinition5*>(record);
  if (head->version != kInterfaceVersion5 && head->version != kInterfaceVersion8 &&
      head->version != kInterfaceVersion9)
    return Refuse("a class definition of unknown version " + std::to_string(head->version));
  if (!CheckNewName(head->name)) return false;
  const ClassInfo* super = nullptr;
  if (head->superName) {
    // The superclass must already be registered. As the new class isn't added yet, a plug-in class
    // that shadows a built-in one can name that same class as its superclass.
    super = Find(head->superName);
    if (!super) return Refuse(std::string("unknown superclass \"") + head->superName + "\"");
  }
  if (head->interfaces) {
    std::istringstream names(head->interfaces);
    // One unknown name refuses the whole class. Blanks around a name are ignored, but an empty
    // piece, as between two commas, counts as unknown.
    for (std::string name; std::getline(names, name, ',');)
      if (!IsKnownInterface(Trimmed(name))) return Refuse("unknown interface \"" + name + "\"");
  }
  ClassInfo info = MemberTables(*head, head->version != kInterfaceVersion5, hostVersion);
  info.super = super;
  info.definition = record;
  info.dataOffset = DataOffsetAfter(super);
  info.constructor = head->constructor;
  info.destructor = head->destructor;
  head->dataOffset = Admit(std::move(info));
  return true;
}

bool ClassRegistry::RegisterControl(PluginControlDefinition* record, double hostVersion) {
  if (!record) return Refuse("a null control definition");
  if (record->version != kInterfaceVersion8)
    return Refuse("a control definition of version " + std::to_string(record->version));
  if (!CheckNewName(record->name)) return false;
  ClassInfo info = MemberTables(*record, true, hostVersion);
  info.definition = record;
  info.isControl = true;
  // A control record names no superclass, so its data starts right after the object header, at 16.
  info.dataOffset = DataOffsetAfter(nullptr);
  info.behaviour = record->behaviour;
  record->dataOffset = Admit(std::move(info));
  return true;
}

const ClassInfo* ClassRegistry::Find(const std::string& name) const {
  auto found = mByName.find(Folded(name));
  return found == mByName.end() ? nullptr : found->second;
}

const ClassInfo* ClassRegistry::FindByDefinition(const void* definition) const {
  auto found = mByDefinition.find(definition);
  return found == mByDefinition.end() ? nullptr : found->second;
}

// The pointer stays good as events are added, because map entries don't move and this class erases
// none.
const EventRef* ClassRegistry::FindEvent(uint32_t systemWord) const {
  auto found = mEvents.find(systemWord);
  return found == mEvents.end() ? nullptr : &found->second;
}

}  // namespace standin
