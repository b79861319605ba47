// Argument lists: which operand each parameter of a call receives (the
// base, the written arguments, defaults, a ParamArray's array), converted
// to the parameter's type, then one Argument line per parameter.
#include "declarations/MethodDeclaration.h"
#include "engine/EngineAssert.h"
#include "frontend/CompileErrorReport.h"
#include "frontend/Scanner.h"
#include "frontend/ParseStart.h"
#include "frontend/SrcContext.h"
#include "semantics/ArgumentPairing.h"
#include "semantics/CompilerServices.h"
#include "semantics/SemanticsEntryPoints.h"
#include "types/TypesEntryPoints.h"

namespace {

// Hidden parameters come here too, since ParameterWalk::Next answers kTakesDefault for them. The
// constant goes through PassArgument like a written argument, so a stored value of another type is
// converted in code.
SemRef DefaultArgument(const ParameterDeclaration* parameter, const SemRef& code) {
  TypedConstant value = parameter->GetDefaultValue();
  SemRef constant = NewSemValue(gContext->Constant(value.value, value.type));
  return PassArgument(parameter->GetType(), constant, code);
}

// Packs the next count arguments, fewer if they run out, into one array and moves the cursor past
// them. With count 0 the list stays null and the literal is compiled from no elements.
SemRef ParamArrayArgument(const ParameterDeclaration* parameter, const SimpleVector<SemRef>& arguments,
                          uint32_t* cursor, uint32_t count, const SemRef& code) {
  SemRef list;
  // An argument from a written list is still linked to its neighbours there, so a clone joins the
  // new list instead.
  for (; count > 0 && *cursor < arguments.size(); --count) list = AppendToList(list, arguments[(*cursor)++]->Clone());
  SemRef array = CompileArrayLiteral(list, ParamArrayElementType(parameter));
  return PassArgument(parameter->GetType(), array, code);
}

// An error here does not stop the call from being built. Without written arguments there is no
// range to mark, so the current line is marked.
void ReportCountErrors(const ParameterWalk& walk, const SemRef& args) {
  if (walk.TooFew()) ReportError(kErrorTooFewArguments);
  if (walk.TooMany()) {
    SourceRange range = args ? args->mRange : LineRange(static_cast<uint32_t>(CurrentLine()));
    ReportErrorAt(kErrorTooManyArguments, range);
  }
}

}  // namespace

// A by-value parameter gets arg converted; a ByRef one needs a variable whose address can be
// passed. After an error arg itself comes back, so the caller still has an operand.
SemRef PassArgument(const DataType& parameter, SemRef arg, SemRef code) {
  if (!ENGINE_ASSERT(arg) || !ENGINE_ASSERT(code)) return arg;
  // Only a header that is a syntax error gives a parameter no type; that
  // error is reported where the header stands, even after the call.
  if (parameter.GetMainType() == kNoType) return arg;
  if (parameter.GetMainType() != kReferenceType) return ConvertOperandToType(arg, parameter, code);
  if (!arg->IsSymbol()) {
    ReportErrorAt(kErrorByRefNotVariable, arg->mRange);
    return arg;
  }
  // A variable already of the reference type, such as a ByRef parameter passed on, holds the
  // address itself; AddressOf would add a second indirection.
  if (arg->GetType() == parameter) return arg;
  if (arg->GetType().GetMainType() == parameter.GetElementType()) {
    SemRef address = code->NewTemp(parameter, nullptr);
    code->AddLine(AddressOf, arg->GetAddr(), nilTacAddr, address->GetAddr());
    return address;
  }
  SimpleVector<QUORstring> names;
  names.Append(TypeToName(arg->GetType()));
  names.Append(TypeToName(parameter));
  ReportErrorWithArgs(kErrorTypeMismatch, arg->mRange, names);
  return arg;
}

void BuildArgumentList(MethodDeclaration* target, SemRef baseExpr, SemRef args, SemRef code) {
  if (!ENGINE_ASSERT(target) || !ENGINE_ASSERT(code)) return;
  SimpleVector<SemRef> arguments;
  if (target->HasImplicitSelf() || target->IsExtension()) {
    if (!ENGINE_ASSERT(baseExpr)) return;
    arguments.Append(baseExpr);
  }
  SimpleVector<SemRef> written = ArgumentVector(args);
  for (uint32_t i = 0; i < written.size(); ++i) arguments.Append(written[i]);
  ParameterWalk walk(target, arguments.size());
  ReportCountErrors(walk, args);

  SimpleVector<SemRef> passedArg;
  uint32_t cursor = 0;
  for (uint32_t i = 0; i < target->ParameterCount(); ++i) {
    const ParameterDeclaration* parameter = target->GetParameter(i);
    if (!ENGINE_ASSERT(parameter)) continue;
    SemRef passed;
    switch (walk.Next(parameter)) {
      case ParameterWalk::kTakesDefault:
        passed = DefaultArgument(parameter, code);
        break;
      case ParameterWalk::kTakesSurplus:
        passed = ParamArrayArgument(parameter, arguments, &cursor, walk.SurplusCount(), code);
        break;
      case ParameterWalk::kTakesArgument:
        if (cursor < arguments.size()) {
          passed = PassArgument(parameter->GetType(), arguments[cursor++], code);
        } else {
          // Reached only after the too-few error: with two required parameters and one argument,
          // the second gets this 0 as its operand.
          passed = NewSemValue(Int32Constant(0));
        }
        break;
    }
    if (ENGINE_ASSERT(passed)) passedArg.Append(passed);
  }
  // Added only once all operands are ready, because PassArgument can add lines to code; the
  // Argument lines thus stand together in parameter order.
  for (uint32_t i = 0; i < passedArg.size(); ++i) code->AddLine(Argument, passedArg[i]->GetAddr(), nilTacAddr, nilTacAddr);
}
