// Resolution of a mined declaration table, run once before the table goes
// to the compile driver: modules learn their enclosing module, types
// written by name become the declarations they name, every declaration
// linked by name gets its link name, and classes, interfaces and
// structures get their slots, offsets and sizes. Nothing is reported: what
// cannot be resolved stays as written for the parser to reject.
#pragma once

class MethodDeclaration;
class ModuleDeclaration;
class StructureDeclaration;

void ResolveDeclarations(ModuleDeclaration* decls);

// The steps, in their order.
void SetModuleParents(ModuleDeclaration* module);
void ResolveModuleTypes(ModuleDeclaration* module);
void AssignLinkNames(ModuleDeclaration* decls);
void LayoutModuleTypes(ModuleDeclaration* module);

// Whether b overrides a (or a b): results and the parameters after the
// first agree in type and role; conversion operators also in result type.
bool ParametersMatch(const MethodDeclaration* a, const MethodDeclaration* b);
void ComputeStructureSize(StructureDeclaration* structure);
