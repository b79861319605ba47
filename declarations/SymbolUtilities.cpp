// Scope and variable operations on the compile context's current scope.
#include "declarations/SymbolUtilities.h"

#include "declarations/ClassDeclaration.h"
#include "declarations/ModuleDeclaration.h"
#include "declarations/PropertyDeclaration.h"
#include "declarations/SymbolTable.h"
#include "engine/EngineAssert.h"
#include "frontend/CompileErrorReport.h"
#include "frontend/ParseStart.h"
#include "frontend/Scanner.h"
#include "frontend/ScannerWords.h"
#include "frontend/SrcContext.h"

namespace {

Symbol* FindDeclared(const SemRef& ident) {
  SymbolTable* table = gContext->mSymbols;
  Symbol* symbol = nullptr;
  bool found = gContext->mSymbols->LookupVariable(ident->toString(), &table, &symbol);
  ENGINE_ASSERT(found);
  return found ? symbol : nullptr;
}

constexpr uint8_t kPlainMethods = 1;  // neither setters nor extensions

bool HasMethods(const MethodListRef& methods) { return methods && methods->size() > 0; }

// A class body compiles its members in the class's initialiser scope, the
// routine scope right inside the class's own; the class's routines open
// theirs inside that one.
bool InClassBody(SymbolTable* current) {
  if (!current->IsMethodScope()) return true;
  SymbolTable* enclosing = current->Enclosing();
  return enclosing != nullptr && enclosing->IsClassScope();
}

// Outside routines: a member of the class or module whose body is open.
// hash: the name's CaseBlindHash.
uint8_t MemberConflict(const QUORstring& name, uint32_t hash, SymbolTable* current) {
  BlockStack& blocks = gContext->blocks;
  if (blocks.CurrentClass() != nullptr && InClassBody(current)) {
    ClassDeclaration* owner = static_cast<ClassDeclaration*>(blocks.CurrentClass());
    if (owner->FindEvent(name) != nullptr) return kErrorNameIsEvent;
    if (HasMethods(owner->FindMethods(name, kPlainMethods))) return kErrorNameIsClassMethod;
  }
  if (blocks.CurrentModule() != nullptr && !current->IsMethodScope() && !current->IsClassScope()) {
    ModuleDeclaration* owner = static_cast<ModuleDeclaration*>(blocks.CurrentModule());
    if (HasMethods(owner->FindMethodsInScope(name, hash, kPlainMethods))) return kErrorNameIsModuleMethod;
    if (owner->FindType(name, hash) != nullptr) return kErrorNameIsType;
    if (owner->FindModule(name) != nullptr) return kErrorNameIsModule;
    if (owner->FindConstant(name, hash) != nullptr) return kErrorNameIsConstant;
  }
  return 0;
}

// The error number for a name already taken, or 0. hash: the name's
// CaseBlindHash.
uint8_t NameConflict(const QUORstring& name, uint32_t hash) {
  SymbolTable* current = gContext->mSymbols;
  if (current->StorageHolds(name, hash)) return kErrorDuplicateName;
  if (gContext->blocks.CurrentMethod() == nullptr) return MemberConflict(name, hash, current);
  return current->FindConstant(name) != nullptr ? kErrorNameIsConstant : 0;
}

uint32_t NameHash(const SemRef& ident, const QUORstring& name) {
  return SharedNameHash(ScannedNameFacts(*ident), name);
}

uint8_t NameConflict(const SemRef& ident) {
  QUORstring name = ident->toString();
  return NameConflict(name, NameHash(ident, name));
}

void ReportConflict(uint8_t error, const SemRef& ident) {
  if (error != 0) ReportErrorAt(error, ident->Range());
}

}  // namespace

int32_t PushScope(SymbolTable* table) {
  SrcContext* context = gContext;
  if (!ENGINE_ASSERT(context) || !ENGINE_ASSERT(table)) return 0;
  table->SetEnclosing(context->mSymbols, static_cast<uint32_t>(CurrentLine()));
  context->mSymbols = table;
  return static_cast<int32_t>(context->mAllScopes->Append(table));
}

void PopScope() {
  SrcContext* context = gContext;
  if (!ENGINE_ASSERT(context) || !ENGINE_ASSERT(context->mSymbols)) return;
  SymbolTable* enclosing = context->mSymbols->Close(static_cast<uint32_t>(CurrentLine()));
  if (!ENGINE_ASSERT(enclosing)) return;
  context->mSymbols = enclosing;
}

Symbol* AddVariableSymbol(const SemRef& ident) {
  if (!ENGINE_ASSERT(gContext) || !ENGINE_ASSERT(ident)) return nullptr;
  QUORstring name = ident->toString();
  return gContext->mSymbols->AddSymbol(name, NameHash(ident, name), ident->GetType());
}

// The name and its hash are taken once for the check and the index.
Symbol* DeclareVariableSymbol(const SemRef& ident) {
  if (!ENGINE_ASSERT(gContext) || !ENGINE_ASSERT(ident)) return nullptr;
  QUORstring name = ident->toString();
  uint32_t hash = NameHash(ident, name);
  ReportConflict(NameConflict(name, hash), ident);
  return gContext->mSymbols->AddSymbol(name, hash, ident->GetType());
}

SemRef DeclareVariable(const SemRef& ident) {
  DeclareVariableSymbol(ident);
  return ident;
}

// Resolution searches the scopes of variables first inside routines and
// outside classes; a variable there that a lookup finds is its value.
TacVariable* DeclaredVariableOperand(Symbol* symbol) {
  if (symbol == nullptr || !ENGINE_ASSERT(gContext)) return nullptr;
  BlockStack& blocks = gContext->blocks;
  if (blocks.CurrentMethod() == nullptr && blocks.CurrentClass() != nullptr) return nullptr;
  SymbolTable* current = gContext->mSymbols;
  if (!current->ServesVariables() || !current->FindsFirst(symbol)) return nullptr;
  return &symbol->mVariable;
}

void CheckNameNotInUse(const SemRef& ident) {
  if (!ENGINE_ASSERT(gContext) || !ENGINE_ASSERT(ident)) return;
  ReportConflict(NameConflict(ident), ident);
}

// Members are no symbols of a table: the mark on the member's declaration
// is what finds the name declared before in the same body.
void CheckMemberNameNotInUse(const SemRef& ident, PropertyDeclaration* member) {
  if (!ENGINE_ASSERT(gContext) || !ENGINE_ASSERT(ident)) return;
  bool again = member != nullptr && member->mDeclaredInBody;
  ReportConflict(again ? uint8_t(kErrorDuplicateName) : NameConflict(ident), ident);
  if (member != nullptr) member->mDeclaredInBody = true;
}

SemRef LookupVariableValue(const SemRef& ident) {
  if (!ENGINE_ASSERT(ident) || !ENGINE_ASSERT(gContext) || !ENGINE_ASSERT(gContext->mSymbols)) return SemRef();
  QUORstring name = ident->toString();
  Symbol* symbol = gContext->mSymbols->FindServedVariable(name, CaseBlindHash(name));
  return symbol != nullptr ? NewSemValue(&symbol->mVariable, &ident->Range()) : SemRef();
}

void ClearNeedsInitialization(const SemRef& ident) {
  if (Symbol* symbol = FindDeclared(ident)) symbol->mNeedsInitialization = 0;
}

void ClearNeedsFinalization(const SemRef& ident) {
  if (Symbol* symbol = FindDeclared(ident)) symbol->mNeedsFinalization = 0;
}

SemRef MaterializeExpression(const SemRef& expr, const SemRef& code) {
  if (!ENGINE_ASSERT(expr) || !ENGINE_ASSERT(code)) return expr;
  if (expr->Code() == nullptr) return expr;
  TacAddr* result = expr->GetAddr();
  code->Append(expr);
  if (!ENGINE_ASSERT(result != nilTacAddr && !result->IsConstant())) return expr;
  return NewSemValue(result, &expr->Range());
}
