// The compile switches that pragmas change: the same record sits in the
// compile options, in the compile context and on its option stack.
#pragma once

#include <cstdint>

struct PragmaOptions {
  uint8_t mBoundsChecking = 1;
  uint8_t mBackgroundTasks = 1;
  uint8_t mNilObjectChecking = 1;
  uint8_t mStackOverflowChecking = 1;
  uint8_t mDebug = 0;
  uint8_t mAutoWaitCursorDisabled = 0;
  uint8_t mLockRefCountedParameters = 1;
  uint8_t mProfileCode = 0;
  uint16_t mCallingConvention = 0;  // 0 CDecl, 1 StdCall
};
