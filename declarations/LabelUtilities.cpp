// Code labels of the compilation under way.
#include "declarations/LabelUtilities.h"

#include "engine/EngineAssert.h"
#include "frontend/ParseStart.h"
#include "frontend/SrcContext.h"

TacConstant* NewLabel() {
  if (!ENGINE_ASSERT(gContext)) return nullptr;
  return gContext->NewLabelConstant();
}

void PatchJumpTargets(CodeList* code, int32_t placeholder, TacAddr* label) {
  if (!ENGINE_ASSERT(code)) return;
  // Walked by link: every line of a routine passes here at least once.
  for (TacLine* line = code->Head(); line != nullptr; line = line->next) {
    if (line->op != Jump || !line->result->IsConstant()) continue;
    if (line->result->GetValue().uSInt32 == placeholder) line->result = label;
  }
}

void PatchForwardJumps(CodeList* code, TacAddr* label) { PatchJumpTargets(code, -1, label); }
