// The program's code: the main body's frame when its handlers need one,
// run-time start, initialisation, top-level statements,
// end label, finalisation, release of the globals, run-time end, the end
// of the main body, then the methods.
#include "frontend/MainProgram.h"

#include "codegen/CodeGenerator.h"
#include "codegen/Intrinsics.h"
#include "declarations/LabelUtilities.h"
#include "frontend/ParseStart.h"
#include "frontend/SrcContext.h"
#include "statements/Initialization.h"
#include "statements/StatementsEntryPoints.h"

namespace {

void AppendItems(SemBase& program, const SemRef& items, bool methods) {
  ForEachElement(items, [&](const SemRef& item) {
    if (BlockIsFunction(item) == methods && item->Code() != nullptr) program.Append(item);
  });
}

void AddMainBody(SemBase& program, const SemRef& items) {
  // The handlers of top-level code store exceptions into stack slots of a
  // frame of the main body's own.
  int32_t frame = MainBodyFrameNumber();
  if (frame != 0) {
    program.AddLine(FunctionEntry, gContext->StringConstant(QUORstring(kMainBodyFunctionName)),
                    gContext->IntegerConstant(static_cast<uint32_t>(frame), 0, kSInt32Type), nilTacAddr);
  }
  program.AddLine(CallIntrinsic, GetIntrinsic(kIntrinsicRuntimeInit), nilTacAddr, nilTacAddr);
  program.AddLine(CallByName, gContext->StringConstant(QUORstring("% initialize")), nilTacAddr, nilTacAddr);
  AppendItems(program, items, false);
  TacConstant* end = NewLabel();
  program.AddLine(Label, end, nilTacAddr, nilTacAddr);
  PatchForwardJumps(program.Code(), end);
  PatchReturnJumps(program.Code(), end);
  program.AddLine(CallByName, gContext->StringConstant(QUORstring("% finalize")), nilTacAddr, nilTacAddr);
  FinalizeSymbolTable(gContext->mSymbols, gContext->mProgramCode);
  SemRef status = program.NewTemp(DataType(kSInt32Type), nullptr);
  program.AddLine(CallIntrinsic, GetIntrinsic(kIntrinsicRuntimeExit), nilTacAddr, status->GetAddr());
  program.AddLine(MainBody, status->GetAddr(), nilTacAddr, nilTacAddr);
}

}  // namespace

SemRef CompileProgram(const SemRef& items) {
  SemBase& program = *gContext->mProgramCode;
  if (!gContext->mMethodsOnly) AddMainBody(program, items);
  AppendItems(program, items, true);
  return SemRef();
}
