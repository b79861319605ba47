// Local declarations: the Dim and Static statements of method bodies and
// of the top-level statements, typed For loop variables, and Const
// statements inside methods. They declare symbols in the current scope and
// build the code of explicit initial values.
#pragma once

#include "semantics/SemBase.h"

// names: the flat list of one group, each name followed by its bounds.
// initial: null when the group has none; every name receives the one
// value, evaluated once.
SemRef DeclareVariableGroup(const SemRef& names, const SemRef& type, const SemRef& initial);
// Ends the static storage begun before the groups; initial values are
// assigned on the statement's first pass only.
SemRef CompileStaticDeclaration(const SemRef& groups);
SemRef CompileLocalConst(const SemRef& name, const SemRef& value);
