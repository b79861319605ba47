// The thunk through which C++ calls generated IA-32 code, and the stack
// bound it records for the raise walk.
//
// The thunk copies the argument words onto a 16-byte aligned stack (first
// word at the lowest address, as a cdecl caller pushes them), sets EBP to 0
// so the frame chain of the generated code ends there, and calls the entry.
// It restores ESP from its own frame afterwards, so callees that pop their
// own arguments or trash EBX, ESI and EDI are survived. One code path serves
// every result kind; the three names only tell C++ where the result lies.
#pragma once

#include <cstdint>
#include <vector>

extern "C" {
// Result in EAX.
uint32_t CallGeneratedCode(const void* entry, const uint32_t* words, uint32_t count) noexcept;
// Result in EDX:EAX (Int64, UInt64, Currency).
uint64_t CallGeneratedCode64(const void* entry, const uint32_t* words, uint32_t count) noexcept;
// Result in ST0 (Double; a Single result is read exactly as well).
double CallGeneratedCodeDouble(const void* entry, const uint32_t* words, uint32_t count) noexcept;

// The highest stack address a frame of the generated code now running may
// occupy: the stack pointer at the thunk's call, i.e. the address of the
// first argument word. 0 when no generated code runs. Nested calls record
// their own bound and give the outer one back when they return.
uintptr_t GeneratedCodeStackBound() noexcept;
}

// The thunk's code and the offset of the handler marker at the return
// point of its call, where the raise walk ends a run whose exception no
// script handler takes: control goes back to the thunk's caller as if the
// entry had returned (its result is then meaningless). The marker has no
// catch variable, and the return slot it covers lies 4 bytes below the
// stack bound.
struct GeneratedCodeThunkExtent {
  const void* start;
  uint32_t size;
  uint32_t markerOffset;
};
GeneratedCodeThunkExtent GeneratedCodeCallThunkExtent() noexcept;

// Collects argument words in cdecl order: first argument first, 8-byte
// values as two words with the low word first.
class GeneratedCallArguments {
 public:
  GeneratedCallArguments& Word(uint32_t word);
  GeneratedCallArguments& Pointer(const void* address);
  GeneratedCallArguments& Int64(uint64_t value);
  GeneratedCallArguments& Double(double value);
  GeneratedCallArguments& Single(float value);

  uint32_t Call(const void* entry) const;
  uint64_t Call64(const void* entry) const;
  double CallDouble(const void* entry) const;

 private:
  std::vector<uint32_t> mWords;
};
