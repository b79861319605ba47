// The "__ctblinit" routine of a class or interface when records are made
// at run time: it makes the type's record with RuntimeNewClass, keeps it in
// the type's record global and fills the record's words and tables with
// generated stores. It runs once per run, from the type's "__Lookup".
#include <cstddef>
#include <vector>

#include "codegen/Intrinsics.h"
#include "declarations/ClassDeclaration.h"
#include "declarations/InterfaceDeclaration.h"
#include "declarations/LabelUtilities.h"
#include "declarations/NameMangler.h"
#include "engine/EngineAssert.h"
#include "frontend/ParseStart.h"
#include "frontend/SrcContext.h"
#include "runtime/ClassRecord.h"
#include "runtime/ObjectHeader.h"
#include "semantics/SemanticsEntryPoints.h"
#include "statements/Initialization.h"
#include "statements/StatementsEntryPoints.h"
#include "types/ClassCompiler.h"

namespace {

const char kInitRoutineName[] = "__ctblinit";

// The routine's code beside the body lines being built, and the record.
struct TableInit {
  // Collected apart from the routine, because the prologue is compiled after the body but has to
  // stand before it.
  SemRef body;
  // The operand of the type's record global. The result of RuntimeNewClass is written straight to
  // it, so later stores through it reach the new record.
  TacAddr* record;
};

TacAddr* String(const QUORstring& text) { return gContext->StringConstant(text); }

void StoreWord(const TableInit& init, TacAddr* value, TacAddr* address, uint32_t offset) {
  PokeWord(init.body, value, address, offset);
}

// A name string stored into a table keeps a reference of its own.
void PokeLockedString(const TableInit& init, const QUORstring& text, TacAddr* address, uint32_t offset) {
  TacAddr* name = String(text);
  StoreWord(init, name, address, offset);
  init.body->AddLine(Lock, name, nilTacAddr, nilTacAddr);
}

// Each call makes a new temporary, so an address already handed out is not overwritten by the next
// one. An empty library name gives SymbolAddress a nil source operand.
TacAddr* CodeAddress(const TableInit& init, const QUORstring& linkID, const QUORstring& library) {
  SemRef address = init.body->NewTemp(DataType(kReferenceType), nullptr);
  AddCodeAddress(init.body, linkID, library, address->GetAddr());
  return address->GetAddr();
}

// A pointer word of the record, read into a new temporary.
TacAddr* RecordWord(const TableInit& init, size_t offset, MainType mainType) {
  // The Peek runs in the generated code, so it must follow the call that makes the record; before
  // that the record operand is still zero and there is no table to read.
  SemRef table = init.body->NewTemp(DataType(mainType), nullptr);
  init.body->AddLine(Peek, init.record, Int32Constant(static_cast<uint32_t>(offset)), table->GetAddr());
  return table->GetAddr();
}

// The arguments go out as the superclass record first, then the five counts in the order of the
// parameters here. That order is the calling contract with RuntimeNewClass: swapping two counts
// would still compile but would size the wrong tables.
void CallNewClass(const TableInit& init, TacAddr* superclass, uint32_t methods, uint32_t interfaces, uint32_t events,
                  uint32_t sharedMethods, uint32_t properties) {
  init.body->AddLine(Argument, superclass, nilTacAddr, nilTacAddr);
  for (uint32_t count : {methods, interfaces, events, sharedMethods, properties}) {
    init.body->AddLine(Argument, Int32Constant(count), nilTacAddr, nilTacAddr);
  }
  init.body->AddLine(CallIntrinsic, GetIntrinsic(kIntrinsicRuntimeNewClass), nilTacAddr, init.record);
}

void StoreRoutineAddresses(const TableInit& init, const QUORstring& initializer, const QUORstring& destructor,
                           const QUORstring& finalizer) {
  const struct {
    const QUORstring& name;
    size_t offset;
  } routines[] = {{initializer, offsetof(ClassRecord, initializer)},
                  {destructor, offsetof(ClassRecord, destructor)},
                  {finalizer, offsetof(ClassRecord, finalizer)}};
  for (const auto& routine : routines) {
    // An empty name means that the class has no such routine; its word is left as RuntimeNewClass
    // set it.
    if (routine.name.Length() == 0) continue;
    StoreWord(init, CodeAddress(init, routine.name, QUORstring()), init.record, static_cast<uint32_t>(routine.offset));
  }
}

// Every slot gets the method of the nearest class of the chain that names
// it, so an override wins over the method it overrides.
void FillMethodTable(const TableInit& init, ClassDeclaration* classDecl) {
  TacAddr* table = RecordWord(init, offsetof(ClassRecord, methods), kPtrType);
  // One flag for each slot, sized by the same count that was passed to RuntimeNewClass, so a slot
  // that passes the bounds check below also lies within the table.
  std::vector<bool> taken(classDecl->mVirtualMethodCount, false);
  // The walk starts at the class itself and goes up. If a class and its superclass both have a
  // method in slot 2, the class's own is met first and sets taken[2], and the superclass's is then
  // passed over.
  for (ClassDeclaration* c = classDecl; c != nullptr; c = c->GetSuperclass()) {
    const LockedList<MethodDeclaration>& methods = c->Methods();
    for (uint32_t i = 0; i < methods.size(); ++i) {
      MethodDeclaration* method = methods[i];
      if (method->GetDispatchMethod() != MethodDeclaration::Virtual) continue;
      if (!ENGINE_ASSERT(method->mSlot < taken.size()) || taken[method->mSlot]) continue;
      // The slot is claimed before the link ID is checked, so a method without one leaves its slot
      // unfilled instead of letting an ancestor's method take it.
      taken[method->mSlot] = true;
      if (!ENGINE_ASSERT(method->GetLinkID().Length() > 0)) continue;
      // The byte offset of the slot's entry: slot 3 begins at three times
      // sizeof(MethodTableEntry), and the code and name words are addressed from there.
      uint32_t entry = method->mSlot * sizeof(MethodTableEntry);
      StoreWord(init, CodeAddress(init, method->GetLinkID(), QUORstring()), table, entry + offsetof(MethodTableEntry, code));
      PokeLockedString(init, MangleMethodName(method, QUORstring()), table, entry + offsetof(MethodTableEntry, name));
    }
  }
}

// Only the name word of an entry is written here; the handler word belongs to FillEventHandlers.
// The entry is found by the event's slot and not by its position in the list, since the two need
// not agree.
void FillEventNames(const TableInit& init, ClassDeclaration* classDecl) {
  const LockedList<MethodDeclaration>& events = classDecl->Events();
  if (events.size() == 0) return;
  TacAddr* table = RecordWord(init, offsetof(ClassRecord, events), kPtrType);
  for (uint32_t i = 0; i < events.size(); ++i) {
    MethodDeclaration* event = events[i];
    if (!ENGINE_ASSERT(event->GetDispatchMethod() == MethodDeclaration::Event) ||
        !ENGINE_ASSERT(event->GetLinkID().Length() > 0)) {
      continue;
    }
    PokeLockedString(init, event->GetName(), table,
                     event->mSlot * sizeof(EventTableEntry) + offsetof(EventTableEntry, name));
  }
}

// A second binding of the class for one event is passed over, as in a
// static event table, where two handlers on one word would add up.
void FillEventHandlers(const TableInit& init, ClassDeclaration* classDecl) {
  const LockedList<EventHandlerBinding>& bindings = classDecl->EventHandlers();
  if (bindings.size() == 0) return;
  TacAddr* table = RecordWord(init, offsetof(ClassRecord, events), kPtrType);
  // Handlers are tracked by event slot over the whole table, because a binding refers to an event
  // of a superclass, whose slot is counted along the chain and not within this class's own events.
  std::vector<bool> handled(classDecl->mEventSlotCount, false);
  for (uint32_t i = 0; i < bindings.size(); ++i) {
    // The search begins at the superclass, so an event that the class itself declares is not found
    // by its own bindings.
    MethodDeclaration* event = FindHandledEvent(classDecl, bindings[i]->GetEventName());
    if (event == nullptr) return;
    MethodDeclaration* handler = bindings[i]->Handler();
    if (!ENGINE_ASSERT(event->GetDispatchMethod() == MethodDeclaration::Event) || !ENGINE_ASSERT(handler)) continue;
    if (!ENGINE_ASSERT(event->mSlot < handled.size()) || handled[event->mSlot]) continue;
    handled[event->mSlot] = true;
    // The handler goes into this class's own event table, at the slot of the inherited event; the
    // superclass's record is not touched.
    StoreWord(init, CodeAddress(init, handler->GetLinkID(), QUORstring()), table,
         event->mSlot * sizeof(EventTableEntry) + offsetof(EventTableEntry, handler));
  }
}

// A missing accessor leaves its word as it was, so a property with only a getter gets no setter
// address. The accessor's library is passed on, so its code may come from a library.
void PokeAccessor(const TableInit& init, MethodDeclaration* accessor, TacAddr* table, uint32_t offset) {
  if (accessor == nullptr) return;
  if (!ENGINE_ASSERT(accessor->GetDispatchMethod() == MethodDeclaration::Normal)) return;
  StoreWord(init, CodeAddress(init, accessor->GetLinkID(), accessor->GetLibrary()), table, offset);
}

// The class's own properties; the inherited entries came with the copy of
// the superclass's table.
void FillPropertyTable(const TableInit& init, ClassDeclaration* classDecl) {
  TacAddr* table = RecordWord(init, offsetof(ClassRecord, properties), kReferenceType);
  ClassDeclaration* superclass = classDecl->GetSuperclass();
  // Indexes below the superclass's property count belong to inherited entries. With three
  // inherited properties base is 3, so an own property at index 3 is written and one at index 2 is
  // skipped; -1 marks a property without an entry.
  int32_t base = superclass != nullptr ? static_cast<int32_t>(superclass->mPropertyCount) : 0;
  const LockedList<PropertyDeclaration>& properties = classDecl->Properties();
  for (uint32_t i = 0; i < properties.size(); ++i) {
    PropertyDeclaration* property = properties[i];
    if (property->mPropertyIndex == -1 || property->mPropertyIndex < base) continue;
    uint32_t entry = static_cast<uint32_t>(property->mPropertyIndex) * sizeof(PropertyTableEntry);
    StoreWord(init, String(PropertyTypedName(property)), table, entry + offsetof(PropertyTableEntry, name));
    // Field offsets are counted from the end of the object header, while the table holds them from
    // the start of the object: a field at offset 8 is stored as 8 plus sizeof(ObjectHeader).
    StoreWord(init, Int32Constant(static_cast<uint32_t>(property->mFieldOffset) + sizeof(ObjectHeader)), table,
         entry + offsetof(PropertyTableEntry, fieldOffset));
    if (property->mCustomAccessors) {
      PokeAccessor(init, property->Getter(), table, entry + offsetof(PropertyTableEntry, getter));
      PokeAccessor(init, property->Setter(), table, entry + offsetof(PropertyTableEntry, setter));
    } else {
      // The pair 1, 1 marks a plain field at the stored offset.
      StoreWord(init, gIntOne, table, entry + offsetof(PropertyTableEntry, getter));
      StoreWord(init, gIntOne, table, entry + offsetof(PropertyTableEntry, setter));
    }
  }
}

// Each implemented interface's routine fills its entry after the fixed part.
void FillInterfaceEntries(const TableInit& init, ClassDeclaration* classDecl) {
  if (classDecl->mInterfaces.size() == 0) return;
  SemRef entry = init.body->NewTemp(DataType(kReferenceType), nullptr);
  TacAddr* p = entry->GetAddr();
  // The interface entries lie directly behind the fixed part of the record. The temporary p is a
  // cursor in the generated code that starts at the first entry.
  init.body->AddLine(Add, init.record, Int32Constant(kClassRecordFixedSize), p);
  for (uint32_t i = 0; i < classDecl->mInterfaces.size(); ++i) {
    Declaration* decl = classDecl->GetInterfaceType(i).Declaration();
    if (decl == nullptr || !decl->IsA(Declaration::kInterface)) continue;
    QUORstring routine = JoinQualifiedName(
        JoinInterfaceName(classDecl->mQualifiedName, static_cast<InterfaceDeclaration*>(decl)->mQualifiedName),
        QUORstring("__Lookup"));
    // The routine gets the entry's address as its argument and is called by a name joined from the
    // class, the interface and "__Lookup". The same name must be used where that routine is built.
    init.body->AddLine(Argument, p, nilTacAddr, nilTacAddr);
    init.body->AddLine(CallByName, String(routine), nilTacAddr, nilTacAddr);
    // The cursor moves on by one entry after the call, so the next interface's routine gets the
    // entry behind this one.
    init.body->AddLine(Add, p, Int32Constant(sizeof(InterfaceEntry)), p);
  }
}

// The routine's frame around the body that fill builds: skipped once the
// record exists, and left at once when the record could not be made, so
// nothing is stored through nil.
template <class Fill>
SemRef BuildTableInit(const QUORstring& qualifiedName, const SemRef& classRecord, Fill fill) {
  int32_t scope = 0;
  // The scope number is taken out through the last argument because the prologue below needs it.
  SemRef routine = BeginGeneratedRoutine(JoinQualifiedName(qualifiedName, QUORstring(kInitRoutineName)),
                                         kInitRoutineName, &scope);
  TableInit init{NewSemCode(DataType(kNoType)), classRecord->GetAddr()};
  TacConstant* done = NewLabel();
  // Both exits, this one and that of LeaveWithoutRecord, jump to the same label, which stands
  // after all the stores.
  init.body->AddLine(IfNEI, init.record, gIntZero, done);
  // The callback appends its lines to init.body, between the guard and the label. It must test the
  // record right after making it, before any line that stores through it.
  fill(init, done);
  init.body->AddLine(Label, done, nilTacAddr, nilTacAddr);
  routine->Append(CompileMethodPrologue(NewSemValue(gContext->IntegerConstant(static_cast<uint32_t>(scope), 0,
                                                                              kSInt32Type)),
                                        SemRef()));
  routine->Append(init.body);
  // Runs while the routine's scope is still pushed; EndGeneratedRoutine pops it.
  FinalizeSymbolTable(gContext->mSymbols, routine);
  EndGeneratedRoutine(routine, nilTacAddr);
  return routine;
}

void LeaveWithoutRecord(const TableInit& init, TacConstant* done) {
  init.body->AddLine(IfEQI, init.record, gIntZero, done);
}

}  // namespace

SemRef EmitClassTableInit(const SemRef& name, ClassDeclaration* classDecl, const SemRef& classRecord,
                          const QUORstring& initializer, const QUORstring& destructor, const QUORstring& finalizer) {
  if (!ENGINE_ASSERT(gContext) || !ENGINE_ASSERT(classDecl)) return NewSemCode(DataType(kNoType));
  return BuildTableInit(classDecl->mQualifiedName, classRecord, [&](const TableInit& init, TacConstant* done) {
    TacAddr* superclass = gIntZero;
    if (ClassDeclaration* parent = classDecl->GetSuperclass()) {
      // This is a call of the superclass's "__Lookup", which makes that record if it does not
      // exist yet. Its code is appended ahead of the RuntimeNewClass arguments, so a chain of
      // classes is built from the top down.
      SemRef parentTemp = LoadClassRecord(parent);
      if (ENGINE_ASSERT(parentTemp)) {
        if (parentTemp->Code() != nullptr) init.body->Append(parentTemp);
        superclass = parentTemp->GetAddr();
      }
    }
    // These counts fix the table sizes, and the fill functions below index by the same members of
    // the declaration; a count and its slots must change together.
    CallNewClass(init, superclass, classDecl->mVirtualMethodCount, classDecl->mInterfaces.size(),
                 classDecl->mEventSlotCount, classDecl->mNonVirtualMethodCount, classDecl->mPropertyCount);
    LeaveWithoutRecord(init, done);
    PokeLockedString(init, name->toString(), init.record, offsetof(ClassRecord, name));
    StoreWord(init, gFalse, init.record, offsetof(ClassRecord, isAnInterface));
    // The size of an object is its fields plus the header in front of them, so a class without
    // fields still gets sizeof(ObjectHeader).
    StoreWord(init, Int32Constant(classDecl->mFieldBytes + sizeof(ObjectHeader)), init.record,
         offsetof(ClassRecord, instanceSize));
    StoreRoutineAddresses(init, initializer, destructor, finalizer);
    FillMethodTable(init, classDecl);
    FillEventNames(init, classDecl);
    FillEventHandlers(init, classDecl);
    FillPropertyTable(init, classDecl);
    FillInterfaceEntries(init, classDecl);
  });
}

SemRef EmitInterfaceTableInit(const SemRef& name, InterfaceDeclaration* interfaceDecl, const SemRef& classRecord) {
  if (!ENGINE_ASSERT(gContext) || !ENGINE_ASSERT(interfaceDecl)) return NewSemCode(DataType(kNoType));
  return BuildTableInit(interfaceDecl->mQualifiedName, classRecord, [&](const TableInit& init, TacConstant* done) {
    // An interface's record has no superclass and no table entries; only its name and the
    // interface mark are filled in.
    CallNewClass(init, gIntZero, 0, 0, 0, 0, 0);
    LeaveWithoutRecord(init, done);
    PokeLockedString(init, name->toString(), init.record, offsetof(ClassRecord, name));
    StoreWord(init, gTrue, init.record, offsetof(ClassRecord, isAnInterface));
  });
}
