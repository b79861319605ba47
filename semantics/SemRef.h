// The handle of the semantic values, apart from their classes so that a
// holder of one need not see them. Every handle to a value counts in the
// value itself: this must be seen wherever a handle is.
#pragma once

#include "engine/SmartRef.h"

class SemBase;
COUNTED_IN_OBJECT(SemBase);
using SemRef = SmartRef<SemBase>;
