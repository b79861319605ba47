// A compile under way inside one routine scope, with variables made by
// type, the reported errors collected, and code printed with temporaries
// renumbered from t1 in order of appearance (their names count across the
// process).
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <string>
#include <vector>

#include "codegen/TacPrinter.h"
#include "declarations/SymbolTable.h"
#include "declarations/SymbolUtilities.h"
#include "frontend/CompileErrorReport.h"
#include "frontend/ParseStart.h"
#include "frontend/Scanner.h"
#include "frontend/SrcContext.h"
#include "semantics/SemanticsEntryPoints.h"
#include "support/AssertionCapture.h"
#include "support/ErrorCollector.h"

class SemanticsTest : public ::testing::Test {
 protected:
  SemanticsTest() {
    BeginParse(&mContext);
    StartScanning("");
    mContext.mErrorListener = &mErrors;
    PushScope(new MethodScopeTable(QUORstring("F")));
  }

  // A variable of the routine named after its text.
  SemRef Var(const char* name, const DataType& type) {
    Symbol* symbol = mContext.mSymbols->AddSymbol(QUORstring(name), type);
    return NewSemValue(&symbol->mVariable);
  }
  SemRef Int(int32_t value) { return NewSemValue(mContext.IntegerConstant(value, value < 0 ? ~0u : 0u, kSInt32Type)); }
  SemRef Const(const ConstantValue& value, const DataType& type) { return NewSemValue(mContext.Constant(value, type)); }
  SemRef Str(const char* text) { return NewSemValue(mContext.StringConstant(QUORstring(text))); }
  SemRef Real(double value) { return Const(ConstantValue(value), DataType(kReal64Type)); }

  SemRef Binary(SemRef left, uint32_t op, SemRef right) {
    SemRef result;
    return ExprBinaryOperator(result, left, op, right);
  }

  std::vector<ReportedError>& Errors() { return mErrors.mErrors; }

  SrcContext mContext;
  ErrorCollector mErrors;
};

// Each distinct match of the pattern as prefix1, prefix2, ... in order of
// appearance.
inline std::string RenumberByAppearance(const std::string& text, const std::regex& pattern, const char* prefix) {
  std::map<std::string, std::string> names;
  std::string out;
  size_t last = 0;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern); it != std::sregex_iterator(); ++it) {
    std::string name = it->str();
    if (!names.count(name)) names[name] = prefix + std::to_string(names.size() + 1);
    out += text.substr(last, it->position() - last) + names[name];
    last = it->position() + it->length();
  }
  return out + text.substr(last);
}

// Printed code with temporaries as t1, t2, ... in order of appearance and
// routine variables by their bare names.
inline std::string RenameOperands(const std::string& printed) {
  std::string text = std::regex_replace(printed, std::regex("[st]:(F\\.)?"), "");
  return RenumberByAppearance(text, std::regex("\\b[0-9A-F]{8}\\b"), "t");
}

// The lines of a value's code (none for a plain value).
inline std::string Golden(const SemRef& value) {
  if (!value || value->Code() == nullptr) return "";
  return RenameOperands(PrintCodeList(*value->Code()));
}

// The operand of a plain value as the printer writes it.
inline std::string OperandText(const SemRef& value) { return PrintOperand(value->GetAddr()); }
