// The stack context the raise walk asks for: the runner's, or by default
// the bound the call thunk recorded for the generated code now running.
#include "runtime/RaiseStackContext.h"

#include "engine/GeneratedCodeCall.h"

namespace {

class ThunkStackContext final : public RaiseStackContext {
 public:
  uintptr_t StackBound() const noexcept override { return GeneratedCodeStackBound(); }
};

ThunkStackContext sThunkContext;
RaiseStackContext* sInstalled = nullptr;

}  // namespace

RaiseStackContext* GetRaiseStackContext() noexcept {
  return sInstalled != nullptr ? sInstalled : &sThunkContext;
}

RaiseStackContext* SetRaiseStackContext(RaiseStackContext* context) noexcept {
  RaiseStackContext* previous = sInstalled;
  sInstalled = context;
  return previous;
}
