// The miner's reader of Declare statements: external routines in a library
// and message selectors.
#include "declarations/ClassDeclaration.h"
#include "declarations/MethodDeclaration.h"
#include "declarations/ParameterDeclaration.h"
#include "frontend/MinerReaders.h"
#include "frontend/MinerTokens.h"
#include "frontend/Scanner.h"

namespace {

ParameterDeclaration* MakeSelectorParameter() {
  ParameterDeclaration* selector = new ParameterDeclaration;
  selector->SetName(QUORstring("_sel"));
  selector->mType = DataType(kPtrType);
  selector->mDefaultState = ParameterDeclaration::kHasDefault;
  return selector;
}

// After the receiver; one place further when the selector begins with "#".
void PlaceSelectorParameter(MethodDeclaration* method, const QUORstring& externalName) {
  uint32_t index = externalName.Length() != 0 && externalName.CString()[0] == '#' ? 2 : 1;
  if (method->ParameterCount() >= index) {
    method->InsertParameter(index, MakeSelectorParameter());
  } else {
    method->AddParameter(MakeSelectorParameter());
  }
}

}  // namespace

MethodDeclaration* MineDeclare(bool soft, ClassDeclaration* container) {
  MethodDeclaration* method = new MethodDeclaration;
  int32_t kind = NextToken();
  if (kind != kSubKeyword && kind != kFunctionKeyword) return method;
  method->SetName(MineIdentifier());
  method->SetExternal(true);
  if (soft) method->mDispatch = MethodDeclaration::ExternalLibrary;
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
  if (selector) PlaceSelectorParameter(method, externalName);
  if (externalName.Length() != 0) method->SetID(externalName);
  return method;
}
