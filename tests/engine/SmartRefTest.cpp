// Shared handles: counting, release without recursion, and the forms of
// assignment that release the object holding the source handle.
#include <gtest/gtest.h>
#include <pthread.h>

#include <vector>

#include "engine/SmartRef.h"
#include "support/AssertionCapture.h"

namespace {

struct Node {
  static inline int sLive = 0;
  static inline std::vector<int>* sDeleted = nullptr;
  explicit Node(int id = 0) : id(id) { ++sLive; }
  virtual ~Node() {
    --sLive;
    if (sDeleted != nullptr) sDeleted->push_back(id);
  }
  int id;
  SmartRef<Node> next;
};

struct Leaf : Node {
  static inline int sLeafDestroyed = 0;
  ~Leaf() override { ++sLeafDestroyed; }
};

void* ReleaseLongChain(void* result) {
  constexpr int kLength = 100000;
  {
    SmartRef<Node> head(new Node(0));
    Node* tail = head.Get();
    for (int i = 1; i < kLength; ++i) {
      tail->next = SmartRef<Node>(new Node(i));
      tail = tail->next.Get();
    }
    *static_cast<int*>(result) = Node::sLive;
  }
  return nullptr;
}

}  // namespace

TEST(SmartRef, ReleasesLongChainInConstantStack) {
  // A 64 KB stack: a recursive release of 100000 objects would overflow it.
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, 64 * 1024);
  int liveBeforeRelease = 0;
  pthread_t thread;
  ASSERT_EQ(pthread_create(&thread, &attributes, ReleaseLongChain, &liveBeforeRelease), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attributes);
  EXPECT_EQ(liveBeforeRelease, 100000);
  EXPECT_EQ(Node::sLive, 0);
}

TEST(SmartRef, CountsHandles) {
  SmartRef<Node> a(new Node);
  EXPECT_EQ(a.GetRep()->mRefCount, 1);
  {
    SmartRef<Node> b = a;
    SmartRef<Node> c(a.GetRep());
    EXPECT_EQ(a.GetRep()->mRefCount, 3);
    b = b;
    c = a;
    EXPECT_EQ(a.GetRep()->mRefCount, 3);
  }
  EXPECT_EQ(a.GetRep()->mRefCount, 1);
  a.Clear();
  EXPECT_EQ(a.GetRep(), nullptr);
  EXPECT_EQ(Node::sLive, 0);
}

TEST(SmartRef, RepresentationWithoutObject) {
  SmartRef<Node> empty(static_cast<Node*>(nullptr));
  EXPECT_NE(empty.GetRep(), nullptr);
  EXPECT_FALSE(empty);
  EXPECT_FALSE(SmartRef<Node>());
  EXPECT_TRUE(SmartRef<Node>(new Node));
  empty.Clear();  // frees the representation, deletes nothing
  EXPECT_EQ(Node::sLive, 0);
}

TEST(SmartRef, AssignFromHandleInsideReleasedObject) {
  SmartRef<Node> head(new Node(1));
  head->next = SmartRef<Node>(new Node(2));
  head = head->next;  // releases node 1, which held the source handle
  ASSERT_TRUE(head);
  EXPECT_EQ(head->id, 2);
  EXPECT_EQ(Node::sLive, 1);
}

TEST(SmartRef, DeletesThroughVirtualDestructor) {
  Leaf::sLeafDestroyed = 0;
  { SmartRef<Node> leaf(new Leaf); }
  EXPECT_EQ(Leaf::sLeafDestroyed, 1);
}

TEST(SmartRef, ReleasesQueuedObjectsLastQueuedFirst) {
  std::vector<int> deleted;
  Node::sDeleted = &deleted;
  {
    SmartRef<Node> a(new Node(1));
    a->next = SmartRef<Node>(new Node(2));
    a->next->next = SmartRef<Node>(new Node(3));
  }
  Node::sDeleted = nullptr;
  EXPECT_EQ(deleted, (std::vector<int>{1, 2, 3}));
}

TEST(SmartRef, CountUnderflowIsReported) {
  AssertionCapture capture;
  SmartRef<Node> a(new Node);
  SmartRef<Node>::Rep* rep = a.GetRep();
  rep->mRefCount = 0;  // a holder released it behind the handle's back
  a.Clear();
  EXPECT_EQ(capture.Messages(), std::vector<std::string>{"rep->mRefCount >= 0"});
  rep->mRefCount = 0;
  SmartRef<Node>::DeleteRep(rep);  // free what the refused release left
  EXPECT_EQ(Node::sLive, 0);
}
