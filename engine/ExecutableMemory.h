// Owns one block of memory for generated machine code: mapped read-write
// while the linker fills and patches it, then sealed read-execute before it
// runs, so no page is ever writable and executable at once.
#pragma once

#include <cstddef>
#include <cstdint>

class ExecutableMemory {
 public:
  ExecutableMemory() = default;
  // Maps at least `size` bytes (whole pages) read-write; on failure the block
  // stays empty (`IsValid` false).
  explicit ExecutableMemory(size_t size) noexcept;
  ~ExecutableMemory();

  ExecutableMemory(ExecutableMemory&& other) noexcept;
  ExecutableMemory& operator=(ExecutableMemory&& other) noexcept;
  ExecutableMemory(const ExecutableMemory&) = delete;
  ExecutableMemory& operator=(const ExecutableMemory&) = delete;

  bool IsValid() const { return mBytes != nullptr; }
  bool IsSealed() const { return mSealed; }
  // Writable until sealed; readable and executable afterwards.
  uint8_t* Bytes() const { return mBytes; }
  // The mapped size, a whole number of pages.
  size_t Size() const { return mSize; }

  // Switches the whole block to read-execute. False when the block is empty
  // or the protection could not be changed (the block then stays writable
  // and must not be run).
  bool Seal() noexcept;
  // Unmaps the block; it is empty afterwards.
  void Free() noexcept;

 private:
  uint8_t* mBytes = nullptr;
  size_t mSize = 0;
  bool mSealed = false;
};
