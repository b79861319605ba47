// Overload resolution: each candidate is tested alone against the call,
// then the applicable ones are reduced pairwise (exact matches beat
// conversions, a subclass's method beats the one it shadows). Only types
// are tested; no code is made.
#include "declarations/ClassDeclaration.h"
#include "declarations/MethodDeclaration.h"
#include "engine/EngineAssert.h"
#include "frontend/CompileErrorReport.h"
#include "semantics/ArgumentPairing.h"
#include "semantics/SemanticsEntryPoints.h"

namespace {

// Chooses the one method that a call means from a list of candidates of the same name.
// ResolveOverload keeps the candidates for which CheckCandidate answers 0, then lets
// CompareCandidates knock out the weaker of two neighbours until one is left or the rest are tied.
// Both the check and the count of conversions step through a ParameterWalk, which decides whether
// a parameter takes an argument, its default or the surplus of a ParamArray. CountConversionSteps
// expects candidates that have already passed CheckCandidate.
bool TakesBase(const MethodDeclaration* it) { return it->HasImplicitSelf() || it->IsExtension(); }

// 0 and 11 give way to any reason, 67 and 31 to a reason of another kind;
// anything else stays.
void RetainReason(uint8_t* retained, uint8_t reason) {
  uint8_t& e = *retained;
  // A more telling reason replaces one about the result: after kErrorNoValue, a later
  // kErrorArgumentMismatch takes over and then stays, whatever follows.
  bool useKind = e == kErrorNoValue || e == kErrorResultDiscarded;
  bool reasonIsUse = reason == kErrorNoValue || reason == kErrorResultDiscarded;
  if (e == 0 || e == kErrorNotFound || (useKind && !reasonIsUse)) e = reason;
}

// Parameter 0 must be the implicit self, so callers test HasImplicitSelf first. Null is the answer
// when self is an interface.
ClassDeclaration* SelfClass(const MethodDeclaration* it) {
  const ParameterDeclaration* self = it->GetParameter(0);
  const DataType& type = self->GetType();
  if (!ENGINE_ASSERT(kObjectType == type.GetMainType()) || !ENGINE_ASSERT(type.Declaration())) return nullptr;
  if (!type.Declaration()->IsA(Declaration::kClass)) return nullptr;
  return static_cast<ClassDeclaration*>(type.Declaration());
}

}  // namespace

bool ParamAndArgAreCompatible(const DataType& parameter, const SemRef& arg, int32_t* steps) {
  if (!ENGINE_ASSERT(arg)) return false;
  return CanConvertImplicitly(parameter, arg->GetType(), steps);
}

// Parameters a call may leave out, a ParamArray among them because it can take no arguments at
// all.
uint32_t CountOptionalParameters(const MethodDeclaration* it) {
  uint32_t count = 0;
  for (uint32_t i = 0; i < it->ParameterCount(); ++i) {
    const ParameterDeclaration* p = it->GetParameter(i);
    if (p->mDefaultState == ParameterDeclaration::kHasDefault || p->mRole == ParameterDeclaration::kParamArray) {
      ++count;
    }
  }
  return count;
}

// Answers 0 when the method can take the call, else the reason it cannot. The result is tested
// first, then the base, the number of arguments and last their types, so the reason names the
// first of these that fails.
uint8_t CheckCandidate(MethodDeclaration* it, SemRef baseExpr, SemRef args, uint8_t shouldHaveResult) {
  bool returnsNothing = it->mReturnType.GetMainType() == kNoType;
  if (returnsNothing && shouldHaveResult == kRequireFunctionResult) return kErrorNoValue;
  if (!returnsNothing && shouldHaveResult == kProhibitFunctionResult) return kErrorResultDiscarded;
  if (TakesBase(it)) {
    if (!baseExpr) return kErrorNotFound;
    // The base goes in front so that it lines up with parameter 0 and is counted and type-checked
    // like any argument. A clone is added, which keeps the caller's expression out of the argument
    // list.
    args = AppendToList(baseExpr->Clone(), args);
  }
  SimpleVector<SemRef> arguments = ArgumentVector(args);
  ParameterWalk walk(it, arguments.size());
  if (walk.TooFew()) return kErrorTooFewArguments;
  if (walk.TooMany()) return kErrorTooManyArguments;
  uint32_t cursor = 0;
  for (uint32_t i = 0; i < it->ParameterCount(); ++i) {
    const ParameterDeclaration* parameter = it->GetParameter(i);
    switch (walk.Next(parameter)) {
      case ParameterWalk::kTakesDefault:
        break;
      case ParameterWalk::kTakesArgument:
        // The cursor moves on just when an argument is tested; a parameter that takes its default
        // leaves it in place for the next one.
        if (cursor < arguments.size() && !ParamAndArgAreCompatible(parameter->GetType(), arguments[cursor++], nullptr)) {
          return kErrorArgumentMismatch;
        }
        break;
      case ParameterWalk::kTakesSurplus: {
        // Surplus arguments are tested against the array's element type, one by one. With none,
        // the loop does not run.
        DataType element = ParamArrayElementType(parameter);
        for (uint32_t n = walk.SurplusCount(); n > 0 && cursor < arguments.size(); --n) {
          if (!ParamAndArgAreCompatible(element, arguments[cursor++], nullptr)) return kErrorArgumentMismatch;
        }
        break;
      }
    }
  }
  return 0;
}

// Counts the arguments that need a conversion, not the steps each one takes: an argument needing
// two steps adds 1. For an extension method argList is changed, as the base is put in front, so
// callers pass a copy.
uint32_t CountConversionSteps(MethodDeclaration* it, SemRef baseExpr, SimpleVector<SemRef>& argList) {
  uint32_t total = 0;
  uint32_t first = 0;
  if (it->HasImplicitSelf()) {
    if (!ENGINE_ASSERT(baseExpr)) return total;
    ENGINE_ASSERT(ParamAndArgAreCompatible(it->GetParameter(0)->GetType(), baseExpr, nullptr));
    // The base of an ordinary method is left out of the total, so a subclass instance calling an
    // inherited method does not count as a conversion. An extension method's base is counted.
    first = 1;
  } else if (it->IsExtension()) {
    if (!ENGINE_ASSERT(baseExpr)) return total;
    SimpleVector<SemRef> withBase;
    withBase.Append(baseExpr);
    for (uint32_t i = 0; i < argList.size(); ++i) withBase.Append(argList[i]);
    argList = withBase;
  }
  // The walk is told of self as well, and the next line steps past it, so that it stays level with
  // the parameters from index first on.
  ParameterWalk walk(it, argList.size() + first);
  if (first == 1) walk.Next(it->GetParameter(0));
  uint32_t argCtr = 0;
  auto count = [&](const DataType& paramType) {
    int32_t conversionSteps = 0;
    if (!ENGINE_ASSERT(argCtr < argList.size())) return;
    // The expression inside the assertion does real work: it moves argCtr on and fills
    // conversionSteps, so it has to be evaluated in every build.
    ENGINE_ASSERT(ParamAndArgAreCompatible(paramType, argList[argCtr++], &conversionSteps));
    if (conversionSteps > 0) ++total;
  };
  for (uint32_t i = first; i < it->ParameterCount(); ++i) {
    const ParameterDeclaration* parameter = it->GetParameter(i);
    switch (walk.Next(parameter)) {
      case ParameterWalk::kTakesDefault:
        break;
      case ParameterWalk::kTakesArgument:
        count(parameter->GetType());
        break;
      case ParameterWalk::kTakesSurplus:
        for (uint32_t n = walk.SurplusCount(); n > 0; --n) count(ParamArrayElementType(parameter));
        break;
    }
  }
  return total;
}

bool MethodShadows(MethodDeclaration* shadower, MethodDeclaration* shadowee) {
  if (!ENGINE_ASSERT(shadower) || !ENGINE_ASSERT(shadowee)) return false;
  if (!shadower->HasImplicitSelf() || !shadowee->HasImplicitSelf()) return false;
  ClassDeclaration* mine = SelfClass(shadower);
  ClassDeclaration* theirs = SelfClass(shadowee);
  if (mine == nullptr || theirs == nullptr) return false;
  // Starts at the superclass, so two methods of the same class do not shadow each other. Names and
  // parameters are not compared here.
  for (ClassDeclaration* c = mine->GetSuperclass(); c != nullptr; c = c->GetSuperclass()) {
    if (c == theirs) return true;
  }
  return false;
}

// Negative means that first wins, positive that second does, 0 a tie. The same method listed twice
// answers -1, so one entry is dropped instead of being called ambiguous.
int CompareCandidates(MethodDeclaration* first, MethodDeclaration* second, SemRef baseExpr, SemRef args) {
  if (first == second) return -1;
  SimpleVector<SemRef> arguments = ArgumentVector(args);
  SimpleVector<SemRef> firstCopy = arguments;
  SimpleVector<SemRef> secondCopy = arguments;
  uint32_t s1 = CountConversionSteps(first, baseExpr, firstCopy);
  uint32_t s2 = CountConversionSteps(second, baseExpr, secondCopy);
  // What counts is none against some: 0 against 2 conversions decides, 1 against 3 does not. This
  // comes before shadowing, so an exact match in a superclass beats a subclass's method that needs
  // a conversion.
  if (s1 == 0 && s2 > 0) return -1;
  if (s1 > 0 && s2 == 0) return 1;
  if (MethodShadows(first, second)) return -1;
  if (MethodShadows(second, first)) return 1;
  return 0;
}

// Null means no match or a tie. Judge success by the returned method, not by *error, which may
// hold a rejected candidate's reason even when another one is chosen. The caller sets *error
// beforehand, since RetainReason reads it.
MethodDeclaration* ResolveOverload(const OverloadCandidates& list, SemRef baseExpr, SemRef args,
                                   uint8_t shouldHaveResult, uint8_t* error) {
  SimpleVector<MethodDeclaration*> candidates;
  if (list) {
    for (uint32_t i = 0; i < list->size(); ++i) {
      MethodDeclaration* candidate = (*list)[i];
      uint8_t reason = CheckCandidate(candidate, baseExpr, args, shouldHaveResult);
      if (reason == 0) {
        candidates.Append(candidate);
      } else if (error != nullptr) {
        RetainReason(error, reason);
      }
    }
  }
  uint32_t i = 0;
  while (i + 1 < candidates.size()) {
    int decision = CompareCandidates(candidates[i], candidates[i + 1], baseExpr, args);
    if (decision == 0) {
      ++i;
      continue;
    }
    uint32_t loser = decision < 0 ? i + 1 : i;
    for (uint32_t k = loser; k + 1 < candidates.size(); ++k) candidates[k] = candidates[k + 1];
    candidates.pop_back();
    // A removal makes new neighbours, so the comparison starts over. With A and B tied and C
    // beating B, A then meets C. Each restart follows a removal, so the loop ends.
    i = 0;
  }
  if (candidates.size() == 1) return candidates[0];
  if (candidates.size() > 1) {
    // A caller that passes no slot gets the ambiguity reported at once, as the operator lookup on
    // objects does; otherwise the report is left to the caller.
    if (error != nullptr) {
      *error = kErrorAmbiguous;
    } else {
      ReportError(kErrorAmbiguous);
    }
  }
  return nullptr;
}
