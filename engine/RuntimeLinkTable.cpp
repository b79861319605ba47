// The run-time link table: the engine's own entries first, then the
// intrinsic names the host answers.
#include "engine/RuntimeLinkTable.h"

#include "codegen/Intrinsics.h"
#include "engine/ScriptRuntimeEntries.h"
#include "host/HostBinding.h"
#include "runtime/BuiltinExceptions.h"
#include "runtime/RuntimeArrays.h"
#include "runtime/RuntimeExceptions.h"
#include "runtime/RuntimeObjects.h"
#include "runtime/RuntimeStrings.h"
#include "standin/win32/Win32.h"

namespace {

struct OwnEntry {
  const char* linkName;
  const void* address;
};

template <typename Function>
OwnEntry Bind(const char* linkName, Function function) {
  return OwnEntry{linkName, reinterpret_cast<const void*>(function)};
}

// The yield is the engine's throttled one, never the host's service of the
// same name. The built-in exception classes' lookups are bound here too, so
// that compiled uses of their records reach them, and so is the string
// append, which no host's run-time library has, the stack limit word
// that routine entries read and the two words that loops test before they
// yield.
const OwnEntry kOwnEntries[] = {
    Bind("Input", &InputEntry),
    Bind("Print", &PrintEntry),
    Bind("RuntimeInit", &RuntimeInit),
    Bind("RuntimeExit", &RuntimeExit),
    Bind("QUORYieldToQV", &YieldEntry),
    Bind("RuntimeDebugEntry", &RuntimeDebugEntry),
    Bind("RemoteDebuggerStartup", &RemoteDebuggerStartup),
    Bind("RuntimeCheckStack", &RuntimeCheckStack),
    Bind(kStackLimitLinkName, StackLimitWord()),
    Bind(kTickCountCellLinkName, TickCountCell()),
    Bind(kLastYieldTickLinkName, LastYieldTickWord()),
    Bind("RuntimeNewClass", &RuntimeNewClass),
    Bind("RuntimeNewObject", &RuntimeNewObject),
    Bind("RuntimeRegisterClass", &RuntimeRegisterClass),
    Bind("RuntimeNewVtable", &RuntimeNewVtable),
    Bind("RuntimeRaiseException", &RuntimeRaiseException),
    Bind("RuntimeReraiseException", &RuntimeReraiseException),
    Bind("RaiseExceptionClass", &RaiseExceptionClass),
    Bind("RuntimeUnhandledException", &RuntimeUnhandledException),
    Bind("RaiseNilObjectException", &RaiseNilObjectException),
    Bind("RaiseIllegalCastException", &RaiseIllegalCastException),
    Bind("RaiseOutOfBoundsException", &RaiseOutOfBoundsException),
    Bind("RuntimeRaiseFunctionNotFoundException", &RuntimeRaiseFunctionNotFoundException),
    Bind("RuntimeAppendString", &RuntimeAppendString),
#define BIND_LOOKUP(name) Bind(#name "Lookup", &name##Lookup),
    BUILTIN_EXCEPTION_CLASSES(BIND_LOOKUP)
#undef BIND_LOOKUP
};

}  // namespace

RuntimeLinkTable* BuildRuntimeLinkTable() {
  auto* table = new RuntimeLinkTable(256);
  for (const OwnEntry& entry : kOwnEntries)
    table->SetEntry(QUORstring(entry.linkName), reinterpret_cast<uint32_t>(entry.address));
  // Inline element accesses compare an array's table with its kind's own.
  for (int32_t kind = 0; kind < kArrayElementKindCount; ++kind)
    table->SetEntry(ArrayTableLinkName(kind), reinterpret_cast<uint32_t>(GetArrayFunctionTable(1, kind)));
  const SimpleVector<QUORstring>& names = InitIntrinsicNames();
  for (uint32_t i = 0; i < names.size(); ++i) {
    const QUORstring& name = names[i];
    if (name.Length() == 0 || table->Contains(name)) continue;
    table->SetEntry(name, reinterpret_cast<uint32_t>(ResolveHostEntry(name.CString())));
  }
  return table;
}
