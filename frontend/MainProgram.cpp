// The program's code: the main body's frame when its handlers need one,
// run-time start, initialisation, top-level statements, end label, then
// finalisation and the release of the globals (also on an uncaught
// exception's way, which goes on afterwards), run-time end, the end of the
// main body, then the methods.
#include "frontend/MainProgram.h"

#include "codegen/CodeGenerator.h"
#include "codegen/Intrinsics.h"
#include "declarations/LabelUtilities.h"
#include "declarations/SymbolTable.h"
#include "frontend/ParseStart.h"
#include "frontend/SrcContext.h"
#include "statements/Initialization.h"
#include "statements/StatementsEntryPoints.h"

namespace {

void AppendItems(SemBase& program, const SemRef& items, bool methods) {
  ForEachElement(items, [&](const SemRef& item) {
    if (item->mClass == kSemCodeTag && BlockIsFunction(item) == methods) program.Append(item);
  });
}

// The finalisation and the release of the routines' statics and of the
// top-level variables, run on the normal way out and, when there is
// anything to release, on an exception's too, so that a run ended by an
// uncaught exception frees them. The variables of the handler itself start
// cleared, by the lines added to start.
SemRef MainBodyExitCode(const SemRef& start) {
  SemRef release = NewSemCode(DataType(kNoType));
  release->AddLine(CallByName, gContext->StringConstant(QUORstring("% finalize")), nilTacAddr, nilTacAddr);
  // Statics go before the globals, which their destructors may still use.
  FinalizeStatics(*gContext->mAllScopes, release);
  SymbolTable* globals = gContext->mSymbols;
  FinalizeSymbolTable(globals, release);
  bool releases = release->Code()->Head()->next != nullptr || gContext->mFinalizerMap.Count() != 0;
  if (!releases) return release;
  uint32_t declared = globals->SymbolCount();
  SemRef exit = CompileMethodExceptionHandler(release);
  for (uint32_t i = declared; i < globals->SymbolCount(); ++i) InitializeVariable(globals->SymbolAt(i), start);
  return exit;
}

void AddMainBody(SemBase& program, const SemRef& items) {
  SemRef start = NewSemCode(DataType(kNoType));
  SemRef exit = MainBodyExitCode(start);
  // The handlers of top-level code, the exit's among them, store exceptions
  // into stack slots of a frame of the main body's own.
  int32_t frame = MainBodyFrameNumber();
  if (frame != 0) {
    program.AddLine(FunctionEntry, gContext->StringConstant(QUORstring(kMainBodyFunctionName)),
                    Int32Constant(frame), nilTacAddr);
  }
  program.AddLine(CallIntrinsic, GetIntrinsic(kIntrinsicRuntimeInit), nilTacAddr, nilTacAddr);
  if (start->Code()->Head() != nullptr) program.Append(start);
  program.AddLine(CallByName, gContext->StringConstant(QUORstring("% initialize")), nilTacAddr, nilTacAddr);
  AppendItems(program, items, false);
  if (gContext->mMainBodyEnd == nullptr) gContext->mMainBodyEnd = NewLabel();
  TacAddr* end = gContext->mMainBodyEnd;
  program.AddLine(Label, end, nilTacAddr, nilTacAddr);
  program.Append(exit);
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
