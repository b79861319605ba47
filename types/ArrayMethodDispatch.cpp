// The single entry of the eight array methods: checks that the call's
// place fits whether the method yields a value, and hands it to the
// method's handler; a call refused here goes to the other members of the
// name (extension methods), which report the reason when none takes it. The vocabulary is one table, looked up by name
// without regard to case.
#include "engine/EngineAssert.h"
#include "engine/stringmap.h"
#include "frontend/CompileErrors.h"
#include "semantics/SemanticsEntryPoints.h"
#include "types/ArrayCompiler.h"

namespace {

struct ArrayMethod {
  const char* name;
  bool hasResult;
  ArrayMethodHandler handler;
};

constexpr ArrayMethod kArrayMethods[] = {
    {"Append", false, CompileArrayAppend},  {"Insert", false, CompileArrayInsert},
    {"Remove", false, CompileArrayRemove},  {"Pop", true, CompileArrayPop},
    {"Sort", false, CompileArraySort},      {"SortWith", false, CompileArraySortWith},
    {"IndexOf", true, CompileArrayIndexOf}, {"Shuffle", false, CompileArrayShuffle},
};

const ArrayMethod* FindArrayMethod(const QUORstring& name) {
  static stringmap<const ArrayMethod*> methods(256);
  if (methods.Count() == 0) {
    for (const ArrayMethod& method : kArrayMethods) methods.SetEntry(QUORstring(method.name), &method);
  }
  const ArrayMethod* found = nullptr;
  methods.GetEntry(name, &found);
  return found;
}

}  // namespace

bool IsArrayMethodName(const QUORstring& name) { return FindArrayMethod(name) != nullptr; }

SemRef& DeclineArrayMethod(SemRef& result, uint8_t& whyFailed, uint8_t number) {
  whyFailed = number;
  return result = SemRef();
}

TacAddr* OneDimensionalArray(const SemRef& array, const DataType& elementType, const SemRef& code) {
  return ConvertOperandToType(array, elementType.MakeArray(1), code)->GetAddr();
}

SemRef& CompileArrayMethod(SemRef& result, SemRef array, SemRef ident, SemRef args, uint8_t shouldHaveResult) {
  result = SemRef();
  if (!ENGINE_ASSERT(ident) || !ENGINE_ASSERT(array)) return result = NewSemCode(DataType(kNoType));
  const ArrayMethod* method = FindArrayMethod(ident->toString());
  SemRef expr = EmitArrayNilCheck(array);
  if (!ENGINE_ASSERT(method)) return result = NewSemCode(DataType(kNoType));
  uint8_t whyFailed = 0;
  if (shouldHaveResult == kRequireFunctionResult && !method->hasResult) whyFailed = kErrorNoValue;
  if (shouldHaveResult == kProhibitFunctionResult && method->hasResult) whyFailed = kErrorResultDiscarded;
  DataType elementType;
  if (whyFailed == 0 && ENGINE_ASSERT(FindArrayElementType(expr, &elementType))) {
    // Copies: a declined call leaves the array's and the arguments' code
    // whole for another member of the same name.
    method->handler(result, expr->Clone(), args ? args->Clone() : SemRef(), elementType, whyFailed);
  }
  if (result) return result;
  return ResolveMember(result, expr, ident, args, SemRef(), shouldHaveResult, whyFailed);
}
