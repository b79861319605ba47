// Variable initialisation and finalisation. A block's variables share the
// storage of twins in the enclosing routine, which the routine already
// zeroed; entering the block again (a loop, Continue, a backward GoTo) must
// not drop a reference they still hold, so a block releases its counted
// variables on entry instead of zeroing them (a release leaves nil).
#include "statements/Initialization.h"

#include "declarations/ClassDeclaration.h"
#include "declarations/PropertyDeclaration.h"
#include "declarations/SymbolTable.h"
#include "engine/EngineAssert.h"
#include "frontend/ParseStart.h"
#include "frontend/SrcContext.h"
#include "semantics/CodeLines.h"

namespace {

// The hidden twin of a variable of a nested block.
bool IsHiddenTwin(const Symbol* symbol) { return !symbol->IsTemporary() && !symbol->mShowInDebugger; }

// A nested block clears its own variables where it starts and each
// statement writes its temporaries' values before reading them; only a
// GoTo to a label enters a block or a loop elsewhere. Without any label in
// the compile a twin's Clear, or one of a temporary written before it is
// read, is overwritten before anything can read it.
bool GoToMayEnter() { return gContext == nullptr || gContext->mLabelNames.Count() != 0; }

// The line that starts a variable of a scope: Unlock, Clear, or Nop for
// none. mayEnter: GoToMayEnter().
inline uint8_t InitializationOf(const Symbol* oneVar, bool sharesStorage, bool mayEnter) {
  if (!oneVar->mNeedsInitialization) return Nop;
  if (sharesStorage && oneVar->mVariable.mType.RefCounted()) return Unlock;
  if (!mayEnter && (oneVar->mWrittenBeforeRead || (sharesStorage && IsHiddenTwin(oneVar)))) return Nop;
  return Clear;
}

// Lines straight onto a list under one source line, for a walk that
// writes where no value of its own stands.
class ListLines {
 public:
  ListLines(CodeList& list, uint32_t line) : mList(list), mLine(line) {}
  void Add(uint8_t op, TacAddr* opA, TacAddr* opB, TacAddr* result) { mList.AddLine(op, opA, opB, result, mLine); }

 private:
  CodeList& mList;
  uint32_t mLine;
};

// Inline: the loops below run it for every symbol of every scope, after
// checking the code once.
template <class Lines>
inline void InitializeInScope(Symbol* oneVar, bool sharesStorage, bool mayEnter, Lines& lines) {
  switch (InitializationOf(oneVar, sharesStorage, mayEnter)) {
    case Unlock:
      lines.Add(Unlock, &oneVar->mVariable, nilTacAddr, nilTacAddr);
      break;
    case Clear:
      lines.Add(Clear, nilTacAddr, nilTacAddr, &oneVar->mVariable);
      break;
    default:
      break;
  }
}

template <class Lines>
inline void ReleaseIfCounted(Symbol* oneSym, Lines& lines) {
  if (oneSym->mVariable.mType.RefCounted()) lines.Add(Unlock, &oneSym->mVariable, nilTacAddr, nilTacAddr);
}

template <class Lines>
inline void FinalizeInScope(Symbol* oneSym, Lines& lines) {
  if (oneSym->mNeedsFinalization) ReleaseIfCounted(oneSym, lines);
}

}  // namespace

void InitializeVariable(Symbol* oneVar, const SemRef& code) {
  if (!ENGINE_ASSERT(oneVar) || !ENGINE_ASSERT(code)) return;
  CodeLines lines(*code);
  InitializeInScope(oneVar, false, GoToMayEnter(), lines);
}

void InitializeVariables(SymbolTable* table, const SemRef& code) {
  if (table == nullptr || !ENGINE_ASSERT(code)) return;
  bool sharesStorage = table->GetStorageScope() != table;
  bool mayEnter = GoToMayEnter();
  CodeLines lines(*code);
  for (Symbol* symbol : table->Symbols()) InitializeInScope(symbol, sharesStorage, mayEnter, lines);
}

// One walk for both ends: the start's lines are made aside, then the
// code's lines are moved in behind them.
void EncloseInScope(SymbolTable* table, CodeList& code, uint32_t startLine, uint32_t endLine) {
  // Many blocks hold no variable and no temporary.
  if (table == nullptr || table->SymbolCount() == 0) return;
  bool sharesStorage = table->GetStorageScope() != table;
  bool mayEnter = GoToMayEnter();
  CodeList start;
  ListLines startLines(start, startLine);
  ListLines endLines(code, endLine);
  for (Symbol* symbol : table->Symbols()) {
    InitializeInScope(symbol, sharesStorage, mayEnter, startLines);
    FinalizeInScope(symbol, endLines);
  }
  if (start.Head() == nullptr) return;
  start.Append(code);
  code.Append(start);
}

void FinalizeSymbol(Symbol* oneSym, const SemRef& code) {
  if (!ENGINE_ASSERT(oneSym) || !ENGINE_ASSERT(code)) return;
  CodeLines lines(*code);
  FinalizeInScope(oneSym, lines);
}

void FinalizeSymbolTable(SymbolTable* table, const SemRef& code) {
  if (table == nullptr || !ENGINE_ASSERT(code)) return;
  CodeLines lines(*code);
  for (Symbol* symbol : table->Symbols()) FinalizeInScope(symbol, lines);
}

void FinalizeSymbolTable(SymbolTable* table, CodeList& list, uint32_t line) {
  if (table == nullptr) return;
  ListLines lines(list, line);
  for (Symbol* symbol : table->Symbols()) FinalizeInScope(symbol, lines);
}

// A release leaves nil, so a static place released twice (a block's and
// its routine's twin) is harmless.
void FinalizeStatics(const OwningVector<SymbolTable>& scopes, const SemRef& code) {
  if (!ENGINE_ASSERT(code)) return;
  CodeLines lines(*code);
  for (uint32_t t = 0; t < scopes.size(); ++t) {
    // A program has a scope per block, and few routines hold Statics.
    if (!scopes[t]->HoldsStatics()) continue;
    for (Symbol* symbol : scopes[t]->Symbols()) {
      if (symbol->mVariable.mStorageClass == kGlobalDataStorage) ReleaseIfCounted(symbol, lines);
    }
  }
}

void FinalizeSymbols(const SymbolList& symbols, CodeList& list, uint32_t line) {
  ListLines lines(list, line);
  for (Symbol* symbol : symbols) FinalizeInScope(symbol, lines);
}

void FinalizeClassFields(ClassDeclaration* classDecl, const SemRef& code) {
  if (!ENGINE_ASSERT(classDecl)) return;
  ClassDeclaration* superclass = classDecl->GetSuperclass();
  uint32_t firstOwn = superclass != nullptr ? superclass->mPropertyCount : 0;
  const LockedList<PropertyDeclaration>& properties = classDecl->Properties();
  for (uint32_t i = 0; i < properties.size(); ++i) {
    PropertyDeclaration* property = properties[i];
    if (static_cast<uint32_t>(property->mPropertyIndex) >= firstOwn && !property->mShared) {
      FinalizeClassField(property, code);
    }
  }
}

void FinalizeClassField(PropertyDeclaration* item, const SemRef& code) {
  if (!ENGINE_ASSERT(item) || !ENGINE_ASSERT(code) || !ENGINE_ASSERT(gContext)) return;
  if (item->mCustomAccessors || !item->mType.RefCounted()) return;
  TacAddr* field = gContext->FieldAddr(item->mType, item->mLinkName, item->mFieldOffset);
  code->AddLine(Unlock, field, nilTacAddr, nilTacAddr);
}
