// Member compiles inside an open module, with the class compiler's entry
// points, on top of the module fixture.
#pragma once

#include "ModuleFixture.h"
#include "semantics/CompilerServices.h"
#include "types/TypesEntryPoints.h"

class MemberTest : public ModuleTest {
 protected:
  static SemRef Ident(const char* name) { return NewSemIdentifier(QUORstring(name)); }
  MethodDeclaration* Method(const char* name, MethodDeclaration::Dispatch dispatch, uint8_t scope, uint32_t slot) {
    MethodDeclaration* m = d.Method(name, DataType(kNoType), {}, dispatch);
    m->mScope = scope;
    m->mSlot = slot;
    return m;
  }
};
