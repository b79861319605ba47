// The miner's reader of Declare statements: external routines in a library
// and message selectors.
#include "declarations/ClassDeclaration.h"
#include "declarations/MethodDeclaration.h"
#include "declarations/ParameterDeclaration.h"
#include "frontend/MinerReaders.h"
#include "frontend/MinerTokens.h"
#include "frontend/Scanner.h"

// "Soft" makes no difference: every routine is loaded by name when its
// call runs, since nothing at link time knows the libraries.
MethodDeclaration* MineDeclare(bool, ClassDeclaration* container) {
  MethodDeclaration* method = new MethodDeclaration;
  int32_t kind = NextToken();
  if (kind != kSubKeyword && kind != kFunctionKeyword) return method;
  method->SetName(MineIdentifier());
  method->SetExternal(true);
  method->mDispatch = MethodDeclaration::ExternalLibrary;
  if (container != nullptr) method->AddParameter(ParameterDeclaration::MakeSelf());

  if (NextToken() == kLibKeyword) {
    NextToken();
    method->SetLibrary(MinedLiteralText());
  }
  QUORstring externalName = method->GetName();
  bool selector = false;
  int32_t token = NextToken();
  if (IsMinedWord(token, "Alias") || IsMinedWord(token, "Selector")) {
    selector = IsMinedWord(token, "Selector");
    if (selector) method->mDispatch = MethodDeclaration::ObjCMessage;
    if (NextToken() == kStringToken) externalName = MinedLiteralText();
    token = NextToken();
  }
  if (token == '(') {
    MineParameters(method);
    if (kind == kFunctionKeyword) token = NextToken();
  }
  if (kind == kFunctionKeyword) method->mReturnType = MineResultType(&token);
  if (selector) method->AddSelectorParameter(externalName);
  if (externalName.Length() != 0) method->SetID(externalName);
  return method;
}
