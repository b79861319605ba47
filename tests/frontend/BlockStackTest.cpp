// Finding the innermost open block of a kind.
#include "frontend/BlockStack.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "declarations/Declaration.h"
#include "support/AssertionCapture.h"

namespace {

// A declaration that answers the kind query for the kinds it is given.
class Block : public Declaration {
 public:
  // A block may answer to several kinds at once, as klass does in the first test with kClass and
  // kType, so one declaration can be the innermost of more than one kind.
  Block(std::initializer_list<uint32_t> kinds) : mKinds(kinds) {}
  bool IsA(uint32_t kind) const override {
    for (uint32_t k : mKinds) {
      if (k == kind) return true;
    }
    return false;
  }
  // The tests compare blocks by address alone, so copying and printing have nothing to give.
  Declaration* Clone() const override { return nullptr; }
  QUORstring Print(const Declaration*) const override { return QUORstring(); }

 private:
  std::vector<uint32_t> mKinds;
};

TEST(BlockStack, InnermostBlockOfEachKindIsFoundThroughOthers) {
  Block module{Declaration::kModule};
  Block klass{Declaration::kClass, Declaration::kType};
  Block property{Declaration::kProperty};
  Block accessor{Declaration::kMethod};
  BlockStack blocks;
  EXPECT_EQ(blocks.CurrentMethod(), nullptr);
  // Blocks go in outermost first. They are declared before the stack, so they are destroyed after
  // it.
  for (Block* block : {&module, &klass, &property, &accessor}) blocks.Push(block);
  EXPECT_EQ(blocks.CurrentMethod(), &accessor);
  EXPECT_EQ(blocks.CurrentProperty(), &property);
  EXPECT_EQ(blocks.CurrentClass(), &klass);
  // klass is found by its second kind too, past the property and the accessor, which do not answer
  // to it.
  EXPECT_EQ(blocks.Current(Declaration::kType), &klass);
  EXPECT_EQ(blocks.CurrentModule(), &module);
  EXPECT_EQ(blocks.CurrentStructure(), nullptr);
  EXPECT_EQ(blocks.CurrentEnum(), nullptr);
  blocks.Pop(&accessor);
  EXPECT_EQ(blocks.CurrentMethod(), nullptr);
}

TEST(BlockStack, ClosingAnInnerBlockGivesBackTheOuterOneOfItsKind) {
  constexpr uint32_t kUnlistedKind = 40;
  Block module{Declaration::kModule};
  Block outer{Declaration::kMethod, kUnlistedKind};
  Block klass{Declaration::kClass};
  Block inner{Declaration::kMethod};
  BlockStack blocks;
  for (Block* block : {&module, &outer, &klass, &inner}) blocks.Push(block);
  EXPECT_EQ(blocks.CurrentMethod(), &inner);
  // inner is nearer but does not answer to this kind, so the search goes on to outer, although
  // both are methods.
  EXPECT_EQ(blocks.Current(kUnlistedKind), &outer);
  blocks.Pop(&inner);
  EXPECT_EQ(blocks.CurrentMethod(), &outer);
  EXPECT_EQ(blocks.CurrentClass(), &klass);
  // Blocks close in the reverse order of their opening, since Pop expects the innermost one.
  blocks.Pop(&klass);
  EXPECT_EQ(blocks.CurrentClass(), nullptr);
  blocks.Pop(&outer);
  EXPECT_EQ(blocks.CurrentMethod(), nullptr);
  EXPECT_EQ(blocks.Current(kUnlistedKind), nullptr);
  EXPECT_EQ(blocks.CurrentModule(), &module);
}

TEST(BlockStack, PoppingAnotherBlockIsReportedAndChangesNothing) {
  Block module{Declaration::kModule};
  Block method{Declaration::kMethod};
  BlockStack blocks;
  blocks.Push(&module);
  blocks.Push(&method);
  AssertionCapture capture;
  // method is the innermost block, so naming module here is the first report; pushing null is the
  // second. Neither alters the stack.
  blocks.Pop(&module);
  blocks.Push(nullptr);
  EXPECT_EQ(capture.Count(), 2u);
  EXPECT_EQ(blocks.CurrentMethod(), &method);
  blocks.Pop(&method);
  blocks.Pop(&module);
  // The two pops before this one match and empty the stack, so this one has nothing to close and
  // makes the third report.
  blocks.Pop(&module);
  EXPECT_EQ(capture.Count(), 3u);
}

}  // namespace
