// The miner's reader of computed properties: the property and its Get and
// Set accessor methods, which join the owner's methods at once.
#include <cstring>

#include "declarations/ClassDeclaration.h"
#include "declarations/ModuleDeclaration.h"
#include "declarations/NameMangler.h"
#include "declarations/PropertyDeclaration.h"
#include "engine/EngineAssert.h"
#include "frontend/MinerReaders.h"
#include "frontend/MinerTokens.h"
#include "frontend/Scanner.h"

namespace {

// Reads a computed property up to End Property and makes a method out of each Get or Set block
// found on the way. MineProperty runs the token loop; MineAccessor builds the signature, adds the
// method to the class or, without one, to the module, and skips the body. The accessors copy the
// property's name, type and shared flag, so these must be set before the first block is read. The
// property itself is not added to its owner here: the caller sets its scope and adds it.
ParameterDeclaration* NewParameter(const char* name, const DataType& type) {
  ParameterDeclaration* parameter = new ParameterDeclaration;
  parameter->SetName(QUORstring(name));
  parameter->mType = type;
  return parameter;
}

// Named Property.Get or Property.Set; an instance property's accessors take
// self and the selector first, a setter the value last.
MethodDeclaration* MineAccessor(bool* failed, PropertyDeclaration* ownerProperty, ClassDeclaration* ownerClass,
                                ModuleDeclaration* ownerModule, bool setter) {
  MethodDeclaration* accessor = new MethodDeclaration;
  accessor->SetName(JoinQualifiedName(ownerProperty->GetName(), QUORstring(setter ? "Set" : "Get")));
  if (!setter) accessor->mReturnType = ownerProperty->mType;
  // Shared and module accessors have no instance to work on. An instance setter thus ends up with
  // self, __Selector and value in that order, a shared setter with value alone.
  if (ownerClass != nullptr && !ownerProperty->mShared) {
    accessor->AddParameter(ParameterDeclaration::MakeSelf());
    accessor->AddParameter(NewParameter("__Selector", DataType(kSInt32Type)));
  }
  if (setter) accessor->AddParameter(NewParameter("value", ownerProperty->mType));
  accessor->mScope = Declaration::kPrivate;
  accessor->mDispatch = MethodDeclaration::Normal;
  if (ownerClass != nullptr) {
    ownerClass->AddMethod(accessor);
  } else {
    ownerModule->AddMethod(accessor);
  }
  // Get and Set reach the miner as identifiers, so the body's End is followed by an identifier
  // token. Passing the body here keeps its words from being taken for accessors by MineProperty's
  // loop.
  SkipMethodBody(failed, kIdentifierToken);
  return accessor;
}

}  // namespace

PropertyDeclaration* MineProperty(bool* failed, ClassDeclaration* ownerClass, ModuleDeclaration* ownerModule,
                                  bool shared) {
  if (!ENGINE_ASSERT(ownerClass || ownerModule)) return nullptr;
  PropertyDeclaration* property = new PropertyDeclaration;
  property->mShared = shared;
  property->SetName(MineIdentifier());
  property->mCustomAccessors = true;
  // The token after the name is used up either way; without an As clause the property keeps its
  // default type, which the accessors then copy.
  if (NextToken() == kAsKeyword) property->mType = MineTypeName();
  for (;;) {
    int32_t token = NextToken();
    if (token == kEndOfTextToken) return property;
    if (token == kEndKeyword) {
      token = NextToken();
      if (token == kPropertyKeyword) return property;
      // These words close some other block, so the property was never ended. The End is already
      // consumed and cannot be handed back, hence the flag and the partial property.
      if (token == kSubKeyword || token == kFunctionKeyword || token == kClassKeyword ||
          token == kInterfaceKeyword || token == kModuleKeyword) {
        SetFailed(failed, "bad block ender in computed property");
        return property;
      }
      continue;
    }
    if (token != kIdentifierToken) continue;
    const char* word = CurrentTokenValue().Name().CString();
    if (std::strcmp(word, "Get") == 0) {
      property->SetGetter(MineAccessor(failed, property, ownerClass, ownerModule, false));
    } else if (std::strcmp(word, "Set") == 0) {
      property->SetSetter(MineAccessor(failed, property, ownerClass, ownerModule, true));
    }
  }
}
