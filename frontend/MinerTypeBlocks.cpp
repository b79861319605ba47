// The miner's class, interface and structure blocks: each read up to its
// End line into a declaration with every member the block declares.
#include "declarations/ClassDeclaration.h"
#include "declarations/InterfaceDeclaration.h"
#include "declarations/StructureDeclaration.h"
#include "engine/EngineAssert.h"
#include "frontend/MinerReaders.h"
#include "frontend/MinerTokens.h"
#include "frontend/Scanner.h"

namespace {

// The modifiers written before one member of a class.
struct MemberModifiers {
  // These defaults also return after any token that is not a modifier. Private Shared Sub gives
  // that Sub a private scope and the shared flag, and the next member starts out public and
  // unshared again.
  uint8_t scope = Declaration::kPublic;
  bool shared = false;
  bool soft = false;
};

// Tells the words that, after End, close a block other than a property, enum or structure. The
// class and interface miners fail on such an End when it is not their own, and pass over the line
// of any other.
bool IsBlockWord(int32_t token) {
  return token == kSubKeyword || token == kFunctionKeyword || token == kClassKeyword ||
         token == kInterfaceKeyword || token == kModuleKeyword;
}

// The routine that yields the type's run-time class record.
MethodDeclaration* MakeLookupMethod() {
  MethodDeclaration* lookup = new MethodDeclaration;
  lookup->SetName(QUORstring("__Lookup"));
  lookup->mReturnType = DataType(kClassType);
  lookup->mDispatch = MethodDeclaration::Normal;
  lookup->mScope = Declaration::kPrivate;
  return lookup;
}

MethodDeclaration* MineEvent(ClassDeclaration* ownerClass) {
  MethodDeclaration* event = new MethodDeclaration;
  event->SetName(MineIdentifier());
  // Self goes in before MineParameters runs, so that it precedes the declared parameters.
  event->AddParameter(ParameterDeclaration::MakeSelf());
  event->mDispatch = MethodDeclaration::Event;
  int32_t token = NextToken();
  if (token == '(') {
    MineParameters(event);
    // MineResultType expects the token after the parameter list to be current, just as it is when
    // the event has no list.
    token = NextToken();
  }
  event->mReturnType = MineResultType(&token);
  event->mScope = Declaration::kPrivate;
  ownerClass->AddEvent(event);
  return event;
}

void AddClassMethod(ClassDeclaration* owner, MethodDeclaration* method, uint8_t scope) {
  method->mScope = scope;
  // Only a method that takes self and is visible outside its class is made virtual; private and
  // shared ones keep the dispatch they were mined with.
  if (scope != Declaration::kPrivate && method->HasImplicitSelf()) method->mDispatch = MethodDeclaration::Virtual;
  owner->AddMethod(method);
}

void AddClassVariables(ClassDeclaration* owner, const MemberModifiers& modifiers) {
  // The callback runs once for each name, so A, B As Integer adds two properties with the same
  // scope. It is called only while MineVariables runs, which keeps the reference to the modifiers
  // valid.
  MineVariables(modifiers.shared, [owner, &modifiers](PropertyDeclaration* variable) {
    variable->mScope = modifiers.scope;
    owner->AddProperty(variable);
  });
}

// Handles one token at member level of a class; true when the block is done.
// A modifier leaves *modifiers for the next token, anything else resets them.
bool MineClassMember(bool* failed, ClassDeclaration* out, int32_t token, MemberModifiers* modifiers) {
  // The copy is taken before the reset. Modifier cases write it back with one change, so modifiers
  // add up over neighbouring tokens and vanish at the first other one.
  MemberModifiers current = *modifiers;
  *modifiers = MemberModifiers();
  switch (token) {
    case kEndOfTextToken:
      SetFailed(failed, "end of input in class");
      return true;
    case kSubKeyword:
      AddClassMethod(out, MineSub(failed, out, current.shared), current.scope);
      return false;
    case kFunctionKeyword:
      AddClassMethod(out, MineFunction(failed, out, current.shared), current.scope);
      return false;
    case kDeclareKeyword: {
      // Soft has an effect only here; before other members it is dropped with the reset.
      MethodDeclaration* external = MineDeclare(current.soft, out);
      external->mScope = current.scope;
      out->AddMethod(external);
      return false;
    }
    case kPropertyKeyword: {
      // The accessors join the class during this call and stay private; the modifier's scope is
      // given to the property alone.
      PropertyDeclaration* property = MineProperty(failed, out, nullptr, current.shared);
      property->mScope = current.scope;
      out->AddProperty(property);
      return false;
    }
    case kConstKeyword: {
      ConstantDeclaration* constant = MineConstant();
      constant->mScope = current.scope;
      out->AddConstant(constant);
      return false;
    }
    case kEventKeyword:
      MineEvent(out);
      return false;
    case kDimKeyword:
      // MineVariables starts from the current token as its first name, so Dim has to be stepped
      // over first.
      if (NextToken() == kIdentifierToken) AddClassVariables(out, current);
      return false;
    case kIdentifierToken:
      AddClassVariables(out, current);
      return false;
    case kInheritsKeyword:
      // The first superclass name stays; a later Inherits does not replace it.
      if (out->GetSuperclassName().Length() == 0) out->SetSuperclassName(MineIdentifier());
      return false;
    case kImplementsKeyword:
      out->mInterfaces.Append(MineTypeName());
      return false;
    case kPublicKeyword:
    case kProtectedKeyword:
    case kPrivateKeyword:
      *modifiers = current;
      // A later scope word replaces an earlier one, while shared and soft are kept.
      modifiers->scope = token == kPublicKeyword      ? Declaration::kPublic
                         : token == kProtectedKeyword ? Declaration::kProtected
                                                      : Declaration::kPrivate;
      return false;
    case kSharedKeyword:
      *modifiers = current;
      modifiers->shared = true;
      return false;
    case kSoftKeyword:
      *modifiers = current;
      modifiers->soft = true;
      return false;
    case kEndKeyword:
      token = NextToken();
      if (token == kClassKeyword) return true;
      // Method bodies are read together with their End line, so an End Sub that shows up here
      // matches nothing in the class.
      if (IsBlockWord(token)) {
        SetFailed(failed, "bad block end in class");
        return true;
      }
      SkipLineUnlessEnded(token);
      return false;
    case kEndOfLineToken:
      return false;
    default:
      SkipToEndOfLine();
      return false;
  }
}

// A field's bound or string size: a literal that does not fit 32 bits
// makes no field, and the parser reports the line.
bool MineFieldNumber(int32_t token, bool negate, int32_t* number) {
  // The storage size tells a 64-bit literal from a 32-bit one. On failure the caller's number is
  // left as it was.
  const TacAddr* literal = CurrentTokenValue().operand;
  if (token != kIntegerToken || literal == nullptr || literal->mType.StorageSize() != 4) return false;
  // Working on the unsigned value lets the negation wrap: 1 becomes 4294967295, which is stored as
  // -1.
  uint32_t value = static_cast<uint32_t>(literal->GetValue().uSInt32);
  *number = static_cast<int32_t>(negate ? 0u - value : value);
  return true;
}

// name [ "(" [-]bound ")" ] [ As type ] [ "*" size ]
void MineStructureField(StructureDeclaration* owner) {
  if (!ENGINE_ASSERT(owner)) return;
  // The name is copied now, because reading on replaces the current token.
  QUORstring name = CurrentTokenValue().Name();
  bool fits = true;
  bool isArray = false;
  // A bound of -1 means that none was given; isArray still tells name() from a plain field.
  int32_t bound = -1;
  int32_t token = NextToken();
  if (token == '(') {
    isArray = true;
    token = NextToken();
    bool negate = token == '-';
    if (negate) token = NextToken();
    if (token == kIntegerToken) {
      fits = MineFieldNumber(token, negate, &bound) && fits;
      token = NextToken();
    }
    if (token == ')') token = NextToken();
  }
  DataType type(kNoType);
  if (token == kAsKeyword) {
    type = MineTypeName();
    token = NextToken();
  }
  int32_t stringSize = 0;
  // As String * 20 gives a size of 20; a star without an integer after it leaves 0.
  if (token == '*' && NextToken() == kIntegerToken) fits = MineFieldNumber(kIntegerToken, false, &stringSize) && fits;
  // A rejected number drops the field before anything is allocated for it.
  if (!fits) return;

  StructureFieldDeclaration* field = new StructureFieldDeclaration;
  field->SetName(name);
  field->mUpperBound = isArray ? bound : -1;
  // The element type is read after the bounds, so the array is formed only now. Data(3) As Byte
  // gets the bound 3 and a one-dimensional array of Byte.
  field->mType = isArray ? type.MakeArray(1) : type;
  field->mStringSize = stringSize;
  owner->AddField(field);
}

}  // namespace

ClassDeclaration* MineClass(bool* failed) {
  ClassDeclaration* out = new ClassDeclaration;
  out->SetName(MineIdentifier());
  MemberModifiers modifiers;
  // All the work is done in the condition; modifiers lives outside the loop to carry a modifier
  // over to the next token.
  while (!MineClassMember(failed, out, NextToken(), &modifiers)) {
  }
  // Added after the loop, so a class cut short by a failure has its lookup method too.
  out->AddMethod(MakeLookupMethod());
  return out;
}

InterfaceDeclaration* MineInterface(bool* failed) {
  InterfaceDeclaration* out = new InterfaceDeclaration;
  out->SetName(MineIdentifier());
  for (bool done = false; !done;) {
    int32_t token = NextToken();
    switch (token) {
      case kEndOfTextToken:
        SetFailed(failed, "end of input in interface");
        done = true;
        break;
      case kSubKeyword:
      case kFunctionKeyword: {
        // Interface methods have a header and no body, so no End line is looked for after them.
        MethodDeclaration* method = MineMethodHeader(out, false);
        method->mDispatch = MethodDeclaration::Virtual;
        out->AddMethod(method);
        break;
      }
      case kEndKeyword:
        token = NextToken();
        done = token == kInterfaceKeyword;
        if (!done && IsBlockWord(token)) {
          SetFailed(failed, "bad block ender in interface");
          done = true;
        }
        if (!done) SkipLineUnlessEnded(token);
        break;
      case kEndOfLineToken:
        break;
      default:
        SkipToEndOfLine();
        break;
    }
  }
  out->AddMethod(MakeLookupMethod());
  return out;
}

StructureDeclaration* MineStructure() {
  StructureDeclaration* out = new StructureDeclaration;
  out->SetName(MineIdentifier());
  // The lambda runs while the field's name is still the current token, which MineStructureField
  // reads first.
  MineIdentifierLines(kStructureKeyword, [out] { MineStructureField(out); });
  return out;
}
