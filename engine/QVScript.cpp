// The QvScript class records and their registration. The members are
// placeholders until the engine behind them exists: they change nothing and
// give nothing.
#include "engine/QVScript.h"

#include "host/HostServices.h"

namespace {

constexpr uint32_t kPropertyFlagsField = 6;
constexpr uint32_t kPropertyFlagsString = 4;
constexpr uint32_t kMethodFlags = 4;
constexpr double kHostVersionAlwaysRegistered = 2006.05;
constexpr double kOldestHostVersion = 5.9;

void QvScriptConstructor(void*) {}
void QvScriptDestructor(void*) {}
void QvScriptRun(void*) {}
void QvScriptReset(void*) {}
void QvScriptPrecompile(void*) {}
void QvScriptSetSource(void*, uint32_t, QUORstringRecord*) {}
void QvScriptSetContext(void*, uint32_t, void*) {}

const PluginProperty kQvScriptProperties[] = {
    {nullptr, "State", "Integer", kPropertyFlagsField, HostAccessesField(), HostAccessesField(),
     offsetof(QvScriptData, mState), 0, 0, nullptr},
    {nullptr, "CurrentLineNumber", "Integer", kPropertyFlagsField, HostAccessesField(), nullptr,
     offsetof(QvScriptData, mCurrentLineNumber), 0, 0, nullptr},
    {nullptr, "Source", "String", kPropertyFlagsString, HostAccessesField(),
     AsPluginCode(&QvScriptSetSource), offsetof(QvScriptData, mSource), 0, 0, nullptr},
    {nullptr, "EncodingFont", "String", kPropertyFlagsString, HostAccessesField(),
     HostAccessesField(), offsetof(QvScriptData, mEncodingFont), 0, 0, nullptr},
    {nullptr, "Context", "Object", kPropertyFlagsField, HostAccessesField(),
     AsPluginCode(&QvScriptSetContext), offsetof(QvScriptData, mContext), 0, 0, nullptr},
};

const PluginMethod kQvScriptMethods[] = {
    {AsPluginCode(&QvScriptRun), nullptr, "Run()", kMethodFlags},
    {AsPluginCode(&QvScriptReset), nullptr, "Reset()", kMethodFlags},
    {AsPluginCode(&QvScriptPrecompile), nullptr, "Precompile()", kMethodFlags},
};

PluginEvent sQvScriptEvents[] = {
    {"Input(prompt As String) As String", 0},
    {"Print(msg As String)", 0},
    {"CompilerError(line As Integer, errorNumber As Integer, errorMsg As String)", 0},
    {"RuntimeError(line As Integer, error As RuntimeException)", 0},
};

template <typename T, size_t N>
constexpr uint32_t CountOf(const T (&)[N]) {
  return N;
}

PluginClassDefinition* const kScriptClasses[] = {
    &gQvScriptDefinition,
    &gQvScriptExceptionDefinition,
    &gQvScriptAlreadyRunningExceptionDefinition,
};

// Hosts from 2006.05 on always take the classes; older ones from 5.9 on,
// unless they are running a built application. A version that is not a
// number passes neither comparison.
bool HostTakesScriptClasses() {
  if (host::QUORGetQVVersion() >= kHostVersionAlwaysRegistered) return true;
  if (host::QUORinRuntime()) return false;
  return !(host::QUORGetQVVersion() < kOldestHostVersion);
}

}  // namespace

PluginClassDefinition gQvScriptDefinition = {
    kInterfaceVersion9, "QvScript", nullptr, sizeof(QvScriptData), 0,
    &QvScriptConstructor, &QvScriptDestructor,
    kQvScriptProperties, CountOf(kQvScriptProperties),
    kQvScriptMethods, CountOf(kQvScriptMethods),
    sQvScriptEvents, CountOf(sQvScriptEvents),
    nullptr, 0, nullptr, {0, 0}, {0, 0}, 0, {0, 0, 0, 0}};

PluginClassDefinition gQvScriptExceptionDefinition = {
    kInterfaceVersion9, "QvScriptException", "RuntimeException", 0, 0, nullptr, nullptr,
    nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, {0, 0}, {0, 0}, 0, {0, 0, 0, 0}};

PluginClassDefinition gQvScriptAlreadyRunningExceptionDefinition = {
    kInterfaceVersion9, "QvScriptAlreadyRunningException", "QvScriptException", 0, 0, nullptr,
    nullptr, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, {0, 0}, {0, 0}, 0,
    {0, 0, 0, 0}};

void RegisterScriptClasses() {
  if (!HostTakesScriptClasses()) return;
  for (PluginClassDefinition* definition : kScriptClasses) SetClassDefinitionFlag(definition);
  for (PluginClassDefinition* definition : kScriptClasses) host::PluginRegisterClass(definition);
}
