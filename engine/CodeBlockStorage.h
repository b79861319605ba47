// The linked program's code block: a code storage whose memory is mapped
// read-write while the link fills and patches it, then sealed read-execute
// before it runs. Sealing registers the handlers of its routines for the
// raise walk and its calls bound to the unresolved-routine stub; both
// registrations are removed before the memory is unmapped.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/ExecutableMemory.h"
#include "engine/QUORstring.h"
#include "engine/codestorage.h"

// Where a routine lies in the code block, with the offsets of its try
// markers from the routine's start and the counted result it returns.
struct PlacedRoutine {
  uint32_t offset = 0;
  uint32_t size = 0;
  std::vector<uint32_t> markers;
  ResultRelease result = ResultRelease::kNone;
};

class CodeBlockStorage : public CodeStorage {
 public:
  using CodeStorage::CodeStorage;
  ~CodeBlockStorage() override;

  // A call whose displacement ends at returnOffset goes to the stub in
  // place of the routine it names.
  void AddUnresolvedCall(uint32_t returnOffset, const QUORstring& name, const QUORstring& library);

  // Makes the block read-execute and registers its routines and stub
  // calls. False (the block must not run) when it cannot be sealed or a
  // routine cannot be registered.
  bool Seal(const std::vector<PlacedRoutine>& routines);
  bool IsSealed() const { return mBlock.IsSealed(); }

 protected:
  uint8_t* AllocateBlock(uint32_t n) override;
  void FreeBlock(uint8_t* block) override;

 private:
  struct UnresolvedCall {
    uint32_t returnOffset;
    QUORstring name;
    QUORstring library;
  };

  void Unregister() noexcept;

  ExecutableMemory mBlock;
  ExecutableMemory mReplaced;  // the previous block while it is copied
  std::vector<UnresolvedCall> mUnresolvedCalls;
  bool mRegistered = false;
};
