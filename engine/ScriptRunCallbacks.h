// What a running script program calls back into: its engine, for output,
// input, yields and the errors it did not handle. The defaults do nothing.
#pragma once

#include <cstdint>

// Kinds of run-time error the run reports.
constexpr uint8_t kRuntimeErrorUnhandledException = 2;
constexpr uint8_t kRuntimeErrorOutOfMemory = 10;

class ScriptRunCallbacks {
 public:
  virtual void RuntimeError(uint8_t /*kind*/, int32_t /*line*/) {}
  // UTF-8 bytes without a terminator.
  virtual void Print(const char* /*bytes*/, uint32_t /*length*/) {}
  // The answer to a prompt (UTF-8 bytes): a block made with new[] that the
  // caller frees with delete[], its length in outLength; or null.
  virtual uint8_t* Input(const char* /*bytes*/, uint32_t /*length*/, uint32_t* outLength) {
    *outLength = 0;
    return nullptr;
  }
  // The program offers the host a chance to do its own work.
  virtual void Yield() {}

 protected:
  ~ScriptRunCallbacks() = default;
};
