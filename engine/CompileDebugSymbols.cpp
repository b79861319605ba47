// The debugger symbols of a compile's routine scopes.
#include "engine/CompileDebugSymbols.h"

#include "declarations/SymbolTable.h"
#include "declarations/TypeDeclaration.h"
#include "frontend/SrcContext.h"

namespace {

// Turns one symbol into a record for MakeScopeDebugTable, which WriteDebugSymbols calls for each
// method scope. The source name and the operand's own name are both kept.
std::unique_ptr<DebugSymbol> VariableRecord(const Symbol& symbol) {
  std::unique_ptr<DebugSymbol> record = DebugSymbol::New();
  const TacVariable& operand = symbol.mVariable;
  record->mTypeName = DebugTypeName(operand.mType);
  record->mName = symbol.GetName();
  record->mLinkName = operand.GetName();
  record->mStorageClass = operand.mStorageClass;
  record->mOffset = operand.mOffset;
  record->mSize = operand.mType.StorageSize();
  // DebugTypeName drops the reference from the type name, so this flag is what still tells the
  // debugger of it.
  record->mIsReference = operand.mType.GetMainType() == kReferenceType;
  return record;
}

}  // namespace

void WriteDebugSymbols(const QUORstring& unitName, const SrcContext& context, DebuggerSymbols& debug) {
  const OwningVector<SymbolTable>& scopes = *context.mAllScopes;
  for (uint32_t i = 0; i < scopes.size(); ++i) {
    if (!scopes[i]->IsMethodScope()) continue;
    std::unique_ptr<DebugSymbolList> table = MakeScopeDebugTable(unitName, *scopes[i]);
    // The list receives the released pointer; an empty table stays with the unique_ptr and is
    // destroyed at the end of the pass.
    if (table->Count() != 0) debug.scopeSymbols.Append(table.release());
  }
}

std::unique_ptr<DebugSymbolList> MakeScopeDebugTable(const QUORstring& unitName, const SymbolTable& scope) {
  std::unique_ptr<DebugSymbolList> table = DebugSymbolList::NewNamed(scope.GetName());
  // The unit's name is carried in mSuperclassName.
  table->mSuperclassName = unitName;
  table->mStartLine = scope.OpenLine();
  table->mEndLine = scope.CloseLine();
  for (uint32_t i = 0; i < scope.SymbolCount(); ++i) {
    const Symbol& symbol = *scope.SymbolAt(i);
    if (symbol.mShowInDebugger) table->Add(VariableRecord(symbol));
  }
  return table;
}

// Works inward by recursion: a two-dimensional array gives its element's name followed by "(,)",
// and a reference to it gives the same text.
QUORstring DebugTypeName(const DataType& type) {
  switch (type.GetMainType()) {
    case kReferenceType:
      return DebugTypeName(type.GetElementDataType());
    case kArrayType:
      return DebugTypeName(type.GetElementDataType()) + DimensionBrackets(type.GetDimensions());
    // Object types return here, before the declaration lookup, so they never get the qualified
    // name.
    case kObjectType:
      return TypeToName(type);
    default:
      break;
  }
  const Declaration* declaration = type.Declaration();
  // static_cast checks nothing at run time, so the kind must be tested first.
  if (declaration != nullptr && declaration->IsA(Declaration::kType)) {
    return static_cast<const TypeDeclaration*>(declaration)->mQualifiedName;
  }
  return TypeToName(type);
}
