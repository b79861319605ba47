// A compilation under way in the top-level module, with helpers that take
// the steps the grammar takes around the statement actions (opening
// scopes, declaring names), the reported errors collected, and code
// printed with temporaries renumbered t1, t2, ... in order of appearance.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <string>
#include <vector>

#include "codegen/TacPrinter.h"
#include "declarations/ClassDeclaration.h"
#include "declarations/ModuleDeclaration.h"
#include "declarations/SymbolTable.h"
#include "declarations/SymbolUtilities.h"
#include "frontend/CompileErrorReport.h"
#include "frontend/ParseStart.h"
#include "frontend/Scanner.h"
#include "frontend/SrcContext.h"
#include "semantics/SemanticsEntryPoints.h"
#include "statements/StatementsEntryPoints.h"
#include "support/AssertionCapture.h"
#include "support/ErrorCollector.h"

class StatementsTest : public ::testing::Test {
 protected:
  StatementsTest() {
    BeginParse(&mContext);
    StartScanning("");
    mContext.mErrorListener = &mErrors;
    mModule = new ModuleDeclaration;
    mModule->Lock();
    mContext.blocks.Push(mModule);
  }
  ~StatementsTest() override {
    mContext.blocks.Pop(mModule);
    mModule->Unlock();
  }

  SemRef Ident(const char* name, const DataType& type = DataType(kNoType), uint32_t line = CurrentLine()) {
    SemRef ident = NewSemIdentifierAt(QUORstring(name), SourceRange{line, 1, line, 2});
    ident->SetType(type);
    return ident;
  }
  // A variable of the current scope.
  SemRef Var(const char* name, const DataType& type) {
    SemRef ident = Ident(name, type);
    DeclareVariable(ident);
    return LookupVariableValue(ident) ? LookupVariableValue(ident) : ResolveVar(name);
  }
  SemRef ResolveVar(const char* name) {
    SymbolTable* table = mContext.mSymbols;
    Symbol* symbol = nullptr;
    if (!mContext.mSymbols->LookupVariable(QUORstring(name), &table, &symbol)) return SemRef();
    return NewSemValue(&symbol->mVariable);
  }
  SemRef Int(int32_t value) { return NewSemValue(mContext.IntegerConstant(value, value < 0 ? ~0u : 0u, kSInt32Type)); }
  SemRef Real(double value) { return NewSemValue(mContext.Constant(ConstantValue(value), DataType(kReal64Type))); }
  SemRef Str(const char* text) { return NewSemValue(mContext.StringConstant(QUORstring(text))); }
  SemRef Bool(bool value) { return NewSemValue(value ? gTrue : gFalse); }
  // A code value with one line, standing for a statement.
  SemRef Stmt(const char* label) {
    SemRef code = NewSemCode(DataType(kNoType));
    code->AddLine(CallByName, mContext.StringConstant(QUORstring(label)), nilTacAddr, nilTacAddr);
    return code;
  }
  SemRef BlockScope() { return NewSemValue(mContext.IntegerConstant(PushScope(new BlockScopeTable), 0, kSInt32Type)); }

  std::vector<ReportedError>& Errors() { return mErrors.mErrors; }
  std::vector<int> ErrorNumbers() const {
    std::vector<int> numbers;
    for (const ReportedError& e : mErrors.mErrors) numbers.push_back(e.number);
    return numbers;
  }

  SrcContext mContext;
  ErrorCollector mErrors;
  ModuleDeclaration* mModule;
};

// The lines of a value's code: temporaries and block twins as t1, t2, ...,
// variables by their names without storage class and owner.
inline std::string Golden(const SemRef& value) {
  static const std::string kHandlerPrefix = "% handler ";
  if (!value || value->Code() == nullptr) return "";
  std::string text = std::regex_replace(PrintCodeList(*value->Code()), std::regex("\\b[gso]:([A-Za-z_%]+\\.)*"), "");
  text = std::regex_replace(text, std::regex("t:"), "");
  std::map<std::string, std::string> names;
  std::string out;
  std::regex temp("\\b[0-9A-F]{8}\\b");
  auto begin = std::sregex_iterator(text.begin(), text.end(), temp);
  size_t last = 0;
  for (auto it = begin; it != std::sregex_iterator(); ++it) {
    // A handler slot's number counts the frame's symbols, a temporary's its
    // own kind: the same digits name two operands.
    size_t at = static_cast<size_t>(it->position());
    bool handler = at >= kHandlerPrefix.size() &&
                   text.compare(at - kHandlerPrefix.size(), kHandlerPrefix.size(), kHandlerPrefix) == 0;
    std::string name = (handler ? "h" : "") + it->str();
    if (!names.count(name)) names[name] = "t" + std::to_string(names.size() + 1);
    out += text.substr(last, it->position() - last) + names[name];
    last = it->position() + it->length();
  }
  out += text.substr(last);
  return out;
}
