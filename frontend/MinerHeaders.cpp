// The miner's readers of names, types, parameter lists, method headers and
// method bodies.
#include <cstring>

#include "declarations/ClassDeclaration.h"
#include "declarations/EventHandlerBinding.h"
#include "declarations/MethodDeclaration.h"
#include "declarations/NameMangler.h"
#include "declarations/ParameterDeclaration.h"
#include "engine/EngineAssert.h"
#include "frontend/MinerReaders.h"
#include "frontend/MinerTokens.h"
#include "frontend/Scanner.h"
#include "frontend/ScannerWords.h"

namespace {

// What a parameter list has read of the parameter being declared.
struct PendingParameter {
  ParameterDeclaration* parameter = nullptr;
  uint32_t dimensions = 0;
  bool byRef = false;
  bool optional = false;
  uint8_t role = ParameterDeclaration::kNormal;
};

// Created on first need, by a name or by As, so an empty list such as "()" adds no parameter.
ParameterDeclaration* CurrentParameter(PendingParameter* pending) {
  if (pending->parameter == nullptr) pending->parameter = new ParameterDeclaration;
  return pending->parameter;
}

void CloseParameter(MethodDeclaration* it, PendingParameter* pending) {
  // The reset below happens either way; otherwise a ByRef or ParamArray would carry over to the
  // next parameter.
  if (pending->parameter != nullptr) it->AddParameter(pending->parameter);
  *pending = PendingParameter();
}

// Called with "(" as the current token. "()" counts 1 and "(,)" counts 2; the token that stopped
// the count is left in *token.
uint32_t CountDimensions(int32_t* token) {
  uint32_t count = 0;
  do {
    ++count;
    *token = NextToken();
  } while (*token == ',');
  return count;
}

bool EndsParameter(int32_t token) {
  return token == ')' || token == ',' || token == kEndOfLineToken || token == kEndOfTextToken;
}

// Reads the token after "=". A token that belongs to the list (its end or
// the next parameter) is handed back to be read again: a bare "=" before
// ")" or "," is an empty String default.
int32_t MineDefaultValue(ParameterDeclaration* parameter) {
  int32_t token = NextToken();
  if (token == ')' || token == ',') {
    parameter->SetDefaultValue(ConstantValue(), DataType(kStringType));
    return token;
  }
  bool negate = token == '-';
  if (negate) token = NextToken();
  MinedLiteral literal;
  // A minus is taken only before a number; before anything else no literal is read and the default
  // stays without a value.
  if (!negate || token == kIntegerToken || token == kRealToken) literal = MineLiteral(token, negate);
  if (literal.isLiteral) {
    parameter->SetDefaultValue(literal.value, literal.type);
    return 0;
  }
  parameter->mDefaultState = ParameterDeclaration::kHasDefault;
  // Zero tells the caller to read on. A closing token that was consumed in place of a value goes
  // back, or the list would run past its end.
  return EndsParameter(token) ? token : 0;
}

void TypeParameter(PendingParameter* pending) {
  ParameterDeclaration* parameter = CurrentParameter(pending);
  parameter->mRole = pending->role;
  if (pending->role == ParameterDeclaration::kParamArray) pending->dimensions = 1;
  DataType type = MinedArrayOf(MineTypeName(), pending->dimensions);
  // The array is built first, so ByRef gives a reference to an array and not an array of
  // references.
  if (pending->byRef) type = type.MakeReference();
  parameter->mType = type;
  // Optional, or a default that was no literal, sets the state without a type; the declared type
  // is filled in now that As has supplied it.
  if (parameter->mDefaultState != ParameterDeclaration::kNoDefault &&
      parameter->mDefaultValue.type.GetMainType() == kNoType) {
    parameter->SetDefaultValue(parameter->mDefaultValue.value, type);
  }
}

void MineHandlesClause(MethodDeclaration* method, ClassDeclaration* owner) {
  // Saved before the rename below, because the binding needs the plain event name while the method
  // gets the marked one.
  QUORstring eventName = method->GetName();
  if (NextToken() != kEventKeyword) return;
  method->SetName(InsertHashMarker(eventName));
  owner->AddEventHandler(new EventHandlerBinding(eventName, method));
}

}  // namespace

QUORstring MineIdentifier() { return NextToken() == kIdentifierToken ? CurrentTokenValue().Name() : QUORstring(); }

QUORstring MineMethodName() {
  int32_t token = NextToken();
  // Property is a keyword to the scanner, so a method of that name would otherwise come out
  // nameless.
  if (token == kPropertyKeyword) return QUORstring("Property");
  return token == kIdentifierToken ? CurrentTokenValue().Name() : QUORstring();
}

DataType MineTypeName() { return TypeOfToken(NextToken()); }

DataType TypeOfToken(int32_t token) {
  switch (token) {
    case kClassKeyword:
      return DataType(kClassType);
    case kObjectKeyword:
      return DataType(kObjectType);
    case kIdentifierToken:
      return TypeFromName(CurrentTokenValue().Name(), CurrentTokenValue().nameFacts);
    default:
      return DataType(kNoType);
  }
}

DataType MinedArrayOf(const DataType& element, uint32_t dimensions) {
  if (dimensions == 0) return element;
  // Clamped before the narrowing to eight bits, which would turn 257 into 1.
  if (dimensions > kMaxMinedDimensions) dimensions = kMaxMinedDimensions;
  return element.MakeArray(static_cast<uint8_t>(dimensions));
}

// *token comes in as the one after the parameter list and goes out as the first one past the type,
// so MineMethodHeader can test it for Handles.
DataType MineResultType(int32_t* token) {
  if (*token != kAsKeyword) return DataType(kNoType);
  DataType type = MineTypeName();
  *token = NextToken();
  if (*token != '(') return type;
  uint32_t dimensions = CountDimensions(token);
  // Without the closing parenthesis the dimensions are dropped and the element type stands.
  if (*token != ')') return type;
  *token = NextToken();
  return MinedArrayOf(type, dimensions);
}

void MineParameters(MethodDeclaration* it) {
  if (!ENGINE_ASSERT(it)) return;
  PendingParameter pending;
  int32_t token = NextToken();
  for (;;) {
    int32_t again = 0;
    switch (token) {
      case kEndOfTextToken:
      case ')':
      case kEndOfLineToken:
        CloseParameter(it, &pending);
        return;
      case '(':
        // For "()" the count stops on ")"; the read at the loop's bottom passes over it, so it is
        // not mistaken for the end of the list.
        pending.dimensions = CountDimensions(&token);
        break;
      case ',':
        if (pending.parameter != nullptr) CloseParameter(it, &pending);
        break;
      case '=':
      case kAssignToken:
        if (pending.parameter == nullptr) break;
        again = MineDefaultValue(pending.parameter);
        // Tested after the default is read, since reading it may set the state that is overwritten
        // here.
        if (std::strcmp(pending.parameter->GetName().CString(), "__Selector") == 0) {
          pending.parameter->mDefaultState = ParameterDeclaration::kHiddenArgument;
        }
        break;
      case kAsKeyword:
        TypeParameter(&pending);
        break;
      case kByRefKeyword:
        pending.byRef = true;
        break;
      case kByValKeyword:
        pending.byRef = false;
        break;
      case kOptionalKeyword:
        pending.optional = true;
        break;
      case kExtendsKeyword:
        pending.role = ParameterDeclaration::kExtends;
        break;
      case kAssignsKeyword:
        pending.role = ParameterDeclaration::kAssigns;
        break;
      case kParamArrayKeyword:
        pending.role = ParameterDeclaration::kParamArray;
        break;
      case kIdentifierToken:
        CurrentParameter(&pending)->SetName(CurrentTokenValue().Name());
        if (pending.optional) pending.parameter->mDefaultState = ParameterDeclaration::kHasDefault;
        break;
      default:
        break;
    }
    token = again != 0 ? again : NextToken();
  }
}

MethodDeclaration* MineMethodHeader(Declaration* container, bool shared) {
  MethodDeclaration* method = new MethodDeclaration;
  method->SetName(MineMethodName());
  int32_t token = NextToken();
  if (IsMinedWord(token, "Alias")) {
    if (NextToken() == kStringToken) method->mOwnLinkText = MinedLiteralText();
    token = NextToken();
  }
  // Self is added ahead of the parsed parameters so that it stays first.
  if (container != nullptr && !shared) method->AddParameter(ParameterDeclaration::MakeSelf());
  if (token == '(') {
    MineParameters(method);
    token = NextToken();
  }
  method->mReturnType = MineResultType(&token);
  // The kind is checked before the cast, as a container may be another declaration than a class.
  if (container != nullptr && container->IsA(Declaration::kClass) && token == kHandlesKeyword) {
    MineHandlesClause(method, static_cast<ClassDeclaration*>(container));
  }
  return method;
}

void SkipMethodBody(bool* failed, int32_t ender) {
  for (;;) {
    int32_t token = NextTokenCodeTowardEnd();
    if (token == kEndOfTextToken) {
      SetFailed(failed, "end of input in method body");
      return;
    }
    if (token != kEndKeyword) continue;
    token = NextToken();
    if (token == ender) return;
    // These enders mean that the body's own was missed. Others, such as End If, continue the
    // search.
    if (token == kSubKeyword || token == kFunctionKeyword || token == kClassKeyword ||
        token == kInterfaceKeyword || token == kModuleKeyword) {
      SetFailed(failed, "bad scope end in method body");
      return;
    }
  }
}

MethodDeclaration* MineSub(bool* failed, Declaration* container, bool shared) {
  // The header has to be read first: the skip starts wherever it left the scanner. The method is
  // returned even when the skip fails.
  MethodDeclaration* method = MineMethodHeader(container, shared);
  SkipMethodBody(failed, kSubKeyword);
  return method;
}

MethodDeclaration* MineFunction(bool* failed, Declaration* container, bool shared) {
  // Same order as in MineSub, but closed by End Function: an End Sub met first is a failure.
  MethodDeclaration* method = MineMethodHeader(container, shared);
  SkipMethodBody(failed, kFunctionKeyword);
  return method;
}
