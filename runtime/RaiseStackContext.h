// The stack context of the script run under way: the highest stack address
// a frame of the run may occupy, where the raise walk stops. The runner
// installs one per run and gives the outer one back when the run ends, so
// nested runs each walk their own stack. Without one installed, the bound
// is the one the call thunk into generated code recorded.
#pragma once

#include <cstdint>

class RaiseStackContext {
 public:
  virtual uintptr_t StackBound() const noexcept = 0;

 protected:
  ~RaiseStackContext() = default;
};

// The context of the current run: the installed one, else the thunk's.
RaiseStackContext* GetRaiseStackContext() noexcept;
// Installs a context (null: back to the thunk's) and returns the one it
// replaces, for the runner to restore.
RaiseStackContext* SetRaiseStackContext(RaiseStackContext* context) noexcept;
