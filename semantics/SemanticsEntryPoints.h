// Every entry point of the expression semantics in one place: the actions
// call one another in circles (an operator converts its operands, a
// conversion may call a method, a call converts its arguments), so all of
// them are declared here before any is defined. Grammar actions write
// their value into the result handle and hand that handle back.
#pragma once

#include <cstdint>

#include "codegen/InterRep.h"
#include "declarations/datatypes.h"
#include "engine/EngineAssert.h"
#include "engine/SmartRef.h"
#include "declarations/MethodContainer.h"
#include "engine/SimpleVector.h"
#include "frontend/SourceRange.h"
#include "semantics/SemBase.h"

class ClassDeclaration;
class ConstantDeclaration;
class Declaration;
class InterfaceDeclaration;
class MethodDeclaration;
class PropertyDeclaration;

// The operator codes of the binary operators: the operator's characters,
// the first one in the higher byte.
enum BinaryOperatorCode : uint32_t {
  kOperatorAdd = '+',
  kOperatorSubtract = '-',
  kOperatorMultiply = '*',
  kOperatorDivide = '/',
  kOperatorIntegerDivide = '\\',
  kOperatorModulo = '%',
  kOperatorPower = '^',
  kOperatorEqual = '=',
  kOperatorNotEqual = ('!' << 8) | '=',
  kOperatorLess = '<',
  kOperatorLessEqual = ('<' << 8) | '=',
  kOperatorGreater = '>',
  kOperatorGreaterEqual = ('>' << 8) | '=',
};

inline bool IsComparisonOperator(uint32_t opCode) {
  return opCode == kOperatorEqual || opCode == kOperatorNotEqual || opCode == kOperatorLess ||
         opCode == kOperatorLessEqual || opCode == kOperatorGreater || opCode == kOperatorGreaterEqual;
}

// A ByRef type stands for the type it refers to.
inline DataType LookThroughReference(const DataType& type) {
  return type.GetMainType() == kReferenceType ? type.GetElementDataType() : type;
}

// The main type of LookThroughReference(type), without making that type.
inline MainType MainTypeThroughReference(const DataType& type) {
  return type.GetMainType() == kReferenceType ? type.GetElementType() : type.GetMainType();
}

// Doubles to whole numbers as the run time converts them: toward zero, the
// most negative value of the width for what does not fit and for NaN.
int32_t TruncateToSInt32(double value);
int64_t TruncateToSInt64(double value);

// Operators and constants.
SemRef& ExprBinaryOperator(SemRef& result, SemRef left, uint32_t opCode, SemRef right);
SemRef& ExprBitwiseOperator(SemRef& result, SemRef left, SemRef right, uint8_t operation);
// Empty when the operation is left to run-time code.
SemRef& FoldBinaryOperator(SemRef& result, const SemRef& left, uint32_t opCode, const SemRef& right,
                           const DataType& common, const SourceRange& range);
// The same fold on two constant operands, answering the constant; null
// when the operation is left to run-time code.
TacAddr* FoldedConstant(const TacAddr& left, uint32_t opCode, const TacAddr& right, const DataType& common);
SemRef& ExprAnd(SemRef& result, SemRef left, SemRef right);
SemRef& ExprOr(SemRef& result, SemRef left, SemRef right);
SemRef& ExprXor(SemRef& result, SemRef left, SemRef right);
SemRef& ExprNot(SemRef& result, SemRef& operand);
SemRef& ExprNegate(SemRef& result, SemRef& operand);
SemRef& ExprPassThrough(SemRef& result, SemRef& operand);
SemRef& ExprBitwiseNot(SemRef& result, SemRef& operand);
SemRef& NegateConstant(SemRef& result, SemRef& arg);

// The constant of the number in the type (Int32 to Double); null, after a
// report, for any other type.
TacAddr* NumberConstant(int32_t value, const DataType& type);
TacAddr* NumberConstant(int64_t value, const DataType& type);
TacAddr* NumberConstant(double value, const DataType& type);
TacAddr* NumberConstant(uint64_t value, const DataType& type);
// A value of that constant under the range.
SemRef MakeSemConstant(int32_t value, const DataType& type, const SourceRange* range);
SemRef MakeSemConstant(int64_t value, const DataType& type, const SourceRange* range);
SemRef MakeSemConstant(double value, const DataType& type, const SourceRange* range);
SemRef MakeSemConstant(uint64_t value, const DataType& type, const SourceRange* range);
double SemConstantAsDouble(const SemRef& ref);
int64_t SemConstantAsSInt64(const SemRef& ref);
uint64_t SemConstantAsUInt64(const SemRef& ref);
// The same readers for a constant operand itself.
double ConstantAsDouble(const TacAddr& constant);
int64_t ConstantAsSInt64(const TacAddr& constant);
uint64_t ConstantAsUInt64(const TacAddr& constant);

// Classes, objects and the current object.
SemRef ExprClassRecord(SemRef& name);
SemRef ExprObjectClass(SemRef& object);
SemRef ExprIs(SemRef& left, SemRef& right);
SemRef ExprIsA(SemRef& object, SemRef& classValue);
SemRef& ExprNew(SemRef& result, SemRef classtype, SemRef args, bool callConstructor);
void CallNewObjectConstructor(ClassDeclaration* newObjClass, SemRef newObj, SemRef args, const SourceRange& range,
                              SemRef code);
SemRef& ExprCast(SemRef& result, SemRef ident, const DataType& targetType, SemRef& argument);
SemRef& ExprSelf(SemRef& result);
SemRef& ExprMe(SemRef& result);
SemRef& ExprSuper(SemRef& result);
// Whether the code being compiled has a current object.
bool IsInstanceContext();

// Conversions and the common operand type.
SemRef ConvertOperandToType(SemRef op, const DataType& newtype, const SemRef& code);
// The same conversion, the handle given the converted value: no handle
// moves in and out.
void ConvertOperandByRules(SemRef& op, const DataType& newtype, const SemRef& code);
// As ConvertOperandByRules, answering the converted operand. Inline: every
// operator converts its operands, and most are values of the type already,
// which stay as they are, or code whose own temporary is of the type: its
// lines join code and the temporary is the operand, without a value made
// for it (op keeps the emptied code).
inline TacAddr* ConvertedOperand(SemRef& op, const DataType& newtype, const SemRef& code) {
  if (op && code) {
    if (const DataType* own = ValueTypeInPlace(*op)) {
      if (own->GetMainType() != kNoType && *own == newtype) return static_cast<SemValue&>(*op).mAddr;
    } else if (op->mClass == kSemCodeTag) {
      TacAddr* temporary = static_cast<SemCode&>(*op).mResultOperand;
      if (temporary != nullptr && temporary->mType == newtype && op.Get() != code.Get()) {
        code->Append(op);
        return temporary;
      }
    }
  }
  ConvertOperandByRules(op, newtype, code);
  return op ? op->GetAddr() : nilTacAddr;
}
// Code that the handle alone holds, in no list, whose result is its own
// temporary of the type: an operation on it into a result of no counted
// type can continue it (ContinueWithNewResult) instead of new code taking
// over its lines. A handle the operation overwrites with its result (a
// parser's default value) may share it too. Null for any other value.
inline SemCode* SoleCodeOfType(const SemRef& value, const DataType& type, const SemRef& overwritten) {
  SemBase* base = value.Get();
  if (base == nullptr || base->mClass != kSemCodeTag || base->mNext) return nullptr;
  if (base->mRefCount != (overwritten.Get() == base ? 2 : 1)) return nullptr;
  SemCode* code = static_cast<SemCode*>(base);
  if (code->mResultOperand == nullptr || code->mResult || !(code->mResultOperand->mType == type)) return nullptr;
  return code;
}
bool CanConvertImplicitly(const DataType& newtype, DataType source, int32_t* steps);
bool CanUnwrapReference(const DataType& target, const DataType& source);
bool CanConvertNumeric(const DataType& target, const DataType& source);
bool CanConvertStringKind(const DataType& target, const DataType& source);
bool CanConvertNil(const DataType& target, const DataType& source);
bool CanUpcastObject(const DataType& target, const DataType& source);
bool CanConvertClassToInterface(const DataType& target, const DataType& source);
bool CanConvertArray(const DataType& target, const DataType& source);
bool IsVariantType(const DataType& type);
bool IsNilOrVariantType(const DataType& type);
SemRef UnwrapReference(SemRef op, const SemRef& code);
SemRef ConvertNumeric(SemRef op, const DataType& newtype, const SemRef& code);
DataType CommonOperandType(const DataType& left, const DataType& right);
// The result operand of code that NewSemCode or NewComputedSemCode made
// with a type: GetAddr's answer, read in place.
inline TacAddr* ResultOperandOf(const SemBase& code) {
  if (code.mClass != kSemCodeTag) return code.GetAddr();
  if (TacAddr* own = static_cast<const SemCode&>(code).mResultOperand) return own;
  const SemBase* result = static_cast<const SemCode&>(code).mResult.Get();
  if (result == nullptr || result->mClass != kSemValueTag) return code.GetAddr();
  return static_cast<const SemValue*>(result)->mAddr;
}
// Appends Unlock of the operand when its type is reference counted.
// Inline: every operator's result asks.
inline void EmitUnlockIfRefCounted(TacAddr* operand, const SemRef& code) {
  if (!ENGINE_ASSERT(operand) || !ENGINE_ASSERT(code)) return;
  if (operand->mType.RefCounted()) code->AddLine(Unlock, operand, nilTacAddr, nilTacAddr);
}

// Operators on objects: calls of the operand classes' operator methods.
SemRef& ExprObjectBinaryOperator(SemRef& result, SemRef left, uint32_t opCode, SemRef right);
SemRef& ExprObjectAnd(SemRef& result, SemRef left, SemRef right);
SemRef& ExprObjectOr(SemRef& result, SemRef left, SemRef right);
SemRef& ExprObjectNot(SemRef& result, SemRef operand);
SemRef& ExprObjectNegate(SemRef& result, SemRef operand);
// Operators on Variant operands: calls of the host's Variant run time.
SemRef& ExprVariantBinaryOperator(SemRef& result, SemRef left, uint32_t opCode, SemRef right);
SemRef& ExprVariantAnd(SemRef& result, SemRef left, SemRef right);
SemRef& ExprVariantOr(SemRef& result, SemRef left, SemRef right);
SemRef& ExprVariantXor(SemRef& result, SemRef left, SemRef right);
SemRef& BuildVariantBinaryCall(SemRef& result, SemRef left, int32_t intrinsic, SemRef right);
SemRef& VariantArithmetic(SemRef& result, SemRef left, uint32_t opCode, SemRef right);
SemRef& VariantComparison(SemRef& result, SemRef left, uint32_t opCode, SemRef right);
SemRef& ExprVariantNot(SemRef& result, SemRef operand);
SemRef& ExprVariantNegate(SemRef& result, SemRef operand);

// Class records and access.
SemRef LoadClassRecord(ClassDeclaration* decl);
SemRef LoadInterfaceRecord(InterfaceDeclaration* decl);
bool IsMethodAccessible(ClassDeclaration* target, MethodDeclaration* method);

// Conversions between reference-like types, to and from Variant, and by
// the user's conversion operators.
SemRef ConvertStringKind(SemRef op, const DataType& newtype, const SemRef& code);
SemRef ConvertFromVariant(SemRef op, const DataType& newtype, const SemRef& code);
SemRef ConvertToVariant(SemRef op, const DataType& newtype, const SemRef& code);
SemRef ConvertNil(SemRef op, const DataType& newtype, const SemRef& code);
SemRef ConvertArray(SemRef op, const DataType& newtype, const SemRef& code);
extern const char kOperatorConvertName[];
// The suitable converters for the pair; null or empty when there is none.
MethodListRef FindOperatorConvert(const DataType& newtype, const DataType& source);
bool HasOperatorConvert(const DataType& target, const DataType& source);
SemRef ConvertByOperatorConvert(SemRef op, const DataType& newtype, const SemRef& code);
SemRef ConvertBySourceMethod(MethodDeclaration* converter, SemRef op, const SemRef& code);
SemRef ConvertByNewObject(const DataType& newtype, MethodDeclaration* converter, SemRef op, const SemRef& code);

// How the result of a method may be used where a name or member stands.
enum FunctionResultUse : uint8_t {
  kRequireFunctionResult = 0,   // a value is needed
  kProhibitFunctionResult = 1,  // a statement or an assignment target
  kAllowFunctionResult = 2,     // either (the Call statement)
};

// Overload resolution. The error byte may be null; *error keeps the most
// telling reason when no candidate applies.
typedef MethodListRef OverloadCandidates;
MethodDeclaration* ResolveOverload(const OverloadCandidates& list, SemRef baseExpr, SemRef args,
                                   uint8_t shouldHaveResult, uint8_t* error);
uint8_t CheckCandidate(MethodDeclaration* it, SemRef baseExpr, SemRef args, uint8_t shouldHaveResult);
bool ParamAndArgAreCompatible(const DataType& parameter, const SemRef& arg, int32_t* steps);
uint32_t CountOptionalParameters(const MethodDeclaration* it);
uint32_t CountConversionSteps(MethodDeclaration* it, SemRef baseExpr, SimpleVector<SemRef>& argList);
bool MethodShadows(MethodDeclaration* shadower, MethodDeclaration* shadowee);
int CompareCandidates(MethodDeclaration* first, MethodDeclaration* second, SemRef baseExpr, SemRef args);

// Calls: the argument list, then one builder per dispatch kind.
void BuildArgumentList(MethodDeclaration* target, SemRef baseExpr, SemRef args, SemRef code);
SemRef PassArgument(const DataType& parameter, SemRef arg, SemRef code);
SemRef BuildCall(MethodDeclaration* target, SemRef baseExpr, SemRef args);
SemRef BuildNonVirtualCall(MethodDeclaration* target, SemRef baseExpr, SemRef args);
void BuildDirectCall(MethodDeclaration* target, SemRef baseExpr, SemRef args, TacAddr* result, SemRef code);
void BuildMethodCall(MethodDeclaration* target, SemRef baseExpr, SemRef args, TacAddr* result, SemRef code);
void BuildEventCall(MethodDeclaration* target, SemRef baseExpr, SemRef args, TacAddr* result, SemRef code);
void BuildFunctionPointerCall(MethodDeclaration* target, SemRef baseExpr, SemRef args, TacAddr* result,
                              SemRef code);
void BuildExternalCall(MethodDeclaration* target, SemRef baseExpr, SemRef args, TacAddr* result, SemRef code);
void BuildObjCMessageCall(MethodDeclaration* target, SemRef baseExpr, SemRef args, TacAddr* result, SemRef code);
SemRef CheckCallStatement(SemRef value);

// Stores a value into a whole variable, with its conversion and locks.
void CompileAssignment(TacAddr* lhs, const SemRef& rhs, const SemRef& code);
// The code of that store. Code its holder hands over, which no other handle
// holds, becomes the store's own.
SemRef CompileStore(TacAddr* lhs, const SemRef& rhs, bool handedOver);

// Names without a base.
bool CurrentScopeHasSelf();
SemRef ResolveIdentifier(const SemRef& ident, const SemRef& args, const SemRef& value, uint8_t shouldHaveResult,
                         uint8_t ifFailedErr, bool callOnly);
// As above, for a value its holder hands over and no longer reads: a store
// into a variable may take its code as the store's own.
SemRef ResolveIdentifier(const SemRef& ident, const SemRef& args, SemRef&& value, uint8_t shouldHaveResult,
                         uint8_t ifFailedErr, bool callOnly);
// RaiseEvent, as a statement or an expression.
SemRef ResolveCall(SemRef ident, SemRef args, uint8_t shouldHaveResult);

// Reference builders: a null answer declines the use and leaves the reason
// in *ifFailedErr.
bool ArgumentsOnNonArray(const SemRef& args, const DataType& type);
SemRef MakeConstantReference(const SemRef& ident, ConstantDeclaration* constRef, const SemRef& args,
                             const SemRef& value, uint8_t shouldHaveResult, uint8_t* ifFailedErr);
SemRef MakeVariableReference(TacVariable* variable, const SourceRange& range, const SemRef& args, const SemRef& value,
                             uint8_t shouldHaveResult, uint8_t* ifFailedErr);
SemRef MakeClassPropertyReference(PropertyDeclaration* propRef, const SourceRange& range, const SemRef& args,
                                  const SemRef& value, uint8_t shouldHaveResult, uint8_t* ifFailedErr);
SemRef MakeModulePropertyReference(PropertyDeclaration* propRef, const SourceRange& range, const SemRef& args,
                                   const SemRef& value, uint8_t shouldHaveResult, uint8_t* ifFailedErr);
SemRef MakeExpressionPropertyReference(SemRef expr, PropertyDeclaration* propRef, SemRef args, SemRef value,
                                       uint8_t shouldHaveResult, uint8_t* ifFailedErr);
// A property (or null) of module storage, else a constant (or null), named
// through a module or class: one not accessible from here gives 53.
SemRef MakeQualifiedMemberReference(SemRef ident, PropertyDeclaration* property, bool propertyAccessible,
                                    ConstantDeclaration* constant, bool constantAccessible, SemRef args, SemRef value,
                                    uint8_t shouldHaveResult, uint8_t* ifFailedErr);

// Member handlers: result, base, member name, arguments, assigned value,
// result use. ResolveMember is the extension-method fallback of them all.
SemRef& ResolveMemberCall(SemRef& result, SemRef base, SemRef ident, SemRef args, SemRef value,
                          uint8_t shouldHaveResult);
SemRef& ResolveMember(SemRef& result, SemRef expr, SemRef ident, SemRef args, SemRef value,
                      uint8_t shouldHaveResult, uint8_t ifFailedErr);
SemRef& ResolveInstanceMember(SemRef& result, SemRef expr, SemRef ident, SemRef args, SemRef value,
                              uint8_t shouldHaveResult);
SemRef& ResolveModuleMember(SemRef& result, SemRef module, SemRef ident, SemRef args, SemRef value,
                            uint8_t shouldHaveResult);
SemRef& ResolveClassNameMember(SemRef& result, SemRef className, SemRef ident, SemRef args, SemRef value,
                               uint8_t shouldHaveResult);
SemRef& ResolveBuiltInTypeMember(SemRef& result, SemRef expr, SemRef ident, SemRef args, SemRef value,
                                 uint8_t shouldHaveResult);
bool IsColorMemberName(const QUORstring& name);
SemRef CompileColorMember(SemRef base, SemRef ident);

// Delegates: the code address of a method as a Ptr value.
SemRef ExprAddressOf(SemRef name);
SemRef ExprAddressOfMember(SemRef base, SemRef name);
