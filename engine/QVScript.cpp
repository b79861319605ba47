// The QvScript class records and their registration, and the members the
// host calls: construction, the run state, the Source and Context setters
// and the adding of the context object's members.
#include "engine/QVScript.h"

#include <cctype>
#include <cstring>
#include <new>

#include "engine/HostBuiltins.h"
#include "engine/QvScriptEngine.h"
#include "host/HostServices.h"

namespace {

// Connects each host QvScript object to its own QvScriptEngine. RegisterScriptClasses hands the
// class tables to the host, which then calls the constructor, setters and methods through them;
// the constructor makes the engine and keeps it in the instance's QvScriptData. The Source and
// Context setters feed the engine, and Run or Precompile makes it work. The mState field is shared
// with the engine's error reactions and with the host, which may write it directly, so the code
// also asks the engine whether it is running.
constexpr uint32_t kPropertyFlagsField = 6;
constexpr uint32_t kPropertyFlagsString = 4;
constexpr uint32_t kMethodFlags = 4;
constexpr double kHostVersionAlwaysRegistered = 2006.05;
constexpr double kOldestHostVersion = 5.9;

QvScriptData* DataOf(void* instance) {
  return static_cast<QvScriptData*>(PluginClassData(instance, &gQvScriptDefinition));
}

QvScriptEngine* EngineOf(QvScriptData* me) { return static_cast<QvScriptEngine*>(me->mEngine); }

// A change of what the program is made from would free the program under
// itself while it runs, even once a handler has set the state back.
bool RefuseWhileRunning(QvScriptData* me) {
  // A State of 1 is enough to refuse even when the engine is idle, so a host that writes 1 into
  // the property must put it back, for example with Reset, before Source or Context can change.
  if (me->mState != kStateRunning && !EngineOf(me)->IsRunning()) return false;
  if (void* exception = host::PluginNewInstance("QvScriptAlreadyRunningException")) {
    host::RuntimeRaiseException(exception);
    host::QUORUnlockObject(exception);
  }
  // Also true when no exception object could be made: the change is still refused, only without an
  // exception, and the caller must leave its data untouched.
  return true;
}

// A member the host declares Private (in any letter case) stays hidden.
bool DeclaresPrivate(const QUORstring& declaration) {
  const char* text = declaration.CString();
  while (*text == ' ' || *text == '\t') ++text;
  static const char kPrivate[] = "private";
  // The cast keeps bytes above 127 from reaching tolower as negative values. A text shorter than
  // the word stops at its NUL, which equals no letter, so nothing is read past the end.
  for (const char* word = kPrivate; *word != 0; ++word, ++text)
    if (std::tolower(static_cast<unsigned char>(*text)) != *word) return false;
  // The blank is required so that only the whole word counts: "PRIVATE Sub A()" is hidden, while
  // "PrivateData As Integer" is not.
  return *text == ' ' || *text == '\t';
}

// The host string's bytes in the encoding the host gives for it; the
// reference the host handed over is given back.
QUORstring TakeHostDeclaration(QUORstringRecord* declaration) {
  QUORstring text;
  // The record is read completely before the unlock below, which may free it; callers must not
  // touch it afterwards.
  text.SetBytes(PluginStringText(declaration), PluginStringLength(declaration));
  text.SetEncoding(host::QUORGetStringEncoding(declaration));
  host::QUORUnlockString(declaration);
  return text;
}

void AddContextMethods(ScriptEngine& engine, const void* definition) {
  int32_t count = host::QUORCountClassMethods(definition);
  for (int32_t index = 0; index < count; ++index) {
    PluginCode entry = nullptr;
    QUORstringRecord* declaration = nullptr;
    if (!host::QUORGetClassMethod(definition, index, &entry, &declaration)) continue;
    // Taken before the tests below so that a skipped method's declaration is given back too.
    QUORstring text = TakeHostDeclaration(declaration);
    if (!DeclaresPrivate(text) && entry != nullptr)
      engine.AddDeclaration(reinterpret_cast<const void*>(entry), 1, text.CString());
  }
}

// The -1 marker (the host reads or writes the field itself) is no address
// a script could call.
const void* AccessorAddress(PluginCode accessor) {
  if (accessor == HostAccessesField()) return nullptr;
  return reinterpret_cast<const void*>(accessor);
}

void AddContextProperties(ScriptEngine& engine, const void* definition) {
  int32_t count = host::QUORCountClassProperties(definition);
  for (int32_t index = 0; index < count; ++index) {
    PluginCode getter = nullptr;
    PluginCode setter = nullptr;
    uint32_t parameter = 0;
    QUORstringRecord* declaration = nullptr;
    if (!host::QUORGetClassProperty(definition, index, &getter, &setter, &parameter,
                                    &declaration))
      continue;
    QUORstring text = TakeHostDeclaration(declaration);
    if (DeclaresPrivate(text)) continue;
    // Unlike a method without an entry, a property is passed on even when an accessor comes out as
    // null; null tells the engine that there is none to call.
    engine.AddContextProperty(AccessorAddress(getter), AccessorAddress(setter), parameter,
                              text.CString());
  }
}

// A host object's class definition is its word 1.
const void* ClassDefinitionOf(void* object) { return static_cast<void**>(object)[1]; }

void QvScriptConstructor(void* instance) {
  QvScriptData* me = DataOf(instance);
  *me = QvScriptData{};
  me->mState = kStateIdle;
  QvScriptEngine* engine = new (std::nothrow) QvScriptEngine(instance);
  me->mEngine = engine;
  // The built-ins are bound here so that a script can use them without a Context ever being set;
  // QvScriptSetContext has to bind them again after clearing the list.
  if (ENGINE_ASSERT(engine)) BindHostBuiltins(*engine);
}

void QvScriptDestructor(void* instance) {
  QvScriptData* me = DataOf(instance);
  if (me->mSource) host::QUORUnlockString(me->mSource);
  // The engine goes before the context object is unlocked, because it holds that object's pointer
  // without a lock of its own.
  delete EngineOf(me);
  if (me->mEncodingFont) host::QUORUnlockString(me->mEncodingFont);
  if (me->mContext) host::QUORUnlockObject(me->mContext);
  *me = QvScriptData{};
}

// Changes only the state: the compiled program stays and a run in progress goes on. Called from a
// handler during a run, it makes that run end as idle instead of finished.
void QvScriptReset(void* instance) { DataOf(instance)->mState = kStateIdle; }

// A run inside a run is not supported: the run state is process-wide.
void QvScriptRun(void* instance) {
  QvScriptData* me = DataOf(instance);
  if (EngineOf(me)->IsRunning()) return;
  me->mState = kStateRunning;
  EngineOf(me)->Run();
  // Only an undisturbed run moves from 1 to 2. An error has already put 3 there and a Reset 0, and
  // both must survive. A run without any source also ends as 2, since the engine then has nothing
  // to compile or run.
  if (me->mState == kStateRunning) me->mState = kStateFinished;
}

// Leaves the state alone unless the compile reports an error, which sets it to 3. The program is
// kept, so the next Run starts without compiling.
void QvScriptPrecompile(void* instance) { EngineOf(DataOf(instance))->Compile(); }

void QvScriptSetSource(void* instance, uint32_t, QUORstringRecord* value) {
  QvScriptData* me = DataOf(instance);
  if (RefuseWhileRunning(me)) return;
  me->mState = kStateIdle;
  if (me->mSource) host::QUORUnlockString(me->mSource);
  // The converted string is the instance's own reference, released by the next assignment or the
  // destructor. It is also what the host reads back as Source, while the engine works on a
  // separate copy of the bytes.
  me->mSource = host::QUORConvertString(value, kEncodingUTF8);
  EngineOf(me)->SetSource(PluginStringText(me->mSource), PluginStringLength(me->mSource));
}

void QvScriptSetContext(void* instance, uint32_t, void* value) {
  QvScriptData* me = DataOf(instance);
  // The running test comes first, so during a run even assigning the same object raises the
  // exception. Otherwise the same object changes nothing and the compiled program is kept.
  if (RefuseWhileRunning(me) || value == me->mContext) return;
  // The new object is locked before the old one is released, so it can't be freed in between if
  // only the old one kept it alive.
  if (value) host::QUORLockObject(value);
  if (me->mContext) host::QUORUnlockObject(me->mContext);
  me->mContext = value;
  QvScriptEngine& engine = *EngineOf(me);
  engine.SetContextObject(value);
  // This empties the whole list, built-ins included, so they are bound again before the new
  // object's members are added. With a null context they are all that remains.
  engine.ClearDeclarations();
  BindHostBuiltins(engine);
  if (value == nullptr) return;
  const void* definition = ClassDefinitionOf(value);
  if (!ENGINE_ASSERT(definition)) return;
  AddContextMethods(engine, definition);
  AddContextProperties(engine, definition);
}

// State and EncodingFont are plain fields to the host, so the code here gets no notice when they
// change. Source and Context go through setters because the engine must hear of a new value, and
// CurrentLineNumber has no setter at all.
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

// The order must match QvScriptEvent, whose values index this table. A swapped entry would make
// the engine call a handler with another event's arguments.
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

// A superclass stands before the class that names it, since registration follows this order.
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
  // Written as a negation so that a version that is not a number is accepted here. Outside a built
  // application 5.5 is refused and 5.9 accepted; inside one, both are refused by the line above.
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

// The exception classes add no data, members or constructor; they exist for their names and their
// line of descent, so a handler for RuntimeException catches them as well.
PluginClassDefinition gQvScriptExceptionDefinition = {
    kInterfaceVersion9, "QvScriptException", "RuntimeException", 0, 0, nullptr, nullptr,
    nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, {0, 0}, {0, 0}, 0, {0, 0, 0, 0}};

PluginClassDefinition gQvScriptAlreadyRunningExceptionDefinition = {
    kInterfaceVersion9, "QvScriptAlreadyRunningException", "QvScriptException", 0, 0, nullptr,
    nullptr, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, {0, 0}, {0, 0}, 0,
    {0, 0, 0, 0}};

void RegisterScriptClasses() {
  if (!HostTakesScriptClasses()) return;
  // Every definition is flagged before the first one is registered.
  for (PluginClassDefinition* definition : kScriptClasses) SetClassDefinitionFlag(definition);
  for (PluginClassDefinition* definition : kScriptClasses) host::PluginRegisterClass(definition);
}
