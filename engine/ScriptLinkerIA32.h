// The script linker for IA-32 code: the machine code of the compiler-made
// call-list routines and the three ways of patching the code block, all
// 32-bit values little-endian.
#pragma once

#include "engine/ScriptLinker.h"

class ScriptLinkerIA32 : public ScriptLinker {
 protected:
  // SUB ESP,12; one CALL per entry; ADD ESP,12; RET. A caller that calls
  // with the stack 16-byte aligned leaves it aligned at every call made
  // here. 13 + 5n bytes.
  void MakeCallListRoutine(const QUORstring& name, const stringmap<QUORstring>& list) override;
  void PatchCallToOffset(uint32_t at, uint32_t target) override;
  void PatchCallToAddress(const LinkItem& item, uint32_t address) override;
  // Kinds 1, 3, 7, 11 and 15 only; any other is reported and left as it is.
  void AddToWord(const LinkItem& item, uint32_t value) override;
};
