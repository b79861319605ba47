// Class records, object lifetimes and the class tests.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "runtime/RuntimeFixture.h"
#include "runtime/RuntimeStrings.h"

namespace {

using ObjectsTest = RuntimeFixture;

// What the class routines below did, in order.
std::vector<std::string> gLog;

// None of these five touches its object. They only append a line, so the order of gLog is the
// order in which the run time called them.
void InitBase(ObjectHeader*) { gLog.push_back("init base"); }
void InitDerived(ObjectHeader*) { gLog.push_back("init derived"); }
void DestroyBase(ObjectHeader*) { gLog.push_back("destroy base"); }
void FinalizeBase(ObjectHeader*) { gLog.push_back("finalize base"); }
void FinalizeDerived(ObjectHeader*) { gLog.push_back("finalize derived"); }

// The object DestroyKeeping revived, or null. ObjectLifetime::SetUp resets it, because a value
// left by an earlier test would make DestroyKeeping let its object go on the first run.
ObjectHeader* gKept = nullptr;
// Keeps its object alive the first time it runs.
void DestroyKeeping(ObjectHeader* object) {
  gLog.push_back("destroy keeping");
  // On a second run no reference is taken, so the count stays at zero and the destruction can go
  // on to the superclass.
  if (gKept != nullptr) return;
  gKept = object;
  RuntimeLockObject(object);
}

// The object whose last reference the finalizer below drops, held in the
// first field of the finalized object.
ObjectHeader*& Field(ObjectHeader* object) {
  // The first field starts directly behind the header. The result is a reference, so a test can
  // store through it as well as read it; the object's class needs field bytes for one pointer.
  return *reinterpret_cast<ObjectHeader**>(reinterpret_cast<uint8_t*>(object) + kObjectHeaderSize);
}
void FinalizeReleasingField(ObjectHeader* object) {
  gLog.push_back("finalize holder");
  // This drops the held object's last reference while its holder is still being finalized. The log
  // lines on both sides show which of the held object's routines run inside this call.
  RuntimeUnlockObject(Field(object));
  gLog.push_back("holder field released");
}
void DestroyHeld(ObjectHeader*) { gLog.push_back("destroy held"); }
void FinalizeHeld(ObjectHeader* object) {
  // The lock comes too late to count here: the next line logs a count of 0.
  RuntimeLockObject(object);
  gLog.push_back("finalize held at count " + std::to_string(object->refCount));
}

// Class records keep their routines as untyped pointers, so a routine must be converted before it
// is stored or compared.
const void* Code(void (*routine)(ObjectHeader*)) { return reinterpret_cast<const void*>(routine); }

// gLog and gKept outlive a single test, so tests that read the order of calls use this fixture,
// which empties both first.
class ObjectLifetime : public RuntimeFixture {
 protected:
  void SetUp() override {
    RuntimeFixture::SetUp();
    gLog.clear();
    gKept = nullptr;
  }
};

// The counts passed to RuntimeNewClass are, in order, methods, interfaces, events, shared methods
// and properties. The base gets recognizable values in its tables, so an entry that is lost or
// shifted in the copy shows up.
TEST_F(ObjectsTest, NewClassInheritsTheSuperclassEntriesFirst) {
  // Only the addresses of these bytes are used, as three different non-null code pointers.
  static const char kMethods[3] = {};
  ClassRecord* base = RuntimeNewClass(nullptr, 3, 1, 1, 3, 1);
  for (int i = 0; i < 3; ++i) base->methods[i].code = &kMethods[i];
  base->Interfaces()[0].count = 7;
  base->events[0].handler = Code(InitBase);
  for (int i = 0; i < 3; ++i) base->sharedMethods[i].words[0] = 10 + i;
  base->properties[0].fieldOffset = 28;

  // The subclass asks for more methods, interfaces and properties than its base but for fewer
  // shared methods, 2 against 3, which is allowed. Entries beyond the inherited ones must start
  // out empty.
  ClassRecord* out = RuntimeNewClass(base, 5, 2, 1, 2, 2);
  EXPECT_EQ(out->superclass, base);
  EXPECT_EQ(GetClassListHead(), out);
  EXPECT_EQ(out->next, base);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(out->methods[i].code, &kMethods[i]);
  EXPECT_EQ(out->methods[3].code, nullptr);
  EXPECT_EQ(out->methods[4].code, nullptr);
  EXPECT_EQ(out->Interfaces()[0].count, 7);
  EXPECT_EQ(out->Interfaces()[1].count, 0);
  EXPECT_EQ(out->events[0].handler, Code(InitBase));
  EXPECT_EQ(out->sharedMethods[0].words[0], 10u);
  EXPECT_EQ(out->sharedMethods[1].words[0], 11u);
  // The properties start right behind the shared methods, so copying all three base entries into
  // room for two would run over into this one.
  EXPECT_EQ(out->properties[0].name, nullptr) << "only two shared entries copied";
  EXPECT_EQ(out->properties[0].fieldOffset, 28);
  EXPECT_EQ(out->properties[1].fieldOffset, 0);
  // The tables lie behind the interface entries in a fixed order.
  auto* bytes = reinterpret_cast<uint8_t*>(out);
  // A record has 68 fixed bytes, then 12 per interface and 8 per method, event and shared method.
  // Here the methods start at 68 + 24 = 92, the events at 92 + 40 = 132, the shared methods at 140
  // and the properties at 156.
  EXPECT_EQ(reinterpret_cast<uint8_t*>(out->methods), bytes + 68 + 2 * 12);
  EXPECT_EQ(reinterpret_cast<uint8_t*>(out->events), bytes + 68 + 24 + 5 * 8);
  EXPECT_EQ(reinterpret_cast<uint8_t*>(out->sharedMethods), bytes + 68 + 24 + 40 + 8);
  EXPECT_EQ(reinterpret_cast<uint8_t*>(out->properties), bytes + 68 + 24 + 40 + 8 + 16);
  // Name and instance size are for the caller to fill in, as MakeClass does.
  EXPECT_EQ(out->name, nullptr);
  EXPECT_EQ(out->instanceSize, 0);
}

TEST_F(ObjectsTest, EmptyNewClassAndRegisteredStaticClass) {
  ClassRecord* empty = RuntimeNewClass(nullptr, 0, 0, 0, 0, 0);
  EXPECT_EQ(GetClassListHead(), empty);
  EXPECT_EQ(empty->methodCount + empty->interfaceCount + empty->eventCount +
                empty->sharedMethodCount + empty->propertyCount,
            0);
  // A table without entries still points just behind the fixed part and is not null.
  EXPECT_EQ(reinterpret_cast<uint8_t*>(empty->methods), reinterpret_cast<uint8_t*>(empty) + 68);
  EXPECT_TRUE(IsRuntimeNewClass(empty));

  ClassRecord statics{};
  RuntimeRegisterClass(&statics);
  EXPECT_EQ(GetClassListHead(), &statics);
  EXPECT_EQ(statics.next, empty);
  EXPECT_FALSE(IsRuntimeNewClass(&statics));
  // The static record lives on this function's stack. It must leave the list before the test
  // returns, or FreeClassList in TearDown would read a dead record.
  SetClassListHead(empty);
}

TEST_F(ObjectsTest, BrokenClassInvariantsAreReportedAndRefused) {
  ClassRecord* base = RuntimeNewClass(nullptr, 3, 0, 0, 0, 0);
  AssertionCapture capture;
  RuntimeRegisterClass(nullptr);
  // Two method slots cannot hold the three inherited ones.
  EXPECT_EQ(RuntimeNewClass(base, 2, 0, 0, 0, 0), nullptr);
  ClassRecord* interface = MakeInterface("IThing");
  EXPECT_EQ(RuntimeNewObject(interface), nullptr);
  EXPECT_EQ(capture.Messages(), (std::vector<std::string>{"it", "out->methodCount >= base->methodCount",
                                                          "!parent->isAnInterface"}));
  // The refused subclass never entered the list: the interface is followed directly by the base.
  EXPECT_EQ(GetClassListHead(), interface);
  EXPECT_EQ(interface->next, base);
}

TEST_F(ObjectsTest, TablesTooLargeForMemoryRaiseOutOfMemory) {
  // At 8 bytes an entry, 0x10000000 entries need 0x80000000 bytes, one more than a signed 32-bit
  // size can hold.
  EXPECT_EQ(RuntimeNewClass(nullptr, 0x10000000, 0, 0, 0, 0), nullptr);
  EXPECT_EQ(RuntimeNewVtable(0x10000000), nullptr);
  EXPECT_EQ(Unhandled(), (std::vector<std::string>{"OutOfMemoryException", "OutOfMemoryException"}));
  // Zero entries give null too, so the pointer alone does not tell an empty table from a failed
  // one.
  EXPECT_EQ(RuntimeNewVtable(0), nullptr);
  MethodTableEntry* table = RuntimeNewVtable(2);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table[1].name, nullptr);
  // The record that holds the table frees it with itself.
  ClassRecord* holder = RuntimeNewClass(nullptr, 0, 1, 0, 0, 0);
  holder->Interfaces()[0].itable = table;
}

// As a class's init code fills a record: every method slot gets a locked
// name, own events get locked names, and each interface entry a new table
// whose names are locked.
struct TableNames {
  // These members hold their strings for the whole test, so Counts can still read the records
  // after the classes that named them are gone.
  QUORstring method{"Area"};
  QUORstring event{"Changed"};
  QUORstring own{"Grown"};
  QUORstring implementation{"Shape.Area"};

  // The old value of the slot is overwritten without being released, so this suits empty slots and
  // names copied from a superclass.
  static void Store(QUORstringRecord*& slot, const QUORstring& name) {
    slot = name.Record();
    RuntimeLockString(slot);
  }
  MethodTableEntry* NewItable() {
    MethodTableEntry* table = RuntimeNewVtable(2);
    Store(table[0].name, implementation);  // slot 1 left as an unfilled slot
    return table;
  }
  // The order is fixed, so two results can be compared as a whole.
  std::vector<uint32_t> Counts() const {
    return {method.Record()->refCount, event.Record()->refCount, own.Record()->refCount,
            implementation.Record()->refCount};
  }
};

// The names of a made record's tables and its interface tables are
// released exactly once when the records are freed, whether a subclass
// replaces its copy of an inherited interface table or keeps sharing it.
TEST_F(ObjectsTest, FreedRecordsReleaseTheirNamesAndInterfaceTablesOnce) {
  TableNames names;
  const std::vector<uint32_t> unheld = names.Counts();
  for (bool replaced : {true, false}) {
    SCOPED_TRACE(replaced ? "subclass table replaced" : "subclass table shared");
    ClassRecord* base = RuntimeNewClass(nullptr, 1, 1, 1, 0, 0);
    TableNames::Store(base->methods[0].name, names.method);
    TableNames::Store(base->events[0].name, names.event);
    base->Interfaces()[0].itable = names.NewItable();

    ClassRecord* derived = RuntimeNewClass(base, 1, 2, 2, 0, 0);
    EXPECT_EQ(derived->events[0].name, names.event.Record());
    TableNames::Store(derived->methods[0].name, names.method);
    // Slot 0 came filled from the base, so only the subclass's own event, at index 1, is stored.
    TableNames::Store(derived->events[1].name, names.own);
    if (replaced) derived->Interfaces()[0].itable = names.NewItable();
    derived->Interfaces()[1].itable = names.NewItable();
    // By now the method name has gained two references and each event name one. The implementation
    // name has gained three if the subclass table was replaced, otherwise two.
    EXPECT_NE(names.Counts(), unheld);

    // The newest record is at the head, so the subclass is freed while its superclass still
    // exists. The fixture's exception classes go in the first round as well, so nothing later in
    // this test may raise one.
    FreeClassList();
    EXPECT_EQ(names.Counts(), unheld);
  }
}

TEST_F(ObjectLifetime, NewObjectFillsTheHeaderAndRunsInitializersRootFirst) {
  ClassRecord* base = MakeClass("Base", nullptr, 4);
  base->initializer = Code(InitBase);
  // The 8 field bytes include the 4 of the base, since MakeClass adds nothing for the superclass.
  ClassRecord* derived = MakeClass("Derived", base, 8);
  derived->initializer = Code(InitDerived);

  ObjectHeader* object = RuntimeNewObject(derived);
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(gLog, (std::vector<std::string>{"init base", "init derived"}));
  EXPECT_EQ(object->classRecord, derived);
  EXPECT_EQ(object->methods, derived->methods);
  EXPECT_EQ(object->events, derived->events);
  EXPECT_EQ(object->refCount, 1);
  EXPECT_EQ(Field(object), nullptr);
  EXPECT_EQ(RuntimeClassOf(object), derived);
  EXPECT_EQ(RuntimeClassOf(nullptr), nullptr);

  RuntimeLockObject(object);
  // Locking and unlocking the same object cancel out, so the count stays at the 2 that the lock
  // before it made.
  RuntimeLockUnlockObjects(object, object);
  EXPECT_EQ(object->refCount, 2);
  RuntimeUnlockObject(object);
  // The second unlock takes the count to 0 and frees the object; TearDown's live count would show
  // it if not.
  RuntimeUnlockObject(object);
  RuntimeUnlockObject(nullptr);
  RuntimeLockObject(nullptr);
}

TEST_F(ObjectLifetime, NilClassRaisesNilObject) {
  EXPECT_EQ(RuntimeNewObject(nullptr), nullptr);
  EXPECT_EQ(Unhandled(), std::vector<std::string>{"NilObjectException"});
}

TEST_F(ObjectLifetime, DestructorThatKeepsAReferenceStopsTheDestruction) {
  ClassRecord* base = MakeClass("Base", nullptr);
  base->destructor = Code(DestroyBase);
  base->finalizer = Code(FinalizeBase);
  ClassRecord* derived = MakeClass("Derived", base);
  derived->destructor = Code(DestroyKeeping);
  derived->finalizer = Code(FinalizeDerived);

  ObjectHeader* object = RuntimeNewObject(derived);
  // The count falls to 0 and the derived destructor raises it to 1 again. The base destructor and
  // both finalizers are then skipped, and the object stays usable.
  RuntimeUnlockObject(object);
  EXPECT_EQ(gLog, std::vector<std::string>{"destroy keeping"});
  EXPECT_EQ(gKept, object);
  EXPECT_EQ(object->refCount, 1);

  gLog.clear();
  // This drops the reference DestroyKeeping took. Destruction starts over from the derived
  // destructor, and all destructors run before the first finalizer, subclass before superclass in
  // both passes.
  RuntimeUnlockObject(object);
  EXPECT_EQ(gLog, (std::vector<std::string>{"destroy keeping", "destroy base", "finalize derived",
                                            "finalize base"}));
}

TEST_F(ObjectLifetime, ObjectsReleasedByAFinalizerAreFinalizedAfterIt) {
  ClassRecord* holderClass = MakeClass("Holder", nullptr, 4);
  holderClass->finalizer = Code(FinalizeReleasingField);
  ClassRecord* heldClass = MakeClass("Held", nullptr);
  heldClass->destructor = Code(DestroyHeld);
  heldClass->finalizer = Code(FinalizeHeld);

  ObjectHeader* holder = RuntimeNewObject(holderClass);
  // The field takes over the new object's only reference, so no lock is needed here.
  Field(holder) = RuntimeNewObject(heldClass);
  RuntimeUnlockObject(holder);
  // The held object's destructor runs at once, its finalizer (where a lock
  // no longer revives it) only after the holder is gone.
  EXPECT_EQ(gLog, (std::vector<std::string>{"finalize holder", "destroy held",
                                            "holder field released", "finalize held at count 0"}));
}

TEST_F(ObjectLifetime, AnObjectsOwnEventTableIsFreedWithIt) {
  ObjectHeader* object = RuntimeNewObject(MakeClass("Thing", nullptr));
  // A table that is not the class's own is freed with the object, so it has to come from the heap.
  object->events = static_cast<EventTableEntry*>(std::calloc(2, sizeof(EventTableEntry)));
  RuntimeUnlockObject(object);  // valgrind checks the table went too
}

// Derived extends Base and implements IThing, while Unrelated and IOther lie outside both chains
// for the negative cases. A test must leave mObject with exactly one reference, because TearDown
// drops one.
class ClassTests : public RuntimeFixture {
 protected:
  void SetUp() override {
    RuntimeFixture::SetUp();
    mBase = MakeClass("Base", nullptr);
    mInterface = MakeInterface("IThing");
    mOther = MakeInterface("IOther");
    mDerived = MakeClass("Derived", mBase, 0, 1);
    // Base has no interfaces, so entry 0 is Derived's own. The table is a fixture member, which
    // lets the lookup test compare its address.
    mDerived->Interfaces()[0] = {mInterface, 1, mItable};
    mUnrelated = MakeClass("Unrelated", nullptr);
    mObject = RuntimeNewObject(mDerived);
  }
  void TearDown() override {
    // This has to come before the base TearDown, which counts the live objects and then frees the
    // classes.
    RuntimeUnlockObject(mObject);
    RuntimeFixture::TearDown();
  }

  MethodTableEntry mItable[1] = {};
  ClassRecord* mBase = nullptr;
  ClassRecord* mInterface = nullptr;
  ClassRecord* mOther = nullptr;
  ClassRecord* mDerived = nullptr;
  ClassRecord* mUnrelated = nullptr;
  ObjectHeader* mObject = nullptr;
};

TEST_F(ClassTests, IsaFollowsTheClassChainAndTheInterfaceEntries) {
  EXPECT_TRUE(RuntimeObjectIsa(mObject, mDerived));
  EXPECT_TRUE(RuntimeObjectIsa(mObject, mBase));
  EXPECT_TRUE(RuntimeObjectIsa(mObject, mInterface));
  // A null class matches an existing object, whereas a null object matches no class.
  EXPECT_TRUE(RuntimeObjectIsa(mObject, nullptr));
  EXPECT_FALSE(RuntimeObjectIsa(mObject, mUnrelated));
  EXPECT_FALSE(RuntimeObjectIsa(mObject, mOther));
  EXPECT_FALSE(RuntimeObjectIsa(nullptr, mBase));
}

TEST_F(ClassTests, CheckCastAddsAReferenceOrRaisesIllegalCast) {
  EXPECT_EQ(RuntimeCheckCast(mObject, mBase), mObject);
  EXPECT_EQ(RuntimeCheckCast(mObject, mInterface), mObject);
  // One reference from creation and one from each of the two successful casts. The cast to a null
  // class below returns the object without adding another.
  EXPECT_EQ(mObject->refCount, 3);
  EXPECT_EQ(RuntimeCheckCast(mObject, nullptr), mObject);
  EXPECT_EQ(mObject->refCount, 3);
  EXPECT_EQ(RuntimeCheckCast(nullptr, mBase), nullptr);
  EXPECT_TRUE(Unhandled().empty());
  EXPECT_EQ(RuntimeCheckCast(mObject, mUnrelated), nullptr);
  EXPECT_EQ(RuntimeCheckCast(mObject, mOther), nullptr);
  EXPECT_EQ(Unhandled(), (std::vector<std::string>{"IllegalCastException", "IllegalCastException"}));
  // Takes back the casts' references in one step, so that TearDown's single unlock frees the
  // object.
  mObject->refCount = 1;
}

// A class name proves nothing about an object's size: an object of a class
// named OLEObject is not cast to a larger class derived from that name.
TEST_F(ClassTests, NamesDoNotMakeACast) {
  ClassRecord* generic = MakeClass("OLEObject", nullptr);
  ClassRecord* declared = MakeClass("oleobject", nullptr);
  // Larger has 16 field bytes and the object made below has none, so a cast accepted by name would
  // let code reach past the object's end.
  ClassRecord* larger = MakeClass("Larger", declared, 16);
  ObjectHeader* object = RuntimeNewObject(generic);
  EXPECT_EQ(RuntimeCheckCast(object, larger), nullptr);
  EXPECT_EQ(Unhandled(), std::vector<std::string>{"IllegalCastException"});
  RuntimeUnlockObject(object);
}

TEST_F(ClassTests, InterfaceLookup) {
  EXPECT_EQ(RuntimeLookupInterfaceVtable(mObject, mInterface), mItable);
  EXPECT_EQ(RuntimeLookupInterfaceVtable(nullptr, mInterface), nullptr);
  EXPECT_EQ(RuntimeLookupInterfaceVtable(mObject, nullptr), nullptr);
  // Even a true superclass is refused, because only interface entries are searched. A null object
  // or interface raises NilObjectException, a class that is not found IllegalCastException.
  EXPECT_EQ(RuntimeLookupInterfaceVtable(mObject, mBase), nullptr);
  EXPECT_EQ(RuntimeLookupInterfaceVtable(mObject, mOther), nullptr);
  EXPECT_EQ(Unhandled(), (std::vector<std::string>{"NilObjectException", "NilObjectException",
                                                   "IllegalCastException", "IllegalCastException"}));
}

}  // namespace
