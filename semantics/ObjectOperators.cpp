// Operators on objects: each becomes a call of the operand class's
// operator method, the left operand's left form first, else the right
// operand's right form. Comparisons call Operator_Compare and compare its
// result with zero; without one, the two references are compared.
#include "declarations/ClassDeclaration.h"
#include "declarations/LabelUtilities.h"
#include "declarations/SymbolUtilities.h"
#include "engine/EngineAssert.h"
#include "frontend/CompileErrorReport.h"
#include "frontend/ParseStart.h"
#include "frontend/SrcContext.h"
#include "semantics/CompilerServices.h"
#include "semantics/SemanticsEntryPoints.h"

namespace {

// Turns an operator on objects into the code that carries it out, or reports an error and answers
// a value the caller can go on with. The functions at the end pick the method names;
// FindOperatorMethod looks them up in an operand's class through overload resolution, and
// BuildCall makes the call. A comparison takes a longer path: a Comparison gathers its lines in
// order, first the operands' values, then a nil guard if one is needed, the call, the comparison
// and the guard's closing label. That order matters, because the guard jumps over the lines
// between it and the label.
constexpr uint8_t kPlainCall = 1;
const char kCompareName[] = "Operator_Compare";

// rightForm is looked up in the right operand's class and takes the left operand as its argument:
// 3 - obj becomes obj.Operator_SubtractRight(3).
struct OperatorNames {
  uint32_t code;
  const char* leftForm;
  const char* rightForm;
};

const OperatorNames kArithmeticNames[] = {
    {kOperatorAdd, "Operator_Add", "Operator_AddRight"},
    {kOperatorSubtract, "Operator_Subtract", "Operator_SubtractRight"},
    {kOperatorMultiply, "Operator_Multiply", "Operator_MultiplyRight"},
    {kOperatorDivide, "Operator_Divide", "Operator_DivideRight"},
    {kOperatorIntegerDivide, "Operator_IntegerDivide", "Operator_IntegerDivideRight"},
    {kOperatorModulo, "Operator_Modulo", "Operator_ModuloRight"},
    {kOperatorPower, "Operator_Power", "Operator_PowerRight"},
};

// Null also serves as an answer: ExprObjectBinaryOperator takes it to mean that the operator is
// not arithmetic and goes on to the comparisons.
const OperatorNames* ArithmeticNames(uint32_t code) {
  for (const OperatorNames& names : kArithmeticNames) {
    if (names.code == code) return &names;
  }
  return nullptr;
}

SourceRange OperandsRange(const SemRef& left, const SemRef& right) {
  return MergeSourceRanges(left->mRange, right->mRange);
}

// The operator method of base's class that takes the argument (none for a
// unary operator); null when none applies. An interface or plain Object
// has no operator methods.
MethodDeclaration* FindOperatorMethod(const SemRef& base, const char* name, const SemRef& argument) {
  if (!ENGINE_ASSERT(base)) return nullptr;
  Declaration* decl = LookThroughReference(base->GetType()).Declaration();
  if (decl == nullptr || !decl->IsA(Declaration::kClass)) return nullptr;
  auto* declaringClass = static_cast<ClassDeclaration*>(decl);
  MethodListRef candidates = declaringClass->FindMethods(QUORstring(name), kPlainCall);
  if (!candidates) return nullptr;
  // No error slot is passed, so unsuitable candidates are dropped silently, while an ambiguous
  // match is reported inside ResolveOverload. Both come back as null. Requiring a result rules out
  // subroutines of the same name.
  MethodDeclaration* method = ResolveOverload(candidates, base, argument, kRequireFunctionResult, nullptr);
  // An inaccessible method is reported but still returned, so the caller builds its call and does
  // not add a second error saying that the operator does not apply.
  if (method != nullptr && !IsMethodAccessible(declaringClass, method)) {
    ReportErrorAt(kErrorMethodNotAccessible, argument ? OperandsRange(base, argument) : base->mRange);
  }
  return method;
}

SemRef CallUnaryOperatorMethod(const SemRef& operand, const char* name) {
  if (!ENGINE_ASSERT(operand)) return NewSemCode(DataType(kNoType));
  MethodDeclaration* method = FindOperatorMethod(operand, name, SemRef());
  if (method == nullptr) {
    ReportErrorAt(kErrorOperatorNotApplicable, operand->mRange);
    return NewSemCode(DataType(kNoType));
  }
  return BuildCall(method, EmitNilObjectCheck(operand), SemRef());
}

SemRef CallBinaryOperatorMethod(const SemRef& left, const SemRef& right, const char* leftForm, const char* rightForm) {
  if (!ENGINE_ASSERT(left) || !ENGINE_ASSERT(right)) return NewSemCode(DataType(kNoType));
  SemRef result;
  // The object that owns the method is the one checked for nil; the other operand travels as a
  // plain argument. In the right form the two change places.
  if (MethodDeclaration* method = FindOperatorMethod(left, leftForm, right)) {
    result = BuildCall(method, EmitNilObjectCheck(left), right);
  } else if (MethodDeclaration* method = FindOperatorMethod(right, rightForm, left)) {
    result = BuildCall(method, EmitNilObjectCheck(right), left);
  } else {
    ReportErrorAt(kErrorOperatorNotApplicable, OperandsRange(left, right));
  }
  // An empty result means that no method was found or that BuildCall answered nothing. Either way
  // the caller gets a value without type instead of null.
  return result ? result : NewSemCode(DataType(kNoType));
}

SemRef ExprObjectArithmetic(const SemRef& left, uint32_t code, const SemRef& right) {
  const OperatorNames* names = ArithmeticNames(code);
  if (!ENGINE_ASSERT(names)) return NewSemCode(DataType(kNoType));
  return CallBinaryOperatorMethod(left, right, names->leftForm, names->rightForm);
}

bool IsNilOrObject(const DataType& type) {
  return type.GetMainType() == kObjectType || type.GetMainType() == kNilType;
}

// Without Operator_Compare, these values are compared as they stand.
bool ComparesAsReference(const DataType& type) {
  return type.GetMainType() == kObjectType || IsNilOrVariantType(type);
}

bool IsRealType(const DataType& type) {
  return type.GetMainType() == kReal32Type || type.GetMainType() == kReal64Type;
}

// The comparison under construction: its code value C, whose result R is
// the Boolean answer, and the labels of the nil guard once it is made.
struct Comparison {
  SemRef code;
  uint32_t op;
  // Stays null unless EmitNilGuard ran, which tells ExprObjectCompare whether a closing label is
  // due.
  TacAddr* guardEnd = nullptr;
};

// When the object whose Operator_Compare would be called is nil, = and <>
// answer whether the other operand is nil too, without the call.
void EmitNilGuard(Comparison& c, const SemRef& object, const SemRef& other) {
  // The label is made here but placed by ExprObjectCompare after the comparison line, since the
  // jump below has to skip both the call and that comparison.
  c.guardEnd = NewLabel();
  TacAddr* notNil = NewLabel();
  c.code->AddLine(IfNEI, object->GetAddr(), gIntZero, notNil);
  // This writes the final answer straight into the result. With a nil object, a nil other operand
  // gives 0 = 0, so = answers True and <> answers False; a live object as the other operand
  // reverses both. Any operator but = takes the CmpNE branch, so the caller must let in just these
  // two.
  c.code->AddLine(c.op == kOperatorEqual ? CmpEQ : CmpNE, gIntZero, other->GetAddr(), c.code->GetAddr());
  c.code->AddLine(Jump, nilTacAddr, nilTacAddr, c.guardEnd);
  c.code->AddLine(Label, notNil, nilTacAddr, nilTacAddr);
}

// object.Operator_Compare(other) as a value to hold against zero; *zero
// receives the zero of the value's type.
TacAddr* CallCompareMethod(Comparison& c, MethodDeclaration* method, SemRef object, const SemRef& other,
                           TacAddr** zero) {
  bool equality = c.op == kOperatorEqual || c.op == kOperatorNotEqual;
  // Nil is a sensible operand for = and <> when the other side can be nil as well. For an ordering
  // such as <, or against a number or string, there is no answer without the call, so the object
  // gets the ordinary nil check.
  if (equality && IsNilOrObject(other->GetType())) {
    EmitNilGuard(c, object, other);
  } else {
    object = EmitNilObjectCheck(object);
  }
  SemRef callCustomOperator = BuildCall(method, object, other);
  if (!ENGINE_ASSERT(callCustomOperator)) return nilTacAddr;
  SemRef value;
  // An Int32 is compared as it is. Any other result type goes through Real64, so that value and
  // zero have the same type in the comparison line.
  if (callCustomOperator->GetType().GetMainType() == kSInt32Type) {
    value = MaterializeExpression(callCustomOperator, c.code);
    *zero = gIntZero;
  } else {
    value = ConvertOperandToType(callCustomOperator, DataType(kReal64Type), c.code);
    *zero = gDoubleZero;
  }
  return value->GetAddr();
}

// The comparison line; > and >= are < and <= with exchanged operands.
void EmitComparisonLine(const Comparison& c, TacAddr* first, TacAddr* second) {
  // If the first operand is real, the second must be too; the two zeros chosen in
  // CallCompareMethod keep to this.
  ENGINE_ASSERT(!IsRealType(first->mType) || IsRealType(second->mType));
  TacAddr* result = c.code->GetAddr();
  switch (c.op) {
    case kOperatorLess: c.code->AddLine(CmpLT, first, second, result); break;
    case kOperatorEqual: c.code->AddLine(CmpEQ, first, second, result); break;
    // For obj > x with Operator_Compare answering 5, first is 5 and second is 0, so the line tests
    // 0 < 5 and gives True.
    case kOperatorGreater: c.code->AddLine(CmpLT, second, first, result); break;
    case kOperatorNotEqual: c.code->AddLine(CmpNE, first, second, result); break;
    case kOperatorLessEqual: c.code->AddLine(CmpLE, first, second, result); break;
    case kOperatorGreaterEqual: c.code->AddLine(CmpLE, second, first, result); break;
    default: ENGINE_ASSERT(IsComparisonOperator(c.op)); break;
  }
}

// Both operands must be non-null, which ExprObjectBinaryOperator checks first. The answer has the
// type Boolean even after an error, so an enclosing condition can still be compiled.
SemRef ExprObjectCompare(SemRef left, uint32_t op, SemRef right) {
  SourceRange range = OperandsRange(left, right);
  Comparison c{NewSemCode(DataType(kBooleanType), &range), op};
  if (left->GetType().GetMainType() == kNoType || right->GetType().GetMainType() == kNoType) {
    ReportErrorAt(kErrorOperatorNotApplicable, range);
    return c.code;
  }
  DataType leftType = LookThroughReference(left->GetType());
  DataType rightType = LookThroughReference(right->GetType());
  // References are reduced to values before the method lookup, because the guard, the call and a
  // plain reference comparison work on the values' addresses.
  left = ConvertOperandToType(left, leftType, c.code);
  right = ConvertOperandToType(right, rightType, c.code);
  TacAddr* first = left->GetAddr();
  TacAddr* second = right->GetAddr();
  TacAddr* zero = nullptr;
  if (MethodDeclaration* method = FindOperatorMethod(left, kCompareName, right)) {
    first = CallCompareMethod(c, method, left, right, &zero);
    second = zero;
  } else if (MethodDeclaration* method = FindOperatorMethod(right, kCompareName, left)) {
    // The right operand's method answers how right stands to left, so its value takes the right
    // side and zero the left. For 7 > obj with obj.Operator_Compare(7) answering -1, the line
    // tests -1 < 0 and gives True.
    second = CallCompareMethod(c, method, right, left, &zero);
    first = zero;
  } else if (!ComparesAsReference(leftType) || !ComparesAsReference(rightType)) {
    ReportErrorAt(kErrorOperatorNotApplicable, range);
    return c.code;
  }
  EmitComparisonLine(c, first, second);
  if (c.guardEnd != nullptr) c.code->AddLine(Label, c.guardEnd, nilTacAddr, nilTacAddr);
  return c.code;
}

}  // namespace

// The operands are taken by value, so result may be the same variable as one of them.
SemRef& ExprObjectBinaryOperator(SemRef& result, SemRef left, uint32_t opCode, SemRef right) {
  if (!ENGINE_ASSERT(left) || !ENGINE_ASSERT(right) || !ENGINE_ASSERT(gContext)) {
    return result = NewSemCode(DataType(kNoType));
  }
  // This assertion does not end the function: when neither operand is an object, the lookups below
  // find no method and report the error.
  ENGINE_ASSERT(LookThroughReference(left->GetType()).GetMainType() == kObjectType ||
                LookThroughReference(right->GetType()).GetMainType() == kObjectType);
  if (ArithmeticNames(opCode) != nullptr) return result = ExprObjectArithmetic(left, opCode, right);
  if (IsComparisonOperator(opCode)) return result = ExprObjectCompare(left, opCode, right);
  SourceRange range = OperandsRange(left, right);
  ReportErrorAt(kErrorOperatorNotApplicable, range);
  return result = NewSemCode(DataType(kBooleanType), &range);
}

// The operand that does not own the method is passed to it as an argument; no branch is made here
// that would skip the right operand when the left one decides the answer.
SemRef& ExprObjectAnd(SemRef& result, SemRef left, SemRef right) {
  return result = CallBinaryOperatorMethod(left, right, "Operator_And", "Operator_AndRight");
}

SemRef& ExprObjectOr(SemRef& result, SemRef left, SemRef right) {
  return result = CallBinaryOperatorMethod(left, right, "Operator_Or", "Operator_OrRight");
}

SemRef& ExprObjectNot(SemRef& result, SemRef operand) {
  return result = CallUnaryOperatorMethod(operand, "Operator_Not");
}

SemRef& ExprObjectNegate(SemRef& result, SemRef operand) {
  return result = CallUnaryOperatorMethod(operand, "Operator_Negate");
}
