// The compile options record and the engine's settings of it.
#include "engine/CompileOptions.h"

#include "codegen/Intrinsics.h"

CompileOptions::CompileOptions() { mIntrinsicLinkNames.SetCapacity(kQtyIntrinsics); }

void ConfigureScriptCompile(CompileOptions& options, CompileErrorListener* listener) {
  options.mIntrinsicLinkNames = InitIntrinsicNames();
  options.mCodeType = kCodeTypeIA32;
  options.mIA32Options[kIA32AlignCallStack] = 1;
  options.mErrorListener = listener;
}
