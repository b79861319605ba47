// Names written without a base: searched in the open method's scopes, the
// open class, the open module, then as type names, module names and
// UBound. The first builder that accepts the use gives the result; when
// none does, one error is reported at the name.
#include "declarations/ClassDeclaration.h"
#include "declarations/ModuleDeclaration.h"
#include "declarations/SymbolTable.h"
#include "declarations/SymbolUtilities.h"
#include "engine/EngineAssert.h"
#include "engine/utility.h"
#include "frontend/CompileErrorReport.h"
#include "frontend/ParseStart.h"
#include "frontend/ScannerWords.h"
#include "frontend/SrcContext.h"
#include "semantics/ArgumentPairing.h"
#include "semantics/CompilerServices.h"
#include "semantics/SemanticsEntryPoints.h"

namespace {

constexpr uint8_t kPlainCall = 1;
constexpr uint8_t kSetterCall = 3;

bool HasCandidates(const MethodListRef& list) { return list && list->size() > 0; }

// A use that assigns a value calls a setter.
uint8_t CallKindOf(const SemRef& value) { return value ? kSetterCall : kPlainCall; }

// What the name is in one search: who it is, how it is used, why it failed.
// Most names are variables: the argument list a call takes is made only
// when a search first meets routines.
class NameUse {
  // An identifier's own name, else the value's name kept in *own.
  static const QUORstring& NameOf(const SemBase& value, QUORstring* own) {
    if (value.mClass == kSemIdentifierTag) return static_cast<const SemIdentifier&>(value).mName;
    *own = value.toString();
    return *own;
  }

 public:
  NameUse(const SemRef& ident, const SemRef& args, const SemRef& value, uint8_t shouldHaveResult, uint8_t error)
      : ident(ident),
        name(NameOf(*ident, &mOwnName)),
        facts(FactsOfSharedName(ScannedNameFacts(*ident), name)),
        hash(SharedNameHash(facts, name)),
        args(args),
        value(value),
        shouldHaveResult(shouldHaveResult),
        callKind(CallKindOf(value)),
        error(error) {}

  const SemRef& CallArgs() {
    if (!mMadeCallArgs) mCallArgs = CallArguments(args, value), mMadeCallArgs = true;
    return mCallArgs;
  }

  const SemRef& ident;

 private:
  QUORstring mOwnName;  // the name of a value that is no identifier

 public:
  const QUORstring& name;
  NameFacts* facts;  // null for a name the scanner did not share
  uint32_t hash;  // of name, for every table and index searched
  const SemRef& args;
  const SemRef& value;
  uint8_t shouldHaveResult;
  uint8_t callKind;
  uint8_t error;

 private:
  bool mMadeCallArgs = false;
  SemRef mCallArgs;
};

SemRef CallChosen(NameUse& use, const MethodListRef& candidates, const SemRef& base) {
  const SemRef& callArgs = use.CallArgs();
  MethodDeclaration* chosen = ResolveOverload(candidates, base, callArgs, use.shouldHaveResult, &use.error);
  return chosen != nullptr ? BuildCall(chosen, base, callArgs) : SemRef();
}

// A routine reads the same few names again and again: what the lookup of a
// shared name found (a variable, or none) is kept with the name's facts
// until a table gains or loses named variables.
inline Symbol* FindServedVariable(const QUORstring& name, uint32_t hash, NameFacts* facts) {
  const SymbolTable* from = gContext->mSymbols->NamedScope();
  if (facts == nullptr) return from->FindServedVariable(name, hash);
  uint32_t stamp = SymbolTable::NamesStamp();
  if (facts->servedScope != from || facts->servedStamp != stamp) {
    facts->served = from->FindServedVariable(name, hash);
    facts->servedScope = from;
    facts->servedStamp = stamp;
  }
  return facts->served;
}

// Parameters, locals and Declare routines of the open method; top-level
// code keeps its block-scoped variables the same way.
SemRef SearchMethodScope(NameUse& use) {
  if (Symbol* symbol = FindServedVariable(use.name, use.hash, use.facts)) {
    SemRef r = MakeVariableReference(&symbol->mVariable, use.ident->mRange, use.args, use.value, use.shouldHaveResult,
                                     &use.error);
    if (r) return r;
  }
  if (ConstantDeclaration* constant = gContext->mSymbols->FindConstant(use.name)) {
    if (SemRef r = MakeConstantReference(use.ident, constant, use.args, use.value, use.shouldHaveResult, &use.error)) {
      return r;
    }
  }
  MethodListRef routines = gContext->mSymbols->FindMethods(use.name, use.callKind);
  if (!HasCandidates(routines)) return SemRef();
  if (SemRef r = CallChosen(use, routines, SemRef())) return r;
  use.error = kErrorArgumentMismatch;
  return SemRef();
}

using PropertyBuilder = SemRef (*)(PropertyDeclaration* propRef, const SourceRange& range, const SemRef& args,
                                   const SemRef& value, uint8_t shouldHaveResult, uint8_t* ifFailedErr);

PropertyDeclaration* FindPropertyOf(const ClassDeclaration* open, const NameUse& use) {
  return open->FindProperty(use.name);
}

// The search behind FindModuleProperty, which keeps a module variable it
// finds with the name's facts.
[[gnu::noinline]] PropertyDeclaration* SearchModuleProperty(const ModuleDeclaration* module, const QUORstring& name,
                                                            uint32_t hash, NameFacts* facts) {
  if (facts == nullptr) return module->FindProperty(name, hash);
  PropertyDeclaration* own = module->FindOwnProperty(name, hash);
  if (own == nullptr) return module->FindProperty(name, hash);
  facts->propertyModule = module;
  facts->propertyCompile = gContext->mCompileNumber;
  facts->propertyCount = module->Properties().size();
  facts->property = own;
  return own;
}

// Most names a module's code reads are its own variables, read again and
// again: the one found last is kept with the name's facts. Inline: the
// check is a few compares.
inline PropertyDeclaration* FindModuleProperty(const ModuleDeclaration* module, const QUORstring& name, uint32_t hash,
                                               NameFacts* facts) {
  if (facts != nullptr && facts->propertyModule == module && facts->propertyCompile == gContext->mCompileNumber &&
      facts->propertyCount == module->Properties().size()) {
    return facts->property;
  }
  return SearchModuleProperty(module, name, hash, facts);
}

PropertyDeclaration* FindPropertyOf(const ModuleDeclaration* module, const NameUse& use) {
  return FindModuleProperty(module, use.name, use.hash, use.facts);
}

// A class's or module's property, else its constant, when the builder takes
// the use; the constant is looked for only once no property took it.
template <class Scope>
SemRef PropertyOrConstant(NameUse& use, const Scope* scope, PropertyBuilder build) {
  if (PropertyDeclaration* property = FindPropertyOf(scope, use)) {
    if (SemRef r = build(property, use.ident->mRange, use.args, use.value, use.shouldHaveResult, &use.error)) return r;
  }
  ConstantDeclaration* constant = scope->FindConstant(use.name);
  if (constant == nullptr) return SemRef();
  return MakeConstantReference(use.ident, constant, use.args, use.value, use.shouldHaveResult, &use.error);
}

SemRef SearchClass(NameUse& use, ClassDeclaration* open) {
  SemRef member = PropertyOrConstant(use, open, MakeClassPropertyReference);
  if (member) return member;
  MethodListRef candidates = open->FindMethods(use.name, use.callKind);
  if (!use.value) {
    if (MethodDeclaration* event = open->FindEvent(use.name)) {
      if (!candidates) candidates = MethodListRef(new MethodList);
      candidates->Append(event);
    }
  }
  if (!HasCandidates(candidates)) return SemRef();
  SemRef base;
  if (CurrentScopeHasSelf()) ExprSelf(base);
  return CallChosen(use, candidates, base);
}

SemRef SearchModule(NameUse& use, ModuleDeclaration* module) {
  SemRef member = PropertyOrConstant(use, module, MakeModulePropertyReference);
  if (member) return member;
  MethodListRef candidates = module->FindMethodsInScope(use.name, use.callKind);
  return HasCandidates(candidates) ? CallChosen(use, candidates, SemRef()) : SemRef();
}

DataType NamedType(const QUORstring& name, NameFacts* facts, ModuleDeclaration* module) {
  DataType type = TypeFromName(name, facts);
  if (type.GetMainType() != kNamedType) return type;
  TypeDeclaration* declared = module != nullptr ? module->FindType(name) : nullptr;
  return declared != nullptr ? declared->GetDataType() : DataType(kNoType);
}

// A type name, a module name or UBound; the name itself stands for a type
// or module that a member access follows.
SemRef SearchNames(NameUse& use, ModuleDeclaration* module, bool callOnly) {
  bool statement = use.shouldHaveResult == kProhibitFunctionResult;
  DataType type = NamedType(use.name, use.facts, module);
  if (type.GetMainType() != kNoType) {
    if (use.args && !statement) {
      SemRef cast;
      SemRef argument = use.args;
      return ExprCast(cast, use.ident, type, argument);
    }
    if (statement) {
      use.error = kErrorResultDiscarded;
    } else if (callOnly) {
      use.error = kErrorTypeAsAssignmentTarget;
    } else {
      return use.ident;
    }
  }
  if (module != nullptr && module->FindModule(use.name) != nullptr) {
    if (use.args) {
      use.error = kErrorTooManyArguments;
    } else if (statement) {
      use.error = kErrorResultDiscarded;
    } else if (callOnly) {
      use.error = kErrorTypeAsAssignmentTarget;
    } else {
      return use.ident;
    }
  }
  if (CStringCompareNoCase(use.name.CString(), "UBound") == 0) return CompileArrayUBound(use.args);
  if (callOnly) use.error = kErrorTypeAsAssignmentTarget;
  return SemRef();
}

// Most names are a variable of the open routine or block, or of the open
// module, read or assigned whole by a name the scanner shared: found where
// the search below would find it, without its bookkeeping, and built by
// builders that take every such use. Null leaves the use to the search.
SemRef PlainVariableUse(const SemRef& ident, const SemRef& value, bool handedOver, uint8_t shouldHaveResult) {
  if (ident->mClass != kSemIdentifierTag || (!value && shouldHaveResult == kProhibitFunctionResult)) return SemRef();
  const auto& identifier = static_cast<const SemIdentifier&>(*ident);
  const QUORstring& name = identifier.mName;
  NameFacts* facts = FactsOfSharedName(identifier.mNameFacts, name);
  if (facts == nullptr) return SemRef();
  uint32_t hash = SharedNameHash(facts, name);
  BlockStack& blocks = gContext->blocks;
  SymbolTable* symbols = gContext->mSymbols;
  bool inClass = blocks.CurrentClass() != nullptr;
  if (blocks.CurrentMethod() != nullptr || !inClass) {
    if (Symbol* symbol = FindServedVariable(name, hash, facts)) {
      if (value) return CompileStore(&symbol->mVariable, value, handedOver);
      return NewSemValue(&symbol->mVariable, &identifier.mRange);
    }
    if (symbols->FindConstant(name) != nullptr || HasCandidates(symbols->FindMethods(name, CallKindOf(value)))) {
      return SemRef();
    }
  }
  auto* module = static_cast<ModuleDeclaration*>(blocks.CurrentModule());
  if (inClass || module == nullptr) return SemRef();
  PropertyDeclaration* property = FindModuleProperty(module, name, hash, facts);
  if (property == nullptr) return SemRef();
  if (!property->mCustomAccessors) {
    TacVariable* global = gContext->DeclaredGlobalAddr(property);
    if (global == nullptr) return SemRef();
    return value ? CompileStore(global, value, handedOver) : NewSemValue(global, &identifier.mRange);
  }
  uint8_t error = kErrorNotFound;
  return MakeModulePropertyReference(property, identifier.mRange, SemRef(), value, shouldHaveResult, &error);
}

SemRef Placeholder(uint8_t shouldHaveResult) {
  return NewSemCode(DataType(shouldHaveResult == kRequireFunctionResult ? kSInt32Type : kNoType));
}

}  // namespace

bool CurrentScopeHasSelf() {
  Declaration* method = gContext->blocks.CurrentMethod();
  if (method != nullptr) return static_cast<MethodDeclaration*>(method)->HasImplicitSelf();
  auto* property = static_cast<PropertyDeclaration*>(gContext->blocks.CurrentProperty());
  return !(gContext->blocks.CurrentClass() != nullptr && property != nullptr && property->mShared);
}

namespace {

// The whole search, in a function of its own: the frame its bookkeeping
// needs is not set up for the plain uses that most names are.
[[gnu::noinline]] SemRef SearchScopes(const SemRef& ident, const SemRef& args, const SemRef& value,
                                      uint8_t shouldHaveResult, uint8_t ifFailedErr, bool callOnly) {
  NameUse use(ident, args, value, shouldHaveResult, ifFailedErr);
  BlockStack& blocks = gContext->blocks;
  auto* open = static_cast<ClassDeclaration*>(blocks.CurrentClass());
  auto* module = static_cast<ModuleDeclaration*>(blocks.CurrentModule());
  if (blocks.CurrentMethod() != nullptr || open == nullptr) {
    if (SemRef r = SearchMethodScope(use)) return r;
  }
  if (open != nullptr) {
    if (SemRef r = SearchClass(use, open)) return r;
  }
  if (module != nullptr) {
    if (SemRef r = SearchModule(use, module)) return r;
  }
  if (!value) {
    if (SemRef r = SearchNames(use, module, callOnly)) return r;
  }
  ReportErrorAt(use.error, ident->mRange);
  return Placeholder(shouldHaveResult);
}

SemRef ResolveUse(const SemRef& ident, const SemRef& args, const SemRef& value, bool handedOver,
                  uint8_t shouldHaveResult, uint8_t ifFailedErr, bool callOnly) {
  if (!ENGINE_ASSERT(gContext) || !ENGINE_ASSERT(gContext->mSymbols) || !ENGINE_ASSERT(ident)) return SemRef();
  ENGINE_ASSERT(!value || kProhibitFunctionResult == shouldHaveResult);
  if (!args) {
    if (SemRef r = PlainVariableUse(ident, value, handedOver, shouldHaveResult)) return r;
  }
  return SearchScopes(ident, args, value, shouldHaveResult, ifFailedErr, callOnly);
}

}  // namespace

SemRef ResolveIdentifier(const SemRef& ident, const SemRef& args, const SemRef& value, uint8_t shouldHaveResult,
                         uint8_t ifFailedErr, bool callOnly) {
  return ResolveUse(ident, args, value, false, shouldHaveResult, ifFailedErr, callOnly);
}

SemRef ResolveIdentifier(const SemRef& ident, const SemRef& args, SemRef&& value, uint8_t shouldHaveResult,
                         uint8_t ifFailedErr, bool callOnly) {
  return ResolveUse(ident, args, value, true, shouldHaveResult, ifFailedErr, callOnly);
}
