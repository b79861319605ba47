// Plain forms of name resolution and assignment for as long as their own
// compilers are placeholders that report "not yet supported": a name finds
// its variable, an assignment converts and stores. The test binary is
// linked so that these come before the placeholders.
#include "declarations/SymbolTable.h"
#include "frontend/CompileErrorReport.h"
#include "frontend/ParseStart.h"
#include "frontend/SrcContext.h"
#include "semantics/SemanticsEntryPoints.h"

void CompileAssignment(TacAddr* lhs, SemRef rhs, SemRef code) {
  SemRef value = ConvertOperandToType(rhs, lhs->mType, code);
  if (!value || value->GetAddr() == lhs) return;
  if (lhs->mType.RefCounted()) code->AddLine(SwapLocks, value->GetAddr(), lhs, nilTacAddr);
  code->AddLine(Move, value->GetAddr(), nilTacAddr, lhs);
}

SemRef ResolveIdentifier(SemRef ident, SemRef, SemRef value, uint8_t, uint8_t ifFailedErr, bool) {
  SymbolTable* table = gContext->mSymbols;
  Symbol* symbol = nullptr;
  if (!gContext->mSymbols->LookupVariable(ident->toString(), &table, &symbol)) {
    ReportErrorAt(ifFailedErr, ident->Range());
    return NewSemCode(DataType(kNoType));
  }
  if (!value) return NewSemValue(&symbol->mVariable, &ident->Range());
  SemRef code = NewSemCode(DataType(kNoType));
  CompileAssignment(&symbol->mVariable, value, code);
  return code;
}
