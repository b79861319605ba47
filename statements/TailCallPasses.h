// A Function's ways out: whether each is a Return that assigns the value
// last, and the rewrite of its Returns that call the Function itself last
// into passes of one loop.
#pragma once

#include "semantics/SemBase.h"

class MethodDeclaration;
class TacAddr;

// The body leaves only through Returns, each assigning the value as its
// last step before its jump, and nothing else touches the value.
bool EveryWayOutAssignsReturn(const SemRef& body, const TacAddr* returnVar);

// Appends the body to the routine, the Function's code from its entry
// through its stack check. Where every Return is either
// free of calls of the Function itself or `A + Self(args)` in 32-bit
// integers, the self calls become passes: an accumulator takes A, the
// arguments go to the parameters and the routine starts over, and every
// other Return gives the accumulator plus its value. Wrapping addition
// makes the sums agree; a pass uses the stack its call would have, so
// runaway recursion still ends in the stack check. A first Return on a
// plain test of the parameters is made again at the self calls left and
// the passes, which then open no frame for it.
void AppendFunctionBody(const SemRef& routine, const SemRef& body, const MethodDeclaration& method,
                        const SemRef& parameters);
