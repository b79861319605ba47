// CGPPC operations whose PowerPC code is not built yet: each stops
// generation with "not yet supported", so a PowerPC compile fails plainly
// instead of producing incomplete code.
#include "codegen/CGPPC.h"
#include "frontend/CompileErrors.h"

#define PENDING_OPERATION(name) \
  void CGPPC::Generate##name(const TacLine&) { ReportError(kErrorNotYetSupported); }

PENDING_OPERATION(Power)
PENDING_OPERATION(Neg)
PENDING_OPERATION(CmpEQ)
PENDING_OPERATION(CmpNE)
PENDING_OPERATION(CmpLT)
PENDING_OPERATION(CmpLE)
PENDING_OPERATION(Convert)
PENDING_OPERATION(BitAnd)
PENDING_OPERATION(BitOr)
PENDING_OPERATION(BitNot)
PENDING_OPERATION(BitXor)
PENDING_OPERATION(ShiftLeft)
PENDING_OPERATION(ShiftRight)
PENDING_OPERATION(Label)
PENDING_OPERATION(Jump)
PENDING_OPERATION(IfEQI)
PENDING_OPERATION(IfNEI)
PENDING_OPERATION(IfLTI)
PENDING_OPERATION(IfLTU)
PENDING_OPERATION(Lock)
PENDING_OPERATION(Unlock)
PENDING_OPERATION(SwapLocks)

#undef PENDING_OPERATION
