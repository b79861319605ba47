// Static class and interface records: the record Q.__ctbl written as data
// with its tables, and the start-up routine Q.__ctblinit that registers it
// with the run time.
#include <cstddef>

#include "codegen/Intrinsics.h"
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

// Shared by the record's own name, the link to the superclass's record and the key of the
// registration entry. These find each other by name alone, so they must all use this suffix.
const char kRecordSuffix[] = "__ctbl";

// Starts a record with what classes and interfaces have in common: the fixed size and the name as
// declared, while the block itself is named by the qualified name. Callers must test for null,
// which means no context or no new block.
DataBlock* NewRecord(const QUORstring& qualifiedName, const QUORstring& declaredName) {
  if (!ENGINE_ASSERT(gContext)) return nullptr;
  DataBlock* record = gContext->NewDataBlock(JoinQualifiedName(qualifiedName, QUORstring(kRecordSuffix)));
  if (record == nullptr) return nullptr;
  record->SetLength(kClassRecordFixedSize);
  record->AddLocalImport(kLinkStringLiteral, declaredName, offsetof(ClassRecord, name));
  return record;
}

// An empty link name means that the class has no such routine, and the field then gets no import.
void AttachRoutine(DataBlock* record, const QUORstring& linkName, size_t offset) {
  if (linkName.Length() != 0) record->AddLocalImport(kLinkCodeAddress, linkName, static_cast<uint32_t>(offset));
}

// Sets a table's address and its count together. The count is not checked against the table, so
// the caller must pass the one that belongs to it.
void AttachTable(DataBlock* record, const QUORstring& table, size_t tableOffset, uint32_t count,
                 size_t countOffset) {
  record->AddLocalImport(kLinkDataAddress, table, static_cast<uint32_t>(tableOffset));
  record->Write32(static_cast<uint32_t>(countOffset), count);
}

}  // namespace

// The three link names have the same type, so swapped arguments would still compile: the order is
// initializer, destructor, finalizer.
void EmitClassRecord(ClassDeclaration* classDecl, const QUORstring& initializer, const QUORstring& destructor,
                     const QUORstring& finalizer) {
  if (!ENGINE_ASSERT(classDecl)) return;
  DataBlock* record = NewRecord(classDecl->mQualifiedName, classDecl->GetName());
  if (record == nullptr) return;
  // The superclass's record is linked by name, so its data block is not needed here. A class
  // without a superclass gets no import in this field.
  if (ClassDeclaration* superclass = classDecl->GetSuperclass()) {
    record->AddLocalImport(kLinkDataAddress, JoinQualifiedName(superclass->mQualifiedName, QUORstring(kRecordSuffix)),
                           offsetof(ClassRecord, superclass));
  }
  record->Write32(offsetof(ClassRecord, isAnInterface), 0);
  // Field offsets count from the end of the object header, so the header is added to get the full
  // size. With a header of 24 bytes, as LoadPropertyField skips, 16 bytes of fields make an
  // instance of 40.
  record->Write32(offsetof(ClassRecord, instanceSize), classDecl->mFieldBytes + sizeof(ObjectHeader));
  AttachRoutine(record, initializer, offsetof(ClassRecord, initializer));
  AttachRoutine(record, finalizer, offsetof(ClassRecord, finalizer));
  AttachRoutine(record, destructor, offsetof(ClassRecord, destructor));
  // Each Emit call writes its table and returns the name under which the record links to it.
  AttachTable(record, EmitVirtualMethodTable(classDecl), offsetof(ClassRecord, methods),
              classDecl->mVirtualMethodCount, offsetof(ClassRecord, methodCount));
  AttachTable(record, EmitEventTable(classDecl), offsetof(ClassRecord, events), classDecl->mEventSlotCount,
              offsetof(ClassRecord, eventCount));
  AttachTable(record, EmitSharedMethodTable(classDecl), offsetof(ClassRecord, sharedMethods),
              classDecl->mNonVirtualMethodCount, offsetof(ClassRecord, sharedMethodCount));
  AttachTable(record, EmitPropertyTable(classDecl), offsetof(ClassRecord, properties), classDecl->mPropertyCount,
              offsetof(ClassRecord, propertyCount));
  DataBlock* interfaces = EmitInterfaceTable(classDecl);
  // Interface entries are part of the record itself and not a linked table. NewRecord has already
  // set the fixed length, so appending puts them behind the fixed fields.
  if (interfaces != nullptr) record->AppendData(interfaces);
  // Written even when no interface block was made, so the count is then that of an empty list.
  record->Write32(offsetof(ClassRecord, interfaceCount), classDecl->mInterfaces.size());
}

// An interface's record holds only its name and the interface mark; it gets no instance size,
// routines or tables.
void EmitInterfaceRecord(InterfaceDeclaration* interfaceDecl) {
  if (!ENGINE_ASSERT(interfaceDecl)) return;
  DataBlock* record = NewRecord(interfaceDecl->mQualifiedName, interfaceDecl->GetName());
  if (record != nullptr) record->Write32(offsetof(ClassRecord, isAnInterface), 1);
}

// The routine is entered among the start-up initialisers, so the records
// are registered in the order their blocks were compiled.
SemRef CompileClassRegistrationRoutine(const QUORstring& qualifiedName, const SemRef& classRecord) {
  if (!ENGINE_ASSERT(gContext) || !ENGINE_ASSERT(classRecord)) return NewSemCode(DataType(kNoType));
  QUORstring routineName = JoinQualifiedName(qualifiedName, QUORstring("__ctblinit"));
  // The key is the record's name and the value the routine's, which must be the same link name
  // that BeginGeneratedRoutine receives below.
  gContext->mInitializerMap.SetEntry(JoinQualifiedName(qualifiedName, QUORstring(kRecordSuffix)), routineName);
  SemRef routine = BeginGeneratedRoutine(routineName, "__ctblinit");
  // Only the operand's address is used and no lines of its own are appended, so classRecord must
  // be an operand that needs no code to load.
  routine->AddLine(Argument, classRecord->GetAddr(), nilTacAddr, nilTacAddr);
  routine->AddLine(CallIntrinsic, GetIntrinsic(kIntrinsicRuntimeRegisterClass), nilTacAddr, nilTacAddr);
  EndGeneratedRoutine(routine, nilTacAddr);
  return routine;
}
