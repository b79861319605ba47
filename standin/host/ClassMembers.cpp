// Members of registered classes as the member services deliver them, and
// the field accessors behind field properties. A field accessor's
// parameter is the field's offset inside the object.
#include "standin/host/ClassMembers.h"

#include "standin/host/ClassRegistry.h"
#include "standin/host/Host.h"
#include "standin/host/HostState.h"
#include "standin/host/ScriptRaise.h"
#include "standin/host/ScriptText.h"

#include <cctype>
#include <cstring>
#include <new>
#include <vector>

namespace standin {
namespace {

// Lists the methods and properties of a class together with those of its supers, and hands each
// out by index as code plus declaration text. The count and get functions build the same list
// afresh on every call, so an index means the same member only while the class chain is unchanged.
// GetClassMethod adds the object as a first parameter to the declaration. GetClassProperty
// replaces the host-access marker with an accessor from kFieldAccessors and turns the property's
// parameter into the offset which that accessor adds to the object pointer.
uint32_t* WordAt(void* object, uint32_t offset) {
  return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(object) + offset);
}

uint32_t ReadWordField(void* object, uint32_t offset) { return *WordAt(object, offset); }
void WriteWordField(void* object, uint32_t offset, uint32_t value) { *WordAt(object, offset) = value; }

uint32_t ReadByteField(void* object, uint32_t offset) { return static_cast<uint8_t*>(object)[offset]; }
// Stores one byte only, so the fields beside it keep their values; 0x101 is stored as 1.
void WriteByteField(void* object, uint32_t offset, uint32_t value) {
  static_cast<uint8_t*>(object)[offset] = static_cast<uint8_t>(value);
}

QUORstringRecord*& StringAt(void* object, uint32_t offset) {
  return *reinterpret_cast<QUORstringRecord**>(static_cast<uint8_t*>(object) + offset);
}

// The script gets a string of its own; the field keeps a host string.
QUORstringRecord* ReadStringField(void* object, uint32_t offset) {
  const QUORstringRecord* field = StringAt(object, offset);
  if (field == nullptr) return nullptr;
  return NewScriptString(StringBytes(field), field->encoding);
}

void WriteStringField(void* object, uint32_t offset, QUORstringRecord* value) {
  StringStore& strings = Host::Current().state().strings;
  QUORstringRecord* copy =
      value != nullptr ? strings.Build(reinterpret_cast<const char*>(value->buffer) + 1, value->length, value->encoding)
                       : nullptr;
  // The field keeps its text when the copy cannot be made.
  if (copy == nullptr && value != nullptr) throw std::bad_alloc();
  // The old string is let go only after value has been read and copied, so the order holds even if
  // both are the same record.
  strings.Unlock(StringAt(object, offset));
  StringAt(object, offset) = copy;
}

struct FieldAccessors {
  const char* type;
  PluginCode getter;
  PluginCode setter;
};

// The string accessors can throw, for example when a copy cannot be made, so they are entered
// through Guarded. The word and byte accessors throw nothing and are entered directly.
const FieldAccessors kFieldAccessors[] = {
    {"Integer", AsPluginCode(&ReadWordField), AsPluginCode(&WriteWordField)},
    {"Color", AsPluginCode(&ReadWordField), AsPluginCode(&WriteWordField)},
    {"Boolean", AsPluginCode(&ReadByteField), AsPluginCode(&WriteByteField)},
    {"String", AsPluginCode(&Guarded<&ReadStringField>::Call), AsPluginCode(&Guarded<&WriteStringField>::Call)},
};

const FieldAccessors* FieldAccessorsFor(const char* type) {
  // The match is exact, including letter case, so "integer" finds nothing. A null or unknown type
  // gives null.
  for (const FieldAccessors& accessors : kFieldAccessors)
    if (type != nullptr && std::string(type) == accessors.type) return &accessors;
  return nullptr;
}

struct MethodSite {
  const ClassInfo* owner;
  const MethodView* method;
};

struct PropertySite {
  // The class that declares the property, which may be a super of the class asked for; a field's
  // offset counts from that class's data.
  const ClassInfo* owner;
  const PluginProperty* property;
};

// The class's own methods come first, then those of each super in turn: with 2 own and 3
// inherited, indexes 2 to 4 are the inherited ones. A method declared again in a subclass is
// listed twice, the subclass's first. A null info gives an empty list. The entries point into the
// class records and must not outlive them.
std::vector<MethodSite> MethodsOf(const ClassInfo* info) {
  std::vector<MethodSite> methods;
  for (const ClassInfo* c = info; c; c = c->super)
    for (const MethodView& method : c->methods) methods.push_back({c, &method});
  return methods;
}

std::vector<PropertySite> PropertiesOf(const ClassInfo* info) {
  std::vector<PropertySite> properties;
  for (const ClassInfo* c = info; c; c = c->super)
    for (uint32_t i = 0; i < c->propertyCount; ++i) properties.push_back({c, &c->properties[i]});
  return properties;
}

std::string Trimmed(const std::string& text) {
  size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  // Only spaces are cut; tabs and line ends stay.
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

QUORstringRecord* DeclarationString(StringStore& strings, const std::string& text) {
  return strings.Build(text.data(), static_cast<uint32_t>(text.size()), kEncodingUTF8);
}

// An accessor the host would leave to itself becomes the field accessor.
PluginCode Accessor(PluginCode given, PluginCode field) {
  return given == HostAccessesField() ? field : given;
}

// A leading Public, Protected or Private, with its blank; "" for none.
std::string ScopeWord(const std::string& text) {
  for (const char* word : {"public ", "protected ", "private "}) {
    size_t length = std::strlen(word);
    // The text must be longer than the word and its blank, so a scope word with nothing behind it
    // is left as the name.
    if (text.size() <= length) continue;
    bool same = true;
    for (size_t i = 0; i < length && same; ++i)
      same = std::tolower(static_cast<unsigned char>(text[i])) == word[i];
    // Returned as the declaration spells it, so the caller can erase it by length and put it back
    // unchanged.
    if (same) return text.substr(0, length);
  }
  return {};
}

}  // namespace

// Whether text follows the parameter list decides between Function and Sub. For class Foo,
// "Private Sum(a As Integer) As Double" becomes "Private Function Sum(self As Foo, a As Integer)
// As Double", and "Reset" becomes "Sub Reset(self As Foo)".
std::string MethodDeclarationWithSelf(const std::string& className, const char* declaration) {
  std::string text = declaration != nullptr ? declaration : "";
  std::string scope = ScopeWord(text);
  text.erase(0, scope.size());
  size_t open = text.find('(');
  // Searched from the end, so the parentheses of an array parameter stay inside the list.
  size_t close = text.rfind(')');
  // Without a usable pair both positions move to the end, which makes the whole text the name and
  // leaves parameters and result empty.
  if (open == std::string::npos || close == std::string::npos || close < open) open = close = text.size();
  std::string name = Trimmed(text.substr(0, open));
  std::string parameters = open < close ? Trimmed(text.substr(open + 1, close - open - 1)) : "";
  std::string result = close < text.size() ? Trimmed(text.substr(close + 1)) : "";
  std::string self = "self As " + className;
  return scope + (result.empty() ? "Sub " : "Function ") + name + "(" + self +
         (parameters.empty() ? "" : ", " + parameters) + ")" + (result.empty() ? "" : " " + result);
}

int32_t CountClassMethods(const ClassRegistry& classes, const void* definition) {
  return static_cast<int32_t>(MethodsOf(classes.FindByDefinition(definition)).size());
}

bool GetClassMethod(const ClassRegistry& classes, StringStore& strings, const void* definition,
                    int32_t index, PluginCode* entry, QUORstringRecord** declaration) {
  const ClassInfo* info = classes.FindByDefinition(definition);
  std::vector<MethodSite> methods = MethodsOf(info);
  // An unknown class has an empty list, so every index fails here before info is used. The self
  // parameter names the class asked for, also for methods that a super declares.
  if (index < 0 || index >= static_cast<int32_t>(methods.size()) || !entry || !declaration) return false;
  *entry = methods[index].method->function;
  *declaration = DeclarationString(strings, MethodDeclarationWithSelf(info->name, methods[index].method->declaration));
  return true;
}

int32_t CountClassProperties(const ClassRegistry& classes, const void* definition) {
  return static_cast<int32_t>(PropertiesOf(classes.FindByDefinition(definition)).size());
}

bool GetClassProperty(const ClassRegistry& classes, StringStore& strings, const void* definition,
                      int32_t index, PluginCode* getter, PluginCode* setter, uint32_t* parameter,
                      QUORstringRecord** declaration) {
  std::vector<PropertySite> properties = PropertiesOf(classes.FindByDefinition(definition));
  if (index < 0 || index >= static_cast<int32_t>(properties.size())) return false;
  if (!getter || !setter || !parameter || !declaration) return false;
  const PropertySite& site = properties[index];
  const PluginProperty& property = *site.property;
  // One marked accessor is enough to turn the shared parameter into an offset: a dataOffset of 16
  // and a parameter of 8 give 24. Without a marker the parameter is passed on as registered.
  bool fieldAccess = property.getter == HostAccessesField() || property.setter == HostAccessesField();
  const FieldAccessors* field = FieldAccessorsFor(property.type);
  // A type without field accessors is an error only when the host is to reach the field. The test
  // comes before the first output is written, so a failed call changes none of them.
  if (fieldAccess && field == nullptr) return false;
  *getter = Accessor(property.getter, field ? field->getter : nullptr);
  *setter = Accessor(property.setter, field ? field->setter : nullptr);
  *parameter = fieldAccess ? site.owner->dataOffset + property.parameter : property.parameter;
  *declaration = DeclarationString(strings, std::string(property.name ? property.name : "") + " As " +
                                                (property.type ? property.type : ""));
  return true;
}

}  // namespace standin
