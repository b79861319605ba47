// The engine behind one QvScript instance: its reactions become the
// instance's events, raised through the handlers the host program
// attached, and its compile and run errors put the instance in the error
// state.
#pragma once

#include "engine/ScriptEngine.h"

class QvScriptEngine : public ScriptEngine {
 public:
  explicit QvScriptEngine(void* instance) : mInstance(instance) {}

  void CompilerError(uint8_t errorNumber, int32_t line) override;
  void RuntimeError(uint8_t kind, int32_t line) override;
  void Print(const char* bytes, uint32_t length) override;
  uint8_t* Input(const char* bytes, uint32_t length, uint32_t* outLength) override;
  void YieldToHost() override;

 private:
  void EnterErrorState();

  void* mInstance;  // the host's QvScript object
};
