// Type identifiers.
#include "frontend/TypeNames.h"

#include "declarations/ModuleDeclaration.h"
#include "declarations/TypeDeclaration.h"
#include "engine/EngineAssert.h"
#include "frontend/CompileErrorReport.h"
#include "frontend/ParseStart.h"
#include "frontend/Scanner.h"
#include "frontend/ScannerWords.h"
#include "frontend/SrcContext.h"

namespace {

// A name's type: a built-in type's, or a declared type's; an unknown name is
// reported and keeps a type known only by name.
DataType TypeOfName(const QUORstring& name, NameFacts* facts, const SourceRange& range) {
  DataType type = TypeFromName(name, facts);
  if (type.GetMainType() != kNamedType) return type;
  ModuleDeclaration* module = static_cast<ModuleDeclaration*>(gContext->blocks.CurrentModule());
  TypeDeclaration* declaration = module != nullptr ? module->FindType(name) : nullptr;
  if (declaration != nullptr) return declaration->GetDataType();
  ReportErrorAt(kErrorUnknownType, range);
  return type;
}

}  // namespace

// An identifier, the usual type name, is read and typed in place, without
// copies of its name.
SemRef IdentName(const SemRef& ident) {
  if (!ENGINE_ASSERT(ident)) return ident;
  if (ident->mClass == kSemIdentifierTag) {
    auto& identifier = static_cast<SemIdentifier&>(*ident);
    identifier.mType = TypeOfName(identifier.mName, identifier.mNameFacts, identifier.Range());
  } else {
    ident->SetType(TypeOfName(ident->toString(), nullptr, ident->Range()));
  }
  return ident;
}

// A new identifier for each use, so errors reported at the type carry the
// line where this use stands.
SemRef BuiltInTypeKeyword(int32_t token) {
  bool isClass = token == kClassKeyword;
  SemRef keyword = NewSemIdentifier(QUORstring(isClass ? "Class" : "Object"));
  keyword->SetType(DataType(isClass ? kClassType : kObjectType));
  return keyword;
}

SemRef MakeArrayTypeName(const SemRef& element, const SemRef& rank) {
  TacAddr* count = rank->GetAddr();
  if (!ENGINE_ASSERT(count->IsConstant() && count->mType.GetMainType() == kSInt32Type)) return element;
  SemRef array = NewSemIdentifier(element->toString());
  array->SetType(element->GetType().MakeArray(static_cast<uint8_t>(count->GetValue().uSInt32)));
  return array;
}

SemRef CountArrayRank(const SemRef& commas) {
  int32_t rank = 1;
  if (commas && commas->IsList()) {
    for (SemRef comma = commas->Head(); comma; comma = comma->Next()) ++rank;
  } else if (commas) {
    ++rank;
  }
  return NewSemValue(Int32Constant(rank));
}

SemRef KeywordAsIdentifier() {
  ReportError(kErrorReservedWordAsName);
  return NewSemIdentifier(QUORstring("bogus"));
}
