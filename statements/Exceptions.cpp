// Exception statements: Try regions, Catch clauses with their type tests,
// Raise, and the pass-on handler that runs a piece of code on the normal
// way and on an exception's way and then passes the exception on (Finally
// blocks and every method's exit code).
//
// A handler marker's slot is written by the run time without releasing
// what it held, so it never owns a reference: the handler's first lines
// release the variable that does own one and move the new reference into
// it. A handler inside a loop therefore loses nothing, and the slot is a
// stack slot also in the top-level code, which has no routine scope.
#include <cstring>

#include "codegen/CodeGenerator.h"
#include "codegen/Intrinsics.h"
#include "declarations/ClassDeclaration.h"
#include "declarations/LabelUtilities.h"
#include "declarations/ModuleDeclaration.h"
#include "declarations/SymbolTable.h"
#include "declarations/SymbolUtilities.h"
#include "engine/EngineAssert.h"
#include "engine/utility.h"
#include "frontend/CompileErrorReport.h"
#include "frontend/ParseStart.h"
#include "frontend/Scanner.h"
#include "frontend/SrcContext.h"
#include "frontend/StatementWrappers.h"
#include "semantics/SemanticsEntryPoints.h"
#include "statements/StatementCode.h"
#include "statements/StatementsEntryPoints.h"

namespace {

const char kExceptionClassName[] = "RuntimeException";

// "% handler " and the number in eight hexadecimal digits, written straight
// into its record: every routine names one.
QUORstring HandlerSlotName(uint32_t number) {
  static const char kPrefix[] = "% handler ";
  constexpr uint32_t kPrefixLength = sizeof(kPrefix) - 1;
  QUORstring name = QUORstring::AdoptRecord(NewStringRecord(kPrefixLength + 8));
  if (name.Length() == 0) return name;
  char* text = reinterpret_cast<char*>(RecordText(name.Record()));
  std::memcpy(text, kPrefix, kPrefixLength);
  FormatHex8(number, text + kPrefixLength);
  return name;
}

// A stack slot of the routine being compiled that only a handler marker
// writes; nothing releases it, and nothing reads it before the run time
// has written it, so it is not cleared either. No script can name it, so
// it enters no name index.
TacAddr* NewHandlerSlot() {
  SymbolTable* storage = gContext->mSymbols->GetStorageScope();
  if (!storage->IsMethodScope()) storage = MainBodyFrame();
  Symbol* slot = storage->AddHiddenSymbol(HandlerSlotName(storage->SymbolCount()), DataType(kObjectType));
  if (!ENGINE_ASSERT(slot)) return nilTacAddr;
  slot->mNeedsFinalization = 0;
  slot->mNeedsInitialization = 0;
  slot->mShowInDebugger = 0;
  return &slot->mVariable;
}

// Marks a handler that stores into a slot of its own; the exception ends
// up in owner, whose earlier reference is released. Normal flow goes on
// at after, or when after is null past the hand-over.
void AddHandlerInto(const SemRef& code, TacAddr* owner, TacAddr* after) {
  TacAddr* slot = NewHandlerSlot();
  TacAddr* normalFlow = after != nullptr ? after : NewLabel();
  code->AddLine(TryHandler, slot, nilTacAddr, normalFlow);
  code->AddLine(Unlock, owner, nilTacAddr, nilTacAddr);
  code->AddLine(Move, slot, nilTacAddr, owner);
  if (after == nullptr) code->AddLine(Label, normalFlow, nilTacAddr, nilTacAddr);
}

void AddReraise(const SemRef& code, TacAddr* exception) {
  code->AddLine(Argument, exception, nilTacAddr, nilTacAddr);
  code->AddLine(CallIntrinsic, GetIntrinsic(kIntrinsicRuntimeReraiseException), nilTacAddr, nilTacAddr);
}

// Exit code with nothing to run on the way out needs no exception variable
// and no test of it: normal flow jumps over the handler, which passes the
// exception on from its own slot and releases it there (the handler runs at
// most once a call, so the slot held nothing before). Only for exit code:
// its pass-on always leaves the routine, so the release after the call
// runs. A pass-on that a later handler of the same routine takes returns
// straight into that handler and never reaches the release.
void AddBarePassOnHandler(const SemRef& code) {
  TacAddr* slot = NewHandlerSlot();
  TacAddr* done = NewLabel();
  code->AddLine(TryHandler, slot, nilTacAddr, done);
  AddReraise(code, slot);
  code->AddLine(Unlock, slot, nilTacAddr, nilTacAddr);
  code->AddLine(Label, done, nilTacAddr, nilTacAddr);
}

bool IsExceptionClass(const DataType& type) {
  if (type.GetMainType() != kObjectType) return false;
  Declaration* decl = type.Declaration();
  if (decl == nullptr || !decl->IsA(Declaration::kClass)) return false;
  for (ClassDeclaration* c = static_cast<ClassDeclaration*>(decl); c != nullptr; c = c->GetSuperclass()) {
    if (CStringCompareNoCase(c->GetName().CString(), kExceptionClassName) == 0) return true;
  }
  return false;
}

}  // namespace

SymbolTable* MainBodyFrame() {
  int32_t number = gContext->mMainBodyFrame;
  if (number != 0) return (*gContext->mAllScopes)[static_cast<uint32_t>(number)];
  // Listed among the scopes, for the code generator, but never current and
  // never closed: the handlers of any top-level block add slots to it.
  SymbolTable* frame = new MethodScopeTable(QUORstring(kMainBodyFunctionName));
  frame->SetEnclosing((*gContext->mAllScopes)[0], static_cast<uint32_t>(CurrentLine()));
  gContext->mMainBodyFrame = static_cast<int32_t>(gContext->mAllScopes->size());
  gContext->mAllScopes->Append(frame);
  return frame;
}

int32_t MainBodyFrameNumber() { return gContext->mMainBodyFrame; }

SemRef CompileTryBegin() {
  SemRef code = NewStatementCode();
  code->AddLine(TryBegin, nilTacAddr, nilTacAddr, nilTacAddr);
  return AddDebuggerHook(code);
}

SemRef CompileTryEnd(const SemRef& start, const SemRef& body) {
  if (!ENGINE_ASSERT(start)) return NewStatementCode();
  SemRef code = start;
  AppendIfCode(code, body);
  code->AddLine(TryEnd, nilTacAddr, nilTacAddr, nilTacAddr);
  return code;
}

SemRef CompileCatch(const SemRef& block, const SemRef& variable, const SemRef& caughtType) {
  SemRef code = NewStatementCode();
  SemRef exception;
  if (variable) {
    exception = LookupVariableValue(variable);
    if (!ENGINE_ASSERT(exception) || !ENGINE_ASSERT(exception->IsSymbol())) exception.Clear();
  }
  // A type outside the exception classes is reported once; no test of it
  // is built.
  bool typed = caughtType && IsExceptionClass(caughtType->GetType());
  if (caughtType && !typed) ReportErrorAt(kErrorCatchTypeNotException, caughtType->Range());
  TacAddr* end = NewLabel();
  if (exception) {
    AddHandlerInto(code, exception->GetAddr(), end);
  } else {
    code->AddLine(TryHandler, nilTacAddr, nilTacAddr, end);
  }
  if (typed && exception) {
    TacAddr* match = NewLabel();
    SemRef object = exception;
    SemRef type = caughtType;
    SemRef isa = ExprIsA(object, type);
    AppendIfCode(code, isa);
    code->AddLine(IfNEI, isa ? isa->GetAddr() : nilTacAddr, gFalse, match);
    AddReraise(code, exception->GetAddr());
    code->AddLine(Label, match, nilTacAddr, nilTacAddr);
  }
  AppendIfCode(code, block);
  code->AddLine(Label, end, nilTacAddr, nilTacAddr);
  return code;
}

SemRef CompileRaise(const SemRef& exception) {
  SemRef out = NewStatementCode();
  ModuleDeclaration* module = static_cast<ModuleDeclaration*>(gContext->blocks.CurrentModule());
  TypeDeclaration* classDecl = module != nullptr ? module->FindType(QUORstring(kExceptionClassName)) : nullptr;
  // The engine declares the class among its built-ins; a compile without
  // them cannot raise.
  if (classDecl == nullptr) {
    ReportErrorAt(kErrorNotFound, exception ? exception->Range() : out->Range());
    return out;
  }
  if (!exception) return out;
  SemRef exp = ConvertOperandToType(exception, classDecl->GetDataType(), out);
  if (!ENGINE_ASSERT(exp)) return out;
  out->AddLine(Argument, exp->GetAddr(), nilTacAddr, nilTacAddr);
  out->AddLine(CallIntrinsic, GetIntrinsic(kIntrinsicRuntimeRaiseException), nilTacAddr, nilTacAddr);
  return out;
}

namespace {

// The pass-on handler's start: the exception's variable, cleared, and the
// marker that stores into it. Null when no variable could be made.
TacAddr* OpenPassOnHandler(const SemRef& code) {
  TacAddr* exception = NewTempOperand(code, DataType(kObjectType));
  if (!ENGINE_ASSERT(exception)) return nullptr;
  code->AddLine(Unlock, exception, nilTacAddr, nilTacAddr);
  AddHandlerInto(code, exception, nullptr);
  return exception;
}

// After the lines both ways run: an exception that came is passed on.
void ClosePassOnHandler(const SemRef& code, TacAddr* exception) {
  TacAddr* done = NewLabel();
  code->AddLine(IfEQI, exception, gIntZero, done);
  AddReraise(code, exception);
  code->AddLine(Unlock, exception, nilTacAddr, nilTacAddr);
  code->AddLine(Label, done, nilTacAddr, nilTacAddr);
}

}  // namespace

SemRef CompileMethodExceptionHandler(const SemRef& finallyBlock) {
  SemRef code = NewStatementCode();
  if (!ENGINE_ASSERT(finallyBlock)) return code;
  // Even an empty block keeps the exception in a variable that the exit
  // code releases: an outer Catch of this routine may take the pass-on.
  TacAddr* exception = OpenPassOnHandler(code);
  if (exception == nullptr) return code;
  AppendIfCode(code, finallyBlock);
  ClosePassOnHandler(code, exception);
  return code;
}

SemRef CompilePassOnHandler(CodeList& lines) {
  SemRef code = NewStatementCode();
  if (lines.Head() == nullptr) {
    AddBarePassOnHandler(code);
    return code;
  }
  TacAddr* exception = OpenPassOnHandler(code);
  if (exception == nullptr) return code;
  code->Code()->Append(lines);
  ClosePassOnHandler(code, exception);
  return code;
}
