// A compile inside an open module, with declarations made by hand and
// further blocks opened and closed in order, on top of the semantics
// fixture.
#pragma once

#include <vector>

#include "DeclarationBuilder.h"
#include "SemanticsFixture.h"

class ModuleTest : public SemanticsTest {
 protected:
  ModuleTest() {
    mModule = d.Module("");
    Open(mModule);
  }
  ~ModuleTest() override {
    while (!mOpen.empty()) Close();
  }
  void Open(Declaration* block) {
    mContext.blocks.Push(block);
    mOpen.push_back(block);
  }
  void Close() {
    mContext.blocks.Pop(mOpen.back());
    mOpen.pop_back();
  }
  // The numbers reported so far, which are then forgotten.
  std::vector<int> Numbers() {
    std::vector<int> numbers;
    for (const ReportedError& e : Errors()) numbers.push_back(e.number);
    Errors().clear();
    return numbers;
  }

  DeclarationBuilder d;
  ModuleDeclaration* mModule;
  std::vector<Declaration*> mOpen;
};
