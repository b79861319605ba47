// CGPPC traceback table: the record after a routine's code that tells a
// debugger or stack walker the routine's length, saved registers and name.
#include <algorithm>

#include "codegen/CGPPC.h"

namespace {

constexpr uint8_t kHasOffsetField = 0x20;
constexpr uint8_t kSavesFPRsFlag = 0x02;
constexpr uint8_t kHasNameField = 0x40;
constexpr uint8_t kSavesCRFlag = 0x02;
constexpr uint8_t kSavesLRFlag = 0x01;
constexpr uint8_t kSavesLRCountFlag = 0x80;
// The name's length field has 16 bits; a longer name is cut to fit it.
constexpr uint32_t kLongestName = 0xFFFF;

}  // namespace

void CGPPC::EmitTracebackTable(uint32_t prologueLength, int32_t savedGPRs, int32_t savedFPRs) {
  const uint32_t codeLength = CodeBufferLength() + prologueLength;
  EmitWord(0);
  EmitByte(0);  // version
  EmitByte(0);  // language
  EmitByte(kHasOffsetField | (savedFPRs > 0 ? kSavesFPRsFlag : 0));
  EmitByte(kHasNameField | (mSavesCR ? kSavesCRFlag : 0) | (mSavesLR ? kSavesLRFlag : 0));
  EmitByte(static_cast<uint8_t>(savedFPRs) | (mSavesLR ? kSavesLRCountFlag : 0));
  EmitByte(static_cast<uint8_t>(savedGPRs));
  EmitByte(0);
  EmitByte(0);
  EmitWord(codeLength);

  const QUORstring name = mFunc != nullptr ? mFunc->mName.ToUTF8() : QUORstring();
  const uint32_t n = std::min(name.Length(), kLongestName);
  EmitByte(static_cast<uint8_t>(n >> 8));
  EmitByte(static_cast<uint8_t>(n));
  const char* bytes = name.CString();
  for (uint32_t i = 0; i < n; ++i) EmitByte(static_cast<uint8_t>(bytes[i]));
  EmitByte(0);
  while (CodeBufferLength() % 4 != 0) EmitByte(0);  // the buffer's size is a multiple of 4 too
}
