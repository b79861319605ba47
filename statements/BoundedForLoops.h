// A For loop whose body reads and writes array elements at the loop
// variable, made twice: when at its entry the variable starts at 0 or more
// and every such array's upper bound reaches the limit, a copy of the body
// runs every pass with those accesses unchecked; otherwise the checked loop
// runs them all, so an index out of bounds raises at the same element as
// it would without the copy.
#pragma once

#include <functional>

#include "semantics/SemBase.h"

class TacAddr;

struct CountingLoop {
  SemRef variable;   // its value: an Int32 variable
  SemRef limit;      // plain values: no code of their own
  SemRef step;
  SemRef body;
  TacAddr* again;    // where the body's Continue jumps
  TacAddr* checked;  // the checked loop's top
};

// Appends the copy and the tests that enter it to code when the loop
// qualifies: no yield follows its passes; it counts up; its body calls
// nothing but element reads and writes of arrays without references and
// nil tests, and writes neither the variable, the limit, the step nor
// those arrays. increment makes the variable's increment for the copy.
void AppendBoundedPasses(const SemRef& code, const CountingLoop& loop, const std::function<SemRef()>& increment);
