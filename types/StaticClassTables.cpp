// The tables of a static class record, written as data blocks whose
// addresses the linker fills in: virtual methods, events, shared methods,
// properties and interface entries, in the entry layouts that the run time
// reads.
#include <cstddef>
#include <string>
#include <vector>

#include "declarations/ClassDeclaration.h"
#include "declarations/InterfaceDeclaration.h"
#include "declarations/NameMangler.h"
#include "engine/EngineAssert.h"
#include "engine/codestorage.h"
#include "frontend/ParseStart.h"
#include "frontend/SrcContext.h"
#include "runtime/ClassRecord.h"
#include "runtime/ObjectHeader.h"
#include "types/ClassCompiler.h"

namespace {

// A zero-filled block Q.suffix of the given size.
DataBlock* NewTable(ClassDeclaration* classDecl, const char* suffix, uint32_t bytes) {
  // The asserts are used as tests here: a failed one makes the result null, and the emitters below
  // turn that into an empty name or a null block.
  if (!ENGINE_ASSERT(gContext) || !ENGINE_ASSERT(classDecl)) return nullptr;
  DataBlock* block = gContext->NewDataBlock(JoinQualifiedName(classDecl->mQualifiedName, QUORstring(suffix)));
  // The full length is set before an entry is written, so a slot that nothing fills still takes up
  // its place and later entries stay at slot times entry size.
  if (block != nullptr) block->SetLength(bytes);
  return block;
}

// A null block becomes an empty name, so the result of NewTable can be handed straight in.
QUORstring NameOf(const DataBlock* block) { return block != nullptr ? block->mName : QUORstring(); }

// Slots already written, so the nearest class of the chain wins each.
class SlotSet {
 public:
  explicit SlotSet(uint32_t count) : mTaken(count, false) {}
  // True the first time for a slot inside the table.
  bool Take(uint32_t slot) {
    // The range test has to come first, because the vector's index operator does not check. With a
    // count of 3, Take(2) is true, a second Take(2) is quietly false, since an overridden slot is
    // normal, and Take(3) asserts and is false.
    if (!ENGINE_ASSERT(slot < mTaken.size()) || mTaken[slot]) return false;
    mTaken[slot] = true;
    return true;
  }

 private:
  std::vector<bool> mTaken;
};

// The message carries the property's name, so it is built at run time and reported directly; the
// file and line reported are those of this function, not of the caller.
void ReportMissingAccessorID(const PropertyDeclaration* property, const char* which) {
  std::string message = std::string("failed assertion: \r") + property->mLinkName.CString() + which;
  ReportAssertion(message.c_str(), __FILE__, __LINE__);
}

void AttachAccessor(DataBlock* block, const PropertyDeclaration* property, MethodDeclaration* accessor,
                    uint32_t offset, const char* missingText) {
  // A property may lack a getter or a setter. That is no error: the word at offset simply stays
  // zero.
  if (accessor == nullptr) return;
  // The entry holds one fixed code address, so an accessor that needs a table lookup to be called
  // cannot be entered.
  if (!ENGINE_ASSERT(accessor->GetDispatchMethod() == MethodDeclaration::Normal)) return;
  if (accessor->GetLinkID().Length() == 0) {
    ReportMissingAccessorID(property, missingText);
    return;
  }
  // The accessor's library goes along with its link ID, unlike the local imports that fill the
  // other linked words of these tables.
  block->AddImport(kLinkCodeAddress, accessor->GetLinkID(), accessor->GetLibrary(), offset);
}

}  // namespace

// Walks from the class up through its superclasses and lets the first method to claim a slot keep
// it. If the class overrides slot 2, its own method is written at 2 * sizeof(MethodTableEntry),
// and the superclass's method for slot 2 is refused when the walk reaches it.
QUORstring EmitVirtualMethodTable(ClassDeclaration* classDecl) {
  // The count has to cover inherited slots too, since methods of the superclasses are placed in
  // this same block by their own slot numbers.
  DataBlock* block = NewTable(classDecl, "__vmethods", classDecl->mVirtualMethodCount * sizeof(MethodTableEntry));
  if (block == nullptr) return QUORstring();
  SlotSet slots(classDecl->mVirtualMethodCount);
  for (ClassDeclaration* c = classDecl; c != nullptr; c = c->GetSuperclass()) {
    for (uint32_t i = 0; i < c->Methods().size(); ++i) {
      MethodDeclaration* method = c->Methods()[i];
      if (method->GetDispatchMethod() != MethodDeclaration::Virtual) continue;
      // The link ID is tested before Take, so a method without one does not use up the slot and a
      // superclass's method can still fill it.
      if (!ENGINE_ASSERT(method->GetLinkID().Length() > 0) || !slots.Take(method->mSlot)) continue;
      uint32_t entry = method->mSlot * sizeof(MethodTableEntry);
      block->AddLocalImport(kLinkCodeAddress, method->GetLinkID(), entry + offsetof(MethodTableEntry, code));
      // The name comes from the same method as the code address, so the two words of an entry
      // cannot describe different classes' methods.
      block->AddLocalImport(kLinkStringLiteral, MangleMethodName(method, QUORstring()),
                            entry + offsetof(MethodTableEntry, name));
    }
  }
  return block->mName;
}

// Only the first binding of a slot enters the table: two items on one word
// would be added together by the linker.
QUORstring EmitEventTable(ClassDeclaration* classDecl) {
  DataBlock* block = NewTable(classDecl, "__events", classDecl->mEventSlotCount * sizeof(EventTableEntry));
  if (block == nullptr) return QUORstring();
  // This set guards the handler words alone. The name words have no such guard and rely on the
  // events of the chain having different slots.
  SlotSet handled(classDecl->mEventSlotCount);
  for (ClassDeclaration* c = classDecl; c != nullptr; c = c->GetSuperclass()) {
    for (uint32_t i = 0; i < c->Events().size(); ++i) {
      MethodDeclaration* event = c->Events()[i];
      if (!ENGINE_ASSERT(event->GetDispatchMethod() == MethodDeclaration::Event) ||
          !ENGINE_ASSERT(event->GetLinkID().Length() > 0)) {
        continue;
      }
      block->AddLocalImport(kLinkStringLiteral, event->GetName(),
                            event->mSlot * sizeof(EventTableEntry) + offsetof(EventTableEntry, name));
    }
    for (uint32_t i = 0; i < c->EventHandlers().size(); ++i) {
      EventHandlerBinding* binding = c->EventHandlers()[i];
      // A binding knows its event by name. The search starts from c, the class that holds the
      // binding, and the slot of the event found decides which entry the handler goes to.
      MethodDeclaration* event = FindHandledEvent(c, binding->GetEventName());
      // Take comes last, so a binding without an event or a handler leaves the slot free for one
      // further up the chain. If a class and its superclass both handle the event in slot 3, the
      // class is reached first and its handler stays.
      if (event == nullptr || !ENGINE_ASSERT(binding->Handler()) || !handled.Take(event->mSlot)) continue;
      block->AddLocalImport(kLinkCodeAddress, binding->Handler()->GetLinkID(),
                            event->mSlot * sizeof(EventTableEntry) + offsetof(EventTableEntry, handler));
    }
  }
  return block->mName;
}

QUORstring EmitSharedMethodTable(ClassDeclaration* classDecl) {
  return NameOf(NewTable(classDecl, "__smethods", classDecl->mNonVirtualMethodCount * sizeof(SharedMethodEntry)));
}

QUORstring EmitPropertyTable(ClassDeclaration* classDecl) {
  DataBlock* block = NewTable(classDecl, "__properties", classDecl->mPropertyCount * sizeof(PropertyTableEntry));
  if (block == nullptr) return QUORstring();
  SlotSet slots(classDecl->mPropertyCount);
  for (ClassDeclaration* c = classDecl; c != nullptr; c = c->GetSuperclass()) {
    for (uint32_t i = 0; i < c->Properties().size(); ++i) {
      PropertyDeclaration* property = c->Properties()[i];
      // An index of -1 means the property has no entry. It must be tested before the cast, which
      // would turn it into 4294967295 and trip the range assert in Take.
      if (property->mPropertyIndex == -1 || !slots.Take(static_cast<uint32_t>(property->mPropertyIndex))) continue;
      uint32_t entry = static_cast<uint32_t>(property->mPropertyIndex) * sizeof(PropertyTableEntry);
      block->AddLocalImport(kLinkStringLiteral, PropertyTypedName(property), entry + offsetof(PropertyTableEntry, name));
      // The declaration counts field offsets from the end of the object header, the table from the
      // start of the object. A field offset of 8 is therefore stored as 8 + sizeof(ObjectHeader).
      block->Write32(entry + offsetof(PropertyTableEntry, fieldOffset),
                     static_cast<uint32_t>(property->mFieldOffset) + sizeof(ObjectHeader));
      // The two accessor words tell three cases apart: a linked code address for a custom
      // accessor, zero for a custom accessor that is absent, and 1 in both words for a property
      // without custom accessors. A word gets either an import or a written value, not both, as
      // the linker would add them.
      if (property->mCustomAccessors) {
        AttachAccessor(block, property, property->Getter(), entry + offsetof(PropertyTableEntry, getter),
                       " has a getter with no link ID");
        AttachAccessor(block, property, property->Setter(), entry + offsetof(PropertyTableEntry, setter),
                       " has a setter =with no link ID");
      } else {
        block->Write32(entry + offsetof(PropertyTableEntry, getter), 1);
        block->Write32(entry + offsetof(PropertyTableEntry, setter), 1);
      }
    }
  }
  return block->mName;
}

// Entry i belongs to interface i of the class's list. Unlike the other emitters it returns the
// block itself, and null when none could be made.
DataBlock* EmitInterfaceTable(ClassDeclaration* classDecl) {
  uint32_t count = classDecl->mInterfaces.size();
  DataBlock* block = NewTable(classDecl, "__interfaces", count * sizeof(InterfaceEntry));
  if (block == nullptr) return nullptr;
  for (uint32_t i = 0; i < count; ++i) {
    Declaration* decl = classDecl->GetInterfaceType(i).Declaration();
    // A type that does not resolve to an interface leaves its entry zero rather than closing the
    // gap, so the entries after it keep their index.
    if (decl == nullptr || !decl->IsA(Declaration::kInterface)) continue;
    auto* interfaceDecl = static_cast<InterfaceDeclaration*>(decl);
    uint32_t entry = i * sizeof(InterfaceEntry);
    block->AddLocalImport(kLinkDataAddress, JoinQualifiedName(interfaceDecl->mQualifiedName, QUORstring("__ctbl")),
                          entry + offsetof(InterfaceEntry, interfaceRecord));
    block->Write32(entry + offsetof(InterfaceEntry, count), interfaceDecl->mVirtualMethodCount);
    // The prefix joins the class's name with the interface's, so each pair of the two has a method
    // table of its own, while the interface record above is named by the interface alone.
    QUORstring prefix = JoinInterfaceName(classDecl->mQualifiedName, interfaceDecl->mQualifiedName);
    block->AddLocalImport(kLinkDataAddress, JoinQualifiedName(prefix, QUORstring("__vtable")),
                          entry + offsetof(InterfaceEntry, itable));
  }
  return block;
}
