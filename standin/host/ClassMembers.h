// What the host tells a plug-in about a class's methods and properties, so
// that a script engine can offer an object's members to scripts. Each
// member comes with a declaration that names the object as an explicit
// first parameter, and with real accessor functions: a property the host
// would read or write as a field itself gets the stand-in's field
// accessors, never the -1 marker. A field accessor's parameter word is
// the field's offset inside the object; a property with one field accessor
// and one of its own hands that offset to both.
#pragma once

#include "host/PluginRecords.h"
#include "host/QUORstringRecord.h"

#include <cstdint>
#include <string>

namespace standin {

class ClassRegistry;
class StringStore;

// "Run()" of class QvScript: "Sub Run(self As QvScript)"; a declaration
// with a result becomes a Function; a leading scope word stays in front.
std::string MethodDeclarationWithSelf(const std::string& className, const char* declaration);

// The four services, over the classes of the current host; a class's own
// members come first, then its superclasses'.
int32_t CountClassMethods(const ClassRegistry& classes, const void* definition);
bool GetClassMethod(const ClassRegistry& classes, StringStore& strings, const void* definition,
                    int32_t index, PluginCode* entry, QUORstringRecord** declaration);
int32_t CountClassProperties(const ClassRegistry& classes, const void* definition);
// False for a property whose field type has no accessor here.
bool GetClassProperty(const ClassRegistry& classes, StringStore& strings, const void* definition,
                      int32_t index, PluginCode* getter, PluginCode* setter, uint32_t* parameter,
                      QUORstringRecord** declaration);

}  // namespace standin
