// Executable blocks: write while open, run once sealed, never both.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "engine/ExecutableMemory.h"
#include "engine/GeneratedCodeCall.h"
#include "execmem/SealedCode.h"

namespace {

// The permission field ("rw-p", "r-xp") of the mapping holding `address`,
// or "" when no mapping holds it.
std::string MappingPermissions(const void* address) {
  const uintptr_t a = reinterpret_cast<uintptr_t>(address);
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line)) {
    std::istringstream fields(line);
    std::string range, permissions;
    fields >> range >> permissions;
    // A line starts with the range as "begin-end", both hexadecimal and without a prefix.
    const size_t dash = range.find('-');
    const uintptr_t begin = std::stoul(range.substr(0, dash), nullptr, 16);
    const uintptr_t end = std::stoul(range.substr(dash + 1), nullptr, 16);
    // The end address belongs to the next mapping, so it is excluded.
    if (a >= begin && a < end) return permissions;
  }
  return "";
}

TEST(ExecutableMemory, MapsWholePagesWritableButNotExecutable) {
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  // One byte more than a page is rounded up to two pages.
  ExecutableMemory block(page + 1);
  ASSERT_TRUE(block.IsValid());
  EXPECT_EQ(block.Size(), 2 * page);
  EXPECT_FALSE(block.IsSealed());
  EXPECT_EQ(MappingPermissions(block.Bytes()), "rw-p");
  EXPECT_EQ(MappingPermissions(block.Bytes() + page), "rw-p");
  // The last byte lies beyond the request but inside the rounded size, so it must be writable too.
  block.Bytes()[block.Size() - 1] = 0xC3;
}

TEST(ExecutableMemory, SealingMakesEveryPageExecutableAndReadOnly) {
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  ExecutableMemory block(3 * page);
  ASSERT_TRUE(block.IsValid());
  // Code has to be written before Seal(), which takes write access away.
  block.Bytes()[0] = 0xC3;
  ASSERT_TRUE(block.Seal());
  EXPECT_TRUE(block.IsSealed());
  // Checked page by page, since a change of protection covering just the first page would leave
  // the rest writable.
  for (size_t offset = 0; offset < block.Size(); offset += page)
    EXPECT_EQ(MappingPermissions(block.Bytes() + offset), "r-xp") << offset;
  EXPECT_EQ(block.Bytes()[0], 0xC3);
}

TEST(ExecutableMemoryDeathTest, WritingSealedCodeFaults) {
  ExecutableMemory code = SealedCode({0xC3});
  ASSERT_TRUE(code.IsSealed());
  // Volatile keeps the compiler from dropping a store whose result is never read.
  volatile uint8_t* bytes = code.Bytes();
  // The statement runs in a child process, so the fault does not end the test run; the empty
  // pattern accepts whatever the child prints.
  EXPECT_DEATH(bytes[0] = 0x90, "");
}

TEST(ExecutableMemoryDeathTest, RunningUnsealedCodeFaults) {
  ExecutableMemory block(1);
  ASSERT_TRUE(block.IsValid());
  block.Bytes()[0] = 0xC3;  // ret
  // The single ret would come straight back if it could run, so the death must come from executing
  // the page itself.
  EXPECT_DEATH(CallGeneratedCode(block.Bytes(), nullptr, 0), "");
}

TEST(ExecutableMemory, FreeUnmapsTheBlock) {
  ExecutableMemory code = SealedCode({0xC3});
  // Kept because the block no longer gives the address after Free().
  const uint8_t* bytes = code.Bytes();
  ASSERT_NE(MappingPermissions(bytes), "");
  code.Free();
  EXPECT_FALSE(code.IsValid());
  EXPECT_EQ(code.Size(), 0u);
  EXPECT_EQ(MappingPermissions(bytes), "");
  code.Free();  // a second free is harmless
}

TEST(ExecutableMemory, MovingHandsTheMappingOver) {
  ExecutableMemory first = SealedCode({0xC3});
  const uint8_t* bytes = first.Bytes();
  ExecutableMemory second(std::move(first));
  // The source has to give up the mapping, or both destructors would unmap it.
  EXPECT_FALSE(first.IsValid());
  EXPECT_EQ(second.Bytes(), bytes);
  EXPECT_TRUE(second.IsSealed());

  ExecutableMemory third(1);
  const uint8_t* replaced = third.Bytes();
  // Assignment releases the target's own page before or after taking the new one; otherwise that
  // page would leak.
  third = std::move(second);
  EXPECT_EQ(third.Bytes(), bytes);
  EXPECT_EQ(MappingPermissions(replaced), "");
}

TEST(ExecutableMemory, EmptyRequestsGiveAnEmptyBlock) {
  ExecutableMemory none(0);
  EXPECT_FALSE(none.IsValid());
  EXPECT_FALSE(none.Seal());
  // Rounding the largest size up to whole pages would wrap around to 0, so the request must end as
  // an invalid block.
  ExecutableMemory huge(static_cast<size_t>(-1));
  EXPECT_FALSE(huge.IsValid());
}

}  // namespace
