// CGPPC exception markers: the records in the code that mark a handler
// (with its catch variable's frame offset) and the bounds of nested try
// blocks. Normal flow branches over each record.
#include "codegen/CGPPC.h"

#include "codegen/TryMarker.h"
#include "engine/EngineAssert.h"
#include "engine/utility.h"
#include "frontend/CompileErrors.h"

namespace {

constexpr int32_t kOverHandlerRecord = 16;  // the kind, the offset word and the r2 reload
constexpr int32_t kOverTryRecord = 8;       // the kind word

}  // namespace

void CGPPC::ReportFrameTooLarge() {
  if (!ENGINE_ASSERT(mLocals)) return;
  SimpleVector<QUORstring> arguments;
  arguments.Append(IntegerToString(static_cast<int32_t>(mLocals->GetFrameSize() / 1024)));
  arguments.Append(QUORstring("32"));
  ReportErrorWithArgs(kErrorPowerPCGenerator, arguments);
}

// The handler's first instruction reloads r2: it is entered from the run
// time, with no register holding any operand.
void CGPPC::GenerateTryHandler(const TacLine& line) {
  ForgetRegisters(false);
  B(line.result == nilTacAddr ? kOverHandlerRecord : BranchDisplacement(line.result->GetValue().uSInt32, false));
  EmitWord(kTryHandlerMarker);
  int32_t offset = 0;
  if (line.opA != nilTacAddr && ENGINE_ASSERT(!line.opA->IsConstant()) &&
      ENGINE_ASSERT(kStackDataStorage == line.opA->GetStorageClass())) {
    offset = line.opA->GetOffset() + kLinkageAreaSize;
    if (offset >= 32768) ReportFrameTooLarge();
    RecordFrameReference();  // the parameter area is added when the routine is closed
  }
  EmitWord(static_cast<uint32_t>(offset));
  Lwz(kBaseRegister, kStackPointer, kSavedBaseOffset);
}

void CGPPC::GenerateTryBegin(const TacLine&) {
  B(kOverTryRecord);
  EmitWord(kTryBeginMarker);
}

void CGPPC::GenerateTryEnd(const TacLine&) {
  B(kOverTryRecord);
  EmitWord(kTryEndMarker);
}
