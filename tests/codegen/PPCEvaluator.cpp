// The instructions' effects, each as the architecture defines it.
#include "PPCEvaluator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sstream>

namespace {

// Runs PowerPC assembly text on a small model of the machine, whose registers and memory then hold
// the results. Run splits each line into a mnemonic and its operands, and Execute applies the
// effect. Registers, the condition register, the carry and memory persist from line to line, so a
// compare or a carrying subtraction serves the lines after it. No handled mnemonic branches: lines
// run once, top to bottom.
uint32_t RotateLeft(uint32_t value, uint32_t count) {
  count &= 31;
  // A zero count is split off because shifting a 32-bit value by 32 is undefined in C++.
  return count == 0 ? value : (value << count) | (value >> (32 - count));
}

// The mask of bits mb to me, bit 0 being the most significant.
uint32_t MaskBits(uint32_t mb, uint32_t me) {
  uint32_t mask = 0;
  // The run may wrap past bit 31: mb 30 and me 1 give 0xC0000003. Both must be 0 to 31, as the
  // loop ends only on meeting me.
  for (uint32_t bit = mb;; bit = (bit + 1) & 31) {
    mask |= 0x80000000u >> bit;
    if (bit == me) break;
  }
  return mask;
}

// x + y + carry in, with the carry out.
uint32_t AddExtended(uint32_t x, uint32_t y, bool carryIn, bool* carryOut) {
  // Summing in 64 bits keeps the carry as bit 32: 0xFFFFFFFF + 0 + 1 gives 0 with carry out.
  const uint64_t sum = uint64_t{x} + y + (carryIn ? 1 : 0);
  *carryOut = (sum >> 32) != 0;
  return static_cast<uint32_t>(sum);
}

}  // namespace

// Register 1 is the stack pointer by convention, so frame accesses need it set before any code
// runs.
PPCEvaluator::PPCEvaluator() { gpr[1] = kStackBase; }

void PPCEvaluator::StoreWord(uint32_t address, uint32_t value) {
  // Big-endian: the most significant byte goes to the lowest address.
  for (int i = 0; i < 4; ++i) mMemory[address + i] = static_cast<uint8_t>(value >> (24 - 8 * i));
}

uint32_t PPCEvaluator::LoadWord(uint32_t address) const {
  uint32_t value = 0;
  for (int i = 0; i < 4; ++i) value = (value << 8) | LoadByte(address + i);
  return value;
}

uint8_t PPCEvaluator::LoadByte(uint32_t address) const {
  // Looks up without inserting, so reading an address never written gives 0 and leaves memory
  // unchanged.
  auto found = mMemory.find(address);
  return found == mMemory.end() ? 0 : found->second;
}

void PPCEvaluator::StoreDouble(uint32_t address, double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  StoreWord(address, static_cast<uint32_t>(bits >> 32));
  StoreWord(address + 4, static_cast<uint32_t>(bits));
}

double PPCEvaluator::LoadDouble(uint32_t address) const {
  const uint64_t bits = (uint64_t{LoadWord(address)} << 32) | LoadWord(address + 4);
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// "d(rA)", rA 0 standing for the value 0.
uint32_t PPCEvaluator::EffectiveAddress(const std::string& operand) const {
  const size_t open = operand.find('(');
  const int32_t disp = std::stoi(operand.substr(0, open));
  // For "8(1)" this parses "1)", and stoi stops at the parenthesis. Registers are therefore bare
  // numbers, without an "r".
  const int32_t base = std::stoi(operand.substr(open + 1));
  // A negative displacement works by wrapping: -8 becomes 0xFFFFFFF8, which lowers the base by 8.
  return (base == 0 ? 0 : gpr[base]) + static_cast<uint32_t>(disp);
}

void PPCEvaluator::Compare(int32_t field, bool less, bool greater, bool equal, bool unordered) {
  const uint32_t bits = (less ? 8u : 0u) | (greater ? 4u : 0u) | (equal ? 2u : 0u) | (unordered ? 1u : 0u);
  // Field 0 is the top four bits. Equal in field 1 gives bits 2 and shift 24, so 0x02000000; the
  // other fields keep their values.
  const uint32_t shift = 28 - 4 * field;
  cr = (cr & ~(0xFu << shift)) | (bits << shift);
}

void PPCEvaluator::Run(const std::vector<std::string>& code) {
  for (const std::string& line : code) {
    std::istringstream in(line);
    std::string mnemonic;
    in >> mnemonic;
    // Only commas separate operands, so "lwz 3, 8(1)" yields "3" and "8(1)"; blanks before an
    // operand are skipped.
    std::vector<std::string> operands;
    std::string operand;
    while (std::getline(in >> std::ws, operand, ',')) operands.push_back(operand);
    Execute(mnemonic, operands);
  }
}

void PPCEvaluator::Execute(const std::string& m, const std::vector<std::string>& ops) {
  auto n = [&](size_t i) { return static_cast<int32_t>(std::stol(ops.at(i))); };
  // The index is an operand's position, not a register number: r(0) is the register named first,
  // usually the destination. It is a reference, so it can be assigned.
  auto r = [&](size_t i) -> uint32_t& { return gpr[n(i)]; };
  auto f = [&](size_t i) -> double& { return fpr[n(i)]; };
  // Zero-extends, so -1 gives 0xFFFF, whereas n keeps the sign.
  auto u16 = [&](size_t i) { return static_cast<uint32_t>(n(i)) & 0xFFFF; };
  // The compare forms leave out the field when it is cr0.
  auto field = [&](size_t count) { return ops.size() > count ? n(0) : 0; };
  // With a field given, the operands move up by one: "cmpwi 1,3,5" compares register 3 with 5 into
  // field 1, "cmpwi 3,5" into field 0.
  auto arg = [&](size_t count, size_t i) { return ops.size() > count ? i + 1 : i; };

  if (m == "li") {
    r(0) = static_cast<uint32_t>(n(1));
  } else if (m == "lis") {
    r(0) = static_cast<uint32_t>(n(1)) << 16;
  } else if (m == "ori") {
    r(0) = r(1) | u16(2);
  } else if (m == "xori") {
    r(0) = r(1) ^ u16(2);
  } else if (m == "xoris") {
    r(0) = r(1) ^ (u16(2) << 16);
  } else if (m == "addi") {
    // As in an address, a base of 0 means the value 0, not register 0.
    r(0) = (n(1) == 0 ? 0 : r(1)) + static_cast<uint32_t>(n(2));
  } else if (m == "mr") {
    r(0) = r(1);
  } else if (m == "add") {
    r(0) = r(1) + r(2);
  } else if (m == "and") {
    r(0) = r(1) & r(2);
  } else if (m == "or" || m == "or.") {
    r(0) = r(1) | r(2);
    if (m == "or.") {
      const int32_t v = static_cast<int32_t>(r(0));
      Compare(0, v < 0, v > 0, v == 0, false);
    }
  } else if (m == "xor") {
    r(0) = r(1) ^ r(2);
  } else if (m == "nor") {
    r(0) = ~(r(1) | r(2));
  } else if (m == "not") {
    r(0) = ~r(1);
  } else if (m == "slw" || m == "srw") {
    // Six bits of the count matter: 32 to 63 clear the result, while 64 counts as 0. The test also
    // keeps the C++ shift below 32.
    const uint32_t count = r(2) & 63;
    r(0) = count > 31 ? 0 : (m == "slw" ? r(1) << count : r(1) >> count);
  } else if (m == "srawi") {
    r(0) = static_cast<uint32_t>(static_cast<int32_t>(r(1)) >> n(2));
  } else if (m == "cntlzw") {
    uint32_t v = r(1), count = 0;
    // The limit ends the loop for 0, which gives 32.
    while (count < 32 && !(v & 0x80000000u)) {
      v <<= 1;
      ++count;
    }
    r(0) = count;
  } else if (m == "rlwinm") {
    r(0) = RotateLeft(r(1), n(2)) & MaskBits(n(3), n(4));
  } else if (m == "srwi") {
    r(0) = r(1) >> n(2);
  } else if (m == "sub") {  // subf d,b,a
    r(0) = r(1) - r(2);
  } else if (m == "neg") {
    r(0) = 0 - r(1);
  } else if (m == "subc") {  // subfc d,b,a read as subc d,a,b: a - b
    // a - b is computed as ~b + a + 1, and carry set means no borrow: 5 - 3 gives 2 with carry, 3
    // - 5 gives 0xFFFFFFFE without.
    r(0) = AddExtended(~r(2), r(1), true, &carry);
  } else if (m == "subfe") {
    // Takes the carry left by an earlier line, so the low words must be subtracted first. The old
    // carry is passed by value before the new one is written.
    r(0) = AddExtended(~r(1), r(2), carry, &carry);
  } else if (m == "subfic") {
    r(0) = AddExtended(~r(1), static_cast<uint32_t>(n(2)), true, &carry);
  } else if (m == "subfze") {
    r(0) = AddExtended(~r(1), 0, carry, &carry);
  } else if (m == "mfcr") {
    r(0) = cr;
  } else if (m == "cmpw" || m == "cmpwi" || m == "cmplw" || m == "cmplwi") {
    const bool immediate = m.back() == 'i';
    const bool logical = m.compare(0, 4, "cmpl") == 0;
    const uint32_t x = gpr[n(arg(2, 0))];
    // The logical form zero-extends its immediate, the signed form sign-extends it: -1 is 0xFFFF
    // in cmplwi but 0xFFFFFFFF in cmpwi.
    const uint32_t y = immediate ? (logical ? u16(arg(2, 1)) : static_cast<uint32_t>(n(arg(2, 1))))
                                 : gpr[n(arg(2, 1))];
    const bool less = logical ? x < y : static_cast<int32_t>(x) < static_cast<int32_t>(y);
    const bool greater = logical ? x > y : static_cast<int32_t>(x) > static_cast<int32_t>(y);
    Compare(field(2), less, greater, x == y, false);
  } else if (m == "fcmpu") {
    const double x = f(1), y = f(2);
    const bool unordered = std::isnan(x) || std::isnan(y);
    // With a NaN on either side, only the unordered bit is set.
    Compare(n(0), !unordered && x < y, !unordered && x > y, !unordered && x == y, unordered);
  } else if (m == "fneg") {
    f(0) = -f(1);
  } else if (m == "lwz") {
    r(0) = LoadWord(EffectiveAddress(ops.at(1)));
  } else if (m == "lhz") {
    const uint32_t address = EffectiveAddress(ops.at(1));
    r(0) = (uint32_t{LoadByte(address)} << 8) | LoadByte(address + 1);
  } else if (m == "lbz") {
    r(0) = LoadByte(EffectiveAddress(ops.at(1)));
  } else if (m == "stw") {
    StoreWord(EffectiveAddress(ops.at(1)), r(0));
  } else if (m == "stb") {
    // Stores the low byte alone; the neighbouring bytes stay.
    mMemory[EffectiveAddress(ops.at(1))] = static_cast<uint8_t>(r(0));
  } else if (m == "lfd") {
    f(0) = LoadDouble(EffectiveAddress(ops.at(1)));
  } else if (m == "stfd") {
    StoreDouble(EffectiveAddress(ops.at(1)), f(0));
  } else {
    // Fails the test without stopping it, so the lines that follow still run.
    ADD_FAILURE() << "the evaluator does not know " << m;
  }
}
