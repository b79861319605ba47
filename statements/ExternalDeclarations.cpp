// External routines: the Declare statement (its library, link ID, dispatch
// and parameter declarations, and the types a library outside the plug-ins
// cannot take), and the memory access through Ptr values by members named
// after types.
#include <algorithm>
#include <cstring>
#include <string>

#include "declarations/ClassDeclaration.h"
#include "declarations/ModuleDeclaration.h"
#include "declarations/SymbolTable.h"
#include "engine/EngineAssert.h"
#include "engine/utility.h"
#include "frontend/CompileErrorReport.h"
#include "frontend/ParseStart.h"
#include "frontend/SrcContext.h"
#include "frontend/TypeNames.h"
#include "semantics/CompilerServices.h"
#include "semantics/SemanticsEntryPoints.h"
#include "statements/StatementCode.h"
#include "statements/StatementsEntryPoints.h"

namespace {

// Compiles Declare statements into external methods of the current scope, and reads and writes
// through pointers. CompileDeclareAlias pairs the alias word with its text and ResolveLibConstant
// turns a constant's name into a library string, the forms that CompileExternalDeclaration reads.
// That step checks names and types first and adds a method only when one is being compiled.
// CompilePtrAccess works apart from these and emits its load, store or address computation
// directly.
const char kPluginPrefix[] = "plugin:";

bool IsPluginLibrary(const QUORstring& library) {
  size_t prefix = std::strlen(kPluginPrefix);
  // The length is capped so that a short name is not read past its end: "plug" is compared whole
  // and fails, while "Plugin:Tools" is cut to "Plugin:" and matches without regard to case.
  std::string head(library.CString(), std::min<size_t>(library.Length(), prefix));
  return CStringCompareNoCase(head.c_str(), kPluginPrefix) == 0;
}

// One declaration per written parameter, with its role and default.
void AddDeclaredParameters(MethodDeclaration* method, const SemRef& parameters) {
  // Collects what the list says until a name completes the parameter: a role or default belongs to
  // the name that follows it. The loop keeps its own lock on the pending declaration throughout.
  ParameterDeclaration* pending = new ParameterDeclaration;
  pending->Lock();
  ForEachElement(parameters, [&](const SemRef& item) {
    if (item->IsIdentifier()) {
      if (NameIs(item, "ASSIGNS")) {
        pending->mRole = ParameterDeclaration::kAssigns;
      } else if (NameIs(item, "EXTENDS")) {
        // These words need no role here, but they have to be recognized: an identifier missing
        // from this test would be added as a parameter of that name.
        pending->mRole = ParameterDeclaration::kExtends;
      } else if (!NameIs(item, "BYREF") && !NameIs(item, "BYVAL") && !NameIs(item, "PARAMARRAY") &&
                 !NameIs(item, "OPTIONAL")) {
        pending->SetName(item->toString());
        pending->mType = item->GetType();
        method->AddParameter(pending);
        pending->Unlock();
        pending = new ParameterDeclaration;
        pending->Lock();
      }
    } else if (item->IsConstant()) {
      pending->SetDefaultValue(item->GetValue(), item->GetType());
    } else {
      ReportAssertion("failed assertion: \rUnknown SemBase type in CompileExternalDeclaration", __FILE__, __LINE__);
    }
  });
  // The declaration started after the last name never got one of its own and is let go.
  pending->Unlock();
}

// The parameters' formed types, then the result type.
void CheckExternalTypes(const SemRef& parameters, const SemRef& returnType) {
  ForEachElement(parameters, [](const SemRef& item) {
    if (item->IsIdentifier()) CheckExternalType(item->GetType());
  });
  if (returnType) CheckExternalType(returnType->GetType());
}

// Searches from the inside out, so a local constant hides one of the current class, and that one
// hides the module's.
ConstantDeclaration* FindVisibleConstant(const QUORstring& name) {
  if (ConstantDeclaration* local = gContext->mSymbols->FindConstant(name)) return local;
  if (Declaration* owner = gContext->blocks.CurrentClass()) {
    if (ConstantDeclaration* member = static_cast<ClassDeclaration*>(owner)->FindConstant(name)) return member;
  }
  Declaration* module = gContext->blocks.CurrentModule();
  return module != nullptr ? static_cast<ModuleDeclaration*>(module)->FindConstant(name) : nullptr;
}

DataType ResolvedType(const SemRef& name) {
  SemRef typed = IdentName(name);
  ENGINE_ASSERT(typed);
  return typed ? typed->GetType() : DataType(kNoType);
}

// The last argument's value as Int32, extra arguments reported.
TacAddr* OffsetOperand(const SemRef& args, const SemRef& code) {
  // Stays nilTacAddr when no argument is given, which CompilePtrAccess takes as no offset.
  TacAddr* offset = nilTacAddr;
  uint32_t count = 0;
  ForEachElement(args, [&](const SemRef& arg) {
    if (++count > 1) ReportErrorAt(kErrorTooManyArguments, arg->Range());
    SemRef converted = ConvertOperandToType(arg, DataType(kSInt32Type), code);
    if (converted) offset = converted->GetAddr();
  });
  return offset;
}

}  // namespace

SemRef CompileDeclareAlias(const SemRef& keyword, const SemRef& text) {
  if (!keyword) {
    ReportError(kErrorSyntax);
  } else if (!NameIs(keyword, "Alias") && !NameIs(keyword, "Selector")) {
    ReportErrorAt(kErrorSyntax, keyword->Range());
  }
  // The pair is built even after an error, so the parse can go on. The word comes first and the
  // text second, as CompileExternalDeclaration expects.
  return AppendToList(keyword, text);
}

SemRef ResolveLibConstant(const SemRef& library) {
  if (!ENGINE_ASSERT(library) || !ENGINE_ASSERT(gContext) || !ENGINE_ASSERT(gContext->mSymbols)) {
    return NewSemValue(gContext->StringConstant(QUORstring("func")));
  }
  ConstantDeclaration* constant = FindVisibleConstant(library->toString());
  if (constant == nullptr || !(constant->GetType() == DataType(kStringType))) {
    ReportErrorAt(kErrorBadLibrary, library->Range());
    // After the error a String value still goes back, so the caller can read a library text as
    // usual.
    return NewSemValue(gContext->StringConstant(QUORstring("func")));
  }
  return NewSemValue(gContext->Constant(constant->GetValue(), constant->GetType()));
}

void CheckExternalType(const DataType& type) {
  // One reference level is taken off, so a ByRef String is refused just as a String is.
  DataType checked = type.GetMainType() == kReferenceType ? type.GetElementDataType() : type;
  switch (checked.GetMainType()) {
    case kArrayType:
      ReportError(kErrorDeclareArrayType);
      break;
    case kObjectType:
      ReportError(kErrorDeclareObjectType);
      break;
    case kStringType:
      ReportError(kErrorDeclareStringType);
      break;
    default:
      break;
  }
}

SemRef CompileExternalDeclaration(const SemRef& name, const SemRef& library, const SemRef& alias,
                                  const SemRef& parameters, const SemRef& returnType) {
  SemRef empty = NewStatementCode();
  if (!ENGINE_ASSERT(name) || !ENGINE_ASSERT(gContext)) return empty;
  bool selector = false;
  QUORstring linkText;
  if (alias && ENGINE_ASSERT(alias->IsList())) {
    SemRef word = alias->Head();
    selector = NameIs(word, "selector");
    if (word && word->Next()) linkText = word->Next()->GetValue().uString;
  }
  // Without an alias text the routine's own name serves: a Declare named Beep gets the link ID
  // Beep.
  if (linkText.Length() == 0) linkText = name->toString();
  QUORstring libraryText;
  if (library) {
    libraryText = library->GetValue().uString;
  } else {
    // The library text stays empty after this error, which also skips the type checks below, as
    // nothing tells whether a plug-in was meant.
    ReportError(kErrorBadLibrary);
  }
  BlockStack& blocks = gContext->blocks;
  // Only a Declare directly in a class can clash with the class's properties and constants; one
  // inside a method belongs to the method's scope.
  if (blocks.CurrentClass() != nullptr && blocks.CurrentMethod() == nullptr) {
    ClassDeclaration* owner = static_cast<ClassDeclaration*>(blocks.CurrentClass());
    QUORstring text = name->toString();
    if (owner->FindProperty(text) != nullptr || owner->FindConstant(text) != nullptr) {
      ReportErrorAt(kErrorDuplicateName, name->Range());
    }
  }
  if (libraryText.Length() != 0 && !IsPluginLibrary(libraryText)) CheckExternalTypes(parameters, returnType);
  // Outside a method the work ends with the checks above, and no declaration is added from here.
  if (blocks.CurrentMethod() == nullptr) return empty;

  MethodDeclaration* method = new MethodDeclaration;
  method->SetName(name->toString());
  SymbolTable* scope = gContext->mSymbols;
  // The dispatch is a setting of the scope, so it has to be in place before AddMethod.
  if (selector) scope->UseObjCMessageDispatch();
  method->SetID(linkText);
  method->SetLibrary(libraryText);
  method->SetExternal(true);
  if (returnType) method->mReturnType = returnType->GetType();
  AddDeclaredParameters(method, parameters);
  if (selector) method->AddSelectorParameter(linkText);
  scope->AddMethod(method);
  // A routine declared without Soft is loaded by name too, when its call
  // runs: nothing at link time knows the libraries.
  if (method->mDispatch == MethodDeclaration::Normal) method->mDispatch = MethodDeclaration::ExternalLibrary;
  // Puts the scope's setting back; otherwise a selector's dispatch would stay on for methods
  // declared later.
  scope->UseNormalDispatch();
  return empty;
}

// With a value this is a store, without one a read whose result is the returned code's own
// address. Misuse of either form is reported, and code is still built so that compilation can go
// on.
SemRef& CompilePtrAccess(SemRef& result, SemRef base, SemRef ident, SemRef args, SemRef value,
                         uint8_t shouldHaveResult) {
  SourceRange range = MergeSourceRanges(base ? base->Range() : ident->Range(), ident->Range());
  if (value && shouldHaveResult == kRequireFunctionResult) ReportErrorAt(kErrorNoValue, range);
  if (!value && shouldHaveResult == kProhibitFunctionResult) ReportErrorAt(kErrorResultDiscarded, range);
  DataType type = ResolvedType(ident);
  SemRef code;
  if (value) {
    code = NewStatementCode();
  } else {
    // A structure is not loaded: the result is a reference to it, so only its address has to be
    // computed.
    code = NewSemCode(type.GetMainType() == kStructureType ? type.MakeReference() : type);
  }
  if (!ENGINE_ASSERT(base)) return result = code;
  // Conversions append their lines to code, so pointer, offset and stored value are all worked out
  // ahead of the line that uses them.
  SemRef pointer = ConvertOperandToType(base, DataType(kPtrType), code);
  TacAddr* address = pointer ? pointer->GetAddr() : nilTacAddr;
  TacAddr* offset = OffsetOperand(args, code);
  if (value) {
    SemRef stored = ConvertOperandToType(value, type, code);
    code->AddLine(Poke, stored ? stored->GetAddr() : nilTacAddr, offset, address);
  } else if (type.GetMainType() == kStructureType) {
    // With pointer p and offset 8 the reference is p + 8; with no offset there is nothing to add
    // and p is moved as it is.
    code->AddLine(offset == nilTacAddr ? Move : Add, address, offset, code->GetAddr());
  } else {
    code->AddLine(Peek, address, offset, code->GetAddr());
  }
  return result = code;
}
