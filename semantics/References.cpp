// Reference builders: what a found constant, variable or property becomes
// for the use at hand (a read, an element read, a store). A builder that
// cannot take the use declines with a reason, so the search goes on.
#include <utility>

#include "declarations/ConstantDeclaration.h"
#include "declarations/PropertyDeclaration.h"
#include "declarations/SymbolUtilities.h"
#include "engine/EngineAssert.h"
#include "frontend/CompileErrorReport.h"
#include "frontend/ParseStart.h"
#include "frontend/SrcContext.h"
#include "semantics/CompilerServices.h"
#include "semantics/SemanticsEntryPoints.h"

namespace {

// Turns a constant, variable or property that a search has found into a read, an element read or a
// store. Each builder first checks whether the use fits, then picks the operand, field, global or
// accessor call that holds the value, and ends in a read or a store. An empty handle with a reason
// in ifFailedErr means declined, so another candidate can be tried. An error reported here ends
// the search with a value without a type. A failed assertion also gives an empty handle, but sets
// no reason.
SemRef Decline(uint8_t* ifFailedErr, uint8_t reason) {
  *ifFailedErr = reason;
  return SemRef();
}

SemRef AssignmentCode() { return NewSemCode(DataType(kNoType)); }

// The store of value into target, or into target's element at args.
SemRef Store(const SemRef& target, const SemRef& args, const SemRef& value) {
  // The whole target is written through its operand. With args, the target is an array and the
  // element store is emitted into a new code value.
  if (!args) return CompileStore(target->GetAddr(), value, false);
  SemRef code = AssignmentCode();
  StoreArrayElement(target, args, value, code);
  return code;
}

// Taken by value: a caller done with its reference hands it over. Inline:
// every name read ends here.
[[gnu::always_inline]] inline SemRef ReadOf(SemRef reference, const SemRef& args) {
  return args ? LoadArrayElement(reference, args) : reference;
}

// The operand is made from type, link name and offset, with no object given, so it fits only
// fields of Self. MakeClassPropertyReference checks for Self before coming here.
SemRef FieldValue(PropertyDeclaration* property, const SourceRange* range) {
  return NewSemValue(gContext->FieldAddr(property->mType, property->mLinkName, property->mFieldOffset), range);
}

SemRef GlobalValue(PropertyDeclaration* property, const SourceRange* range) {
  TacVariable* propAddr = gContext->DeclaredGlobalAddr(property);
  if (!ENGINE_ASSERT(propAddr)) return SemRef();
  return NewSemValue(propAddr, range);
}

SemRef Self() {
  SemRef self;
  return ExprSelf(self);
}

// An instance property where the code has no Self; the search ends here.
SemRef NoInstance(const SourceRange& range) {
  // Only the choice of message depends on the open property; both cases are errors.
  bool inProperty = gContext->blocks.CurrentProperty() != nullptr;
  ReportErrorAt(inProperty ? kErrorInstancePropertyInSharedProperty : kErrorInstancePropertyWithoutInstance, range);
  return NewSemCode(DataType(kNoType));
}

}  // namespace

// Empty args never count as misplaced. With args, an array passes, and so does a reference whose
// element type is an array. A String variable used as s(3) gives true, and the builders then
// decline with kErrorNotAnArray.
bool ArgumentsOnNonArray(const SemRef& args, const DataType& type) {
  if (!args) return false;
  if (type.GetMainType() == kArrayType) return false;
  return !(type.GetMainType() == kReferenceType && type.GetElementType() == kArrayType);
}

SemRef MakeConstantReference(const SemRef& ident, ConstantDeclaration* constRef, const SemRef& args,
                             const SemRef& value, uint8_t shouldHaveResult, uint8_t* ifFailedErr) {
  if (!ENGINE_ASSERT(ident) || !ENGINE_ASSERT(constRef) || !ENGINE_ASSERT(ifFailedErr) || !ENGINE_ASSERT(gContext)) {
    return SemRef();
  }
  // The order of these tests decides the reason: a store to a constant with arguments is declined
  // as kErrorNoSetter, not as kErrorTooManyArguments.
  if (value) return Decline(ifFailedErr, kErrorNoSetter);
  if (args) return Decline(ifFailedErr, kErrorTooManyArguments);
  if (shouldHaveResult == kProhibitFunctionResult) return Decline(ifFailedErr, kErrorValueAsStatement);
  TacAddr* val = gContext->Constant(constRef->GetValue(), constRef->GetType());
  if (!ENGINE_ASSERT(val)) return SemRef();
  return NewSemValue(val, &ident->mRange);
}

SemRef MakeVariableReference(TacVariable* variable, const SourceRange& range, const SemRef& args, const SemRef& value,
                             uint8_t shouldHaveResult, uint8_t* ifFailedErr) {
  if (!ENGINE_ASSERT(variable) || !ENGINE_ASSERT(ifFailedErr)) return SemRef();
  if (ArgumentsOnNonArray(args, variable->mType)) return Decline(ifFailedErr, kErrorNotAnArray);
  // A whole variable is stored into through its operand: no value of it is made.
  if (value && !args) return CompileStore(variable, value, false);
  // A store that gets this far has args, so it needs the variable as a value to index. A bare read
  // used as a statement is declined.
  if (!value && shouldHaveResult == kProhibitFunctionResult) return Decline(ifFailedErr, kErrorValueAsStatement);
  SemRef reference = NewSemValue(variable, &range);
  return value ? Store(reference, args, value) : ReadOf(std::move(reference), args);
}

SemRef MakeClassPropertyReference(PropertyDeclaration* propRef, const SourceRange& range, const SemRef& args,
                                  const SemRef& value, uint8_t shouldHaveResult, uint8_t* ifFailedErr) {
  if (!ENGINE_ASSERT(propRef) || !ENGINE_ASSERT(ifFailedErr)) return SemRef();
  if (ArgumentsOnNonArray(args, propRef->mType)) return Decline(ifFailedErr, kErrorNotAnArray);
  bool instance = !propRef->mShared;
  bool accessors = propRef->mCustomAccessors;
  // This comes before the test for Self because declining leaves the search open, while NoInstance
  // reports an error and ends it.
  if (!value && shouldHaveResult == kProhibitFunctionResult) return Decline(ifFailedErr, kErrorValueAsStatement);
  if (instance && !CurrentScopeHasSelf()) return NoInstance(range);
  SemRef target;
  if (instance && !accessors) {
    target = FieldValue(propRef, &range);
  } else if (instance) {
    // Only a store of the whole property goes through the setter.
    if (value && !args) return CallPropertySetter(Self(), propRef, value);
    // An element store also comes here: for p(2) = v the getter runs, and the last line stores v
    // into the array it gave. The setter is not called.
    target = CallPropertyGetter(Self(), propRef);
  } else if (accessors) {
    if (value && !args) return CompileModulePropertySet(propRef, value);
    target = CompileModulePropertyGet(propRef);
  } else {
    target = GlobalValue(propRef, &range);
  }
  // By now target is a field, a global or a getter's result, and all three are indexed alike.
  return value ? Store(target, args, value) : ReadOf(std::move(target), args);
}

SemRef MakeModulePropertyReference(PropertyDeclaration* propRef, const SourceRange& range, const SemRef& args,
                                   const SemRef& value, uint8_t shouldHaveResult, uint8_t* ifFailedErr) {
  if (!ENGINE_ASSERT(propRef) || !ENGINE_ASSERT(ifFailedErr)) return SemRef();
  if (ArgumentsOnNonArray(args, propRef->mType)) return Decline(ifFailedErr, kErrorNotAnArray);
  // Most uses read a plain variable, or store into all of it.
  if (!args && !propRef->mCustomAccessors) {
    // A bare read used as a statement is not answered here; it falls through to the test that
    // declines it.
    if (!value && shouldHaveResult != kProhibitFunctionResult) return GlobalValue(propRef, &range);
    if (value) {
      // The operand is used directly, so no value object is made just to be stored into.
      TacVariable* global = gContext->DeclaredGlobalAddr(propRef);
      return ENGINE_ASSERT(global) ? CompileStore(global, value, false) : SemRef();
    }
  }
  SemRef storage = GlobalValue(propRef, &range);
  if (!storage) return SemRef();
  if (value) {
    if (!propRef->mCustomAccessors) return Store(storage, args, value);
    // An element of an array that a getter gives is stored into that array.
    if (!args) return CompileModulePropertySet(propRef, value);
    return Store(CompileModulePropertyGet(propRef), args, value);
  }
  if (shouldHaveResult == kProhibitFunctionResult) return Decline(ifFailedErr, kErrorValueAsStatement);
  // The element, if args ask for one, is read from the getter's result or from the variable
  // itself.
  return ReadOf(propRef->mCustomAccessors ? CompileModulePropertyGet(propRef) : std::move(storage), args);
}

SemRef MakeExpressionPropertyReference(SemRef expr, PropertyDeclaration* propRef, SemRef args, SemRef value,
                                       uint8_t shouldHaveResult, uint8_t* ifFailedErr) {
  if (!ENGINE_ASSERT(expr) || !ENGINE_ASSERT(propRef) || !ENGINE_ASSERT(ifFailedErr)) return SemRef();
  if (ArgumentsOnNonArray(args, propRef->mType)) return Decline(ifFailedErr, kErrorNotAnArray);
  if (!value && shouldHaveResult == kProhibitFunctionResult) return Decline(ifFailedErr, kErrorValueAsStatement);
  bool instance = !propRef->mShared;
  bool accessors = propRef->mCustomAccessors;
  SemRef refToProperty;
  // A whole store through a setter is settled here, so the code below deals with reads, element
  // stores and stores into plain storage.
  if (value && !args && accessors) {
    SemRef code = AssignmentCode();
    refToProperty = instance ? CallPropertySetter(expr, propRef, value) : CompileModulePropertySet(propRef, value);
    // The call's lines move into code of type kNoType, so the assignment as a whole has no result.
    if (ENGINE_ASSERT(refToProperty->Code())) code->Append(refToProperty);
    return code;
  }
  // A shared property's object expression is not evaluated.
  if (instance) {
    refToProperty = accessors ? CallPropertyGetter(expr, propRef) : LoadPropertyField(expr, propRef);
  } else {
    // With a null range, the value covers the line being read, not the place of the expression.
    refToProperty = accessors ? CompileModulePropertyGet(propRef) : GlobalValue(propRef, nullptr);
  }
  if (!ENGINE_ASSERT(refToProperty)) return SemRef();
  if (!value) return ReadOf(std::move(refToProperty), args);
  SemRef code = AssignmentCode();
  if (args) {
    StoreArrayElement(refToProperty, args, value, code);
  } else {
    // MaterializeExpression is given the code before CompileAssignment, so any lines it adds to
    // reach the target come ahead of the store.
    SemRef target = MaterializeExpression(refToProperty, code);
    CompileAssignment(target->GetAddr(), value, code);
  }
  return code;
}

// The property is tried first, and the constant only if the property is absent, not accessible or
// declines. The last reason written is the one that stands: storing to an inaccessible property
// beside an accessible constant ends as kErrorNoSetter. The reason counts only when the result is
// empty, since a constant that succeeds leaves the property's reason behind.
SemRef MakeQualifiedMemberReference(SemRef ident, PropertyDeclaration* property, bool propertyAccessible,
                                    ConstantDeclaration* constant, bool constantAccessible, SemRef args, SemRef value,
                                    uint8_t shouldHaveResult, uint8_t* ifFailedErr) {
  if (property != nullptr) {
    if (!propertyAccessible) {
      *ifFailedErr = kErrorMemberNotAccessible;
    } else if (SemRef r = MakeModulePropertyReference(property, ident->mRange, args, value, shouldHaveResult,
                                                      ifFailedErr)) {
      return r;
    }
  }
  // Without a constant, the property's reason is kept. If there is no property either, ifFailedErr
  // is left untouched.
  if (constant == nullptr) return SemRef();
  if (constantAccessible) return MakeConstantReference(ident, constant, args, value, shouldHaveResult, ifFailedErr);
  *ifFailedErr = kErrorMemberNotAccessible;
  return SemRef();
}
