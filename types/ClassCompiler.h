// The class compiler's own services: what the class and interface actions
// share among themselves (record operands, compiler-made routines, the
// tables of run-time and static records) and what the rest of the compiler
// calls of them. The grammar's entry points are in TypesEntryPoints.h, the
// class-record loaders with the semantics' entry points.
#pragma once

#include <cstdint>

#include "engine/QUORstring.h"
#include "semantics/SemBase.h"

class ClassDeclaration;
class DataBlock;
class InterfaceDeclaration;
class MethodDeclaration;
class PropertyDeclaration;

// Records and tables are static data (code type 0 without TargetMachO)
// instead of being built at run time; never so for IA-32.
bool StaticClassTables();

// The Class-typed global Q.__ctbl that holds a type's record at run time.
SemRef ClassRecordOperand(const QUORstring& qualifiedName);

// A compiler-made routine: BeginGeneratedRoutine opens a method scope of
// the given name and answers the code with its FunctionEntry line (and the
// scope's number in *scopeNumber when asked); EndGeneratedRoutine adds the
// FunctionBody line returning result (nilTacAddr: nothing), closes the
// scope and drops the temporaries, which belong to the routine's frame.
SemRef BeginGeneratedRoutine(const QUORstring& linkName, const char* scopeName, int32_t* scopeNumber = nullptr);
void EndGeneratedRoutine(const SemRef& routine, TacAddr* result);

// Poke: the value stored at the address that address holds, plus offset.
void PokeWord(const SemRef& code, TacAddr* value, TacAddr* address, uint32_t offset);
// The code address of a routine by link ID (and library, when not empty)
// into result.
void AddCodeAddress(const SemRef& code, const QUORstring& linkID, const QUORstring& library, TacAddr* result);

// The property's name with its type code, as the class tables name it.
QUORstring PropertyTypedName(const PropertyDeclaration* property);
// The event a Handles binding of the class names: declared by one of its
// superclasses, nearest first; null when none declares it.
MethodDeclaration* FindHandledEvent(ClassDeclaration* classDecl, const QUORstring& name);

// The routines made for every class and interface.
SemRef CompileClassLookupRoutine(const SemRef& name, const SemRef& classRecord);
SemRef EmitClassTableInit(const SemRef& name, ClassDeclaration* classDecl, const SemRef& classRecord,
                          const QUORstring& initializer, const QUORstring& destructor, const QUORstring& finalizer);
SemRef EmitInterfaceTableInit(const SemRef& name, InterfaceDeclaration* interfaceDecl, const SemRef& classRecord);
// The initialiser from the body's initialisation code and the finaliser
// that releases the class's own counted fields; each appends its routine
// to code and answers its link name, empty when none was needed.
QUORstring MakeInitMethod(ClassDeclaration* classDecl, int32_t scopeNumber, const SemRef& items, const SemRef& code);
QUORstring MakeExitMethod(ClassDeclaration* classDecl, const SemRef& code);
// The link name of the class's own argument-free destructor, or empty.
QUORstring FindClassDestructor(ClassDeclaration* classDecl);

// Interfaces of the current class: the method that implements an
// interface method (null when none), and the class's table for one
// interface, missing implementations reported as error 29 unless quiet.
MethodDeclaration* FindImplementingMethod(MethodDeclaration* interfaceMethod, ClassDeclaration* classDecl);
SemRef CompileInterfaceVtableLookup(InterfaceDeclaration* interfaceDecl, bool quiet);
void EmitInterfaceVtable(InterfaceDeclaration* interfaceDecl, bool quiet);

// Static records: the tables, the records and the start-up registration.
QUORstring EmitVirtualMethodTable(ClassDeclaration* classDecl);
QUORstring EmitEventTable(ClassDeclaration* classDecl);
QUORstring EmitSharedMethodTable(ClassDeclaration* classDecl);
QUORstring EmitPropertyTable(ClassDeclaration* classDecl);
DataBlock* EmitInterfaceTable(ClassDeclaration* classDecl);
void EmitClassRecord(ClassDeclaration* classDecl, const QUORstring& initializer, const QUORstring& destructor,
                     const QUORstring& finalizer);
void EmitInterfaceRecord(InterfaceDeclaration* interfaceDecl);
SemRef CompileClassRegistrationRoutine(const QUORstring& qualifiedName, const SemRef& classRecord);
