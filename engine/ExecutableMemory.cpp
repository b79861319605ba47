// Executable code blocks on mmap/mprotect: read-write to fill, read-execute
// to run, never both.
#include "engine/ExecutableMemory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <utility>

namespace {

// A block passes through three states: mapped read-write by the constructor, read-execute after
// Seal, and empty after Free or a move. A null mBytes alone marks the empty state, so a failed
// mapping, a moved-from object and a freed one all behave alike, and destroying any of them does
// nothing. A move hands over the mapping itself, so addresses into the block stay valid.
size_t RoundUpToPages(size_t size) {
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  return (size + page - 1) / page * page;
}

}  // namespace

ExecutableMemory::ExecutableMemory(size_t size) noexcept {
  if (size == 0) return;
  const size_t mapped = RoundUpToPages(size);
  // Near the top of size_t the rounding wraps to a smaller number, which would map less than was
  // asked for.
  if (mapped < size) return;
  void* block = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (block == MAP_FAILED) return;
  mBytes = static_cast<uint8_t*>(block);
  mSize = mapped;
}

ExecutableMemory::~ExecutableMemory() { Free(); }

ExecutableMemory::ExecutableMemory(ExecutableMemory&& other) noexcept
    : mBytes(std::exchange(other.mBytes, nullptr)),
      mSize(std::exchange(other.mSize, 0)),
      mSealed(std::exchange(other.mSealed, false)) {}

ExecutableMemory& ExecutableMemory::operator=(ExecutableMemory&& other) noexcept {
  if (this != &other) {
    Free();
    mBytes = std::exchange(other.mBytes, nullptr);
    mSize = std::exchange(other.mSize, 0);
    mSealed = std::exchange(other.mSealed, false);
  }
  return *this;
}

bool ExecutableMemory::Seal() noexcept {
  if (!IsValid()) return false;
  if (mprotect(mBytes, mSize, PROT_READ | PROT_EXEC) != 0) return false;
  mSealed = true;
  return true;
}

void ExecutableMemory::Free() noexcept {
  if (!IsValid()) return;
  munmap(mBytes, mSize);
  mBytes = nullptr;
  mSize = 0;
  mSealed = false;
}
