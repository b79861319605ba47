// Members of Variant values and of the type name Variant: the value
// members, each one call of the host's Variant run time, and the VarType
// constants, which cost no code. Names are matched case-blind.
#include "codegen/Intrinsics.h"
#include "declarations/ModuleDeclaration.h"
#include "declarations/TypeDeclaration.h"
#include "engine/EngineAssert.h"
#include "engine/stringmap.h"
#include "frontend/CompileErrorReport.h"
#include "frontend/ParseStart.h"
#include "frontend/SrcContext.h"
#include "semantics/CompilerServices.h"
#include "semantics/SemanticsEntryPoints.h"

namespace {

// Describes a member fully enough that one routine, CallMember, can compile them all. A new member
// needs only a row in the table below.
struct VariantMember {
  const char* name;
  int32_t intrinsic;
  MainType resultType;  // kNoType: the type named "Date"
  bool takesArgument;
};

// Two names may share a call, as Int32Value and IntegerValue do. Equals is the one member here
// that takes an argument.
const VariantMember kVariantMembers[] = {
    {"Equals", kIntrinsicVariantEqual, kBooleanType, true},
    {"Type", kIntrinsicVarType, kSInt32Type, false},
    {"IsNumeric", kIntrinsicRuntimeIsNumeric, kBooleanType, false},
    {"IsNull", kIntrinsicIsNull, kBooleanType, false},
    {"Hash", kIntrinsicVariantHash, kSInt32Type, false},
    {"Int32Value", kIntrinsicVariantToInt32, kSInt32Type, false},
    {"UInt32Value", kIntrinsicVariantToUInt32, kUInt32Type, false},
    {"Int64Value", kIntrinsicVariantToInt64, kSInt64Type, false},
    {"UInt64Value", kIntrinsicVariantToUInt64, kUInt64Type, false},
    {"IntegerValue", kIntrinsicVariantToInt32, kSInt32Type, false},
    {"ColorValue", kIntrinsicVariantToColor, kColorType, false},
    {"SingleValue", kIntrinsicVariantToSingle, kReal32Type, false},
    {"DoubleValue", kIntrinsicVariantToDouble, kReal64Type, false},
    {"ObjectValue", kIntrinsicVariantToObject, kObjectType, false},
    {"StringValue", kIntrinsicVariantToString, kStringType, false},
    {"BooleanValue", kIntrinsicVariantToBoolean, kBooleanType, false},
    {"DateValue", kIntrinsicVariantToDate, kNoType, false},
};

struct VarTypeConstant {
  const char* name;
  int32_t value;
};

// The values are written out because the sequence has gaps, such as 0 to 2, 5 to 7 and 11 to 16.
const VarTypeConstant kVarTypeConstants[] = {
    {"TypeNil", 0},    {"TypeInteger", 2}, {"TypeLong", 3},    {"TypeSingle", 4},   {"TypeDouble", 5},
    {"TypeDate", 7},   {"TypeString", 8},  {"TypeObject", 9},  {"TypeBoolean", 11}, {"TypeColor", 16},
};

// Both maps are filled on first use and kept for the life of the library.
const stringmap<const VariantMember*>& VariantMemberMap() {
  static stringmap<const VariantMember*> map(256);
  static bool filled = false;
  if (!filled) {
    filled = true;
    // The map stores pointers into the static table, which lives as long as the map does, so
    // nothing has to be freed.
    for (const VariantMember& member : kVariantMembers) map.SetEntry(QUORstring(member.name), &member);
  }
  return map;
}

const stringmap<int32_t>& VarTypeConstantMap() {
  static stringmap<int32_t> map(256);
  static bool filled = false;
  if (!filled) {
    filled = true;
    for (const VarTypeConstant& constant : kVarTypeConstants) map.SetEntry(QUORstring(constant.name), constant.value);
  }
  return map;
}

// Gives nullptr for an unknown name, which lets callers go on to try the name as a constant.
const VariantMember* FindVariantMember(const QUORstring& name) {
  const VariantMember* member = nullptr;
  return VariantMemberMap().GetEntry(name, &member) ? member : nullptr;
}

// The error of a member or constant: written to, or standing where no
// value may result; 0 when neither.
uint8_t UseError(const SemRef& value, uint8_t shouldHaveResult) {
  // A non-empty value means the member is being assigned to. That is tested first, so an
  // assignment is reported as such whatever the context says about results.
  if (value) return kErrorNoSetter;
  return shouldHaveResult == kProhibitFunctionResult ? kErrorResultDiscarded : 0;
}

// The type "Date" as the current module sees it; kNoType when there is none.
DataType DateType() {
  // Looked up on each use and not kept, because the answer depends on the module being compiled at
  // that moment.
  auto* module = static_cast<ModuleDeclaration*>(gContext->blocks.CurrentModule());
  TypeDeclaration* date = module != nullptr ? module->FindType(QUORstring("Date")) : nullptr;
  return date != nullptr ? date->GetDataType() : DataType(kNoType);
}

// Both operands are converted before the first Argument line. Converting to Variant can emit an
// Argument and a call of its own, and these must not fall between the arguments of this call.
SemRef CallMember(const VariantMember& member, const DataType& resultType, SemRef expr, const SemRef& args) {
  SemRef code = NewSemCode(resultType);
  DataType variant(kVariantType);
  expr = ConvertOperandToType(expr, variant, code);
  SemRef argument;
  // For members without an argument this handle stays empty, which is what keeps the second
  // Argument line out below.
  if (member.takesArgument) argument = ConvertOperandToType(FirstElement(args), variant, code);
  code->AddLine(Argument, expr->GetAddr(), nilTacAddr, nilTacAddr);
  if (argument) code->AddLine(Argument, argument->GetAddr(), nilTacAddr, nilTacAddr);
  code->AddLine(CallIntrinsic, GetIntrinsic(member.intrinsic), nilTacAddr, code->GetAddr());
  return code;
}

// A value member: the call, or the error its use gives.
uint8_t CompileValueMember(SemRef& result, const VariantMember& member, const SemRef& expr, const SemRef& args,
                           uint8_t error) {
  // A wrong argument count replaces the error passed in. Assigning to Equals with no argument, for
  // example, gives kErrorTooFewArguments and not kErrorNoSetter.
  uint32_t count = CountElements(args);
  if (member.takesArgument) {
    if (count == 0) error = kErrorTooFewArguments;
    if (count > 1) error = kErrorTooManyArguments;
  } else if (args) {
    error = kErrorTooManyArguments;
  }
  DataType resultType = member.resultType == kNoType ? DateType() : DataType(member.resultType);
  // No type "Date" to give the value: the member is not there.
  if (resultType.GetMainType() == kNoType) return kErrorNotFound;
  // This comes after the test for the Date type, so a DateValue without that type is not found
  // even when its arguments are wrong too. result is still untouched when an error is returned.
  if (error != 0) return error;
  result = CallMember(member, resultType, expr, args);
  return 0;
}

// A VarType constant: its value, the base not evaluated.
uint8_t CompileConstant(SemRef& result, int32_t value, const SemRef& args, const SourceRange& range,
                        uint8_t error) {
  // Constants take no arguments, and this error too wins over the one passed in.
  if (args) error = kErrorTooManyArguments;
  if (error != 0) return error;
  result = NewSemValue(Int32Constant(static_cast<uint32_t>(value)), &range);
  return 0;
}

}  // namespace

// intrinsic is written only when the name is found; otherwise the caller's variable keeps its
// value.
bool LookupVariantMember(const QUORstring& name, int32_t* intrinsic) {
  const VariantMember* member = FindVariantMember(name);
  if (member != nullptr) *intrinsic = member->intrinsic;
  return member != nullptr;
}

bool LookupVarTypeConstant(const QUORstring& name, int32_t* value) { return VarTypeConstantMap().GetEntry(name, value); }

SemRef& ResolveVariantMember(SemRef& result, SemRef expr, SemRef ident, SemRef args, SemRef value,
                             uint8_t shouldHaveResult) {
  if (!ENGINE_ASSERT(expr) || !ENGINE_ASSERT(ident)) return result = NewSemCode(DataType(kNoType));
  QUORstring name = ident->toString();
  // Worked out before the lookup but only passed along, since it counts only if the name turns out
  // to be a member or a constant.
  uint8_t error = UseError(value, shouldHaveResult);
  int32_t constant = 0;
  // Value members are tried before constants, so a name present in both tables would resolve to
  // the member.
  if (const VariantMember* member = FindVariantMember(name)) {
    error = CompileValueMember(result, *member, expr, args, error);
  } else if (LookupVarTypeConstant(name, &constant)) {
    // The constant's range runs from the base expression to the member name, covering the whole
    // text it replaces.
    error = CompileConstant(result, constant, args, MergeSourceRanges(expr->mRange, ident->mRange), error);
  } else {
    error = kErrorNotFound;
  }
  if (error == 0) return result;
  // Nothing has been reported yet at this point. The general resolver gets the untouched operands
  // together with the error code found here.
  return ResolveMember(result, expr, ident, args, value, shouldHaveResult, error);
}

// A type name has no value to call a member on, so only the constants are looked up. A value
// member such as Hash stays at kErrorNotFound here.
SemRef& ResolveVariantTypeMember(SemRef& result, SemRef base, SemRef ident, SemRef args, SemRef value,
                                 uint8_t shouldHaveResult) {
  if (!ENGINE_ASSERT(base) || !ENGINE_ASSERT(ident)) return result = NewSemCode(DataType(kNoType));
  SourceRange range = MergeSourceRanges(base->mRange, ident->mRange);
  uint8_t error = kErrorNotFound;
  int32_t constant = 0;
  if (LookupVarTypeConstant(ident->toString(), &constant)) {
    // The misuse check is made only for a name that was found, so assigning to an unknown name is
    // reported as not found.
    error = CompileConstant(result, constant, args, range, UseError(value, shouldHaveResult));
  }
  if (error == 0) return result;
  // Here the error is final and reported on the spot, over base and member together, and the
  // caller gets an empty value of kNoType to go on with.
  ReportErrorAt(error, range);
  return result = NewSemCode(DataType(kNoType));
}
