// Code labels of the compilation under way.
#include "declarations/LabelUtilities.h"

#include "engine/EngineAssert.h"
#include "frontend/ParseStart.h"
#include "frontend/SrcContext.h"

TacConstant* NewLabel() {
  if (!ENGINE_ASSERT(gContext)) return nullptr;
  return gContext->NewLabelConstant();
}
