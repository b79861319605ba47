// Debugger hooks, temporaries' release and scoped blocks.
#include "frontend/StatementWrappers.h"

#include "codegen/Intrinsics.h"
#include "declarations/SymbolUtilities.h"
#include "frontend/ParseStart.h"
#include "frontend/Scanner.h"
#include "frontend/SrcContext.h"
#include "statements/Initialization.h"
#include "statements/StatementsEntryPoints.h"

SemRef PrependDebuggerHook(SemRef& statement) {
  // Every statement has a value once its compiler exists; until then the
  // hook stands for the line being read.
  uint32_t line = statement ? statement->Range().startLine : static_cast<uint32_t>(CurrentLine());
  SemRef hook = NewSemCode(DataType(kNoType));
  TacLine call{CallIntrinsic, GetIntrinsic(kIntrinsicDebuggerHook), nilTacAddr, nilTacAddr, line, nullptr};
  hook->Code()->AddLineCopy(call);
  statement = AppendCode(hook, statement);
  return statement;
}

// The releases go on the statement's own code, under the range a value of
// the line being read would give them together. Only code holds
// temporaries: its class tag says so without a call.
SemRef ReleaseTemporaries(const SemRef& statement) {
  if (!statement || statement->mClass != kSemCodeTag) return statement;
  SemCode& code = static_cast<SemCode&>(*statement);
  if (code.mTemporaries.size() == 0) return statement;
  code.mRange = MergeSourceRanges(code.mRange, LineRange(static_cast<uint32_t>(CurrentLine())));
  FinalizeSymbols(code.mTemporaries, code.mCode, code.mRange.startLine);
  code.mTemporaries.Clear();
  return statement;
}

namespace {

// Code with no result, told by its class tag and fields without a call.
bool IsCodeWithoutResult(const SemRef& value) {
  if (!value || value->mClass != kSemCodeTag) return false;
  const SemCode& code = static_cast<const SemCode&>(*value);
  return code.mResultOperand == nullptr && (!code.mResult || code.mResult->GetAddr() == nilTacAddr);
}

}  // namespace

// The block's variables' initialisation, then its statements, then the
// release of its variables, under a range that takes in the line being
// read. Statements that hold no result take the range and the lines
// themselves: a new value would only receive their lines.
SemRef CompileScopedBlock(const SemRef& statements) {
  SymbolTable* scope = gContext->mSymbols;
  uint32_t line = static_cast<uint32_t>(CurrentLine());
  SemRef block = statements;
  if (IsCodeWithoutResult(statements)) {
    SemCode& code = static_cast<SemCode&>(*statements);
    code.mRange = MergeSourceRanges(code.mRange, LineRange(line));
    EncloseInScope(scope, code.mCode, line, code.mRange.startLine);
  } else {
    block = NewSemCode(DataType(kNoType));
    InitializeVariables(scope, block);
    if (statements && statements->Code() != nullptr) block->Append(statements);
    FinalizeSymbolTable(scope, block);
  }
  PopScope();
  return block;
}
