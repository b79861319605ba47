// PPCOpWriter: every instruction method decoded by LLVM's disassembler and
// compared with the assembler text of the instruction it stands for; the
// buffer's byte order, bounds and fix-up reads and writes.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "codegen/PPCOpWriter.h"
#include "codegen/PowerPCDisassembler.h"
#include "support/AssertionCapture.h"

namespace {

// Checks an instruction encoder against an independent decoder, then checks its buffer directly.
// The table's rows all emit into one writer and the whole buffer is decoded in a single call, so
// row, word and decoded line share one index and each row has to add exactly one word. The other
// tests use small buffers, so that the bounds are reached after a few calls, and compare raw bytes
// where the decoder would add nothing. Where assertion failures are expected, the capture is made
// just before the calls that cause them, after the buffer has been filled.
std::vector<uint8_t> Written(const PPCOpWriter& writer) {
  return std::vector<uint8_t>(writer.Bytes(), writer.Bytes() + writer.Length());
}

// One row of the table. The rows share a writer, so a row must not depend on its position; the
// branch rows keep to this because their displacements are relative to the instruction itself.
struct InstructionCase {
  // Compared character for character with the decoder's text, so it uses the decoder's simplified
  // spelling and decimal numbers: La(3, 1, 24) is expected as "addi 3, 1, 24", and 0x1234 as 4660.
  const char* expected;
  // Must append exactly four bytes. A row that wrote none or two words would shift every later
  // comparison, which the length check catches first.
  std::function<void(PPCOpWriter&)> emit;
};

// Distinct register numbers in every field, so a swapped field shows.
const std::vector<InstructionCase>& InstructionCases() {
  // Built on the first call and kept for the whole run, so both callers get the same rows in the
  // same order. Loads and stores take register, base, displacement, while the text puts the
  // displacement before the base: Lwz(3, 4, 8) reads "lwz 3, 8(4)". In the last row 35 masked to
  // five bits is 3, and 0x12345 masked to 16 bits is 0x2345, which is 9029.
  static const std::vector<InstructionCase> cases = {
      {"add 3, 4, 5", [](PPCOpWriter& w) { w.Add(3, 4, 5); }},
      {"addc 3, 4, 5", [](PPCOpWriter& w) { w.Addc(3, 4, 5); }},
      {"adde 3, 4, 5", [](PPCOpWriter& w) { w.Adde(3, 4, 5); }},
      {"addi 3, 4, -7", [](PPCOpWriter& w) { w.Addi(3, 4, -7); }},
      {"and 3, 4, 5", [](PPCOpWriter& w) { w.And(3, 4, 5); }},
      {"andi. 3, 4, 255", [](PPCOpWriter& w) { w.AndiDot(3, 4, 255); }},
      {"b .+8", [](PPCOpWriter& w) { w.B(8); }},
      {"b .-16", [](PPCOpWriter& w) { w.B(-16); }},
      {"bl .+0", [](PPCOpWriter& w) { w.Bl(0); }},
      // bc 12,2 (branch if condition bit 2 is set) reads as bt.
      {"bt 2, .+20", [](PPCOpWriter& w) { w.Bc(12, 2, 20); }},
      {"bctrl", [](PPCOpWriter& w) { w.Bctrl(); }},
      {"bdnz .-40", [](PPCOpWriter& w) { w.Bdnz(-40); }},
      {"blr", [](PPCOpWriter& w) { w.Blr(); }},
      {"cmpw 3, 4", [](PPCOpWriter& w) { w.Cmpw(0, 3, 4); }},
      {"cmpw 6, 3, 4", [](PPCOpWriter& w) { w.Cmpw(6, 3, 4); }},
      {"cmpwi 2, 4, 0", [](PPCOpWriter& w) { w.Cmpwi(2, 4, 0); }},
      {"cmpwi 3, -1", [](PPCOpWriter& w) { w.Cmpwi(0, 3, -1); }},
      {"cmplw 1, 3, 4", [](PPCOpWriter& w) { w.Cmplw(1, 3, 4); }},
      {"cmplwi 7, 3, 65535", [](PPCOpWriter& w) { w.Cmplwi(7, 3, 65535); }},
      {"cntlzw 3, 4", [](PPCOpWriter& w) { w.Cntlzw(3, 4); }},
      {"divw 3, 4, 5", [](PPCOpWriter& w) { w.Divw(3, 4, 5); }},
      {"divwu 3, 4, 5", [](PPCOpWriter& w) { w.Divwu(3, 4, 5); }},
      {"extsb 3, 4", [](PPCOpWriter& w) { w.Extsb(3, 4); }},
      {"extsh 3, 4", [](PPCOpWriter& w) { w.Extsh(3, 4); }},
      {"fadd 1, 2, 3", [](PPCOpWriter& w) { w.Fadd(1, 2, 3); }},
      {"fcmpu 5, 1, 2", [](PPCOpWriter& w) { w.Fcmpu(5, 1, 2); }},
      {"fdiv 1, 2, 3", [](PPCOpWriter& w) { w.Fdiv(1, 2, 3); }},
      {"fmr 1, 2", [](PPCOpWriter& w) { w.Fmr(1, 2); }},
      {"fmul 1, 2, 3", [](PPCOpWriter& w) { w.Fmul(1, 2, 3); }},
      {"fneg 1, 2", [](PPCOpWriter& w) { w.Fneg(1, 2); }},
      {"fsub 1, 2, 3", [](PPCOpWriter& w) { w.Fsub(1, 2, 3); }},
      {"addi 3, 1, 24", [](PPCOpWriter& w) { w.La(3, 1, 24); }},
      {"lbz 3, 5(4)", [](PPCOpWriter& w) { w.Lbz(3, 4, 5); }},
      {"lbzx 3, 4, 5", [](PPCOpWriter& w) { w.Lbzx(3, 4, 5); }},
      {"lfd 1, -8(31)", [](PPCOpWriter& w) { w.Lfd(1, 31, -8); }},
      {"lfdx 1, 4, 5", [](PPCOpWriter& w) { w.Lfdx(1, 4, 5); }},
      {"lfs 2, 12(4)", [](PPCOpWriter& w) { w.Lfs(2, 4, 12); }},
      {"lfsx 2, 4, 5", [](PPCOpWriter& w) { w.Lfsx(2, 4, 5); }},
      {"lhbrx 3, 4, 5", [](PPCOpWriter& w) { w.Lhbrx(3, 4, 5); }},
      {"lhz 3, 2(4)", [](PPCOpWriter& w) { w.Lhz(3, 4, 2); }},
      {"lhzx 3, 4, 5", [](PPCOpWriter& w) { w.Lhzx(3, 4, 5); }},
      {"li 3, -1", [](PPCOpWriter& w) { w.Li(3, -1); }},
      {"lis 0, 4660", [](PPCOpWriter& w) { w.Lis(0, 0x1234); }},
      {"lmw 29, -12(1)", [](PPCOpWriter& w) { w.Lmw(29, 1, -12); }},
      {"lwbrx 3, 4, 5", [](PPCOpWriter& w) { w.Lwbrx(3, 4, 5); }},
      {"lwz 3, 8(4)", [](PPCOpWriter& w) { w.Lwz(3, 4, 8); }},
      {"lwzux 3, 4, 5", [](PPCOpWriter& w) { w.Lwzux(3, 4, 5); }},
      {"lwzx 3, 4, 5", [](PPCOpWriter& w) { w.Lwzx(3, 4, 5); }},
      {"mfcr 3", [](PPCOpWriter& w) { w.Mfcr(3); }},
      {"mflr 0", [](PPCOpWriter& w) { w.Mflr(0); }},
      {"mr 3, 4", [](PPCOpWriter& w) { w.Mr(3, 4); }},
      {"mtcr 5", [](PPCOpWriter& w) { w.Mtcr(5); }},
      {"mtctr 12", [](PPCOpWriter& w) { w.Mtctr(12); }},
      {"mtlr 0", [](PPCOpWriter& w) { w.Mtlr(0); }},
      {"mulhwu 3, 4, 5", [](PPCOpWriter& w) { w.Mulhwu(3, 4, 5); }},
      {"mulli 3, 4, 10", [](PPCOpWriter& w) { w.Mulli(3, 4, 10); }},
      {"mullw 3, 4, 5", [](PPCOpWriter& w) { w.Mullw(3, 4, 5); }},
      {"neg 3, 4", [](PPCOpWriter& w) { w.Neg(3, 4); }},
      {"nop", [](PPCOpWriter& w) { w.Nop(); }},
      {"nor 3, 4, 5", [](PPCOpWriter& w) { w.Nor(3, 4, 5); }},
      {"or 3, 4, 5", [](PPCOpWriter& w) { w.Or(3, 4, 5); }},
      {"or. 3, 4, 5", [](PPCOpWriter& w) { w.OrDot(3, 4, 5); }},
      // Source first: ori r3,r4,0x1234 is Ori(4, 3, ...).
      {"ori 3, 4, 4660", [](PPCOpWriter& w) { w.Ori(4, 3, 0x1234); }},
      {"rlwinm 3, 4, 5, 6, 7", [](PPCOpWriter& w) { w.Rlwinm(3, 4, 5, 6, 7); }},
      {"slw 3, 4, 5", [](PPCOpWriter& w) { w.Slw(3, 4, 5); }},
      {"srw 3, 4, 5", [](PPCOpWriter& w) { w.Srw(3, 4, 5); }},
      {"srawi 3, 4, 31", [](PPCOpWriter& w) { w.Srawi(3, 4, 31); }},
      {"srwi 3, 4, 8", [](PPCOpWriter& w) { w.Srwi(3, 4, 8); }},
      {"stb 3, 1(4)", [](PPCOpWriter& w) { w.Stb(3, 4, 1); }},
      {"stbx 3, 4, 5", [](PPCOpWriter& w) { w.Stbx(3, 4, 5); }},
      {"stfd 1, 16(1)", [](PPCOpWriter& w) { w.Stfd(1, 1, 16); }},
      {"stfdx 1, 4, 5", [](PPCOpWriter& w) { w.Stfdx(1, 4, 5); }},
      {"stfs 2, -4(1)", [](PPCOpWriter& w) { w.Stfs(2, 1, -4); }},
      {"stfsx 2, 4, 5", [](PPCOpWriter& w) { w.Stfsx(2, 4, 5); }},
      {"sth 3, 6(4)", [](PPCOpWriter& w) { w.Sth(3, 4, 6); }},
      {"sthx 3, 4, 5", [](PPCOpWriter& w) { w.Sthx(3, 4, 5); }},
      {"stmw 29, -12(1)", [](PPCOpWriter& w) { w.Stmw(29, 1, -12); }},
      {"stw 3, 8(4)", [](PPCOpWriter& w) { w.Stw(3, 4, 8); }},
      {"stwu 1, -64(1)", [](PPCOpWriter& w) { w.Stwu(1, 1, -64); }},
      {"stwux 1, 1, 12", [](PPCOpWriter& w) { w.Stwux(1, 1, 12); }},
      {"stwx 3, 4, 5", [](PPCOpWriter& w) { w.Stwx(3, 4, 5); }},
      // subf rD,rA,rB reads as sub rD,rB,rA.
      {"sub 3, 5, 4", [](PPCOpWriter& w) { w.Subf(3, 4, 5); }},
      {"subc 3, 5, 4", [](PPCOpWriter& w) { w.Subfc(3, 4, 5); }},
      {"subfe 3, 4, 5", [](PPCOpWriter& w) { w.Subfe(3, 4, 5); }},
      {"subfic 3, 4, 0", [](PPCOpWriter& w) { w.Subfic(3, 4, 0); }},
      {"subfze 3, 4", [](PPCOpWriter& w) { w.Subfze(3, 4); }},
      {"addi 3, 4, -16", [](PPCOpWriter& w) { w.Subi(3, 4, 16); }},
      {"xor 3, 4, 5", [](PPCOpWriter& w) { w.Xor(3, 4, 5); }},
      {"xori 3, 4, 1", [](PPCOpWriter& w) { w.Xori(3, 4, 1); }},
      {"xoris 3, 4, 32768", [](PPCOpWriter& w) { w.Xoris(3, 4, 0x8000); }},
      // Fields are masked, never checked: r35 is r3, the immediate keeps
      // its low 16 bits.
      {"addi 3, 4, 9029", [](PPCOpWriter& w) { w.Addi(35, 4, 0x12345); }},
  };
  return cases;
}

TEST(PPCOpWriter, EveryInstructionDecodesAsTheInstructionItStandsFor) {
  // Room for 1024 words, well above the number of rows, so that no row is dropped for lack of
  // space.
  PPCOpWriter writer(0x1000);
  for (const InstructionCase& c : InstructionCases()) c.emit(writer);
  const std::vector<InstructionCase>& cases = InstructionCases();
  // Stops here if a row wrote more or less than one word, since index i would no longer mean the
  // same row on both sides.
  ASSERT_EQ(writer.Length(), 4 * cases.size());
  std::vector<std::string> decoded = DisassemblePowerPC(Written(writer));
  // The decoder returns an empty list when its tool cannot be run. The check has to be fatal,
  // because the loop below indexes decoded without testing its size.
  ASSERT_EQ(decoded.size(), cases.size()) << "is llvm-mc installed?";
  for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(decoded[i], cases[i].expected) << "case " << i;
}

TEST(PPCOpWriter, WordsAreWrittenMostSignificantByteFirst) {
  PPCOpWriter writer(16);
  // The word is followed by a single byte to show that Length() counts bytes: five are expected,
  // with no padding to a word boundary.
  writer.EmitWord(0x7C0802A6);
  writer.EmitByte(0x5A);
  EXPECT_EQ(Written(writer), (std::vector<uint8_t>{0x7C, 0x08, 0x02, 0xA6, 0x5A}));
}

TEST(PPCOpWriter, AFullBufferDropsTheWordAndReportsOnce) {
  PPCOpWriter writer(0x400);
  // 256 words of four bytes fill the 0x400 bytes exactly, so the last of these still fits and the
  // next write of any size does not.
  for (int i = 0; i < 256; ++i) writer.Nop();
  AssertionCapture capture;
  // A refused word gives one report, not one for each of its four bytes; the refused byte after it
  // gives the second. Neither moves the length.
  writer.Nop();
  writer.EmitByte(1);
  EXPECT_EQ(writer.Length(), 0x400u);
  // Fatal, so that the first message is read only when there is one.
  ASSERT_EQ(capture.Count(), 2u);
  EXPECT_EQ(capture.Messages()[0], "failed assertion: \rPPCOpWriter buffer full");
}

// The generator replaces the full-buffer report with its own.
TEST(PPCOpWriter, ADerivedWriterCanReplaceTheFullBufferReport) {
  // Six bytes is deliberately no multiple of four: after one word, two bytes remain, too few for a
  // word but enough for two single bytes.
  struct Tiny : PPCOpWriter {
    Tiny() : PPCOpWriter(6) {}
    int fullCalls = 0;
    // Counts and returns, so the test also shows that the write is dropped even when the
    // replacement does nothing to stop it.
    void BufferFull() override { ++fullCalls; }
  } writer;
  // The first word fills bytes 0 to 3. The second is refused whole, leaving the length at 4, so 7
  // and 8 land at offsets 4 and 5. The 9 finds the buffer full and makes the second call to
  // BufferFull.
  writer.Blr();
  writer.Blr();  // only two bytes left: dropped
  writer.EmitByte(7);
  writer.EmitByte(8);
  writer.EmitByte(9);
  EXPECT_EQ(writer.fullCalls, 2);
  EXPECT_EQ(Written(writer), (std::vector<uint8_t>{0x4E, 0x80, 0x00, 0x20, 7, 8}));
}

TEST(PPCOpWriter, FixUpsReadAndRewriteWrittenWords) {
  PPCOpWriter writer(64);
  // Emitted with displacement 0 because the fix-up below ORs the distance in; bits already set in
  // that field would mix with the new ones.
  writer.Bc(12, 2, 0);
  writer.Nop();
  // Length() is 8 here, so this replaces the Nop at offset 4 and leaves the branch alone.
  writer.PatchWord(writer.Length() - 4, 0x7C0802A6);
  EXPECT_EQ(writer.ReadWord(writer.Length() - 4), 0x7C0802A6u);
  // The branch fix-up: OR the displacement into the word left at 0.
  writer.PatchWord(0, writer.ReadWord(0) | (0x40 & 0xFFFC));
  // 0x40 is 64, hence ".+64". The mask 0xFFFC keeps the two lowest bits out of the OR, since in a
  // bc word they are the absolute and link flags and not part of the distance.
  EXPECT_EQ(DisassemblePowerPC(Written(writer)), (std::vector<std::string>{"bt 2, .+64", "mflr 0"}));
}

TEST(PPCOpWriter, OffsetsOutsideTheWrittenWordsAreRefused) {
  PPCOpWriter writer(64);
  writer.Nop();
  AssertionCapture capture;
  writer.PatchWord(4, 0xFFFFFFFF);
  // A refused read yields 0, which a caller cannot tell from a written word of zero.
  EXPECT_EQ(writer.ReadWord(4), 0u);
  writer.PatchWord(2, 0xFFFFFFFF);  // would run past the end
  // Three calls were out of range but two messages are expected, so one of the refusals is silent.
  EXPECT_EQ(capture.Messages(), (std::vector<std::string>{"offset < Length()", "offset < Length()"}));
  // The word is still the Nop. Had the patch at offset 2 been written in part, its lower half
  // would now be FFFF.
  EXPECT_EQ(writer.ReadWord(0), 0x60000000u);
}

}  // namespace
