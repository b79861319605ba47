// The miner's entries, its loop over the top level of a source and its
// Module blocks.
#include "frontend/Miner.h"

#include "declarations/ClassDeclaration.h"
#include "declarations/EnumDeclaration.h"
#include "declarations/InterfaceDeclaration.h"
#include "declarations/ModuleDeclaration.h"
#include "declarations/StructureDeclaration.h"
#include "frontend/MinerReaders.h"
#include "frontend/MinerTokens.h"
#include "frontend/Scanner.h"

namespace {

// A type whose name the module already knows is dropped.
void AddTypeUnlessKnown(ModuleDeclaration* module, TypeDeclaration* type) {
  // The first declaration of a name wins. The module takes over the type or the type is deleted
  // here, so a caller sets its scope beforehand and leaves the pointer alone afterwards.
  if (module->FindType(type->GetName()) != nullptr) {
    delete type;
    return;
  }
  module->AddType(type);
}

// A module without a name cannot be printed back or reached; the parser
// reports its line, so its declarations are dropped with it.
void AddModuleIfNamed(ModuleDeclaration* module, ModuleDeclaration* nested) {
  if (nested->GetName().Length() == 0) {
    delete nested;
    return;
  }
  module->AddModule(nested);
}

// Expects the first variable's name to be the current token already, which is why the Dim cases
// read one token before calling. Each variable found gets the same scope, so "Private a, b" makes
// both private.
void AddModuleVariables(ModuleDeclaration* module, uint8_t scope) {
  MineVariables(false, [module, scope](PropertyDeclaration* variable) {
    variable->mScope = scope;
    module->AddProperty(variable);
  });
}

uint8_t ScopeOfWord(int32_t token) {
  return token == kPrivateKeyword ? Declaration::kPrivate
         : token == kProtectedKeyword ? Declaration::kProtected
                                      : Declaration::kPublic;
}

bool IsScopeWord(int32_t token) {
  return token == kPublicKeyword || token == kProtectedKeyword || token == kPrivateKeyword;
}

// What a module block keeps between the words of one member line.
struct ModuleModifiers {
  // Public unless a scope word came before; it is used up by the next token that is no modifier.
  uint8_t scope = Declaration::kPublic;
  bool soft = false;
};

// Handles one token of a module block; true when the block is done.
bool MineModuleMember(bool* failed, ModuleDeclaration* out, int32_t token, ModuleModifiers* modifiers) {
  if (IsScopeWord(token)) {
    modifiers->scope = ScopeOfWord(token);
    return false;
  }
  // Shared changes nothing here, as module methods are mined without a container and so get no
  // self parameter in any case.
  if (token == kSharedKeyword) return false;
  if (token == kSoftKeyword) {
    modifiers->soft = true;
    return false;
  }
  // The scope is taken and reset before the switch, so it covers one member only: after "Private
  // Sub A", a following "Sub B" is public again.
  uint8_t scope = modifiers->scope;
  modifiers->scope = Declaration::kPublic;
  switch (token) {
    case kSubKeyword:
    case kFunctionKeyword: {
      MethodDeclaration* method =
          token == kSubKeyword ? MineSub(failed, nullptr, false) : MineFunction(failed, nullptr, false);
      method->mScope = scope;
      out->AddMethod(method);
      return false;
    }
    case kDeclareKeyword: {
      MethodDeclaration* external = MineDeclare(modifiers->soft, nullptr);
      external->mScope = scope;
      out->AddMethod(external);
      modifiers->soft = false;
      return false;
    }
    case kPropertyKeyword: {
      PropertyDeclaration* property = MineProperty(failed, nullptr, out, false);
      property->mScope = scope;
      out->AddProperty(property);
      return false;
    }
    case kDimKeyword:
      if (NextToken() == kIdentifierToken) AddModuleVariables(out, scope);
      return false;
    case kIdentifierToken:
      AddModuleVariables(out, scope);
      return false;
    case kConstKeyword: {
      ConstantDeclaration* constant = MineConstant();
      constant->mScope = scope;
      out->AddConstant(constant);
      return false;
    }
    case kClassKeyword:
    case kStructureKeyword:
    case kEnumKeyword: {
      // The three readers hand different pointer types to the conditional operator, so each is
      // cast to the common base.
      TypeDeclaration* type = token == kClassKeyword       ? static_cast<TypeDeclaration*>(MineClass(failed))
                              : token == kStructureKeyword ? static_cast<TypeDeclaration*>(MineStructure())
                                                           : static_cast<TypeDeclaration*>(MineEnum());
      type->mScope = scope;
      AddTypeUnlessKnown(out, type);
      return false;
    }
    case kEndKeyword:
      // The word after End decides: Module closes the block, the end of another block that its own
      // reader should have consumed stops the module with a failure, and anything else, such as
      // End If, costs only its line.
      token = NextToken();
      if (token == kModuleKeyword) return true;
      if (token == kSubKeyword || token == kFunctionKeyword || token == kClassKeyword ||
          token == kInterfaceKeyword) {
        SetFailed(failed, "bad block ender in module");
        return true;
      }
      SkipLineUnlessEnded(token);
      return false;
    case kEndOfTextToken:
      // Answering "done" here is what ends MineModule's loop when the block is never closed.
      SetFailed(failed, "end of input in module");
      return true;
    case kEndOfLineToken:
      return false;
    default:
      modifiers->soft = false;
      SkipToEndOfLine();
      return false;
  }
}

// Scans a single declaration line up to its optional scope word and
// "Shared", in that order; answers the token after them.
int32_t StartDeclarationLine(const QUORstring& text, uint8_t* scope, bool* shared) {
  StartScanning(text.CString());
  int32_t token = NextToken();
  // Without a scope word *scope keeps what the caller put there, which is public in both callers.
  if (IsScopeWord(token)) {
    *scope = ScopeOfWord(token);
    token = NextToken();
  }
  *shared = token == kSharedKeyword;
  if (*shared) token = NextToken();
  return token;
}

// The first words of the top-level lines that MineTopLevel acts on.
constexpr int32_t kTopLevelWords[] = {kSubKeyword,       kFunctionKeyword, kDimKeyword,  kConstKeyword, kClassKeyword,
                                      kInterfaceKeyword, kModuleKeyword,   kSoftKeyword, kDeclareKeyword};
constexpr LineStartWords kTopLevelLineStarts(kTopLevelWords);

}  // namespace

ModuleDeclaration* MineModule(bool* failed) {
  ModuleDeclaration* out = new ModuleDeclaration;
  // The caller has already read the word Module. A missing name leaves an empty one, and the block
  // is still read to its end so that its lines are not taken for top-level ones.
  out->SetName(MineIdentifier());
  // Kept outside the loop, since a scope word and the member it belongs to arrive in separate
  // calls.
  ModuleModifiers modifiers;
  while (!MineModuleMember(failed, out, NextToken(), &modifiers)) {
  }
  return out;
}

void MineTopLevel(ModuleDeclaration* module, bool* failed) {
  for (;;) {
    // Only the first word of a line is looked at: it gets no value.
    int32_t token = NextLineStartCode(kTopLevelLineStarts);
    switch (token) {
      case kSubKeyword:
        module->AddMethod(MineSub(failed, nullptr, false));
        break;
      case kFunctionKeyword:
        module->AddMethod(MineFunction(failed, nullptr, false));
        break;
      case kDimKeyword:
        if (NextToken() == kIdentifierToken) AddModuleVariables(module, Declaration::kPublic);
        break;
      case kConstKeyword:
        module->AddConstant(MineConstant());
        break;
      case kClassKeyword:
        AddTypeUnlessKnown(module, MineClass(failed));
        break;
      case kInterfaceKeyword:
        AddTypeUnlessKnown(module, MineInterface(failed));
        break;
      case kModuleKeyword:
        AddModuleIfNamed(module, MineModule(failed));
        break;
      // A Declare of the top-level code declares its routine for the whole
      // program, as one in a module does.
      case kSoftKeyword:
        if (NextToken() == kDeclareKeyword) {
          module->AddMethod(MineDeclare(true, nullptr));
        } else {
          NextLineEndCode();
        }
        break;
      case kDeclareKeyword:
        module->AddMethod(MineDeclare(false, nullptr));
        break;
      case kEndOfLineToken:
        break;
      case kEndOfTextToken:
        // The only way out of the loop; a failure set by a reader does not stop it, so later
        // declarations are still collected.
        return;
      default:
        NextLineEndCode();
        break;
    }
  }
}

ModuleDeclaration* MineDeclarations(const char* text, bool* failed) {
  ModuleDeclaration* module = new ModuleDeclaration;
  StartScanning(text);
  // The module is returned even when *failed was set, holding whatever was read.
  MineTopLevel(module, failed);
  return module;
}

MethodDeclaration* MineMethodDeclaration(const QUORstring& text, ClassDeclaration* owner) {
  uint8_t scope = Declaration::kPublic;
  bool shared = false;
  int32_t token = StartDeclarationLine(text, &scope, &shared);
  // No declaration has been allocated yet, so a line of another kind can simply be given up.
  if (token != kSubKeyword && token != kFunctionKeyword) return nullptr;
  // Only the header is read, as a single line has no body to skip; an owner and no Shared give the
  // method its self parameter.
  MethodDeclaration* method = MineMethodHeader(owner, shared);
  method->mScope = scope;
  return method;
}

PropertyDeclaration* MineVariableDeclaration(const QUORstring& text) {
  uint8_t scope = Declaration::kPublic;
  bool shared = false;
  int32_t token = StartDeclarationLine(text, &scope, &shared);
  // Dim is optional here: "Private x As Integer" and "Dim x As Integer" both arrive at the name.
  if (token == kDimKeyword) token = NextToken();
  if (token != kIdentifierToken) return nullptr;
  PropertyDeclaration* first = nullptr;
  MineVariables(shared, [&first](PropertyDeclaration* variable) {
    // Every variable handed to the callback is owned by it. For "Dim a, b As Integer" a is kept
    // and b deleted.
    if (first == nullptr) {
      first = variable;
    } else {
      delete variable;
    }
  });
  if (first != nullptr) first->mScope = scope;
  return first;
}
