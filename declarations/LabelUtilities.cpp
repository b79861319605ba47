// Code labels of the compilation under way.
#include "declarations/LabelUtilities.h"

#include "engine/EngineAssert.h"
#include "frontend/ParseStart.h"
#include "frontend/SrcContext.h"

TacConstant* NewLabel() {
  if (!ENGINE_ASSERT(gContext)) return nullptr;
  int32_t number = gContext->mNextLabel++;
  return gContext->IntegerConstant(static_cast<uint32_t>(number), number < 0 ? ~0u : 0u, kSInt32Type);
}
