// Members of object expressions: the static type's methods, properties,
// class constants and catch-all "Operator_Lookup", each tested for access,
// then extension methods. The object is checked for nil before anything.
#include "declarations/ClassDeclaration.h"
#include "declarations/InterfaceDeclaration.h"
#include "engine/EngineAssert.h"
#include "frontend/CompileErrorReport.h"
#include "frontend/ParseStart.h"
#include "frontend/SrcContext.h"
#include "semantics/ArgumentPairing.h"
#include "semantics/CompilerServices.h"
#include "semantics/SemanticsEntryPoints.h"

namespace {

// Turns a member access on an object into code by trying one kind of member after another and
// stopping at the first attempt that gives a non-empty result. Methods come first; a class then
// offers its properties and constants, and Operator_Lookup follows for classes and interfaces. One
// error number is handed by address to the attempts, so a later failure may overwrite an earlier
// one. When nothing matched, ResolveMember receives the last number together with the nil-checked
// object.
constexpr uint8_t kPlainCall = 1;
constexpr uint8_t kSetterCall = 3;
const char kOperatorLookupName[] = "Operator_Lookup";

// The class or interface whose members the object offers.
struct ObjectType {
  // Both pointers stay null for a type without a declaration, or with one of another kind; the
  // searches are then skipped.
  ClassDeclaration* asClass = nullptr;
  InterfaceDeclaration* asInterface = nullptr;
};

ObjectType TypeOf(const SemRef& expr) {
  ObjectType type;
  // A reference carries the declaration on its element type.
  Declaration* decl = expr->GetType().GetMainType() == kReferenceType ? expr->GetType().GetElementDataType().Declaration()
                                                                       : expr->GetType().Declaration();
  if (decl == nullptr) return type;
  if (decl->IsA(Declaration::kClass)) type.asClass = static_cast<ClassDeclaration*>(decl);
  if (decl->IsA(Declaration::kInterface)) type.asInterface = static_cast<InterfaceDeclaration*>(decl);
  return type;
}

MethodListRef MethodsNamed(const ObjectType& type, const QUORstring& name, uint8_t callKind) {
  if (type.asClass != nullptr) return type.asClass->FindMethods(name, callKind);
  // The qualified name picks MethodContainer's own search, whatever InterfaceDeclaration may
  // declare under that name.
  if (type.asInterface != nullptr) return type.asInterface->MethodContainer::FindMethods(name, callKind);
  return MethodListRef();
}

// The call of the chosen method when it is accessible; 54 otherwise.
SemRef CallAccessible(const ObjectType& type, const MethodListRef& candidates, const SemRef& expr,
                      const SemRef& callArgs, uint8_t shouldHaveResult, uint8_t* error) {
  if (!candidates || candidates->size() == 0) return SemRef();
  MethodDeclaration* chosen = ResolveOverload(candidates, expr, callArgs, shouldHaveResult, error);
  if (chosen == nullptr) return SemRef();
  // Access is tested after the overload is chosen, so an inaccessible method can win and is then
  // refused rather than replaced by an accessible one. Interface methods are not tested.
  if (type.asClass != nullptr && !IsMethodAccessible(type.asClass, chosen)) {
    *error = kErrorMethodNotAccessible;
    return SemRef();
  }
  return BuildCall(chosen, expr, callArgs);
}

}  // namespace

SemRef& ResolveInstanceMember(SemRef& result, SemRef expr, SemRef ident, SemRef args, SemRef value,
                              uint8_t shouldHaveResult) {
  if (!ENGINE_ASSERT(expr) || !ENGINE_ASSERT(ident)) return result = NewSemCode(DataType(kNoType));
  uint8_t error = kErrorNotFound;
  ObjectType type = TypeOf(expr);
  // The checked expression replaces the plain one here, so the members tried below and the final
  // fallback share it.
  expr = EmitNilObjectCheck(expr);
  QUORstring name = ident->toString();
  uint8_t callKind = value ? kSetterCall : kPlainCall;
  if (type.asClass != nullptr || type.asInterface != nullptr) {
    SemRef callArgs = CallArguments(args, value);
    if ((result = CallAccessible(type, MethodsNamed(type, name, callKind), expr, callArgs, shouldHaveResult, &error))) {
      return result;
    }
    if (type.asClass != nullptr) {
      if (PropertyDeclaration* property = type.asClass->FindProperty(name)) {
        // An inaccessible property only sets the number: a constant, Operator_Lookup or the
        // fallback may still take the name.
        if (!IsPropertyAccessible(type.asClass, property)) {
          error = kErrorMemberNotAccessible;
        } else if ((result = MakeExpressionPropertyReference(expr, property, args, value, shouldHaveResult, &error))) {
          return result;
        }
      }
      if (ConstantDeclaration* constant = type.asClass->FindConstant(name)) {
        if (!IsConstantAccessible(type.asClass, constant)) {
          error = kErrorMemberNotAccessible;
        } else if ((result = MakeConstantReference(ident, constant, args, value, shouldHaveResult, &error))) {
          return result;
        }
      }
    }
    MethodListRef lookup = MethodsNamed(type, QUORstring(kOperatorLookupName), callKind);
    if (lookup && lookup->size() > 0) {
      SemRef memberName = NewSemValue(gContext->StringConstant(name));
      // The member's name goes in front of the arguments: for obj.Foo(1) the list begins with the
      // string "Foo", and the 1 follows.
      SemRef lookupArgs = AppendToList(NewSemList(memberName), CallArguments(args, value));
      if ((result = CallAccessible(type, lookup, expr, lookupArgs, shouldHaveResult, &error))) return result;
    }
  }
  return ResolveMember(result, expr, ident, args, value, shouldHaveResult, error);
}
