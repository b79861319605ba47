// Test-side PowerPC decoder: hands instruction words to the LLVM machine-code
// tool (an independent disassembler) and returns its reading of each word.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One text per 32-bit big-endian word, blanks collapsed ("addi 3, 4, 5");
// empty when the tool could not be run.
std::vector<std::string> DisassemblePowerPC(const std::vector<uint8_t>& code);
