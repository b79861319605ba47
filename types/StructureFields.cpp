// The field lines of a Structure block: each checked against the field
// the miner entered, with the errors only the parse shows, and the
// routines of array and sized-string fields made.
#include "declarations/StructureDeclaration.h"
#include "engine/EngineAssert.h"
#include "engine/SimpleVector.h"
#include "frontend/CompileErrorReport.h"
#include "frontend/ParseStart.h"
#include "frontend/SrcContext.h"
#include "semantics/SemanticsEntryPoints.h"
#include "types/ArrayCompiler.h"
#include "types/StructureCompiler.h"
#include "types/TypesEntryPoints.h"

namespace {

bool Contains(const SimpleVector<StructureDeclaration*>& list, const StructureDeclaration* structure) {
  for (uint32_t i = 0; i < list.size(); ++i) {
    if (list[i] == structure) return true;
  }
  return false;
}

// Each structure is entered once, so nested structures that form a cycle
// of their own end the search too.
bool ReachesStructure(StructureDeclaration* structure, const StructureFieldDeclaration* field,
                      SimpleVector<StructureDeclaration*>& entered) {
  if (field->mType.GetMainType() != kStructureType) return false;
  StructureDeclaration* inner = StructureOfType(field->mType);
  if (!ENGINE_ASSERT(inner)) return false;
  if (inner == structure) return true;
  if (Contains(entered, inner)) return false;
  entered.Append(inner);
  const LockedList<StructureFieldDeclaration>& fields = inner->Fields();
  for (uint32_t i = 0; i < fields.size(); ++i) {
    if (ReachesStructure(structure, fields[i], entered)) return true;
  }
  return false;
}

void ReportTypeNotAllowed(const SemRef& type) {
  SimpleVector<QUORstring> arguments;
  arguments.Append(type->toString());
  ReportErrorWithArgs(kErrorFieldTypeNotAllowed, type->Range(), arguments);
}

int32_t SizeValue(const SemRef& stringSize) { return static_cast<int32_t>(stringSize->GetValue().uSInt32); }

bool CheckStringSize(const SemRef& stringSize) {
  if (SizeValue(stringSize) >= 1) return true;
  ReportErrorAt(kErrorStringSizeBelowOne, stringSize->Range());
  return false;
}

// name(bound) As type [* size]: one constant bound; elements that are
// counted references cannot be held, String only with its size.
SemRef CompileArrayField(StructureFieldDeclaration* field, const SemRef& ident, const SemRef& bounds,
                         const SemRef& type, const SemRef& stringSize) {
  SemRef result = ident;
  if (bounds->IsList() || field->mType.GetDimensions() != 1) {
    ReportErrorAt(kErrorBadArrayField, bounds->Range());
  } else if (CheckArrayBound(bounds) && (!stringSize || CheckStringSize(stringSize))) {
    result = MakeArrayFieldAccessors(field, bounds, stringSize);
  }
  DataType element = type->GetType();
  if (element.GetMainType() == kStringType) {
    if (!stringSize) ReportErrorAt(kErrorStringFieldWithoutSize, type->Range());
  } else if (element.RefCounted()) {
    ReportTypeNotAllowed(type);
  }
  return result;
}

// name As type * size: only the four string kinds take a size.
SemRef CompileSizedField(StructureFieldDeclaration* field, const SemRef& type, const SemRef& stringSize,
                         const SemRef& ident) {
  CheckStringSize(stringSize);
  int32_t size = SizeValue(stringSize);
  switch (type->GetType().GetMainType()) {
    case kStringType:
      return MakeStringFieldAccessors(field, size);
    case kExternalCStringType:
      return MakeCStringFieldAccessors(field, size);
    case kExternalPStringType:
      return MakePStringFieldAccessors(field, size);
    case kExternalWStringType:
      return MakeWStringFieldAccessors(field, size);
    default:
      ReportErrorAt(kErrorSizeOnNonString, MergeSourceRanges(type->Range(), stringSize->Range()));
      return ident;
  }
}

void CheckPlainField(const SemRef& ident, const SemRef& type) {
  DataType written = type->GetType();
  if (written.GetMainType() == kStringType) {
    ReportErrorAt(kErrorStringFieldWithoutSize, MergeSourceRanges(ident->Range(), type->Range()));
  } else if (written.GetMainType() != kExternalWStringType && written.RefCounted()) {
    ReportTypeNotAllowed(type);
  }
}

}  // namespace

bool StructureContainsStructure(StructureDeclaration* structure, StructureFieldDeclaration* field) {
  if (!ENGINE_ASSERT(structure) || !ENGINE_ASSERT(field)) return false;
  SimpleVector<StructureDeclaration*> entered;
  return ReachesStructure(structure, field, entered);
}

SemRef CompileStructureField(const SemRef& ident, const SemRef& bounds, const SemRef& type, const SemRef& stringSize) {
  if (!ENGINE_ASSERT(ident) || !ENGINE_ASSERT(type) || !ENGINE_ASSERT(gContext)) return ident;
  StructureDeclaration* structure = static_cast<StructureDeclaration*>(gContext->blocks.CurrentStructure());
  if (structure == nullptr) return ident;
  StructureFieldDeclaration* field = structure->FindField(ident->toString());
  if (field == nullptr) return ident;
  // The name index keeps the last field of a name: every earlier line of
  // it reports, and what was mined for it belongs to another line.
  bool repeated = field->GetSourceLine() != static_cast<int32_t>(ident->Range().startLine);
  if (repeated) ReportErrorAt(kErrorDuplicateName, ident->Range());
  if (IsReservedMemberName(field->GetName())) ReportErrorAt(kErrorDuplicateName, ident->Range());
  if (repeated) return ident;
  if (StructureContainsStructure(structure, field)) ReportErrorAt(kErrorRecursiveStructure, type->Range());
  if (bounds) return CompileArrayField(field, ident, bounds, type, stringSize);
  if (stringSize) return CompileSizedField(field, type, stringSize, ident);
  CheckPlainField(ident, type);
  return ident;
}
