// Calls of Declare routines, whose address the host supplies by name each
// time the call runs, and Objective-C message sends, which register the
// selector and pass it after the receiver.
#include "codegen/Intrinsics.h"
#include "declarations/LabelUtilities.h"
#include "declarations/MethodDeclaration.h"
#include "engine/EngineAssert.h"
#include "engine/utility.h"
#include "frontend/CompileErrorReport.h"
#include "frontend/ParseStart.h"
#include "frontend/SrcContext.h"
#include "semantics/SemanticsEntryPoints.h"

namespace {

void PassNameAndLibrary(TacAddr* name, TacAddr* library, const SemRef& code) {
  code->AddLine(Argument, name, nilTacAddr, nilTacAddr);
  code->AddLine(Argument, library, nilTacAddr, nilTacAddr);
}

TacAddr* LibraryOperand(const MethodDeclaration* target) {
  if (target->GetLibrary().Length() == 0) return nilTacAddr;
  return gContext->StringConstant(target->GetLibrary());
}

// The written arguments with the selector after the first leading ones
// (the receiver, and before it a structure result's address); copies only.
SemRef WithSelector(const SemRef& args, uint32_t leading, const SemRef& selector) {
  if (!args->IsList()) return AppendToList(NewSemList(args->Clone()), selector);
  SemRef list;
  uint32_t position = 0;
  SemRef e = args->Head();
  for (; e && position < leading; e = e->Next(), ++position) list = AppendToList(list, e->Clone());
  list = AppendToList(list, selector);
  for (; e; e = e->Next()) list = AppendToList(list, e->Clone());
  return list;
}

}  // namespace

void BuildExternalCall(MethodDeclaration* target, SemRef baseExpr, SemRef args, TacAddr* result, SemRef code) {
  TacAddr* library = gContext->StringConstant(target->GetLibrary());
  if (!ENGINE_ASSERT(target->GetLinkID().Length() > 0)) return;
  TacAddr* name = gContext->StringConstant(target->GetLinkID());
  PassNameAndLibrary(name, library, code);
  SemRef pointer = code->NewTemp(DataType(kSInt32Type), nullptr);
  code->AddLine(CallIntrinsic, GetIntrinsic(kIntrinsicLoadFunctionPointerFromLibrary), nilTacAddr,
                pointer->GetAddr());
  TacConstant* found = NewLabel();
  code->AddLine(IfNEI, pointer->GetAddr(), gIntZero, found);
  // The raise never returns here: a handler or the runner takes over.
  PassNameAndLibrary(name, library, code);
  code->AddLine(CallIntrinsic, GetIntrinsic(kIntrinsicRuntimeRaiseFunctionNotFoundException), nilTacAddr,
                nilTacAddr);
  code->AddLine(Label, found, nilTacAddr, nilTacAddr);
  BuildArgumentList(target, baseExpr, args, code);
  code->AddLine(CallIndirect, pointer->GetAddr(), nilTacAddr, result);
}

void BuildObjCMessageCall(MethodDeclaration* target, SemRef baseExpr, SemRef args, TacAddr* result, SemRef code) {
  SemRef selector = code->NewTemp(DataType(kPtrType), nullptr);
  QUORstring text = target->GetLinkID();
  const char* routine = "objc_msgSend";
  uint32_t leading = 1;
  if (CStringCompareNoCase(StringHead(text, 1).CString(), "#") == 0) {
    routine = "objc_msgSend_stret";
    leading = 2;
    text = StringTail(text, 1);
  }
  SemRef selectorText = ConvertOperandToType(NewSemValue(gContext->StringConstant(text)),
                                             DataType(kExternalCStringType), code);
  code->AddLine(Argument, selectorText->GetAddr(), nilTacAddr, nilTacAddr);
  code->AddLine(CallByName, gContext->StringConstant(QUORstring("sel_registerName")),
                gContext->StringConstant(QUORstring("/usr/lib/libobjc.dylib")), selector->GetAddr());
  // A message needs its receiver.
  if (!args) ReportError(kErrorTooFewArguments);
  SemRef sendArgs = args ? WithSelector(args, leading, NewSemValue(selector->GetAddr())) : NewSemValue(selector->GetAddr());
  BuildArgumentList(target, baseExpr, sendArgs, code);
  code->AddLine(CallByName, gContext->StringConstant(QUORstring(routine)), LibraryOperand(target), result);
}
