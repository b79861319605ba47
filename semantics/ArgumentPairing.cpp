// The parameter walk shared by overload resolution and the argument builder.
#include "semantics/ArgumentPairing.h"

#include "declarations/MethodDeclaration.h"
#include "declarations/ParameterDeclaration.h"
#include "engine/EngineAssert.h"

// The vector holds the list's own elements, not copies, so they stay linked through Next.
SimpleVector<SemRef> ArgumentVector(const SemRef& args) {
  SimpleVector<SemRef> list;
  if (!args) return list;
  if (!args->IsList()) {
    list.Append(args);
    return list;
  }
  for (SemRef e = args->Head(); e; e = e->Next()) list.Append(e);
  return list;
}

SemRef CallArguments(const SemRef& args, const SemRef& value) {
  if (args && value) return AppendToList(args->Clone(), value);
  return AppendToList(args, value);
}

ParameterWalk::ParameterWalk(const MethodDeclaration* method, uint32_t argumentCount)
    : mArguments(static_cast<int32_t>(argumentCount)) {
  if (!ENGINE_ASSERT(method)) return;
  mParameters = static_cast<int32_t>(method->ParameterCount());
  for (uint32_t i = 0; i < method->ParameterCount(); ++i) {
    const ParameterDeclaration* parameter = method->GetParameter(i);
    if (!ENGINE_ASSERT(parameter)) continue;
    // Tested first, as in Next, so a ParamArray counts neither as optional nor as fixed.
    if (parameter->mRole == ParameterDeclaration::kParamArray) {
      mHasParamArray = true;
    } else if (parameter->mDefaultState == ParameterDeclaration::kHasDefault) {
      ++mOptional;
    } else if (parameter->mDefaultState == ParameterDeclaration::kHiddenArgument) {
      ++mFixed;
    }
  }
  // Negative when arguments are left over: one required parameter and a ParamArray with 4
  // arguments give 2 - 4 - 0 - 1 = -3, so SurplusCount is 3.
  mMissing = mParameters - mArguments - mFixed - (mHasParamArray ? 1 : 0);
}

// Must be asked before the first Next, because the walk lowers mOptional while mMissing stays.
bool ParameterWalk::TooFew() const { return mMissing > mOptional; }

bool ParameterWalk::TooMany() const { return !mHasParamArray && mArguments + mFixed > mParameters; }

ParameterWalk::Take ParameterWalk::Next(const ParameterDeclaration* parameter) {
  if (parameter->mRole == ParameterDeclaration::kParamArray) return kTakesSurplus;
  if (parameter->mDefaultState == ParameterDeclaration::kHiddenArgument) return kTakesDefault;
  if (parameter->mDefaultState == ParameterDeclaration::kHasDefault) {
    --mOptional;
    ENGINE_ASSERT(0 <= mOptional);
    // mOptional now counts the optional parameters still to come. With one required parameter, two
    // optional ones and 2 arguments, mMissing is 1: the first optional one tests 1 < 1 and takes
    // an argument, the second tests 0 < 1 and takes its default.
    if (mOptional < mMissing) return kTakesDefault;
  }
  return kTakesArgument;
}

DataType ParamArrayElementType(const ParameterDeclaration* parameter) {
  return parameter->GetType().GetElementDataType();
}
