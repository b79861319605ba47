// The pragma table and the option stack of the compile context.
#include "frontend/Pragmas.h"

#include <cstring>

#include "engine/EngineAssert.h"
#include "engine/stringmap.h"
#include "frontend/CompileErrorReport.h"
#include "frontend/ParseStart.h"
#include "frontend/SrcContext.h"

namespace {

// Each code is both the index of its name in kPragmaNames and the value stored in the table, so a
// new code needs its name at the same position. The last enumerator bounds the fill loop and the
// size check.
enum PragmaCode : uint8_t {
  kDisableBoundsChecking,
  kDisableBackgroundTasks,
  kDisableAutoWaitCursor,
  kBoundsChecking,
  kBackgroundTasks,
  kStackOverflowChecking,
  kNilObjectChecking,
  kDebug,
  kReset,
  kBindingPart,
  kBindingSpecification,
  kDeprecated,
  kLockRefCountedParameters,
  kProfileCode,
  kX86CallingConvention,
};

constexpr const char* kPragmaNames[] = {
    "disableBoundsChecking", "disableBackgroundTasks", "disableAutoWaitCursor", "BoundsChecking",
    "BackgroundTasks",       "StackOverflowChecking",  "NilObjectChecking",     "Debug",
    "Reset",                 "BindingPart",            "BindingSpecification",  "Deprecated",
    "LockRefCountedParameters", "ProfileCode",         "X86CallingConvention",
};
// This compares only the counts; two names in swapped places would still compile and select each
// other's action.
static_assert(sizeof(kPragmaNames) / sizeof(kPragmaNames[0]) == kX86CallingConvention + 1,
              "one name per pragma code");

// Case-blind, filled on the first pragma of the process and kept until the
// library is unloaded.
const stringmap<uint8_t>& PragmaTable() {
  static stringmap<uint8_t> table(256);
  static bool filled = false;
  if (!filled) {
    filled = true;
    for (uint8_t code = 0; code <= kX86CallingConvention; ++code) table.SetEntry(QUORstring(kPragmaNames[code]), code);
  }
  return table;
}

uint8_t CallingConventionOf(const SemRef& value) {
  if (!value) return 0;
  QUORstring text = value->toString();
  return text.Length() == 7 && std::memcmp(text.CString(), "StdCall", 7) == 0 ? 1 : 0;
}

void ApplyPragma(uint8_t code, const SemRef& value) {
  PragmaOptions& options = gContext->mOptions;
  // Only the presence of a value counts, not its text: a switch such as BoundsChecking goes to 1
  // with a value and to 0 without one.
  uint8_t v = value ? 1 : 0;
  switch (code) {
    case kDisableBoundsChecking: options.mBoundsChecking = 0; break;
    case kDisableBackgroundTasks: options.mBackgroundTasks = 0; break;
    case kDisableAutoWaitCursor: options.mAutoWaitCursorDisabled = 1; break;
    case kBoundsChecking: options.mBoundsChecking = v; break;
    case kBackgroundTasks: options.mBackgroundTasks = v; break;
    case kStackOverflowChecking: options.mStackOverflowChecking = v; break;
    case kNilObjectChecking: options.mNilObjectChecking = v; break;
    case kDebug:
      options.mDebug = v;
      if (v == 0) options.mProfileCode = 0;
      break;
    case kReset: ResetOptions(); break;
    case kLockRefCountedParameters: options.mLockRefCountedParameters = v; break;
    case kProfileCode: options.mProfileCode = v; break;
    case kX86CallingConvention: options.mCallingConvention = CallingConventionOf(value); break;
    default: break;  // accepted without effect
  }
}

}  // namespace

SemRef HandlePragma(const SemRef& name, const SemRef& value) {
  if (!ENGINE_ASSERT(gContext) || !ENGINE_ASSERT(name)) return SemRef();
  uint8_t code = 0;
  if (!PragmaTable().GetEntry(name->toString(), &code)) {
    ReportErrorAt(kErrorUnknownPragma, name->Range());
    return SemRef();
  }
  ApplyPragma(code, value);
  return SemRef();
}

void PushOptions() { gContext->mOptionStack.Append(gContext->mOptions); }

void PopOptions() {
  if (!ENGINE_ASSERT(gContext->mOptionStack.size() > 0)) return;
  gContext->mOptions = gContext->mOptionStack.pop_back();
}

void ResetOptions() {
  // Outside every method nothing was saved: the switches stay as they are.
  if (gContext->mOptionStack.size() == 0) return;
  // Peeking leaves the entry for the matching PopOptions. With bounds checking saved as 1,
  // disableBoundsChecking makes it 0, Reset makes it 1 again, and the later pop still finds the
  // saved record.
  gContext->mOptions = gContext->mOptionStack.peek_back();
}
