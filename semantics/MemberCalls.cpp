// Member access and member calls: a name after a base and a point goes to
// the handler for the kind of base (an object, a structure, a Class value,
// a colour, a Variant, an array, a pointer, a type or module name), with
// the extension methods as the last resort.
#include "declarations/ModuleDeclaration.h"
#include "declarations/TypeDeclaration.h"
#include "engine/EngineAssert.h"
#include "engine/utility.h"
#include "frontend/CompileErrorReport.h"
#include "frontend/ParseStart.h"
#include "frontend/SrcContext.h"
#include "semantics/CompilerServices.h"
#include "semantics/SemanticsEntryPoints.h"

namespace {

// Chooses the handler for a member access by what stands before the point. A base that is a bare
// identifier is looked up as a type, then as a module, then as Variant; any other base is judged
// by its type, with a reference looked through. Colours, arrays and pointers are handled here in a
// second step: a name or use they do not accept goes on to ResolveMember with an error number that
// tells why. Each handler fills the caller's result and returns it, so the calls chain without
// copies.
DataType ThroughReference(const DataType& type) {
  return type.GetMainType() == kReferenceType ? type.GetElementDataType() : type;
}

// Null when no module is open, which the callers test before searching it.
ModuleDeclaration* CurrentModule() { return static_cast<ModuleDeclaration*>(gContext->blocks.CurrentModule()); }

// The type a name denotes, looked up without a report; kNoType for none.
DataType TypeNamed(const QUORstring& name) {
  DataType type = DataType::FromName(name);
  // An answer other than kNamedType is final, so such a name wins over a type that the module
  // declares. Only kNamedType leads to the module's types.
  if (type.GetMainType() != kNamedType) return type;
  TypeDeclaration* declared = CurrentModule() != nullptr ? CurrentModule()->FindType(name) : nullptr;
  return declared != nullptr ? declared->GetDataType() : DataType(kNoType);
}

// A type hides a module of the same name, and either hides the built-in Variant. Declared types
// that are not classes, interfaces, enums or structures have no handler of their own and go
// straight to ResolveMember.
SemRef& MemberOfTypeName(SemRef& result, SemRef base, SemRef ident, SemRef args, SemRef value,
                         uint8_t shouldHaveResult) {
  QUORstring name = base->toString();
  ModuleDeclaration* module = CurrentModule();
  if (TypeDeclaration* type = module != nullptr ? module->FindType(name) : nullptr) {
    // The handlers receive the identifier already carrying the type that it names.
    base->SetType(type->GetDataType());
    if (type->IsA(Declaration::kClass) || type->IsA(Declaration::kInterface)) {
      return ResolveClassNameMember(result, base, ident, args, value, shouldHaveResult);
    }
    if (type->IsA(Declaration::kEnum)) return ResolveEnumMember(result, base, ident, args, value, shouldHaveResult);
    if (type->IsA(Declaration::kStructure)) {
      return ResolveStructureTypeMember(result, base, ident, args, value, shouldHaveResult);
    }
    return ResolveMember(result, base, ident, args, value, shouldHaveResult, kErrorNotFound);
  }
  if (module != nullptr && module->FindModule(name) != nullptr) {
    return ResolveModuleMember(result, base, ident, args, value, shouldHaveResult);
  }
  if (DataType::FromName(name).GetMainType() == kVariantType) {
    return ResolveVariantTypeMember(result, base, ident, args, value, shouldHaveResult);
  }
  // Two reports with different ranges: for an unknown Foo in Foo.Bar the first covers Foo, the
  // second Foo.Bar.
  ReportErrorAt(kErrorNotFound, base->mRange);
  ReportErrorAt(kErrorNotFound, MergeSourceRanges(base->mRange, ident->mRange));
  return result = NewSemCode(DataType(kNoType));
}

}  // namespace

SemRef& ResolveMemberCall(SemRef& result, SemRef base, SemRef ident, SemRef args, SemRef value,
                          uint8_t shouldHaveResult) {
  if (!ENGINE_ASSERT(base) || !ENGINE_ASSERT(ident)) return result = NewSemCode(DataType(kNoType));
  // An assignment yields nothing, so a value must come with kProhibitFunctionResult. The outcome
  // of this check is not used: compilation goes on either way.
  ENGINE_ASSERT(!value || kProhibitFunctionResult == shouldHaveResult);
  // Tested before the type switch because an identifier here is a name still to be looked up, not
  // a value whose type could select a handler.
  if (base->IsIdentifier()) {
    if (!ENGINE_ASSERT(gContext)) return result = NewSemCode(DataType(kNoType));
    return MemberOfTypeName(result, base, ident, args, value, shouldHaveResult);
  }
  switch (ThroughReference(base->GetType()).GetMainType()) {
    case kColorType:
    case kVariantType:
    case kArrayType:
    case kPtrType:
      return ResolveBuiltInTypeMember(result, base, ident, args, value, shouldHaveResult);
    case kObjectType:
      return ResolveInstanceMember(result, base, ident, args, value, shouldHaveResult);
    case kStructureType:
      return ResolveStructureMember(result, base, ident, args, value, shouldHaveResult);
    case kClassType:
      return ResolveClassValueMember(result, base, ident, args, value, shouldHaveResult);
    // Types without members of their own, such as integers, are left to ResolveMember.
    default:
      return ResolveMember(result, base, ident, args, value, shouldHaveResult, kErrorNotFound);
  }
}

SemRef& ResolveBuiltInTypeMember(SemRef& result, SemRef expr, SemRef ident, SemRef args, SemRef value,
                                 uint8_t shouldHaveResult) {
  if (!ENGINE_ASSERT(expr) || !ENGINE_ASSERT(ident)) return result = NewSemCode(DataType(kNoType));
  uint8_t error = kErrorNotFound;
  DataType type = ThroughReference(expr->GetType());
  QUORstring name = ident->toString();
  switch (type.GetMainType()) {
    case kColorType:
      if (IsColorMemberName(name)) {
        // Colour members take no arguments and cannot be assigned. Arguments are tested first, so
        // when both are present the number passed on is kErrorTooManyArguments.
        if (args) {
          error = kErrorTooManyArguments;
        } else if (value) {
          error = kErrorNoSetter;
        } else {
          return result = CompileColorMember(expr, ident);
        }
      }
      break;
    case kVariantType:
      // Unlike the other kinds, a Variant never reaches the ResolveMember call below.
      return ResolveVariantMember(result, expr, ident, args, value, shouldHaveResult);
    case kArrayType:
      if (IsArrayMethodName(name)) {
        // On an array with two dimensions only Shuffle, in any letter case, passes this test;
        // another array method's name sets kErrorArrayOfArrays. The comparison gives 0 for equal
        // names.
        if (type.GetDimensions() != 1 && CStringCompareNoCase(name.CString(), "Shuffle") != 0) {
          error = kErrorArrayOfArrays;
        } else if (value) {
          error = kErrorNotFound;
        } else {
          return CompileArrayMethod(result, expr, ident, args, shouldHaveResult);
        }
      }
      break;
    case kPtrType: {
      // A name that is no type is no accessor; extension methods may still
      // take it, and only their failure is reported.
      DataType accessed = TypeNamed(name);
      // Reference-counted types are not accepted as accessors, except external strings, which pass
      // whether counted or not.
      if (accessed.GetMainType() != kNoType && (accessed.IsExternalString() || !accessed.RefCounted())) {
        // The accessed type travels to CompilePtrAccess on the identifier itself.
        ident->SetType(accessed);
        return CompilePtrAccess(result, expr, ident, args, value, shouldHaveResult);
      }
      break;
    }
    default:
      break;
  }
  return ResolveMember(result, expr, ident, args, value, shouldHaveResult, error);
}
