// Every IA32OpWriter method over the operand forms it serves, decoded by
// objdump and compared with the Intel-syntax text of the instruction the
// method stands for. The expected texts are built from the operand fields,
// never from bytes.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "codegen/Disassembler.h"
#include "codegen/IA32OpWriter.h"
#include "support/AssertionCapture.h"

namespace {

// A writer over a little-endian storage of its own.
class ByteCollector final : public IA32OpWriter {
 public:
  // The base constructor runs before mStorage and mTarget are initialised, so it may keep the
  // address passed to it but must not read through it yet. Writing can start once the whole object
  // is built.
  ByteCollector() : IA32OpWriter(&mTarget) {}
  std::vector<uint8_t> Bytes() const { return {mStorage.Bytes(), mStorage.Bytes() + mStorage.Length()}; }

 private:
  UnitStorage mStorage{false};
  UnitStorage* mTarget = &mStorage;
};

// ---- objdump's names and operand notation

enum class Regs { Gpr32, Gpr16, Gpr8, Xmm };
// The enumerators index the prefix table in WidthPrefix, so both must keep the same order. None is
// for operands shown without a size, such as the address of LEA.
enum class Width { None, Byte, Word, Dword, Qword, Xmmword };
enum class Imm { Imm32, Imm8Signed, Imm8 };

// Rows follow the order of Regs. The mask keeps the lookup inside the table for any number. In the
// 8-bit row, numbers 4 to 7 are the high bytes AH to BH, not parts of ESP to EDI.
const char* RegisterName(Regs regs, int32_t number) {
  static const char* const kNames[4][8] = {
      {"eax", "ecx", "edx", "ebx", "esp", "ebp", "esi", "edi"},
      {"ax", "cx", "dx", "bx", "sp", "bp", "si", "di"},
      {"al", "cl", "dl", "bl", "ah", "ch", "dh", "bh"},
      {"xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7"},
  };
  return kNames[static_cast<int>(regs)][number & 7];
}

// Each prefix ends in a blank so that the address can be appended directly; for None nothing is
// put in front.
const char* WidthPrefix(Width width) {
  static const char* const kPrefixes[] = {"",           "BYTE PTR ",  "WORD PTR ",
                                          "DWORD PTR ", "QWORD PTR ", "XMMWORD PTR "};
  return kPrefixes[static_cast<int>(width)];
}

std::string Hex(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%x", value);
  return text;
}

// "+0x10" or "-0x10", as displacements and branch distances are shown.
std::string SignedHex(int32_t value) {
  // Negating in unsigned arithmetic avoids signed overflow for INT_MIN, which comes out as
  // "-0x80000000".
  uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : value;
  return (value < 0 ? "-" : "+") + Hex(magnitude);
}

// objdump shows a sign-extended byte at full operand width, so -128 as Imm8Signed becomes
// 0xffffff80. A plain Imm8, such as the shift count 31, stays one byte wide and reads 0x1f.
std::string ImmediateText(Imm kind, int32_t imm) {
  switch (kind) {
  case Imm::Imm32:
    return Hex(static_cast<uint32_t>(imm));
  case Imm::Imm8Signed:
    return Hex(static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(imm))));
  case Imm::Imm8:
    return Hex(static_cast<uint8_t>(imm));
  }
  return "";
}

// ---- Operand forms

struct Args {
  // The form builders fill these by position, as in {3, reg, rm, disp}, so the order of the
  // members matters. The defaults describe a register operand, and for rm 4 with mod 0 they
  // describe plain [esp].
  int32_t mod = 3;
  int32_t reg = 0;
  int32_t rm = 0;
  int32_t disp = 0;
  int32_t scale = 0;
  // In a SIB byte, index 4 means "no index", while base 4 is ESP.
  int32_t index = 4;
  int32_t base = 4;
  int32_t imm = 0;
};

// Base 5 with mod 0 means that no base register takes part. For example, mod 0, scale 2, index 1,
// base 5 and disp 0x1000 give "[ecx*4+0x1000]", while base 0 with index 4 and scale 0 gives
// "[eax+eiz*1]".
std::string SibAddress(const Args& a) {
  const bool hasBase = !(a.base == 5 && a.mod == 0);
  // objdump names a missing index "eiz" except in plain [esp].
  const bool showIndex = a.index != 4 || a.scale != 0 || a.base != 4 || !hasBase;
  std::string text = "[";
  if (hasBase) text += RegisterName(Regs::Gpr32, a.base);
  if (showIndex) {
    if (hasBase) text += "+";
    text += a.index == 4 ? "eiz" : RegisterName(Regs::Gpr32, a.index);
    text += "*" + std::to_string(1 << a.scale);
  }
  // mod 0 carries no displacement, except in the form without a base, which always has a 32-bit
  // one; it is shown even when it is zero.
  if (a.mod != 0 || !hasBase) text += SignedHex(a.disp);
  return text + "]";
}

// Two encodings do not mean what their register number says: rm 4 announces a SIB byte, and rm 5
// with mod 0 is an absolute address. They are handled before the plain "[register+disp]" case.
std::string MemoryAddress(const Args& a) {
  if (a.rm == 4) return SibAddress(a);
  if (a.mod == 0 && a.rm == 5) return "ds:" + Hex(static_cast<uint32_t>(a.disp));
  std::string text = std::string("[") + RegisterName(Regs::Gpr32, a.rm);
  if (a.mod != 0) text += SignedHex(a.disp);
  return text + "]";
}

std::vector<Args> RegisterForms() {
  std::vector<Args> forms;
  for (int32_t reg = 0; reg < 8; ++reg)
    for (int32_t rm = 0; rm < 8; ++rm) forms.push_back({3, reg, rm});
  return forms;
}

// mod 0 without SIB byte and without absolute address: complete without a
// displacement.
std::vector<Args> IndirectForms() {
  std::vector<Args> forms;
  // rm 4 and 5 are left out because with mod 0 they need further bytes. reg is set three past rm,
  // as in rm 6 with reg 1, so the two always differ and swapped fields would show in the text.
  for (int32_t rm : {0, 1, 2, 3, 6, 7}) forms.push_back({0, (rm + 3) % 8, rm});
  return forms;
}

// The values sit on the edges of the two sizes: -128 and 127 are the last that fit mod 1, while
// -129 and 128 are the first that need mod 2. rm 4 is missing since it calls for a SIB byte. The
// final three are absolute addresses, where -4 reads as ds:0xfffffffc.
std::vector<Args> DisplacementForms() {
  std::vector<Args> forms;
  int32_t reg = 0;
  for (int32_t rm : {0, 1, 2, 3, 5, 6, 7}) {
    for (int32_t disp : {-128, -4, 0, 127}) forms.push_back({1, reg++ % 8, rm, disp});
    for (int32_t disp : {128, -129, INT_MAX, INT_MIN}) forms.push_back({2, reg++ % 8, rm, disp});
  }
  for (int32_t address : {0x100, -4, 0}) forms.push_back({0, reg++ % 8, 5, address});
  return forms;
}

// Every SIB byte with mod 0 (base 5 there means "no base, 32-bit
// displacement", which the caller writes), then [base+index*scale+disp]
// with the displacements that mod 1 and 2 announce.
std::vector<Args> SibForms() {
  std::vector<Args> forms;
  int32_t reg = 0;
  for (int32_t scale = 0; scale < 4; ++scale)
    for (int32_t index = 0; index < 8; ++index)
      for (int32_t base = 0; base < 8; ++base) {
        Args a{0, reg++ % 8, 4};
        a.scale = scale;
        a.index = index;
        a.base = base;
        // Only base 5 needs a displacement here; EmitSibDisplacement tests the same condition, so
        // the bytes written and the expected text agree.
        a.disp = base == 5 ? 0x1000 : 0;
        forms.push_back(a);
      }
  for (int32_t base : {4, 5, 0})
    for (int32_t index : {4, 1, 7})
      for (auto [mod, disp] : {std::pair{1, 8}, {1, -128}, {2, 0x200}, {2, -0x1000}}) {
        Args a{mod, reg++ % 8, 4, disp};
        // Ties the scale to the index: index 4 gets scale 0, index 1 gets *2 and index 7 gets *8.
        // The case without an index on base 4 thus stays the ordinary "[esp+0x8]" form.
        a.scale = index % 4;
        a.index = index;
        a.base = base;
        forms.push_back(a);
      }
  return forms;
}

// The displacement a SIB form leaves to its caller.
void EmitSibDisplacement(IA32OpWriter& writer, const Args& a) {
  // Must run right after the method call, because the displacement follows the SIB byte. mod 1
  // takes one byte; mod 2, and mod 0 without a base, take four. Too few bytes would make the
  // decoder read the padding as part of the address.
  if (a.mod == 1) writer.Emit8(a.disp);
  if (a.mod == 2 || (a.mod == 0 && a.base == 5)) writer.Emit32(a.disp);
}

// reg stays 0 because these methods take no reg argument: that field of the ModRM byte holds part
// of the opcode. Eight registers and six memory forms make fourteen.
std::vector<Args> RegisterOrIndirectForms() {
  std::vector<Args> forms;
  for (int32_t rm = 0; rm < 8; ++rm) forms.push_back({3, 0, rm});
  for (const Args& a : IndirectForms()) forms.push_back(a);
  return forms;
}

std::vector<Args> X87Forms() {
  std::vector<Args> forms;
  // Memory forms only, as a register operand would select other x87 instructions. rm 4 is included
  // although no SIB byte is passed: the expected text is "[esp]", so the writer has to supply that
  // byte itself. rm 5 is left out because it would need an address.
  for (int32_t rm : {0, 1, 2, 3, 4, 6, 7}) forms.push_back({0, 0, rm});
  return forms;
}

// The signed values include both ends of each range. FormsOf hands them out in turn, and for
// register rows it relies on the Imm32 list having exactly five entries.
std::vector<int32_t> ImmediateValues(Imm kind) {
  switch (kind) {
  case Imm::Imm32:
    return {0x10, -1, INT_MAX, INT_MIN, 0};
  case Imm::Imm8Signed:
    return {8, -1, 127, -128};
  case Imm::Imm8:
    return {1, 4, 31};
  }
  return {};
}

// ---- The method table

enum class Shape {
  RegRm,        // (mod, reg, rm)
  RegRmDisp,    // (mod, reg, rm, disp)
  RegRmSib,     // (mod, reg, rm, scale, index, base)
  DigitRm,      // (mod, rm)
  X87Rm,        // (mod, rm), memory only
  DigitRmImm,   // (mod, rm, imm)
  DigitRmDisp,  // (mod, rm, disp)
  Reg,          // (reg)
  RegImm,       // (reg, imm32)
  Rel,          // (rel)
  PushImm,      // (imm32)
  HighLow8,     // (rm)
  Fixed,        // ()
};

using Invoke = std::function<void(IA32OpWriter&, const Args&)>;

// text holds {reg}, {rm}, {imm} and {rel} where the operands go.
struct Row {
  // Rows are filled by position, and the trailing defaults let a 32-bit row stop after its text.
  // The name is used for failure labels only; shape decides which operand forms the method gets,
  // and invoke picks the fields it needs from Args.
  const char* name;
  Shape shape;
  Invoke invoke;
  const char* text;
  Regs regs = Regs::Gpr32;
  Width width = Width::Dword;
  Imm imm = Imm::Imm32;
};

using W = IA32OpWriter;
using Method0 = void (W::*)();
using Method1 = void (W::*)(int32_t);
using Method2 = void (W::*)(int32_t, int32_t);
using Method3 = void (W::*)(int32_t, int32_t, int32_t);
using Method4 = void (W::*)(int32_t, int32_t, int32_t, int32_t);
using Method6 = void (W::*)(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t);

// The helpers wrap a member pointer in a lambda that passes on just the arguments of that shape.
// The parameter type fixes the arity, so a method listed under a shape with another number of
// arguments does not compile.
Row RegRm(const char* name, Method3 m, const char* text, Regs regs, Width width) {
  return {name, Shape::RegRm, [m](W& w, const Args& a) { (w.*m)(a.mod, a.reg, a.rm); },
          text, regs,         width};
}
Row RegRmDisp(const char* name, Method4 m, const char* text, Regs regs, Width width) {
  return {name,
          Shape::RegRmDisp,
          [m](W& w, const Args& a) { (w.*m)(a.mod, a.reg, a.rm, a.disp); },
          text,
          regs,
          width};
}
Row RegRmSib(const char* name, Method6 m, const char* text, Regs regs, Width width) {
  return {name,
          Shape::RegRmSib,
          [m](W& w, const Args& a) {
            (w.*m)(a.mod, a.reg, a.rm, a.scale, a.index, a.base);
            // The Sib methods end with the SIB byte, so the row completes the instruction before
            // its bytes are collected.
            EmitSibDisplacement(w, a);
          },
          text,
          regs,
          width};
}
// regs and width matter for different forms: regs names the operand when mod is 3, and width gives
// the size prefix when it is in memory. The SETcc rows therefore pass both Gpr8 and Byte.
Row DigitRm(const char* name, Method2 m, const char* text, Regs regs = Regs::Gpr32,
            Width width = Width::Dword) {
  return {name, Shape::DigitRm, [m](W& w, const Args& a) { (w.*m)(a.mod, a.rm); },
          text, regs,           width};
}
Row X87Rm(const char* name, Method2 m, const char* text, Width width) {
  return {name, Shape::X87Rm, [m](W& w, const Args& a) { (w.*m)(a.mod, a.rm); },
          text, Regs::Gpr32,  width};
}
Row DigitRmImm(const char* name, Method3 m, const char* text, Imm imm) {
  return {name, Shape::DigitRmImm, [m](W& w, const Args& a) { (w.*m)(a.mod, a.rm, a.imm); },
          text, Regs::Gpr32,       Width::Dword,
          imm};
}
Row DigitRmDisp(const char* name, Method3 m, const char* text, Width width) {
  return {name, Shape::DigitRmDisp, [m](W& w, const Args& a) { (w.*m)(a.mod, a.rm, a.disp); },
          text, Regs::Gpr32,        width};
}
Row Reg(const char* name, Method1 m, const char* text) {
  return {name, Shape::Reg, [m](W& w, const Args& a) { (w.*m)(a.reg); }, text};
}
Row RegImm(const char* name, Method2 m, const char* text) {
  return {name, Shape::RegImm, [m](W& w, const Args& a) { (w.*m)(a.reg, a.imm); }, text};
}
// A branch has no immediate in its text, so the imm member is used here to choose the distances in
// FormsOf: Imm32 for rel32 branches, Imm8Signed for the one-byte distance of LOOP.
Row Rel(const char* name, Method1 m, const char* text, Imm width = Imm::Imm32) {
  return {name,        Shape::Rel, [m](W& w, const Args& a) { (w.*m)(a.disp); }, text, Regs::Gpr32,
          Width::None, width};
}
Row PushImm(const char* name, Method1 m, const char* text) {
  return {name, Shape::PushImm, [m](W& w, const Args& a) { (w.*m)(a.imm); }, text};
}
// The method gets only rm. The reg that appears in the text is set by FormsOf to rm + 4, the high
// byte of the same register, which gives "xchg al,ah" for rm 0.
Row HighLow8(const char* name, Method1 m, const char* text) {
  return {name, Shape::HighLow8, [m](W& w, const Args& a) { (w.*m)(a.rm); }, text, Regs::Gpr8};
}
Row Fixed(const char* name, Method0 m, const char* text) {
  return {name, Shape::Fixed, [m](W& w, const Args&) { (w.*m)(); }, text};
}

// The text doubles as the row's name, since the rows share one method and the condition is what
// tells them apart in a failure label.
Row SetccRow(IA32Condition condition, const char* text) {
  return {text, Shape::DigitRm, [condition](W& w, const Args& a) { w.Setcc(condition, a.mod, a.rm); },
          text, Regs::Gpr8, Width::Byte};
}
Row JccRow(IA32Condition condition, const char* text) {
  return {text, Shape::Rel, [condition](W& w, const Args& a) { w.JccRel32(condition, a.disp); }, text,
          Regs::Gpr32, Width::None, Imm::Imm32};
}

// Only methods with a row here are exercised, so a new writer method needs one. The texts use
// objdump's spelling, not the method's: SalCl reads "shl", JnzRel32 reads "jne", and TEST shows
// its rm operand first. The AddImmDisp rows take -128, which fits a sign-extended byte, and 128,
// which does not; both must still show the full value.
const std::vector<Row>& MethodTable() {
  static const std::vector<Row> rows = {
      RegRm("Adc", &W::Adc, "adc {reg},{rm}", Regs::Gpr32, Width::Dword),
      RegRm("Add", &W::Add, "add {reg},{rm}", Regs::Gpr32, Width::Dword),
      RegRm("And", &W::And, "and {reg},{rm}", Regs::Gpr32, Width::Dword),
      RegRm("Cmp", &W::Cmp, "cmp {reg},{rm}", Regs::Gpr32, Width::Dword),
      RegRm("Imul", &W::Imul, "imul {reg},{rm}", Regs::Gpr32, Width::Dword),
      RegRm("Or", &W::Or, "or {reg},{rm}", Regs::Gpr32, Width::Dword),
      RegRm("Sbb", &W::Sbb, "sbb {reg},{rm}", Regs::Gpr32, Width::Dword),
      RegRm("Sub", &W::Sub, "sub {reg},{rm}", Regs::Gpr32, Width::Dword),
      RegRm("Xor", &W::Xor, "xor {reg},{rm}", Regs::Gpr32, Width::Dword),
      RegRm("Test", &W::Test, "test {rm},{reg}", Regs::Gpr32, Width::Dword),
      {"ImulImm32", Shape::RegRm, [](W& w, const Args& a) { w.ImulImm32(a.mod, a.reg, a.rm, -0x12345); },
       "imul {reg},{rm},0xfffedcbb"},
      RegRm("MovLoad32", &W::MovLoad32, "mov {reg},{rm}", Regs::Gpr32, Width::Dword),
      RegRm("MovLoad8", &W::MovLoad8, "mov {reg},{rm}", Regs::Gpr8, Width::Byte),
      RegRm("MovLoad16", &W::MovLoad16, "mov {reg},{rm}", Regs::Gpr16, Width::Word),
      RegRm("MovStore32", &W::MovStore32, "mov {rm},{reg}", Regs::Gpr32, Width::Dword),
      RegRm("MovStore8", &W::MovStore8, "mov {rm},{reg}", Regs::Gpr8, Width::Byte),
      RegRm("MovStore16", &W::MovStore16, "mov {rm},{reg}", Regs::Gpr16, Width::Word),
      RegRm("AddPd", &W::AddPd, "addpd {reg},{rm}", Regs::Xmm, Width::Xmmword),
      RegRm("DivPd", &W::DivPd, "divpd {reg},{rm}", Regs::Xmm, Width::Xmmword),
      RegRm("MulPd", &W::MulPd, "mulpd {reg},{rm}", Regs::Xmm, Width::Xmmword),
      RegRm("SubPd", &W::SubPd, "subpd {reg},{rm}", Regs::Xmm, Width::Xmmword),
      RegRm("MovsdLoad", &W::MovsdLoad, "movsd {reg},{rm}", Regs::Xmm, Width::Qword),
      RegRm("MovsdStore", &W::MovsdStore, "movsd {rm},{reg}", Regs::Xmm, Width::Qword),
      RegRm("MovssLoad", &W::MovssLoad, "movss {reg},{rm}", Regs::Xmm, Width::Dword),
      RegRm("MovssStore", &W::MovssStore, "movss {rm},{reg}", Regs::Xmm, Width::Dword),
      RegRm("AddSd", &W::AddSd, "addsd {reg},{rm}", Regs::Xmm, Width::Qword),
      RegRm("SubSd", &W::SubSd, "subsd {reg},{rm}", Regs::Xmm, Width::Qword),
      RegRm("Ucomisd", &W::Ucomisd, "ucomisd {reg},{rm}", Regs::Xmm, Width::Qword),

      RegRmDisp("LeaDisp", &W::LeaDisp, "lea {reg},{rm}", Regs::Gpr32, Width::None),
      RegRmDisp("MovLoad32Disp", &W::MovLoad32Disp, "mov {reg},{rm}", Regs::Gpr32, Width::Dword),
      RegRmDisp("MovLoad8Disp", &W::MovLoad8Disp, "mov {reg},{rm}", Regs::Gpr8, Width::Byte),
      RegRmDisp("MovLoad16Disp", &W::MovLoad16Disp, "mov {reg},{rm}", Regs::Gpr16, Width::Word),
      RegRmDisp("MovStore32Disp", &W::MovStore32Disp, "mov {rm},{reg}", Regs::Gpr32, Width::Dword),
      RegRmDisp("MovStore8Disp", &W::MovStore8Disp, "mov {rm},{reg}", Regs::Gpr8, Width::Byte),
      RegRmDisp("MovStore16Disp", &W::MovStore16Disp, "mov {rm},{reg}", Regs::Gpr16, Width::Word),
      RegRmDisp("AddDisp", &W::AddDisp, "add {reg},{rm}", Regs::Gpr32, Width::Dword),
      RegRmDisp("SubDisp", &W::SubDisp, "sub {reg},{rm}", Regs::Gpr32, Width::Dword),
      RegRmDisp("AddStoreDisp", &W::AddStoreDisp, "add {rm},{reg}", Regs::Gpr32, Width::Dword),
      RegRmDisp("SubStoreDisp", &W::SubStoreDisp, "sub {rm},{reg}", Regs::Gpr32, Width::Dword),
      // The immediate's width follows its value.
      {"AddImmDisp", Shape::DigitRmDisp, [](W& w, const Args& a) { w.AddImmDisp(a.mod, a.rm, a.disp, -128); },
       "add {rm},0xffffff80"},
      {"SubImmDisp", Shape::DigitRmDisp, [](W& w, const Args& a) { w.SubImmDisp(a.mod, a.rm, a.disp, 2); },
       "sub {rm},0x2"},
      {"AddImmDisp32", Shape::DigitRmDisp, [](W& w, const Args& a) { w.AddImmDisp(a.mod, a.rm, a.disp, 128); },
       "add {rm},0x80"},
      {"SubImmDisp32", Shape::DigitRmDisp,
       [](W& w, const Args& a) { w.SubImmDisp(a.mod, a.rm, a.disp, -0x12345); }, "sub {rm},0xfffedcbb"},
      {"MovStoreImmDisp", Shape::DigitRmDisp,
       [](W& w, const Args& a) { w.MovStoreImmDisp(a.mod, a.rm, a.disp, -0x12345); }, "mov {rm},0xfffedcbb"},
      RegRmDisp("MovsdLoadDisp", &W::MovsdLoadDisp, "movsd {reg},{rm}", Regs::Xmm, Width::Qword),
      RegRmDisp("MovsdStoreDisp", &W::MovsdStoreDisp, "movsd {rm},{reg}", Regs::Xmm, Width::Qword),
      RegRmDisp("MovssLoadDisp", &W::MovssLoadDisp, "movss {reg},{rm}", Regs::Xmm, Width::Dword),
      RegRmDisp("MovssStoreDisp", &W::MovssStoreDisp, "movss {rm},{reg}", Regs::Xmm, Width::Dword),
      RegRmDisp("AddSdDisp", &W::AddSdDisp, "addsd {reg},{rm}", Regs::Xmm, Width::Qword),
      RegRmDisp("SubSdDisp", &W::SubSdDisp, "subsd {reg},{rm}", Regs::Xmm, Width::Qword),
      RegRmDisp("UcomisdDisp", &W::UcomisdDisp, "ucomisd {reg},{rm}", Regs::Xmm, Width::Qword),

      RegRmSib("MovLoad32Sib", &W::MovLoad32Sib, "mov {reg},{rm}", Regs::Gpr32, Width::Dword),
      RegRmSib("MovLoad8Sib", &W::MovLoad8Sib, "mov {reg},{rm}", Regs::Gpr8, Width::Byte),
      RegRmSib("MovLoad16Sib", &W::MovLoad16Sib, "mov {reg},{rm}", Regs::Gpr16, Width::Word),
      RegRmSib("MovStore32Sib", &W::MovStore32Sib, "mov {rm},{reg}", Regs::Gpr32, Width::Dword),
      RegRmSib("MovStore8Sib", &W::MovStore8Sib, "mov {rm},{reg}", Regs::Gpr8, Width::Byte),
      RegRmSib("MovStore16Sib", &W::MovStore16Sib, "mov {rm},{reg}", Regs::Gpr16, Width::Word),

      DigitRm("CallIndirect", &W::CallIndirect, "call {rm}"),
      DigitRm("Div", &W::Div, "div {rm}"),
      DigitRm("Idiv", &W::Idiv, "idiv {rm}"),
      DigitRm("Mul", &W::Mul, "mul {rm}"),
      DigitRm("Neg", &W::Neg, "neg {rm}"),
      DigitRm("Not", &W::Not, "not {rm}"),
      DigitRm("SalCl", &W::SalCl, "shl {rm},cl"),
      DigitRm("SarCl", &W::SarCl, "sar {rm},cl"),
      DigitRm("Setb", &W::Setb, "setb {rm}", Regs::Gpr8, Width::Byte),
      DigitRm("Setbe", &W::Setbe, "setbe {rm}", Regs::Gpr8, Width::Byte),
      DigitRm("Sete", &W::Sete, "sete {rm}", Regs::Gpr8, Width::Byte),
      DigitRm("Setl", &W::Setl, "setl {rm}", Regs::Gpr8, Width::Byte),
      DigitRm("Setle", &W::Setle, "setle {rm}", Regs::Gpr8, Width::Byte),
      DigitRm("Setne", &W::Setne, "setne {rm}", Regs::Gpr8, Width::Byte),
      SetccRow(kConditionAboveOrEqual, "setae {rm}"),
      SetccRow(kConditionAbove, "seta {rm}"),
      SetccRow(kConditionGreaterOrEqual, "setge {rm}"),
      SetccRow(kConditionGreater, "setg {rm}"),

      X87Rm("FldSingle", &W::FldSingle, "fld {rm}", Width::Dword),
      X87Rm("FldDouble", &W::FldDouble, "fld {rm}", Width::Qword),
      X87Rm("FildInt32", &W::FildInt32, "fild {rm}", Width::Dword),
      X87Rm("FstpSingle", &W::FstpSingle, "fstp {rm}", Width::Dword),
      X87Rm("FstpDouble", &W::FstpDouble, "fstp {rm}", Width::Qword),
      X87Rm("FaddSingle", &W::FaddSingle, "fadd {rm}", Width::Dword),
      X87Rm("FsubSingle", &W::FsubSingle, "fsub {rm}", Width::Dword),
      X87Rm("FmulSingle", &W::FmulSingle, "fmul {rm}", Width::Dword),
      X87Rm("FdivSingle", &W::FdivSingle, "fdiv {rm}", Width::Dword),

      DigitRmImm("AddImm32", &W::AddImm32, "add {rm},{imm}", Imm::Imm32),
      DigitRmImm("AddImm8", &W::AddImm8, "add {rm},{imm}", Imm::Imm8Signed),
      DigitRmImm("AndImm32", &W::AndImm32, "and {rm},{imm}", Imm::Imm32),
      DigitRmImm("AndImm8", &W::AndImm8, "and {rm},{imm}", Imm::Imm8Signed),
      DigitRmImm("CmpImm32", &W::CmpImm32, "cmp {rm},{imm}", Imm::Imm32),
      DigitRmImm("CmpImm8", &W::CmpImm8, "cmp {rm},{imm}", Imm::Imm8Signed),
      DigitRmImm("SbbImm32", &W::SbbImm32, "sbb {rm},{imm}", Imm::Imm32),
      DigitRmImm("SubImm32", &W::SubImm32, "sub {rm},{imm}", Imm::Imm32),
      DigitRmImm("SubImm8", &W::SubImm8, "sub {rm},{imm}", Imm::Imm8Signed),
      DigitRmImm("SalImm8", &W::SalImm8, "shl {rm},{imm}", Imm::Imm8),
      DigitRmImm("SarImm8", &W::SarImm8, "sar {rm},{imm}", Imm::Imm8),

      DigitRmDisp("FldSingleDisp", &W::FldSingleDisp, "fld {rm}", Width::Dword),
      DigitRmDisp("FldDoubleDisp", &W::FldDoubleDisp, "fld {rm}", Width::Qword),
      DigitRmDisp("FstpSingleDisp", &W::FstpSingleDisp, "fstp {rm}", Width::Dword),
      DigitRmDisp("FstpDoubleDisp", &W::FstpDoubleDisp, "fstp {rm}", Width::Qword),
      DigitRmDisp("FstSingleDisp", &W::FstSingleDisp, "fst {rm}", Width::Dword),
      DigitRmDisp("FstDoubleDisp", &W::FstDoubleDisp, "fst {rm}", Width::Qword),
      DigitRmDisp("FildInt32Disp", &W::FildInt32Disp, "fild {rm}", Width::Dword),
      DigitRmDisp("FaddDoubleDisp", &W::FaddDoubleDisp, "fadd {rm}", Width::Qword),
      DigitRmDisp("FsubDoubleDisp", &W::FsubDoubleDisp, "fsub {rm}", Width::Qword),
      DigitRmDisp("FmulDoubleDisp", &W::FmulDoubleDisp, "fmul {rm}", Width::Qword),
      DigitRmDisp("FdivDoubleDisp", &W::FdivDoubleDisp, "fdiv {rm}", Width::Qword),
      DigitRmDisp("FaddSingleDisp", &W::FaddSingleDisp, "fadd {rm}", Width::Dword),
      DigitRmDisp("FsubSingleDisp", &W::FsubSingleDisp, "fsub {rm}", Width::Dword),
      DigitRmDisp("FmulSingleDisp", &W::FmulSingleDisp, "fmul {rm}", Width::Dword),
      DigitRmDisp("FdivSingleDisp", &W::FdivSingleDisp, "fdiv {rm}", Width::Dword),
      DigitRmDisp("PopDisp", &W::PopDisp, "pop {rm}", Width::Dword),
      DigitRmDisp("PushDisp", &W::PushDisp, "push {rm}", Width::Dword),

      Reg("Bswap", &W::Bswap, "bswap {reg}"),
      Reg("Dec", &W::Dec, "dec {reg}"),
      Reg("Pop", &W::Pop, "pop {reg}"),
      Reg("Push", &W::Push, "push {reg}"),
      Reg("XchgEax", &W::XchgEax, "xchg {reg},eax"),
      RegImm("MovImm32", &W::MovImm32, "mov {reg},{imm}"),
      HighLow8("XchgHighLow8", &W::XchgHighLow8, "xchg {rm},{reg}"),

      Rel("CallRel32", &W::CallRel32, "call {rel}"),
      Rel("JmpRel32", &W::JmpRel32, "jmp {rel}"),
      Rel("JbRel32", &W::JbRel32, "jb {rel}"),
      Rel("JeRel32", &W::JeRel32, "je {rel}"),
      Rel("JlRel32", &W::JlRel32, "jl {rel}"),
      Rel("JneRel32", &W::JneRel32, "jne {rel}"),
      Rel("JnzRel32", &W::JnzRel32, "jne {rel}"),
      JccRow(kConditionAboveOrEqual, "jae {rel}"),
      JccRow(kConditionBelowOrEqual, "jbe {rel}"),
      JccRow(kConditionAbove, "ja {rel}"),
      JccRow(kConditionGreaterOrEqual, "jge {rel}"),
      JccRow(kConditionLessOrEqual, "jle {rel}"),
      JccRow(kConditionGreater, "jg {rel}"),
      JccRow(kConditionNotParity, "jnp {rel}"),
      Rel("Loop", &W::Loop, "loop {rel}", Imm::Imm8Signed),
      PushImm("PushImm32", &W::PushImm32, "push {imm}"),

      Fixed("Cbw", &W::Cbw, "cbw"),
      Fixed("Cdq", &W::Cdq, "cdq"),
      Fixed("Cwde", &W::Cwde, "cwde"),
      Fixed("Nop", &W::Nop, "nop"),
      Fixed("Ret", &W::Ret, "ret"),
      Fixed("Leave", &W::Leave, "leave"),
      Fixed("Faddp", &W::Faddp, "faddp st(1),st"),
      Fixed("Fchs", &W::Fchs, "fchs"),
      Fixed("Fld1", &W::Fld1, "fld1"),
      Fixed("Fldz", &W::Fldz, "fldz"),
      Fixed("Fcompp", &W::Fcompp, "fcompp"),
      Fixed("Fdivp", &W::Fdivp, "fdivp st(1),st"),
      Fixed("Fmulp", &W::Fmulp, "fmulp st(1),st"),
      Fixed("Fnstsw", &W::Fnstsw, "fnstsw ax"),
      Fixed("Fsubp", &W::Fsubp, "fsubp st(1),st"),
  };
  return rows;
}

// Turns a shape into the operand sets for one row. The fields set here have to be those that the
// row's invoke passes on and its text names, or the expected text would describe other operands
// than the ones encoded.
std::vector<Args> FormsOf(const Row& row) {
  std::vector<Args> forms;
  switch (row.shape) {
  case Shape::RegRm:
    forms = RegisterForms();
    for (const Args& a : IndirectForms()) forms.push_back(a);
    return forms;
  case Shape::RegRmDisp:
  case Shape::DigitRmDisp:
    return DisplacementForms();
  case Shape::RegRmSib:
    return SibForms();
  case Shape::DigitRm:
    return RegisterOrIndirectForms();
  case Shape::X87Rm:
    return X87Forms();
  case Shape::DigitRmImm: {
    std::vector<int32_t> values = ImmediateValues(row.imm);
    forms = RegisterOrIndirectForms();
    // The immediates are spread over the operand forms instead of being combined with each.
    // Fourteen forms are enough to use every value of the longest list, which has five, at least
    // twice.
    for (size_t i = 0; i < forms.size(); ++i) forms[i].imm = values[i % values.size()];
    return forms;
  }
  case Shape::Reg:
  case Shape::RegImm:
    for (int32_t reg = 0; reg < 8; ++reg) {
      Args a{3, reg};
      // The divisor equals the length of the Imm32 list, so registers 5, 6 and 7 start again with
      // 0x10, -1 and INT_MAX.
      a.imm = ImmediateValues(Imm::Imm32)[reg % 5];
      forms.push_back(a);
    }
    return forms;
  case Shape::Rel:
    // Distances count from the end of the instruction. LOOP is two bytes long, so -2 makes it jump
    // to itself; 127 and -128 are the farthest its single byte can reach. The rel32 list ends with
    // the limits of 32 bits.
    for (int32_t rel : row.imm == Imm::Imm32 ? std::vector<int32_t>{0, -6, 0x100, INT_MAX, INT_MIN}
                                             : std::vector<int32_t>{0, -2, 127, -128})
      forms.push_back({3, 0, 0, rel});
    return forms;
  case Shape::PushImm:
    for (int32_t imm : ImmediateValues(Imm::Imm32)) {
      Args a;
      a.imm = imm;
      forms.push_back(a);
    }
    return forms;
  case Shape::HighLow8:
    // Only EAX, ECX, EDX and EBX have a separate high byte, hence four forms.
    for (int32_t rm = 0; rm < 4; ++rm) forms.push_back({3, rm + 4, rm});
    return forms;
  case Shape::Fixed:
    return {Args{}};
  }
  return forms;
}

// Replaces the first occurrence and does nothing when the field is absent, which lets ExpectedText
// try all four fields on every row.
void Replace(std::string& text, const std::string& field, const std::string& value) {
  size_t at = text.find(field);
  if (at != std::string::npos) text.replace(at, field.size(), value);
}

// Builds the text objdump should print. MovLoad32Disp with mod 1, reg 2, rm 5 and disp -4 turns
// "mov {reg},{rm}" into "mov edx,DWORD PTR [ebp-0x4]". With mod 3 the operand is a register name
// and needs no size prefix.
std::string ExpectedText(const Row& row, const Args& a) {
  std::string text = row.text;
  std::string rm =
      a.mod == 3 ? RegisterName(row.regs, a.rm) : WidthPrefix(row.width) + MemoryAddress(a);
  Replace(text, "{reg}", RegisterName(row.regs, a.reg));
  Replace(text, "{rm}", rm);
  Replace(text, "{imm}", ImmediateText(row.imm, a.imm));
  // Uses the same ".+0x100" notation that BranchRelativeToEnd produces, so the two functions have
  // to change together.
  Replace(text, "{rel}", "." + SignedHex(a.disp));
  return text == "xchg eax,eax" ? "nop" : text;  // 90 reads as NOP
}

// The label carries the operand fields and the bytes written, because the comparison happens after
// all encodings have been decoded together, when the writer is gone.
std::string Describe(const Row& row, const Args& a, const std::vector<uint8_t>& bytes) {
  char args[160];
  std::snprintf(args, sizeof args, "(mod %d reg %d rm %d disp %d scale %d index %d base %d imm %d)",
                a.mod, a.reg, a.rm, a.disp, a.scale, a.index, a.base, a.imm);
  std::string text = std::string(row.name) + args + " bytes";
  for (uint8_t b : bytes) {
    char hex[4];
    std::snprintf(hex, sizeof hex, " %02x", b);
    text += hex;
  }
  return text;
}

// ---- Decoding many encodings in one objdump run

struct Encoding {
  std::string label;
  std::vector<uint8_t> bytes;
  std::string expected;
};

// objdump shows branch targets as addresses; relative to the end of the
// instruction they are the rel value the encoder was given.
std::string BranchRelativeToEnd(const DecodedInstruction& instruction) {
  const std::string& text = instruction.text;
  size_t space = text.find(' ');
  if (space == std::string::npos) return text;
  std::string mnemonic = text.substr(0, space);
  bool branch = mnemonic == "call" || mnemonic[0] == 'j' || mnemonic == "loop";
  // Only a direct target starts with "0x". Indirect calls such as "call eax" or "call DWORD PTR
  // [ecx]" pass through unchanged.
  if (!branch || text.compare(space + 1, 2, "0x") != 0) return text;
  uint32_t target = static_cast<uint32_t>(std::stoull(text.substr(space + 3), nullptr, 16));
  uint32_t end = instruction.offset + instruction.length;
  // The difference is taken modulo 2^32, so targets before address 0 work too. A five-byte call at
  // offset 0x20 ends at 0x25; shown as "call 0x125" it becomes "call .+0x100".
  return mnemonic + " ." + SignedHex(static_cast<int32_t>(target - end));
}

// Each encoding is followed by more NOPs than the longest instruction, so a
// faulty encoding cannot pull the next one out of step.
constexpr size_t kPadding = 16;

// Joins all encodings into one block, decodes it once and sorts the instructions back to their
// encodings by offset. The result has one text per encoding, in the same order; a text stays empty
// if nothing was decoded in its range.
std::vector<std::string> DecodeEach(const std::vector<Encoding>& encodings) {
  std::vector<uint8_t> code;
  std::vector<uint32_t> starts;
  for (const Encoding& e : encodings) {
    starts.push_back(static_cast<uint32_t>(code.size()));
    code.insert(code.end(), e.bytes.begin(), e.bytes.end());
    code.insert(code.end(), kPadding, 0x90);
  }
  std::vector<DecodedInstruction> decoded = DisassembleIA32(code);
  std::vector<std::string> texts(encodings.size());
  size_t next = 0;
  for (size_t i = 0; i < encodings.size(); ++i) {
    // The range ends before the padding, so those NOPs are skipped when the next encoding is
    // looked up. Both lists rise by offset, which is why a single forward index is enough.
    uint32_t end = starts[i] + static_cast<uint32_t>(encodings[i].bytes.size());
    while (next < decoded.size() && decoded[next].offset < starts[i]) ++next;
    for (; next < decoded.size() && decoded[next].offset < end; ++next) {
      // Every instruction that starts inside the range is added. Surplus bytes thus show up as a
      // second instruction, and an encoding that is too short and swallows padding is marked as
      // running past its end.
      if (!texts[i].empty()) texts[i] += "; ";
      texts[i] += BranchRelativeToEnd(decoded[next]);
      if (decoded[next].offset + decoded[next].length > end) texts[i] += " <runs past>";
    }
  }
  return texts;
}

void ExpectDecodedAsExpected(const std::vector<Encoding>& encodings) {
  std::vector<std::string> decoded = DecodeEach(encodings);
  // back() on an empty vector is undefined, so this check has to come before the next one. A fatal
  // failure returns from this function only, not from the calling test.
  ASSERT_FALSE(encodings.empty());
  // An empty last text is taken as a sign that the decoder did not run. Stopping here gives one
  // clear message instead of a mismatch for each encoding.
  ASSERT_FALSE(decoded.back().empty()) << "objdump gave no listing (is binutils installed?)";
  for (size_t i = 0; i < encodings.size(); ++i)
    EXPECT_EQ(decoded[i], encodings[i].expected) << encodings[i].label;
}

TEST(IA32OpWriter, EveryMethodAndOperandFormDecodesAsItsInstruction) {
  std::vector<Encoding> encodings;
  for (const Row& row : MethodTable()) {
    for (const Args& a : FormsOf(row)) {
      // A new writer per form keeps the bytes of one instruction apart from the next. They are
      // decoded later in one go, as starting objdump for each form would be slow.
      ByteCollector writer;
      row.invoke(writer, a);
      encodings.push_back({Describe(row, a, writer.Bytes()), writer.Bytes(), ExpectedText(row, a)});
    }
  }
  ExpectDecodedAsExpected(encodings);
}

// Out-of-range fields are reported and then written as far as a byte holds
// them; imm8 values are not checked.
struct MisuseCase {
  // reports lists the assertion texts in the order they are raised and is empty for unchecked
  // values. A null decoded means that the bytes are not compared, only the reports.
  const char* label;
  std::function<void(IA32OpWriter&)> call;
  std::vector<std::string> reports;
  const char* decoded;
};

TEST(IA32OpWriter, OutOfRangeFieldsAreReportedAndWrittenTruncated) {
  // Excess bits fall off the top of the byte or spill into the neighbouring field. Displacement
  // 200 is 0xc8, read as -0x38. Register 8 in reg gives 0xc0 + 0x40 + 1 = 0x101, cut to 0x01,
  // which is mod 0 with [ecx]. rm 8 adds one to reg, so EAX becomes ECX, and Push(8) reaches 0x58,
  // the opcode of "pop eax".
  const std::vector<MisuseCase> cases = {
      {"8-bit displacement 200",
       [](W& w) { w.MovLoad32Disp(1, 0, 5, 200); },
       {"disp >= -128 and disp <= 127"},
       "mov eax,DWORD PTR [ebp-0x38]"},
      {"displacement with a register operand",
       [](W& w) { w.MovLoad32Disp(3, 0, 1, 0x44); },
       {"0"},
       "mov eax,ecx"},
      {"register 8 in reg",
       [](W& w) { w.MovLoad32(3, 8, 1); },
       {"reg >= 0 && reg < 8"},
       "mov eax,DWORD PTR [ecx]"},
      {"mod 4", [](W& w) { w.Add(4, 2, 1); }, {"mod >= 0 && mod < 4"}, "add edx,DWORD PTR [ecx]"},
      {"rm 8", [](W& w) { w.Sub(3, 0, 8); }, {"rm >= 0 && rm < 8"}, "sub ecx,eax"},
      {"SIB scale 4",
       [](W& w) { w.MovLoad32Sib(0, 0, 4, 4, 1, 2); },
       {"scale >= 0 && scale < 4"},
       "mov eax,DWORD PTR [edx+ecx*1]"},
      {"register 8 in the opcode", [](W& w) { w.Push(8); }, {"reg >= 0 && reg < 8"}, "pop eax"},
      {"LOOP distance 200",
       [](W& w) { w.Loop(200); },
       {"disp8 >= -128 and disp8 <= 127"},
       "loop .-0x38"},
      {"high byte of ESP",
       [](W& w) { w.XchgHighLow8(4); },
       {"rm < 4", "reg >= 0 && reg < 8"},
       nullptr},
      {"imm8 beyond a byte", [](W& w) { w.AddImm8(3, 0, 0x1FF); }, {}, "add eax,0xffffffff"},
      {"shift count beyond a byte", [](W& w) { w.SarImm8(3, 1, 0x120); }, {}, "sar ecx,0x20"},
  };
  std::vector<Encoding> decodable;
  for (const MisuseCase& c : cases) {
    // Created anew for every case and before the call, so the messages compared belong to this
    // case alone.
    AssertionCapture capture;
    ByteCollector writer;
    c.call(writer);
    EXPECT_EQ(capture.Messages(), c.reports) << c.label;
    // Cases with a decoded text are collected and checked after the loop, again in a single
    // objdump run.
    if (c.decoded != nullptr) decodable.push_back({c.label, writer.Bytes(), c.decoded});
  }
  ExpectDecodedAsExpected(decodable);
}

}  // namespace
