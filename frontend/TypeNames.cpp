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

SemRef IdentName(const SemRef& ident) {
  if (!ENGINE_ASSERT(ident)) return ident;
  DataType type = TypeFromName(ident->toString(), ScannedNameFacts(*ident));
  if (type.GetMainType() == kNamedType) {
    ModuleDeclaration* module = static_cast<ModuleDeclaration*>(gContext->blocks.CurrentModule());
    TypeDeclaration* declaration = module != nullptr ? module->FindType(ident->toString()) : nullptr;
    if (declaration != nullptr) {
      type = declaration->GetDataType();
    } else {
      ReportErrorAt(kErrorUnknownType, ident->Range());
    }
  }
  ident->SetType(type);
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
