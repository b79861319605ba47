// Test-side PowerPC evaluator: runs straight-line code as LLVM's
// disassembler reads it, for the integer, compare and float instructions
// the generator's sequences use, against a small big-endian memory. It
// knows the instructions from the architecture's definitions only, so a
// sequence's values are checked independently of the generator.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "PPCProbe.h"

class PPCEvaluator {
 public:
  static constexpr uint32_t kStackBase = 0x10000;  // r1

  PPCEvaluator();

  // Runs each decoded line in turn; an instruction it does not know fails
  // the running test.
  void Run(const std::vector<std::string>& code);

  void StoreWord(uint32_t address, uint32_t value);
  void StoreDouble(uint32_t address, double value);
  uint32_t LoadWord(uint32_t address) const;
  uint8_t LoadByte(uint32_t address) const;
  double LoadDouble(uint32_t address) const;

  uint32_t gpr[32] = {};
  double fpr[32] = {};
  uint32_t cr = 0;
  bool carry = false;

 private:
  void Execute(const std::string& mnemonic, const std::vector<std::string>& operands);
  uint32_t EffectiveAddress(const std::string& operand) const;
  void Compare(int32_t field, bool less, bool greater, bool equal, bool unordered);

  std::map<uint32_t, uint8_t> mMemory;
};

// Runs single generated lines on the evaluator, their operands in the frame.
class PPCValueTest : public PPCOperandTest {
 protected:
  static uint32_t FrameAddress(int32_t offset) {
    return PPCEvaluator::kStackBase + static_cast<uint32_t>(kLinkageAreaSize + offset);
  }
  static void StorePair(PPCEvaluator& machine, int32_t offset, uint64_t value) {
    machine.StoreWord(FrameAddress(offset), static_cast<uint32_t>(value >> 32));
    machine.StoreWord(FrameAddress(offset + 4), static_cast<uint32_t>(value));
  }
  static uint64_t LoadPair(const PPCEvaluator& machine, int32_t offset) {
    return (uint64_t{machine.LoadWord(FrameAddress(offset))} << 32) | machine.LoadWord(FrameAddress(offset + 4));
  }

  // The code of the lines, generated in order in a fresh routine.
  static Listing CodeOf(const std::vector<TacLine>& lines) {
    PPCProbe g;
    g.Open();
    for (const TacLine& line : lines) g.GenerateLine(line);
    return g.Code();
  }
  static void Run(const TacLine& line, PPCEvaluator& machine) { machine.Run(CodeOf({line})); }
};
