// Parameters: the judgement of one parameter's modifier words, its formed
// type and default value, its declaration in the routine's scope, and the
// link name that a method header's parameters and result make.
#include <cstring>

#include "declarations/NameMangler.h"
#include "declarations/SymbolUtilities.h"
#include "engine/EngineAssert.h"
#include "frontend/CompileErrorReport.h"
#include "semantics/SemanticsEntryPoints.h"
#include "statements/StatementCode.h"
#include "statements/StatementsEntryPoints.h"

namespace {

// The modifier words in the order of the check's slots; slot 6 also takes
// a default value.
enum ModifierSlot { kByRef, kByVal, kAssigns, kExtends, kParamArray, kOptional, kQtySlots };
const char* const kModifierWords[kQtySlots] = {"ByRef", "ByVal", "Assigns", "Extends", "ParamArray", "Optional"};

int SlotOf(const SemRef& word) {
  for (int slot = 0; slot < kQtySlots; ++slot) {
    if (NameIs(word, kModifierWords[slot])) return slot;
  }
  return kQtySlots;
}

struct OptionalConflict {
  ModifierSlot word;
  uint8_t error;
};
const OptionalConflict kOptionalConflicts[] = {
    {kByRef, kErrorByRefDefault},
    {kParamArray, kErrorParamArrayDefault},
    {kAssigns, kErrorAssignsDefault},
    {kExtends, kErrorExtendsDefault},
};

struct ExcludingPair {
  ModifierSlot first;
  ModifierSlot second;
};
const ExcludingPair kExcludingPairs[] = {
    {kByRef, kParamArray}, {kByRef, kAssigns},    {kByRef, kByVal},
    {kAssigns, kParamArray}, {kAssigns, kExtends}, {kExtends, kParamArray},
};

// The formed type of a parameter after its words; a word written twice
// (already reported) changes the type once.
DataType FormType(const SemRef& modifiers, const DataType& declared, const SemRef& typeClause) {
  DataType formed = declared;
  bool madeArray = false;
  bool madeReference = false;
  ForEachElement(modifiers, [&](const SemRef& word) {
    if (NameIs(word, "PARAMARRAY") && !madeArray) {
      madeArray = true;
      if (declared.GetMainType() != kArrayType) {
        formed = formed.MakeArray(1);
      } else if (declared.GetDimensions() > 1) {
        ReportErrorAt(kErrorParamArrayMultiDimensional, typeClause->Range());
      }
    } else if (NameIs(word, "BYREF") && !madeReference && formed.GetMainType() != kReferenceType) {
      madeReference = true;
      formed = formed.MakeReference();
    }
  });
  return formed;
}

enum class HeaderRole : uint8_t { kNone, kExtends, kAssigns, kParamArray };

HeaderRole RoleOf(const SemRef& word) {
  if (NameIs(word, "EXTENDS")) return HeaderRole::kExtends;
  if (NameIs(word, "ASSIGNS")) return HeaderRole::kAssigns;
  if (NameIs(word, "PARAMARRAY")) return HeaderRole::kParamArray;
  return HeaderRole::kNone;
}

// Calls visit(role, type) for each typed identifier of a header's list in
// order, with the role word written last before it (the last of them
// counts). Role words are never typed, and no parameter bears their names.
template <class Visit>
void ForEachHeaderParameter(const SemRef& parameters, Visit visit) {
  HeaderRole role = HeaderRole::kNone;
  ForEachElement(parameters, [&](const SemRef& item) {
    if (item->mClass != kSemIdentifierTag) return;
    const DataType& type = static_cast<const SemIdentifier&>(*item).mType;
    if (type.GetMainType() != kNoType) {
      visit(role, type);
      role = HeaderRole::kNone;
    } else if (HeaderRole written = RoleOf(item); written != HeaderRole::kNone) {
      role = written;
    }
  });
}

}  // namespace

bool CheckParameterModifiers(const SemRef& modifiers, const SemRef& defaultValue) {
  // Most parameters have neither.
  if (!modifiers && !defaultValue) return true;
  SemRef slots[kQtySlots];
  bool ok = true;
  ForEachElement(modifiers, [&](const SemRef& word) {
    int slot = SlotOf(word);
    if (slot == kQtySlots) return;
    if (slots[slot]) {
      SimpleVector<QUORstring> args;
      args.Append(QUORstring(kModifierWords[slot]));
      ReportErrorWithArgs(kErrorRepeatedModifier, slots[slot]->Range(), args);
    }
    slots[slot] = word;
  });
  if (defaultValue) slots[kOptional] = defaultValue;
  if (slots[kOptional]) {
    for (const OptionalConflict& conflict : kOptionalConflicts) {
      if (slots[conflict.word]) ReportErrorAt(conflict.error, slots[kOptional]->Range());
    }
  }
  for (const ExcludingPair& pair : kExcludingPairs) {
    if (!slots[pair.first] || !slots[pair.second]) continue;
    SimpleVector<QUORstring> args;
    args.Append(QUORstring(kModifierWords[pair.first]));
    args.Append(QUORstring(kModifierWords[pair.second]));
    ReportErrorWithArgs(kErrorConflictingModifiers,
                        MergeSourceRanges(slots[pair.first]->Range(), slots[pair.second]->Range()), args);
    ok = false;
  }
  return ok;
}

SemRef CompileParameter(const SemRef& modifiers, const SemRef& name, const SemRef& type, const SemRef& defaultValue) {
  if (!ENGINE_ASSERT(name) || !ENGINE_ASSERT(type)) return name;
  DataType declared = type->GetType();
  DataType formed = declared;
  bool ok = CheckParameterModifiers(modifiers, defaultValue);
  if (ok) {
    formed = FormType(modifiers, declared, type);
    if (defaultValue &&
        (!defaultValue->IsConstant() || !CanConvertImplicitly(declared, defaultValue->GetType(), nullptr))) {
      ReportErrorAt(kErrorDefaultValueMismatch, defaultValue->Range());
      ok = false;
    }
  }
  name->SetType(formed);
  DeclareVariable(name);
  SemRef words = modifiers;
  if (ok && defaultValue) words = AppendToList(words, defaultValue);
  return AppendToList(words, name);
}

SemRef NewMeIdentifier() {
  SemRef me = NewSemIdentifier(QUORstring("me"));
  ENGINE_ASSERT(me);
  return me;
}

QUORstring MangleMethodHeader(QUORstring linkName, const SemRef& parameters, const SemRef& result) {
  // The markers follow the roles that the declaration table records: an
  // extension's first parameter, a setter's last, a ParamArray among the
  // last two; a word elsewhere is the prologue's error, not another name.
  // They go into the name in front of the type codes, which they never move.
  LinkNameBuilder name(linkName.CString());
  uint32_t position = std::strchr(linkName.CString(), '%') != nullptr ? 1 : 0;
  uint32_t count = position;
  ForEachHeaderParameter(parameters, [&count](HeaderRole, const DataType&) { ++count; });
  ForEachHeaderParameter(parameters, [&](HeaderRole role, const DataType& type) {
    if (role == HeaderRole::kExtends && position == 0) {
      name.InsertMarker('$');
    } else if (role == HeaderRole::kAssigns && position + 1 == count) {
      name.InsertMarker('=');
    } else if (role == HeaderRole::kParamArray && position + 2 >= count) {
      name.InsertMarker('*');
    }
    name.AppendParameterCode(type);
    ++position;
  });
  if (result) name.InsertResultCode(result->GetType());
  return name.Name();
}
