// Class, interface and structure layout: superclass links, method, event
// and property slots, instance field offsets and sizes, interface method
// numbers, structure field offsets and sizes.
#include <cstdint>
#include <cstring>

#include "declarations/ClassDeclaration.h"
#include "declarations/InterfaceDeclaration.h"
#include "declarations/ModuleDeclaration.h"
#include "declarations/StructureDeclaration.h"
#include "engine/EngineAssert.h"
#include "frontend/DeclarationResolution.h"

namespace {

// Gives the resolved declarations of a module tree their numbers: slots, offsets, sizes and
// counts, stored in the declarations themselves. LayoutModuleTypes walks the types and hands each
// to the routine for its kind. Classes pull in their superclass first, since a subclass continues
// from the parent's totals, and structures pull in the structures they hold, so the order of
// declaration does not matter. Types met again are recognised by the results already stored in
// them. Named types must have been replaced beforehand, because a name left in a structure field
// counts as 0 bytes.
constexpr uint8_t kPlainMethods = 1;  // neither setters nor extensions
// Field offsets are stored as int32_t, so a total held to this limit survives the cast.
constexpr uint64_t kLargestStructure = INT32_MAX;

// The structures whose sizes are being computed, innermost last.
SimpleVector<StructureDeclaration*>& ComputationList() {
  // One list is shared by all nested ComputeStructureSize calls, which is how an inner call sees
  // the structures still open further out.
  static SimpleVector<StructureDeclaration*> computationList;
  return computationList;
}

bool IsOnComputationList(const StructureDeclaration* structure) {
  SimpleVector<StructureDeclaration*>& list = ComputationList();
  for (uint32_t i = 0; i < list.size(); ++i) {
    if (list[i] == structure) return true;
  }
  return false;
}

StructureDeclaration* StructureOf(const DataType& type) {
  Declaration* decl = type.Declaration();
  if (!ENGINE_ASSERT(decl) || !ENGINE_ASSERT(decl->IsA(Declaration::kStructure))) return nullptr;
  return static_cast<StructureDeclaration*>(decl);
}

// Bytes one structure field takes; packed, without alignment.
uint64_t FieldBytes(const StructureFieldDeclaration& field) {
  const DataType& type = field.mType;
  MainType main = type.GetMainType();
  if (main == kArrayType) {
    // The upper bound is inclusive: 9 gives 10 elements, and -1 gives none. Widening before the
    // addition keeps the largest 32-bit bound from overflowing.
    int64_t elements = static_cast<int64_t>(field.mUpperBound) + 1;
    if (elements < 0) elements = 0;
    MainType element = type.GetElementType();
    // String elements take the size declared on the field, so an upper bound of 9 with a string
    // size of 16 gives 160 bytes.
    if (element == kStringType) return static_cast<uint64_t>(elements) * static_cast<uint32_t>(field.mStringSize);
    if (element == kNoType) return 0;
    return static_cast<uint64_t>(elements) * type.GetElementDataType().StorageSize();
  }
  if (main == kStringType) return static_cast<uint32_t>(field.mStringSize);
  // A declared size wins for an external string; 0 means none was given, and the type's own
  // storage size is used.
  if (type.IsExternalString()) return field.mStringSize != 0 ? static_cast<uint32_t>(field.mStringSize) : type.StorageSize();
  if (main == kNoType || main == kNamedType) return 0;
  return type.StorageSize();
}

// Picks out the fields whose size depends on another structure, which must be computed before
// FieldBytes is asked.
bool HoldsStructure(const DataType& type) {
  if (type.GetMainType() == kStructureType) return true;
  return type.GetMainType() == kArrayType && type.GetElementType() == kStructureType;
}

// Null covers a missing name, an unknown name and a name that belongs to another kind of type;
// LayoutClass treats all three as having no superclass.
ClassDeclaration* FindClass(const ModuleDeclaration* module, const QUORstring& name) {
  if (name.Length() == 0) return nullptr;
  TypeDeclaration* found = module->FindType(name);
  return found != nullptr && found->IsA(Declaration::kClass) ? static_cast<ClassDeclaration*>(found) : nullptr;
}

void AddExtraBytes(ClassDeclaration* owner) {
  ConstantDeclaration* extra = owner->FindConstant(QUORstring("_compiler_extrabytes"));
  // Added after the class's own properties, and included in what a subclass inherits: with 12
  // bytes of fields and a constant of 8, the subclass starts from 20.
  if (extra != nullptr) owner->mFieldBytes += static_cast<uint32_t>(extra->GetValue().uSInt32);
}

// A computed or shared property has no field; a type of unknown size takes
// none either, and the parser rejects its declaration.
void LayoutProperty(ClassDeclaration* owner, PropertyDeclaration* property) {
  if (property->mCustomAccessors || property->mShared) return;
  const DataType& type = property->mType;
  if (type.GetMainType() == kNoType) return;
  if (type.GetMainType() == kStructureType) {
    StructureDeclaration* structure = StructureOf(type);
    if (structure == nullptr) return;
    // The structure may stand later in the type list, so its size is computed now, before the
    // type's storage size is read below.
    ComputeStructureSize(structure);
  }
  // The gap left by alignment stays in the total: if 5 is aligned up to 8, a 4-byte property sits
  // at 8 and the next free byte is 12.
  uint32_t offset = type.AlignOffset(owner->mFieldBytes);
  property->mFieldOffset = static_cast<int32_t>(offset);
  owner->mFieldBytes = offset + type.StorageSize();
}

void LayoutProperties(ClassDeclaration* owner) {
  for (uint32_t i = 0; i < owner->Properties().size(); ++i) {
    PropertyDeclaration* property = owner->Properties()[i];
    LayoutProperty(owner, property);
    // Properties without a field are numbered too, so indexes follow declaration order and, in a
    // subclass, run on from the parent's count.
    property->mPropertyIndex = static_cast<int32_t>(owner->mPropertyCount++);
  }
}

void NumberEvents(ClassDeclaration* owner, uint32_t first) {
  const LockedList<MethodDeclaration>& events = owner->Events();
  for (uint32_t i = 0; i < events.size(); ++i) {
    ENGINE_ASSERT(MethodDeclaration::Event == events[i]->GetDispatchMethod());
    // For a subclass, first is the parent's event slot count: with 3 inherited events, two new
    // ones get slots 3 and 4 and the count becomes 5.
    events[i]->mSlot = first + i;
  }
  owner->mEventSlotCount = first + events.size();
}

// New methods are numbered on from the counts the class has so far.
void NumberNewMethod(ClassDeclaration* owner, MethodDeclaration* method) {
  // Virtual and normal methods are numbered in separate series, both from 0 in a root class; other
  // dispatch kinds keep the slot they have.
  if (method->mDispatch == MethodDeclaration::Virtual) {
    method->mSlot = owner->mVirtualMethodCount++;
  } else if (method->mDispatch == MethodDeclaration::Normal) {
    method->mSlot = owner->mNonVirtualMethodCount++;
  }
}

bool IsLaidOut(const ClassDeclaration* owner) {
  // Any nonzero total marks the class as done. A class whose totals are all zero is laid out
  // again, with the same result.
  return owner->mVirtualMethodCount != 0 || owner->mNonVirtualMethodCount != 0 || owner->mEventSlotCount != 0 ||
         owner->mFieldBytes != 0 || owner->mPropertyCount != 0;
}

void LayoutRootClass(ClassDeclaration* owner, const ModuleDeclaration*) {
  // A root class can be reached through several subclasses as well as by the module walk; a second
  // pass would number on from its finished counts.
  if (IsLaidOut(owner)) return;
  for (uint32_t i = 0; i < owner->Methods().size(); ++i) NumberNewMethod(owner, owner->Methods()[i]);
  NumberEvents(owner, 0);
  LayoutProperties(owner);
  AddExtraBytes(owner);
}

MethodDeclaration* FindOverriddenMethod(const MethodDeclaration* method, const MethodListRef& group) {
  if (!group) return nullptr;
  for (uint32_t i = 0; i < group->size(); ++i) {
    if (ParametersMatch((*group)[i], method)) return (*group)[i];
  }
  return nullptr;
}

void AssignMethodSlots(ClassDeclaration* child, const ClassDeclaration* parent) {
  SimpleVector<MethodDeclaration*> fresh;
  for (uint32_t i = 0; i < child->Methods().size(); ++i) {
    MethodDeclaration* method = child->Methods()[i];
    if (method->GetScope() == Declaration::kPrivate) continue;
    MethodDeclaration* overridden = FindOverriddenMethod(method, parent->FindMethods(method->GetName(), kPlainMethods));
    if (overridden != nullptr) {
      // An override takes the dispatch kind and slot of the method it replaces, whatever its own
      // declaration said, and adds nothing to the counts.
      method->mDispatch = overridden->mDispatch;
      method->mSlot = overridden->mSlot;
    } else {
      fresh.Append(method);
    }
  }
  // New methods are numbered after the parent's counts are copied, so they follow the inherited
  // ones: with 4 virtual methods in the parent, the first new one gets slot 4 and the count
  // becomes 5.
  child->mVirtualMethodCount = parent->mVirtualMethodCount;
  child->mNonVirtualMethodCount = parent->mNonVirtualMethodCount;
  for (uint32_t i = 0; i < fresh.size(); ++i) NumberNewMethod(child, fresh[i]);
}

void LayoutSubclass(ClassDeclaration* child, ClassDeclaration* parent, const ModuleDeclaration* module);

void LayoutClass(ClassDeclaration* owner, const ModuleDeclaration* module) {
  ClassDeclaration* parent = FindClass(module, owner->GetSuperclassName());
  if (parent != nullptr) {
    LayoutSubclass(owner, parent, module);
  } else {
    LayoutRootClass(owner, module);
  }
}

// A class whose chain of superclasses leads back to it is left without
// superclass and laid out as a root, so its tables stay sound; its Inherits
// line reports the cycle.
void LayoutSubclass(ClassDeclaration* child, ClassDeclaration* parent, const ModuleDeclaration* module) {
  // A superclass link means that this class has been laid out or is being laid out further up the
  // call chain.
  if (child->GetSuperclass() != nullptr) return;
  // If A inherits B and B inherits A, laying out A links it to B and then lays out B. The walk
  // from A now reaches B, so B becomes the root and A stays its subclass.
  for (const ClassDeclaration* up = parent; up != nullptr; up = up->GetSuperclass()) {
    if (up == child) {
      LayoutRootClass(child, module);
      return;
    }
  }
  // The link has to be set before the parent is laid out, since the parent's own walk relies on it
  // to find a cycle.
  child->SetSuperclass(parent);
  // The parent's totals must be final before they are copied below.
  LayoutClass(parent, module);

  child->mFieldBytes = parent->mFieldBytes;
  child->mPropertyCount = parent->mPropertyCount;
  LayoutProperties(child);
  AddExtraBytes(child);
  NumberEvents(child, parent->mEventSlotCount);
  SimpleVector<DataType> interfaces;
  // The parent's list already holds what it inherited, so the merged list runs from the outermost
  // ancestor's interfaces down to the child's own.
  for (uint32_t i = 0; i < parent->mInterfaces.size(); ++i) interfaces.Append(parent->mInterfaces[i]);
  for (uint32_t i = 0; i < child->mInterfaces.size(); ++i) interfaces.Append(child->mInterfaces[i]);
  child->mInterfaces = interfaces;
  AssignMethodSlots(child, parent);
}

void NumberInterfaceMethods(InterfaceDeclaration* face) {
  // Starting from 0 makes a repeated run give the same numbers.
  face->mVirtualMethodCount = 0;
  for (uint32_t i = 0; i < face->Methods().size(); ++i) {
    MethodDeclaration* method = face->Methods()[i];
    if (method->mDispatch == MethodDeclaration::Virtual) method->mSlot = face->mVirtualMethodCount++;
  }
}

}  // namespace

bool ParametersMatch(const MethodDeclaration* a, const MethodDeclaration* b) {
  if (!ENGINE_ASSERT(a) || !ENGINE_ASSERT(b)) return false;
  // Here it matters only whether there is a result: functions returning different types can still
  // match, a function and a method without result cannot.
  bool aHasResult = a->mReturnType.GetMainType() != kNoType;
  bool bHasResult = b->mReturnType.GetMainType() != kNoType;
  if (aHasResult != bHasResult) return false;
  if (a->ParameterCount() != b->ParameterCount()) return false;
  // Parameter 0 is left out because an implicit self has its owning class as type, which differs
  // between parent and child.
  for (uint32_t i = 1; i < a->ParameterCount(); ++i) {
    const ParameterDeclaration* pa = a->GetParameter(i);
    const ParameterDeclaration* pb = b->GetParameter(i);
    if (pa->mType != pb->mType || pa->mRole != pb->mRole) return false;
  }
  // Conversion operators may differ in nothing but the result type, so for them it has to agree as
  // well.
  if (std::strcmp(a->GetName().CString(), "Operator_Convert") == 0 && a->mReturnType != b->mReturnType) {
    return false;
  }
  return true;
}

// A structure that holds itself through its fields counts 0 bytes where it
// recurs; sizes beyond the largest a structure can have are cut to it.
void ComputeStructureSize(StructureDeclaration* structure) {
  // A nonzero size is a finished one. A structure on the list is still being computed, so its size
  // reads 0 and the recursion ends here.
  if (structure->mSize != 0 || IsOnComputationList(structure)) return;
  ComputationList().Append(structure);
  uint64_t offset = 0;
  for (uint32_t i = 0; i < structure->Fields().size(); ++i) {
    StructureFieldDeclaration* field = structure->Fields()[i];
    // The offset is taken before the field's bytes are added: fields of 4 and 8 bytes get offsets
    // 0 and 4, and the size is 12.
    field->mOffset = static_cast<int32_t>(offset);
    if (HoldsStructure(field->mType)) {
      const DataType& type = field->mType;
      StructureDeclaration* inner = StructureOf(type.GetMainType() == kArrayType ? type.GetElementDataType() : type);
      if (inner != nullptr) ComputeStructureSize(inner);
    }
    offset += FieldBytes(*field);
    // Cutting after each field, not once at the end, keeps the next field's offset within int32_t
    // too.
    if (offset > kLargestStructure) offset = kLargestStructure;
  }
  structure->mSize = static_cast<uint32_t>(offset);
  // The pop inside the assertion is a needed step: it must be evaluated, or the structure would
  // stay on the list.
  ENGINE_ASSERT(ComputationList().pop_back() == structure);
}

void LayoutModuleTypes(ModuleDeclaration* module) {
  for (uint32_t i = 0; i < module->Types().size(); ++i) {
    TypeDeclaration* type = module->Types()[i];
    if (type->IsA(Declaration::kClass)) {
      LayoutClass(static_cast<ClassDeclaration*>(type), module);
    } else if (type->IsA(Declaration::kInterface)) {
      NumberInterfaceMethods(static_cast<InterfaceDeclaration*>(type));
    } else if (type->IsA(Declaration::kStructure)) {
      ComputeStructureSize(static_cast<StructureDeclaration*>(type));
    }
  }
  for (uint32_t i = 0; i < module->Modules().size(); ++i) LayoutModuleTypes(module->Modules()[i]);
}
