// CGPPC operations whose PowerPC code is not built yet: each stops
// generation with "not yet supported", so a PowerPC compile fails plainly
// instead of producing incomplete code.
#include "codegen/CGPPC.h"
#include "frontend/CompileErrors.h"

#define PENDING_OPERATION(name) \
  void CGPPC::Generate##name(const TacLine&) { ReportError(kErrorNotYetSupported); }

PENDING_OPERATION(FunctionEntry)
PENDING_OPERATION(FunctionBody)
PENDING_OPERATION(Parameter)
PENDING_OPERATION(SetObjectBase)
PENDING_OPERATION(Argument)
PENDING_OPERATION(CallIntrinsic)
PENDING_OPERATION(CallByName)
PENDING_OPERATION(CallIndirect)
PENDING_OPERATION(CallIndirectNative)
PENDING_OPERATION(SymbolAddress)
PENDING_OPERATION(TryHandler)
PENDING_OPERATION(TryBegin)
PENDING_OPERATION(TryEnd)
PENDING_OPERATION(MainBody)
PENDING_OPERATION(SetRoutineOption)

#undef PENDING_OPERATION
