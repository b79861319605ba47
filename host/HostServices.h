// Stubs of the host services a plug-in calls. Each asks the resolver for its
// service on first use and keeps the address; a service the host lacks is
// asked for again on the next call, and meanwhile the stub calls nothing and
// gives 0 (0.0, false, null). The stubs live in a namespace of their own, so
// that a plug-in's exported entry of the same name never meets them.
#pragma once

#include "host/HostBinding.h"

namespace host {

// Below host version 5.9 the definition's four-word method table is first
// replaced by its three-word copy.
void PluginRegisterClass(PluginClassDefinition* definition);
void PluginRegisterControl(PluginControlDefinition* definition);

double QUORGetQVVersion();
bool QUORinRuntime();

QUORstringRecord* QUORBuildString(const char* text, uint32_t length);
QUORstringRecord* QUORConvertString(QUORstringRecord* string, uint32_t encoding);
uint32_t QUORGetStringEncoding(QUORstringRecord* string);
void QUORSetStringEncoding(QUORstringRecord* string, uint32_t encoding);
void QUORUnlockString(QUORstringRecord* string);

void QUORLockObject(void* object);
void QUORUnlockObject(void* object);
void* PluginNewInstance(const char* className);
void RuntimeRaiseException(void* exception);

// The handler the host program attached to this event of this instance.
PluginCode GetEventInstance(void* instance, const PluginEvent* event);

void QUORYieldToQV();

// Members of a host object's class. Declarations arrive as host strings
// carrying one reference.
int32_t QUORCountClassMethods(const void* definition);
bool QUORGetClassMethod(const void* definition, int32_t index, PluginCode* entry,
                        QUORstringRecord** declaration);
int32_t QUORCountClassProperties(const void* definition);
bool QUORGetClassProperty(const void* definition, int32_t index, PluginCode* getter,
                          PluginCode* setter, uint32_t* parameter,
                          QUORstringRecord** declaration);

}  // namespace host
