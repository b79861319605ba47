// The declaration miner's readers, shared by its block miners: names, types,
// parameter lists, method headers and bodies, Declare statements, computed
// properties, variables, constants and the class, interface, structure,
// enum and module blocks. Each reads tokens straight from the scanner and
// never pushes one back; a failure only sets the caller's flag.
#pragma once

#include <cstdint>
#include <functional>

#include "declarations/datatypes.h"
#include "engine/QUORstring.h"
#include "engine/SimpleVector.h"

class ClassDeclaration;
class ConstantDeclaration;
class Declaration;
class EnumDeclaration;
class InterfaceDeclaration;
class MethodDeclaration;
class ModuleDeclaration;
class ParameterDeclaration;
class PropertyDeclaration;
class StructureDeclaration;

// More dimensions than a type can carry are counted as the most it can.
constexpr uint32_t kMaxMinedDimensions = 255;

// Names and types.
QUORstring MineIdentifier();
// A method's name: an identifier, or the word Property, which the grammar
// accepts as a method name.
QUORstring MineMethodName();
DataType MineTypeName();
// The type that a token read as a type name gives.
DataType TypeOfToken(int32_t token);
// The As clause after a parameter list; *token is the current token before
// and after.
DataType MineResultType(int32_t* token);
DataType MinedArrayOf(const DataType& element, uint32_t dimensions);

// Parameter lists and method headers.
void MineParameters(MethodDeclaration* it);
MethodDeclaration* MineMethodHeader(Declaration* container, bool shared);
MethodDeclaration* MineSub(bool* failed, Declaration* container, bool shared);
MethodDeclaration* MineFunction(bool* failed, Declaration* container, bool shared);
// Consumes tokens up to End followed by the ender token (the identifier
// token stands for any identifier).
void SkipMethodBody(bool* failed, int32_t ender);

// Members of classes and modules.
MethodDeclaration* MineDeclare(bool soft, ClassDeclaration* container);
PropertyDeclaration* MineProperty(bool* failed, ClassDeclaration* ownerClass, ModuleDeclaration* ownerModule,
                                  bool shared);
// Entered on the first name of the list; take is handed each variable as
// its As clause is read, and owns it.
void MineVariables(bool shared, const std::function<void(PropertyDeclaration*)>& take);
ConstantDeclaration* MineConstant();

// Blocks, each entered right after its keyword.
ClassDeclaration* MineClass(bool* failed);
InterfaceDeclaration* MineInterface(bool* failed);
StructureDeclaration* MineStructure();
EnumDeclaration* MineEnum();
ModuleDeclaration* MineModule(bool* failed);
