// Conditional compilation: "#if", "#ElseIf", "#else" and "#endif" over
// Boolean constants. The actions evaluate each condition and make the
// scanner skip the text of branches not taken, so it is never parsed.
#pragma once

#include "semantics/SemBase.h"

// "#if" condition "Then": null for the one-line form (decided here: a
// false or invalid condition skips the rest of the line), else the
// condition.
SemRef CompileIfDirectiveThen(const SemRef& condition);
// head: the condition, or null after the one-line form; statement: what
// stands after the condition on the same line, or null.
SemRef CompileIfDirective(const SemRef& head, const SemRef& statement);
void CompileElseIfDirective(const SemRef& condition);
void CompileElseDirective();
void CompileEndIfDirective();
