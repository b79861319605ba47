// User conversion operators: a function "Operator_Convert" of the source's
// class or interface, or else a subroutine "Operator_Convert" of the target
// class taking one value, which fills a new object made without running
// its constructor.
#include "declarations/ClassDeclaration.h"
#include "declarations/InterfaceDeclaration.h"
#include "engine/EngineAssert.h"
#include "frontend/CompileErrorReport.h"
#include "semantics/CompilerServices.h"
#include "semantics/SemanticsEntryPoints.h"

// Finds and applies user-written conversions between a class or interface type and another type.
// FindOperatorConvert gathers the methods that fit a pair of types, and ConvertByOperatorConvert
// turns the first of them into code, through ConvertBySourceMethod or ConvertByNewObject depending
// on whether the method returns a value. Fitting is judged by CanConvertImplicitly, which can lead
// back into the same search, so the pairs in progress are kept on a shared stack that must be
// pushed and popped in step.
const char kOperatorConvertName[] = "Operator_Convert";

namespace {

constexpr uint8_t kPlainCall = 1;

// The pairs of types whose converters are being searched. A converter's
// own types can lead back to such a pair; that inner search finds nothing.
struct SearchedPair {
  DataType target;
  DataType source;
};
// Used as a stack: FindOperatorConvert appends its pair before searching and pops it afterwards,
// so nested searches see the pairs of all outer ones.
SimpleVector<SearchedPair> sPairsUnderSearch;

bool UnderSearch(const DataType& target, const DataType& source) {
  for (uint32_t i = 0; i < sPairsUnderSearch.size(); ++i) {
    if (sPairsUnderSearch[i].target == target && sPairsUnderSearch[i].source == source) return true;
  }
  return false;
}

template <class Keep>
void KeepOnly(const MethodListRef& list, Keep keep) {
  if (!list) return;
  // Runs from the end so that closing a gap moves just entries already tested. From A, B, C with B
  // refused, C moves to index 1, the last entry is popped, and A is tested next. The order of the
  // kept methods is preserved.
  for (uint32_t i = list->size(); i-- > 0;) {
    MethodDeclaration* possibleConverter = (*list)[i];
    if (ENGINE_ASSERT(possibleConverter) && keep(possibleConverter)) continue;
    for (uint32_t k = i; k + 1 < list->size(); ++k) (*list)[k] = (*list)[k + 1];
    list->pop_back();
  }
}

MethodListRef SourceConverters(const DataType& newtype, const DataType& source) {
  Declaration* decl = source.Declaration();
  if (source.GetMainType() != kObjectType || decl == nullptr) return MethodListRef();
  QUORstring name(kOperatorConvertName);
  MethodListRef list;
  if (decl->IsA(Declaration::kClass)) {
    list = static_cast<ClassDeclaration*>(decl)->FindMethods(name, kPlainCall);
  } else if (decl->IsA(Declaration::kInterface)) {
    list = static_cast<InterfaceDeclaration*>(decl)->MethodContainer::FindMethods(name, kPlainCall);
  }
  KeepOnly(list, [&](MethodDeclaration* m) {
    // The one parameter allowed is the implicit self. A method returning the source type itself
    // would bring the conversion no further.
    return m->ParameterCount() <= 1 && m->mReturnType != source && CanConvertImplicitly(newtype, m->mReturnType, nullptr);
  });
  return list;
}

MethodListRef TargetConverters(const DataType& newtype, const DataType& source) {
  Declaration* decl = newtype.Declaration();
  if (newtype.GetMainType() != kObjectType || decl == nullptr || !decl->IsA(Declaration::kClass)) {
    return MethodListRef();
  }
  MethodListRef list = static_cast<ClassDeclaration*>(decl)->FindMethods(QUORstring(kOperatorConvertName), kPlainCall);
  KeepOnly(list, [&](MethodDeclaration* m) {
    // Parameter 0 is the new object and parameter 1 the value, hence the count of 2. A parameter
    // of the target type is refused, since the value would first have to become what is being
    // made.
    if (m->mReturnType.GetMainType() != kNoType || m->ParameterCount() != 2) return false;
    const ParameterDeclaration* param = m->GetParameter(1);
    return ENGINE_ASSERT(param) && param->GetType() != newtype && CanConvertImplicitly(param->GetType(), source, nullptr);
  });
  return list;
}

bool HasEntries(const MethodListRef& list) { return list && list->size() > 0; }

}  // namespace

MethodListRef FindOperatorConvert(const DataType& newtype, const DataType& source) {
  if (UnderSearch(newtype, source)) return MethodListRef();
  sPairsUnderSearch.Append(SearchedPair{newtype, source});
  MethodListRef list = SourceConverters(newtype, source);
  // The target's methods are looked at just when no source method survived the filter, so a
  // fitting source method wins without ambiguity.
  if (!HasEntries(list)) list = TargetConverters(newtype, source);
  sPairsUnderSearch.pop_back();
  return list;
}

// Answers True for several matches too; the ambiguity is reported when the conversion is made.
bool HasOperatorConvert(const DataType& target, const DataType& source) {
  return HasEntries(FindOperatorConvert(target, source));
}

SemRef ConvertByOperatorConvert(SemRef op, const DataType& newtype, const SemRef& code) {
  if (!ENGINE_ASSERT(op)) return op;
  MethodListRef list = FindOperatorConvert(newtype, op->GetType());
  if (!ENGINE_ASSERT(HasEntries(list))) return op;
  // After the report, the first match is still used so that compilation can go on.
  if (list->size() > 1) ReportErrorAt(kErrorAmbiguous, op->mRange);
  MethodDeclaration* converter = (*list)[0];
  SemRef value = converter->mReturnType.GetMainType() == kNoType ? ConvertByNewObject(newtype, converter, op, code)
                                                                  : ConvertBySourceMethod(converter, op, code);
  // The method's own result may be a step short of the target: if it returns Int32 and Real64 is
  // wanted, the remaining conversion is made here.
  return ConvertOperandToType(value, newtype, code);
}

SemRef ConvertBySourceMethod(MethodDeclaration* converter, SemRef op, const SemRef& code) {
  // The source object is the one whose method is called, so it is the one checked for nil.
  op = EmitNilObjectCheck(op);
  SemRef call = BuildCall(converter, op, SemRef());
  if (!ENGINE_ASSERT(code)) return call;
  if (call->Code() != nullptr) code->Append(call);
  // Its code has moved; the value alone goes on, so nothing is moved twice.
  return NewSemValue(call->GetAddr(), &call->mRange);
}

SemRef ConvertByNewObject(const DataType& newtype, MethodDeclaration* converter, SemRef op, const SemRef& code) {
  if (!ENGINE_ASSERT(converter) || !ENGINE_ASSERT(kObjectType == newtype.GetMainType()) ||
      !ENGINE_ASSERT(newtype.Declaration() && newtype.Declaration()->IsA(Declaration::kClass))) {
    return op;
  }
  SemRef ident = NewSemIdentifier(TypeToName(newtype));
  if (!ENGINE_ASSERT(ident)) return op;
  ident->SetType(newtype);
  SemRef object;
  ExprNew(object, ident, SemRef(), false);
  if (!ENGINE_ASSERT(object)) return op;
  SemRef call = BuildCall(converter, object, op);
  // The object is the call's receiver, and its code is not appended separately. The result is the
  // object's address, since the converter is a subroutine and its call has no value.
  if (call->Code() != nullptr) code->Append(call);
  return NewSemValue(object->GetAddr(), &object->mRange);
}
