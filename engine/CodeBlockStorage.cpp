// The code block on mapped memory, sealed before it runs.
#include "engine/CodeBlockStorage.h"

#include <utility>

#include "engine/UnresolvedRoutineStub.h"
#include "runtime/HandlerTable.h"

// Unregister reads the block's address and capacity, so it must run while the block is still held.
CodeBlockStorage::~CodeBlockStorage() {
  Unregister();
  ReleaseBlock();
}

void CodeBlockStorage::AddUnresolvedCall(uint32_t returnOffset, const QUORstring& name,
                                         const QUORstring& library) {
  mUnresolvedCalls.push_back(UnresolvedCall{returnOffset, name, library});
}

bool CodeBlockStorage::Seal(const std::vector<PlacedRoutine>& routines) {
  if (!ENGINE_ASSERT(!mRegistered) || !mBlock.Seal()) return false;
  // Set before the loop, because Unregister returns at once while this is false: if the third
  // routine fails, the first two are still removed.
  mRegistered = true;
  for (const PlacedRoutine& routine : routines) {
    if (routine.size == 0) continue;
    if (!RegisterRoutineHandlers(Bytes() + routine.offset, routine.size, routine.markers.data(),
                                 static_cast<uint32_t>(routine.markers.size()), routine.result)) {
      Unregister();
      return false;
    }
  }
  // Stub calls are entered only after every routine has registered, with each offset turned into
  // an address in the sealed block.
  for (const UnresolvedCall& call : mUnresolvedCalls)
    RegisterUnresolvedCall(Bytes() + call.returnOffset, call.name, call.library);
  return true;
}

void CodeBlockStorage::Unregister() noexcept {
  if (!mRegistered) return;
  mRegistered = false;
  UnregisterRoutineHandlers(Bytes(), Capacity());
  UnregisterUnresolvedCalls(Bytes(), Capacity());
}

uint8_t* CodeBlockStorage::AllocateBlock(uint32_t n) {
  // Moving the old mapping aside keeps it alive when mBlock takes the new one; FreeBlock later
  // tells the two apart by address.
  mReplaced = std::move(mBlock);
  mBlock = ExecutableMemory(n);
  return mBlock.Bytes();
}

void CodeBlockStorage::FreeBlock(uint8_t* block) {
  if (block == nullptr) return;
  if (block == mReplaced.Bytes()) mReplaced.Free();
  if (block == mBlock.Bytes()) mBlock.Free();
}
