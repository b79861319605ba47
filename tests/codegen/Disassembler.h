// Test-side IA-32 decoder: hands machine code to GNU objdump, an independent
// disassembler, and returns its Intel-syntax reading of each instruction.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct DecodedInstruction {
  uint32_t offset;
  uint32_t length;
  std::string text;  // e.g. "mov eax,DWORD PTR [ebp-0x8]", single spaces
};

// Decodes all of code as 32-bit code placed at address 0. An empty result
// for non-empty code means objdump could not be run.
std::vector<DecodedInstruction> DisassembleIA32(const std::vector<uint8_t>& code);

// Collapses runs of blanks and tabs to one space and trims both ends.
std::string NormaliseSpaces(const std::string& text);
