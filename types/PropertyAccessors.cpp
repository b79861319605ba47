// The Get and Set blocks of a computed property, each compiled as the
// private method that the declaration pass made for it: the header finds
// that method by the signature built here, the end compiles its body.
#include "declarations/NameMangler.h"
#include "declarations/PropertyDeclaration.h"
#include "declarations/SymbolUtilities.h"
#include "engine/EngineAssert.h"
#include "engine/utility.h"
#include "frontend/CompileErrorReport.h"
#include "frontend/ParseStart.h"
#include "frontend/SrcContext.h"
#include "statements/StatementsEntryPoints.h"
#include "types/TypesEntryPoints.h"

namespace {

// What the header and the routine are given, built the same way at both
// ends of the block.
struct AccessorSignature {
  SemRef name;
  SemRef parameters;
  SemRef resultType;
  SemRef sharedMarker;
  bool isGet = false;
};

// A property mined without a type (a head that did not compile, say a
// second one of the same name) is taken as none: its head was reported.
PropertyDeclaration* CurrentProperty() {
  auto* property = static_cast<PropertyDeclaration*>(gContext->blocks.CurrentProperty());
  return property != nullptr && property->mType.GetMainType() != kNoType ? property : nullptr;
}

SemRef TypedIdentifier(const char* name, const DataType& type, const SourceRange& range) {
  SemRef ident = NewSemIdentifierAt(QUORstring(name), range);
  ident->SetType(type);
  return ident;
}

// declare: the opening word declares "__Selector" and "value"; the end
// names the same variables again.
AccessorSignature SignatureOf(const SemRef& word, PropertyDeclaration* property, bool declare) {
  AccessorSignature signature;
  bool isSet = false;
  ClassifyAccessorWord(word, &signature.isGet, &isSet);
  const SourceRange& range = word->Range();
  signature.name = NewSemIdentifierAt(JoinQualifiedName(property->GetName(), word->toString()), range);
  SemRef selector;
  if (gContext->blocks.CurrentClass() != nullptr && !property->mShared) {
    selector = TypedIdentifier("__Selector", DataType(kSInt32Type), range);
    if (declare) DeclareVariable(selector);
  }
  SemRef value;
  if (isSet) {
    value = TypedIdentifier("value", property->mType, range);
    if (declare) DeclareVariable(value);
  }
  signature.parameters = AppendToList(selector, value);
  if (signature.isGet) {
    signature.resultType = NewSemIdentifierAt(TypeToName(property->mType), range);
    signature.resultType->SetType(property->mType);
  }
  if (property->mShared) signature.sharedMarker = NewSemIdentifierAt(QUORstring("SHARED"), range);
  return signature;
}

// Without a property (its head was reported) the header was never
// compiled: only the scope that the grammar opened is left to close.
SemRef CloseAccessorScope() {
  PopScope();
  return NewSemCode(DataType(kNoType));
}

}  // namespace

SemRef BeginPropertyAccessor(const SemRef& word) {
  if (!ENGINE_ASSERT(gContext) || !ENGINE_ASSERT(word)) return SemRef();
  PropertyDeclaration* property = CurrentProperty();
  if (property == nullptr) return SemRef();
  AccessorSignature signature = SignatureOf(word, property, true);
  CompileMethodHeader(signature.name, SemRef(), signature.parameters, signature.resultType, SemRef(),
                      signature.sharedMarker);
  return SemRef();
}

SemRef EndPropertyAccessor(const SemRef& word, const SemRef& endWord, const SemRef& scope, const SemRef& body) {
  if (!ENGINE_ASSERT(gContext)) return SemRef();
  PropertyDeclaration* property = CurrentProperty();
  if (!ENGINE_ASSERT(word) || !ENGINE_ASSERT(endWord) || property == nullptr) return CloseAccessorScope();
  AccessorSignature signature = SignatureOf(word, property, false);
  QUORstring opening = word->toString();
  QUORstring closing = endWord->toString();
  if (CStringCompareNoCase(opening.CString(), closing.CString()) != 0) {
    SimpleVector<QUORstring> arguments;
    arguments.Append(opening);
    arguments.Append(closing);
    ReportErrorWithArgs(kErrorAccessorEndMismatch, endWord->Range(), arguments);
  }
  return CompileMethod(signature.name, scope, signature.parameters, SemRef(), body);
}
