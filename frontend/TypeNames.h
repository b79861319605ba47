// Type names: the parsed name of a type (after As, New, IsA, Class,
// Inherits, Implements, in Declare statements) turned into an identifier
// that carries the type it stands for; the Object and Class keywords;
// array types; and the stand-in name for a reserved word used as a name.
#pragma once

#include <cstdint>

#include "semantics/SemBase.h"

// Sets the identifier's type from its name and returns it; an unknown
// name is reported and keeps a type known only by name.
SemRef IdentName(const SemRef& ident);
// An identifier of the keyword Object or Class (by token code) at the
// current line.
SemRef BuiltInTypeKeyword(int32_t token);
SemRef MakeArrayTypeName(const SemRef& element, const SemRef& rank);
// commas: one value per comma of an array suffix, or null.
SemRef CountArrayRank(const SemRef& commas);
SemRef KeywordAsIdentifier();
