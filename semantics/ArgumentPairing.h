// How the arguments of a call fall to a method's parameters. Overload
// resolution, its conversion count and the argument builder all walk the
// parameters with this one rule, so a method chosen for a call receives
// exactly the arguments it was tested with.
#pragma once

#include <cstdint>

#include "engine/SimpleVector.h"
#include "semantics/SemBase.h"

class MethodDeclaration;
class ParameterDeclaration;

// The arguments of a list, of a single value or of nothing, in order.
SimpleVector<SemRef> ArgumentVector(const SemRef& args);
// The written arguments followed by an assigned value; a written list is
// copied before the value joins it.
SemRef CallArguments(const SemRef& args, const SemRef& value);

// The parameter walk. Optional parameters are left out last first; a
// ParamArray takes whatever the other parameters leave over.
class ParameterWalk {
 public:
  enum Take : uint8_t {
    kTakesDefault,   // the parameter's default value, no argument
    kTakesArgument,  // the next argument
    kTakesSurplus,   // SurplusCount() arguments, packed into an array
  };

  // argumentCount includes the base of a self or Extends method.
  ParameterWalk(const MethodDeclaration* method, uint32_t argumentCount);

  // Too few: required parameters are left without an argument.
  bool TooFew() const;
  // Too many: arguments are left without a parameter.
  bool TooMany() const;
  bool HasParamArray() const { return mHasParamArray; }
  uint32_t SurplusCount() const { return mMissing < 0 ? static_cast<uint32_t>(-mMissing) : 0; }
  // What the next parameter, in declaration order, takes.
  Take Next(const ParameterDeclaration* parameter);

 private:
  int32_t mArguments = 0;
  int32_t mParameters = 0;
  int32_t mFixed = 0;
  int32_t mOptional = 0;   // counted down during the walk
  int32_t mMissing = 0;    // parameters that can take an argument less the arguments
  bool mHasParamArray = false;
};

// The type that a ParamArray's arguments are tested and converted against.
DataType ParamArrayElementType(const ParameterDeclaration* parameter);
