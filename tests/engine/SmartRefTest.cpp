// Shared handles: counting, release without recursion, and the forms of
// assignment that release the object holding the source handle, each for
// a count in a separate representation and for one in the object.
#include <gtest/gtest.h>
#include <pthread.h>

#include <type_traits>
#include <vector>

#include "engine/SmartRef.h"
#include "support/AssertionCapture.h"

namespace {

struct NoCount {};
template <bool kInObject>
struct BasicNode;

}  // namespace

COUNTED_IN_OBJECT(BasicNode<true>);

namespace {

int sLive = 0;
std::vector<int>* sDeleted = nullptr;

template <bool kInObject>
struct BasicNode : std::conditional_t<kInObject, CountedInObject<BasicNode<true>>, NoCount> {
  explicit BasicNode(int id = 0) : id(id) { ++sLive; }
  virtual ~BasicNode() {
    --sLive;
    if (sDeleted != nullptr) sDeleted->push_back(id);
  }
  int id;
  SmartRef<BasicNode> next;
};

template <class Node>
struct Leaf : Node {
  static inline int sLeafDestroyed = 0;
  ~Leaf() override { ++sLeafDestroyed; }
};

using Node = BasicNode<false>;
using CountedNode = BasicNode<true>;

template <class Node>
void* ReleaseLongChain(void* result) {
  constexpr int kLength = 100000;
  {
    SmartRef<Node> head(new Node(0));
    Node* tail = head.Get();
    for (int i = 1; i < kLength; ++i) {
      tail->next = SmartRef<Node>(new Node(i));
      tail = tail->next.Get();
    }
    *static_cast<int*>(result) = sLive;
  }
  return nullptr;
}

template <class Node>
class SmartRefBoth : public ::testing::Test {
 protected:
  void TearDown() override {
    EXPECT_EQ(sLive, 0);
    sLive = 0;
  }
};
using BothCounts = ::testing::Types<Node, CountedNode>;
TYPED_TEST_SUITE(SmartRefBoth, BothCounts);

}  // namespace

TYPED_TEST(SmartRefBoth, ReleasesLongChainInConstantStack) {
  // A 64 KB stack: a recursive release of 100000 objects would overflow it.
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, 64 * 1024);
  int liveBeforeRelease = 0;
  pthread_t thread;
  ASSERT_EQ(pthread_create(&thread, &attributes, ReleaseLongChain<TypeParam>, &liveBeforeRelease), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attributes);
  EXPECT_EQ(liveBeforeRelease, 100000);
}

TYPED_TEST(SmartRefBoth, CountsHandles) {
  SmartRef<TypeParam> a(new TypeParam);
  EXPECT_EQ(a.GetRep()->mRefCount, 1);
  {
    SmartRef<TypeParam> b = a;
    SmartRef<TypeParam> c(a.GetRep());
    EXPECT_EQ(a.GetRep()->mRefCount, 3);
    b = b;
    c = a;
    SmartRef<TypeParam> moved = std::move(b);
    SmartRef<TypeParam>& alias = moved;
    moved = std::move(alias);
    EXPECT_EQ(moved.Get(), a.Get());
    EXPECT_EQ(a.GetRep()->mRefCount, 3);
  }
  EXPECT_EQ(a.GetRep()->mRefCount, 1);
  a.Clear();
  EXPECT_EQ(a.GetRep(), nullptr);
  EXPECT_EQ(sLive, 0);
}

TYPED_TEST(SmartRefBoth, AssignFromHandleInsideReleasedObject) {
  SmartRef<TypeParam> head(new TypeParam(1));
  head->next = SmartRef<TypeParam>(new TypeParam(2));
  head = head->next;  // releases node 1, which held the source handle
  ASSERT_TRUE(head);
  EXPECT_EQ(head->id, 2);
  EXPECT_EQ(sLive, 1);
}

TYPED_TEST(SmartRefBoth, DeletesThroughVirtualDestructor) {
  Leaf<TypeParam>::sLeafDestroyed = 0;
  { SmartRef<TypeParam> leaf(new Leaf<TypeParam>); }
  EXPECT_EQ(Leaf<TypeParam>::sLeafDestroyed, 1);
}

TYPED_TEST(SmartRefBoth, ReleasesQueuedObjectsLastQueuedFirst) {
  std::vector<int> deleted;
  sDeleted = &deleted;
  {
    SmartRef<TypeParam> a(new TypeParam(1));
    a->next = SmartRef<TypeParam>(new TypeParam(2));
    a->next->next = SmartRef<TypeParam>(new TypeParam(3));
  }
  sDeleted = nullptr;
  EXPECT_EQ(deleted, (std::vector<int>{1, 2, 3}));
}

TYPED_TEST(SmartRefBoth, CountUnderflowIsReported) {
  AssertionCapture capture;
  SmartRef<TypeParam> a(new TypeParam);
  auto* rep = a.GetRep();
  rep->mRefCount = 0;  // a holder released it behind the handle's back
  a.Clear();
  EXPECT_EQ(capture.Messages(), std::vector<std::string>{"rep->mRefCount >= 0"});
  rep->mRefCount = 0;
  SmartRef<TypeParam>::DeleteRep(rep);  // free what the refused release left
}

TEST(SmartRef, RepresentationWithoutObject) {
  SmartRef<Node> empty(static_cast<Node*>(nullptr));
  EXPECT_NE(empty.GetRep(), nullptr);
  EXPECT_FALSE(empty);
  EXPECT_FALSE(SmartRef<Node>());
  EXPECT_TRUE(SmartRef<Node>(new Node));
  empty.Clear();  // frees the representation, deletes nothing
  EXPECT_EQ(sLive, 0);
}

// An object that counts itself is its own representation: a handle made
// from the bare object joins those already held, and a null one is empty.
TEST(SmartRef, CountInObjectIsSharedThroughTheObject) {
  SmartRef<CountedNode> a(new CountedNode(7));
  static_assert(std::is_same_v<SmartRef<CountedNode>::Rep, CountedNode>);
  EXPECT_EQ(a.GetRep(), a.Get());
  {
    SmartRef<CountedNode> fromObject(a.Get());
    EXPECT_EQ(a->mRefCount, 2);
  }
  EXPECT_EQ(a->mRefCount, 1);
  EXPECT_EQ(sLive, 1);
  SmartRef<CountedNode> none(static_cast<CountedNode*>(nullptr));
  EXPECT_EQ(none.GetRep(), nullptr);
  EXPECT_FALSE(none);
  a.Clear();
  EXPECT_EQ(sLive, 0);
}
