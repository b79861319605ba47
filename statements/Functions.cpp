// Methods: the header that finds a method's declaration and opens what
// its body needs, the routine built from the whole method, its prologue,
// and the Return statement.
#include "codegen/Intrinsics.h"
#include "declarations/ClassDeclaration.h"
#include "declarations/LabelUtilities.h"
#include "declarations/ModuleDeclaration.h"
#include "declarations/NameMangler.h"
#include "declarations/SymbolList.h"
#include "declarations/SymbolTable.h"
#include "declarations/SymbolUtilities.h"
#include "engine/EngineAssert.h"
#include "frontend/CompileErrorReport.h"
#include "frontend/ParseStart.h"
#include "frontend/Pragmas.h"
#include "frontend/ScannerWords.h"
#include "frontend/SrcContext.h"
#include "frontend/StatementWrappers.h"
#include "semantics/SemanticsEntryPoints.h"
#include "statements/Initialization.h"
#include "statements/StatementCode.h"
#include "statements/StatementsEntryPoints.h"
#include "statements/TailCallPasses.h"

namespace {

constexpr int32_t kObjectHeaderSize = 24;  // object fields start after the header

ClassDeclaration* CurrentClass() { return static_cast<ClassDeclaration*>(gContext->blocks.CurrentClass()); }
MethodDeclaration* CurrentMethod() { return static_cast<MethodDeclaration*>(gContext->blocks.CurrentMethod()); }
ModuleDeclaration* CurrentModule() { return static_cast<ModuleDeclaration*>(gContext->blocks.CurrentModule()); }

// One record of the name for every instance routine.
SemRef SelfIdentifier() {
  static const QUORstring kSelfName("self");
  return NewSemIdentifier(kSelfName);
}

SymbolTable* ScopeNumbered(const SemRef& scope) {
  int32_t number = scope ? scope->GetValue().uSInt32 : 0;
  if (!ENGINE_ASSERT(number > 0) || !ENGINE_ASSERT(static_cast<uint32_t>(number) < gContext->mAllScopes->size())) {
    return nullptr;
  }
  return (*gContext->mAllScopes)[static_cast<uint32_t>(number)];
}

void CheckHandledEvent(const QUORstring& name, const SourceRange& range) {
  ClassDeclaration* owner = CurrentClass();
  if (owner == nullptr) {
    ReportErrorAt(kErrorHandlerOutsideClass, range);
    return;
  }
  bool found = false;
  for (ClassDeclaration* c = owner->GetSuperclass(); c != nullptr && !found; c = c->GetSuperclass()) {
    found = c->FindEvent(name) != nullptr;
    if (c->FindEventHandler(name) != nullptr) break;
  }
  if (!found) ReportErrorAt(kErrorEventNotDeclared, range);
}

// The method's link ID as the header spells it, and the container that
// must hold a method of that ID.
QUORstring HeaderKey(const SemRef& name, const SemRef& alias, const SemRef& parameters, const SemRef& returnType,
                     const SemRef& handles, const SemRef& shared) {
  if (alias) {
    SemRef word = alias->IsList() ? alias->Head() : alias;
    SemRef text = word ? word->Next() : SemRef();
    return text ? text->GetValue().uString : QUORstring();
  }
  QUORstring key = name->toString();
  if (handles) {
    CheckHandledEvent(key, name->Range());
    key = InsertHashMarker(key);
  }
  ClassDeclaration* owner = CurrentClass();
  if (owner != nullptr && !shared) key = AppendParameterTypeCode(key, owner->GetDataType());
  key = MangleMethodHeader(key, parameters, returnType);
  if (owner != nullptr) return JoinQualifiedName(owner->mQualifiedName, key);
  return JoinQualifiedName(CurrentModule()->mQualifiedName, key);
}

MethodDeclaration* FindHeaderMethod(const QUORstring& key) {
  if (ClassDeclaration* owner = CurrentClass()) return owner->FindMethodByLinkID(key);
  ModuleDeclaration* module = CurrentModule();
  return module != nullptr ? module->FindMethodByLinkID(key) : nullptr;
}

void DeclareReturnVariable(MethodDeclaration* method) {
  DataType type = method->mReturnType;
  if (type.GetMainType() == kStructureType) type = type.MakeReference();
  SemRef ret = ReturnVariableName();
  ret->SetType(type);
  AddVariableSymbol(ret);
  ClearNeedsFinalization(ret);
}

// The symbol a parameter's name finds among the variables the routine
// serves; the first of that name in the chain, so also the one declared.
Symbol* ServedParameter(const SemIdentifier& item) {
  return gContext->mSymbols->FindServedVariable(item.mName, SharedNameHash(item.mNameFacts, item.mName));
}

// The symbol of each identifier of the list that names a variable of the
// routine: the parameters in written order, each starting with the value
// its caller passes. The order rules of Extends, Assigns and ParamArray across the
// list are checked on the way.
void CollectParameters(const SemRef& parameters, SymbolList& found) {
  bool assignsSeen = false;
  bool paramArraySeen = false;
  bool modifierJustSeen = false;
  ForEachElement(parameters, [&](const SemRef& item) {
    if (item->mClass != kSemIdentifierTag) return;
    if (Symbol* symbol = ServedParameter(static_cast<const SemIdentifier&>(*item))) {
      if (modifierJustSeen) {
        modifierJustSeen = false;
      } else if (paramArraySeen) {
        ReportErrorAt(kErrorParameterAfterParamArray, item->Range());
      } else if (assignsSeen) {
        ReportErrorAt(kErrorParameterAfterAssigns, item->Range());
      }
      symbol->mNeedsInitialization = 0;
      found.Append(symbol);
    } else if (NameIs(item, "ASSIGNS")) {
      if (assignsSeen) ReportErrorAt(kErrorSecondAssigns, item->Range());
      modifierJustSeen = assignsSeen = true;
    } else if (NameIs(item, "EXTENDS")) {
      if (found.size() > 0) ReportErrorAt(kErrorExtendsNotFirst, item->Range());
    } else if (NameIs(item, "PARAMARRAY")) {
      if (assignsSeen) {
        ReportErrorAt(kErrorParameterAfterAssigns, item->Range());
      } else if (paramArraySeen) {
        ReportErrorAt(kErrorSecondParamArray, item->Range());
      }
      modifierJustSeen = paramArraySeen = true;
    } else {
      ENGINE_ASSERT(NameIs(item, "BYREF") || NameIs(item, "BYVAL") || NameIs(item, "OPTIONAL"));
    }
  });
}

void AddIntrinsicCall(const SemRef& code, int32_t intrinsic) {
  code->AddLine(CallIntrinsic, GetIntrinsic(intrinsic), nilTacAddr, nilTacAddr);
}

// A routine entered with too little stack left raises and leaves at once
// through its exit code, so runaway recursion stops there. Placed after
// every variable the exit code releases is cleared.
void AddStackCheck(const SemRef& code) {
  if (!gContext->mOptions.mStackOverflowChecking) return;
  TacAddr* raised = NewTempOperand(code, DataType(kSInt32Type));
  TacAddr* exitLabel = gContext->mExitLabelStack.Find(kNoLoop, QUORstring());
  if (!ENGINE_ASSERT(raised) || !ENGINE_ASSERT(exitLabel)) return;
  code->AddLine(CallIntrinsic, GetIntrinsic(kIntrinsicRuntimeCheckStack), nilTacAddr, raised);
  code->AddLine(IfNEI, raised, gIntZero, exitLabel);
}

// The release of the method's variables, on the normal way out and on an
// exception's, which it passes on afterwards.
SemRef MethodExitCode(SymbolTable* scope) {
  uint32_t line = static_cast<uint32_t>(CurrentLine());
  CodeList exit;
  FinalizeSymbolTable(scope, exit, line);
  if (gContext->mOptions.mAutoWaitCursorDisabled) {
    exit.AddLine(CallIntrinsic, GetIntrinsic(kIntrinsicEnableAutoWaitCursor), nilTacAddr, nilTacAddr, line);
  }
  SemRef wrapped = CompilePassOnHandler(exit);
  return AddDebuggerHook(wrapped);
}

// What the header opened, when it found no declaration to close it with.
void CloseFailedMethod() {
  gContext->mRoutineReturn = nullptr;
  gContext->mExitLabelStack.Pop();
  PopScope();
  PopOptions();
}

}  // namespace

void DeclareImplicitSelf(const SemRef& shared) {
  ClassDeclaration* owner = CurrentClass();
  if (owner == nullptr || shared) return;
  SemRef self = SelfIdentifier();
  self->SetType(owner->GetDataType());
  AddVariableSymbol(self);
}

SemRef CompileMethodHeader(const SemRef& name, const SemRef& alias, const SemRef& parameters,
                           const SemRef& returnType, const SemRef& handles, const SemRef& shared) {
  if (!ENGINE_ASSERT(name && name->IsIdentifier()) || !ENGINE_ASSERT(CurrentMethod() == nullptr)) return SemRef();
  // Headers and bodies come in pairs, never nested: the body's Returns
  // jump to this label.
  gContext->mRoutineReturn = NewLabel();
  QUORstring key = HeaderKey(name, alias, parameters, returnType, handles, shared);
  MethodDeclaration* method = FindHeaderMethod(key);
  if (method == nullptr) {
    ReportErrorAt(kErrorNotFound, name->Range());
  } else {
    gContext->blocks.Push(method);
    if (method->mReturnType.GetMainType() != kNoType) {
      CheckOverrideReturnTypes(method, name->Range());
      DeclareReturnVariable(method);
    }
    if (method->GetSourceLine() != static_cast<int32_t>(name->Range().startLine)) {
      ReportErrorAt(kErrorSecondDefinition, name->Range());
    }
  }
  ENGINE_ASSERT(gContext->mSymbols->GetName().Compare(name->toString()) == 0);
  gContext->mSymbols->SetName(key);
  PushOptions();
  gContext->mExitLabelStack.Push(returnType ? kFunctionExit : kSubExit, QUORstring());
  return SemRef();
}

namespace {

// The prologue's lines onto code: the parameters taken, the variables
// cleared, the parameters locked or left unreleased.
void AppendMethodPrologue(const SemRef& code, SymbolTable* scope, const SemRef& parameters, const SemRef& body) {
  SymbolList found;
  CollectParameters(parameters, found);
  for (uint32_t i = found.size(); i-- > 0;) code->AddLine(Parameter, nilTacAddr, nilTacAddr, &found[i]->mVariable);
  SemRef returnVar = ReturnVariableValue();
  if (returnVar) {
    SemRef returnName = ReturnVariableName();
    ENGINE_ASSERT(returnVar->IsSymbol());
    DataType type = returnVar->GetType();
    if (type.GetMainType() == kReferenceType && type.GetElementType() == kStructureType) {
      code->AddLine(Parameter, nilTacAddr, nilTacAddr, returnVar->GetAddr());
      ClearNeedsInitialization(returnName);
    } else if (EveryWayOutAssignsReturn(body, returnVar->GetAddr())) {
      ClearNeedsInitialization(returnName);
    }
  }
  InitializeVariables(scope, code);
  if (gContext->mOptions.mLockRefCountedParameters) {
    for (uint32_t i = 0; i < found.size(); ++i) {
      TacAddr* variable = &found[i]->mVariable;
      if (variable->mType.RefCounted()) code->AddLine(Lock, variable, nilTacAddr, nilTacAddr);
    }
  } else {
    ForEachElement(parameters, [](const SemRef& item) {
      if (item->IsIdentifier() && item->GetType().RefCounted()) ClearNeedsFinalization(item);
    });
  }
  if (gContext->mOptions.mAutoWaitCursorDisabled) AddIntrinsicCall(code, kIntrinsicDisableAutoWaitCursor);
}

}  // namespace

SemRef CompileMethodPrologue(const SemRef& scope, const SemRef& parameters, const SemRef& body) {
  SemRef code = NewStatementCode();
  AppendMethodPrologue(code, ScopeNumbered(scope), parameters, body);
  return code;
}

SemRef CompileMethod(const SemRef&, const SemRef& scope, const SemRef& parameters, const SemRef&,
                     const SemRef& body) {
  SemRef routine = NewStatementCode();
  if (!ENGINE_ASSERT(gContext)) return routine;
  MethodDeclaration* method = CurrentMethod();
  if (method == nullptr) {
    CloseFailedMethod();
    return routine;
  }
  SemRef params = parameters;
  SemRef self;
  if (method->HasImplicitSelf()) {
    if (CurrentClass() == nullptr) ReportAssertion("failed assertion: \rinstance methods always live in a class", __FILE__, __LINE__);
    SemRef selfName = SelfIdentifier();
    self = LookupVariableValue(selfName);
    if (ENGINE_ASSERT(self)) {
      selfName->SetType(self->GetType());
      params = AppendToList(selfName, params);
    }
  }
  QUORstring linkID = method->GetLinkID();
  SymbolTable* methodScope = ScopeNumbered(scope);
  if (methodScope != nullptr) methodScope->SetName(linkID);
  routine->AddLine(FunctionEntry, gContext->StringConstant(linkID), scope ? scope->GetAddr() : nilTacAddr,
                   nilTacAddr);
  // The routine and its prologue start under the same range: the prologue
  // goes on the routine's own code.
  AppendMethodPrologue(routine, methodScope, params, body);
  // The exit code follows the prologue, which decides what it releases;
  // its own variables start cleared like the others.
  uint32_t declared = methodScope != nullptr ? methodScope->SymbolCount() : 0;
  SemRef exit = MethodExitCode(methodScope);
  for (uint32_t i = declared; methodScope != nullptr && i < methodScope->SymbolCount(); ++i) {
    InitializeVariable(methodScope->SymbolAt(i), routine);
  }
  if (self) routine->AddLine(SetObjectBase, self->GetAddr(), Int32Constant(kObjectHeaderSize), nilTacAddr);
  AddStackCheck(routine);
  AppendFunctionBody(routine, body, *method, params);
  routine->AddLine(Label, gContext->mExitLabelStack.Pop().mLabel, nilTacAddr, nilTacAddr);
  routine->AddLine(Label, gContext->mRoutineReturn, nilTacAddr, nilTacAddr);
  gContext->mRoutineReturn = nullptr;
  AppendIfCode(routine, exit);
  uint16_t convention = gContext->mOptions.mCallingConvention;
  if (convention != 0) routine->AddLine(SetRoutineOption, gIntZero, Int32Constant(convention), nilTacAddr);
  TacAddr* result = nilTacAddr;
  if (method->mReturnType.GetMainType() != kNoType) {
    SemRef returnVar = ReturnVariableValue();
    if (ENGINE_ASSERT(returnVar)) result = returnVar->GetAddr();
  }
  routine->AddLine(FunctionBody, result, nilTacAddr, nilTacAddr);
  gContext->blocks.Pop(method);
  PopScope();
  PopOptions();
  routine->Temporaries()->Clear();
  return routine;
}

bool BlockIsFunction(const SemRef& code) {
  if (!code || code->mClass != kSemCodeTag) return false;
  const TacLine* first = static_cast<const SemCode&>(*code).mCode.Head();
  return first != nullptr && first->op == FunctionEntry;
}

SemRef CompileReturn(const SemRef& value) {
  SemRef code = NewStatementCode();
  if (!ENGINE_ASSERT(gContext)) return code;
  MethodDeclaration* method = CurrentMethod();
  if (value) {
    SemRef returnVar = ReturnVariableValue();
    if (!returnVar || method == nullptr) {
      ReportErrorAt(kErrorReturnValueInSub, value->Range());
      return code;
    }
    CompileAssignment(returnVar->GetAddr(), value, code);
  } else if (method != nullptr && method->mReturnType.GetMainType() != kNoType) {
    ReportErrorAt(kErrorReturnWithoutValue, code->Range());
    return code;
  }
  code->AddLine(Jump, nilTacAddr, nilTacAddr, ReturnLabel());
  return code;
}
