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
PENDING_OPERATION(MainBody)
PENDING_OPERATION(SetRoutineOption)

#undef PENDING_OPERATION
