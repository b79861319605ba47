// The block of a computed property: it makes the property's declaration
// current for its accessors, joins the accessors' routines at its end, and
// tells the accessors whether their word is Get or Set.
#include "declarations/ClassDeclaration.h"
#include "declarations/ModuleDeclaration.h"
#include "declarations/PropertyDeclaration.h"
#include "declarations/SymbolUtilities.h"
#include "engine/EngineAssert.h"
#include "engine/utility.h"
#include "frontend/CompileErrorReport.h"
#include "frontend/ParseStart.h"
#include "frontend/SrcContext.h"
#include "types/TypesEntryPoints.h"

namespace {

PropertyDeclaration* FindBlockProperty(const QUORstring& name) {
  if (auto* owner = static_cast<ClassDeclaration*>(gContext->blocks.CurrentClass())) return owner->FindProperty(name);
  auto* module = static_cast<ModuleDeclaration*>(gContext->blocks.CurrentModule());
  return module != nullptr ? module->FindProperty(name) : nullptr;
}

}  // namespace

SemRef BeginProperty(const SemRef& name) {
  if (!ENGINE_ASSERT(name) || !ENGINE_ASSERT(gContext)) return name;
  PropertyDeclaration* property = FindBlockProperty(name->toString());
  CheckMemberNameNotInUse(name, property);
  // Only where the owner's block did not open (a class head already
  // refused): no block opens, and the accessors compile no method.
  if (property == nullptr) {
    ReportErrorAt(kErrorNotFound, name->Range());
    return name;
  }
  gContext->blocks.Push(property);
  return name;
}

SemRef EndProperty(const SemRef&, const SemRef& accessors) {
  SemRef code = NewSemCode(DataType(kNoType));
  if (!ENGINE_ASSERT(gContext)) return code;
  // Properties do not nest, so an open property block is this one.
  if (Declaration* property = gContext->blocks.CurrentProperty()) gContext->blocks.Pop(property);
  ForEachElement(accessors, [&](const SemRef& accessor) {
    if (accessor->Code() != nullptr) code->Append(accessor);
  });
  return code;
}

void ClassifyAccessorWord(const SemRef& word, bool* isGet, bool* isSet) {
  *isGet = *isSet = false;
  if (!ENGINE_ASSERT(word)) return;
  QUORstring text = word->toString();
  if (CStringCompareNoCase(text.CString(), "Get") == 0) {
    *isGet = true;
  } else if (CStringCompareNoCase(text.CString(), "Set") == 0) {
    *isSet = true;
  } else {
    SimpleVector<QUORstring> arguments;
    arguments.Append(text);
    ReportErrorWithArgs(kErrorBadAccessorWord, word->Range(), arguments);
  }
}
