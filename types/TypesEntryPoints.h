// The operations of classes, structures and arrays that grammar actions and
// the local declarations call: class, interface, structure and property
// blocks, members, events, Inherits and Implements, and arrays.
#pragma once

#include "declarations/datatypes.h"
#include "semantics/SemBase.h"

SemRef BeginClass(const SemRef& name);
SemRef EndClass(const SemRef& name, const SemRef& start, const SemRef& members);
SemRef BeginProperty(const SemRef& name);
SemRef EndProperty(const SemRef& name, const SemRef& accessors);
SemRef BeginPropertyAccessor(const SemRef& word);
// Sets at most one flag; any other word is error 91.
void ClassifyAccessorWord(const SemRef& word, bool* isGet, bool* isSet);
// Closes the accessor's scope, which the grammar opened.
SemRef EndPropertyAccessor(const SemRef& word, const SemRef& endWord, const SemRef& scope, const SemRef& body);
SemRef BeginStructure(const SemRef& name);
SemRef EndStructure(const SemRef& name, const SemRef& start, const SemRef& fields);
// No bounds: one dimension with upper bound -1.
SemRef CompileArrayAllocation(const SemRef& bounds, const DataType& elementType);
// An element type of kNoType takes the type from the values.
SemRef CompileArrayLiteral(const SemRef& values, const DataType& elementType);
SemRef CompileEventDeclaration(const SemRef& name, const SemRef& parameters, const SemRef& returnType,
                               const SemRef& unused);
SemRef CompileInherits(const SemRef& superclass, const SemRef& unused);
SemRef CompileImplements(const SemRef& interfaceName);
SemRef CompileMemberDim(const SemRef& name, const SemRef& bounds, const SemRef& type, const SemRef& initialValue,
                        const SemRef& shared);
SemRef CompileRedim(const SemRef& array, const SemRef& bounds);
SemRef CompileStructureField(const SemRef& name, const SemRef& count, const SemRef& type, const SemRef& stringSize);
// Closes the interface's scope, which the grammar opened.
SemRef EndInterface(const SemRef& name, const SemRef& unused);
