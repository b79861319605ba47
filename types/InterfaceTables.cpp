// The method table of one interface in the current class: the search for
// the method that implements each interface method, the routine that
// fills the class record's entry for the interface at run time, and the
// same table written as static data.
#include "codegen/Intrinsics.h"
#include "declarations/ClassDeclaration.h"
#include "declarations/InterfaceDeclaration.h"
#include "declarations/NameMangler.h"
#include "declarations/SymbolUtilities.h"
#include "engine/EngineAssert.h"
#include "engine/codestorage.h"
#include "frontend/CompileErrorReport.h"
#include "frontend/DeclarationResolution.h"
#include "frontend/ParseStart.h"
#include "frontend/SrcContext.h"
#include "runtime/ClassRecord.h"
#include "semantics/SemanticsEntryPoints.h"
#include "statements/Initialization.h"
#include "statements/StatementsEntryPoints.h"
#include "types/ClassCompiler.h"

namespace {

// Passed as the second argument of FindMethods, so candidates are fetched by name and
// ParametersMatch then picks among them.
constexpr uint8_t kAnyCall = 0;

// Reads gContext without testing it, so both callers test it first. A null class comes back as
// null, and they assert on that.
ClassDeclaration* CurrentClass() { return static_cast<ClassDeclaration*>(gContext->blocks.CurrentClass()); }

// The run-time routine and the static table both build their link names on this prefix, so for one
// class and interface the names differ only in the ending, "__Lookup" or "__vtable".
QUORstring TablePrefix(ClassDeclaration* classDecl, InterfaceDeclaration* interfaceDecl) {
  return JoinInterfaceName(classDecl->mQualifiedName, interfaceDecl->mQualifiedName);
}

// Calls fill(slot, implementation) for each virtual method of the
// interface in declaration order; a method without implementation is
// reported unless quiet and passed over.
template <class Fill>
void ForEachImplementation(InterfaceDeclaration* interfaceDecl, ClassDeclaration* classDecl, bool quiet, Fill fill) {
  const LockedList<MethodDeclaration>& methods = interfaceDecl->Methods();
  for (uint32_t i = 0; i < methods.size(); ++i) {
    MethodDeclaration* method = methods[i];
    // Methods that are not virtual get no entry in the table and are never reported as missing.
    if (method->GetDispatchMethod() != MethodDeclaration::Virtual) continue;
    MethodDeclaration* implementation = FindImplementingMethod(method, classDecl);
    if (implementation == nullptr) {
      // quiet silences the error and nothing else: the slot stays unfilled either way, and the
      // loop goes on to the remaining methods.
      if (!quiet) ReportError(kErrorInterfaceMethodMissing);
      continue;
    }
    // The position comes from mSlot and not from i, so a method that was passed over does not
    // shift the ones after it. If slot 1 has no implementation, the method of slot 2 still lands
    // in slot 2.
    fill(method->mSlot, implementation);
  }
}

}  // namespace

// Searches the class itself before its superclasses, so an override in a subclass wins over an
// inherited method of the same signature. Within one class the first match is taken. Null means
// that the whole chain has no match, or that an argument was null.
MethodDeclaration* FindImplementingMethod(MethodDeclaration* interfaceMethod, ClassDeclaration* classDecl) {
  if (!ENGINE_ASSERT(interfaceMethod) || !ENGINE_ASSERT(classDecl)) return nullptr;
  for (ClassDeclaration* c = classDecl; c != nullptr; c = c->GetSuperclass()) {
    MethodListRef candidates = c->FindMethods(interfaceMethod->GetName(), kAnyCall);
    // A class without a method of that name may give a null list; the loop then does nothing and
    // the search moves up to the superclass.
    for (uint32_t i = 0; candidates && i < candidates->size(); ++i) {
      if (ParametersMatch((*candidates)[i], interfaceMethod)) return (*candidates)[i];
    }
  }
  return nullptr;
}

// The routine takes the address of the class record's entry for the
// interface and fills it: the interface's record, its slot count and a new
// table pointing straight at the implementing methods.
SemRef CompileInterfaceVtableLookup(InterfaceDeclaration* interfaceDecl, bool quiet) {
  ClassDeclaration* classDecl = gContext != nullptr ? CurrentClass() : nullptr;
  if (!ENGINE_ASSERT(classDecl) || !ENGINE_ASSERT(interfaceDecl)) return NewSemCode(DataType(kNoType));
  QUORstring prefix = TablePrefix(classDecl, interfaceDecl);
  int32_t scope = 0;
  SemRef routine = BeginGeneratedRoutine(JoinQualifiedName(prefix, QUORstring("__Lookup")), "__Lookup", &scope);
  // The routine's one parameter bears the prefix as its name. It has to be declared after
  // BeginGeneratedRoutine and before the lookup that turns it into an operand.
  SemRef parameter = NewSemIdentifier(prefix);
  parameter->SetType(DataType(kReferenceType));
  DeclareVariable(parameter);
  SemRef entry = LookupVariableValue(parameter);
  if (!ENGINE_ASSERT(entry)) {
    // The routine has already been begun, so it must be ended on this path too before it is
    // returned.
    EndGeneratedRoutine(routine, nilTacAddr);
    return routine;
  }
  TacAddr* scopeNumber = Int32Constant(scope);
  routine->Append(CompileMethodPrologue(NewSemValue(scopeNumber), parameter));
  SemRef record = LoadInterfaceRecord(interfaceDecl);
  // The record's own lines, if it has any, must run before its address is stored below.
  if (record->Code() != nullptr) routine->Append(record);
  // One constant serves as both the count in the entry and the size asked of the run time, so the
  // two cannot disagree.
  TacAddr* slots = Int32Constant(interfaceDecl->mVirtualMethodCount);
  PokeWord(routine, record->GetAddr(), entry->GetAddr(), offsetof(InterfaceEntry, interfaceRecord));
  PokeWord(routine, slots, entry->GetAddr(), offsetof(InterfaceEntry, count));
  SemRef table = routine->NewTemp(DataType(kReferenceType), nullptr);
  routine->AddLine(Argument, slots, nilTacAddr, nilTacAddr);
  routine->AddLine(CallIntrinsic, GetIntrinsic(kIntrinsicRuntimeNewVtable), nilTacAddr, table->GetAddr());
  // The entry gets the table while its slots are still unfilled; the pokes below write through the
  // same address, so they show up in the entry's table.
  PokeWord(routine, table->GetAddr(), entry->GetAddr(), offsetof(InterfaceEntry, itable));
  // One temporary is enough for all methods, because each code address is stored in the table
  // before the next one is loaded.
  SemRef codeAddress = routine->NewTemp(DataType(kReferenceType), nullptr);
  ForEachImplementation(interfaceDecl, classDecl, quiet, [&](uint32_t slot, MethodDeclaration* implementation) {
    if (!ENGINE_ASSERT(implementation->GetLinkID().Length() > 0)) return;
    AddCodeAddress(routine, implementation->GetLinkID(), implementation->GetLibrary(), codeAddress->GetAddr());
    // Byte offset of the slot's entry: slot 0 starts at 0 and slot 2 at twice
    // sizeof(MethodTableEntry). The two pokes then add the offset of the field.
    uint32_t at = slot * sizeof(MethodTableEntry);
    PokeWord(routine, codeAddress->GetAddr(), table->GetAddr(), at + offsetof(MethodTableEntry, code));
    TacAddr* name = gContext->StringConstant(MangleMethodName(implementation, QUORstring()));
    PokeWord(routine, name, table->GetAddr(), at + offsetof(MethodTableEntry, name));
    // The table keeps the name string beyond this routine, so it takes a reference of its own.
    routine->AddLine(Lock, name, nilTacAddr, nilTacAddr);
  });
  FinalizeSymbolTable(gContext->mSymbols, routine);
  EndGeneratedRoutine(routine, nilTacAddr);
  return routine;
}

// Writes the slots that the lookup routine would fill, but leaves addresses and names to link-time
// imports, so no code runs to build the table.
void EmitInterfaceVtable(InterfaceDeclaration* interfaceDecl, bool quiet) {
  ClassDeclaration* classDecl = gContext != nullptr ? CurrentClass() : nullptr;
  if (!ENGINE_ASSERT(classDecl) || !ENGINE_ASSERT(interfaceDecl)) return;
  DataBlock* block =
      gContext->NewDataBlock(JoinQualifiedName(TablePrefix(classDecl, interfaceDecl), QUORstring("__vtable")));
  if (!ENGINE_ASSERT(block)) return;
  // The length covers every virtual slot from the start, so a method without implementation leaves
  // its entry in place, without imports, and later offsets stay right.
  block->SetLength(interfaceDecl->mVirtualMethodCount * sizeof(MethodTableEntry));
  ForEachImplementation(interfaceDecl, classDecl, quiet, [&](uint32_t slot, MethodDeclaration* implementation) {
    uint32_t at = slot * sizeof(MethodTableEntry);
    block->AddLocalImport(kLinkCodeAddress, implementation->GetLinkID(), at + offsetof(MethodTableEntry, code));
    block->AddLocalImport(kLinkStringLiteral, MangleMethodName(implementation, QUORstring()),
                          at + offsetof(MethodTableEntry, name));
  });
}
