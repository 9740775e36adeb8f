/*
 * Runs a recording visitor over the five children of a small object tree. The iterator calls Visit
 * on the children in order, in one mode only after Test accepts them, and stops when Visit returns
 * 0. It then remembers the child it stopped on and does nothing more until that is cleared.
 */
#include "base/render/objects/tyrnvisitor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/render/objects/tyrnobject.h"

namespace tyrnvisitor_test {

namespace {

// Records every visit; stops on the named child; tests by name prefix.
class RecordingVisitor : public TYRNVisitor {
 public:
  // When empty it matches none of the named children, so the visit runs to the end.
  std::string stopOn;
  std::string prefix;
  std::vector<std::string> visited;
  int Test(const TYRNObject& o) override { return std::string(o.GetNameRef()).rfind(prefix, 0) == 0; }
  int Visit(const TYRNObject& o) override {
    visited.push_back(o.GetNameRef());
    // The child is recorded before the answer is given, so the one that stops the visit is in the
    // list too.
    return stopOn != o.GetNameRef();
  }
};

struct Family {
  TYRNObject* root = new TYRNObject(nullptr, "Root");
  Family() {
    // The root owns the children, and their order makes GetChild(0) c1.
    for (const char* name : {"c1", "c2", "c3", "c4", "c5"}) new TYRNObject(root, name);
  }
  ~Family() { root->DestroyNow(); }
  // A copy would destroy the same root twice.
  Family(const Family&) = delete;
  Family& operator=(const Family&) = delete;
};

TEST(TYRNVisitingIterator, StopsOnTheChildWhoseVisitSaysSo) {
  Family family;
  RecordingVisitor visitor;
  visitor.stopOn = "c2";
  TYRNVisitingIterator it;
  it.Visit(visitor, *family.root);
  EXPECT_EQ(visitor.visited, (std::vector<std::string>{"c1", "c2"}));
  EXPECT_NE(it.Aborted(), 0);
  EXPECT_EQ(it.ObjectAbortedOn(), family.root->GetChild(1));

  it.Visit(visitor, *family.root);
  EXPECT_EQ(visitor.visited.size(), 2u) << "an aborted iterator visits nothing";
  it.SetAbortObject(nullptr);
  visitor.stopOn.clear();
  it.Visit(visitor, *family.root);
  // The two visits from before are still recorded, and five new ones follow.
  EXPECT_EQ(visitor.visited.size(), 7u) << "after clearing it starts from the first child";
  EXPECT_EQ(it.Aborted(), 0);
}

TEST(TYRNVisitingIterator, TestThenVisitPassesOverChildrenThatFailTheTest) {
  Family family;
  RecordingVisitor visitor;
  TYRNVisitingIterator it;
  visitor.prefix = "none";
  it.TestThenVisit(visitor, *family.root);
  EXPECT_TRUE(visitor.visited.empty());
  EXPECT_EQ(it.Aborted(), 0);

  visitor.prefix = "c";
  visitor.stopOn = "c4";
  it.TestThenVisit(visitor, *family.root->GetChild(0));  // no children
  EXPECT_TRUE(visitor.visited.empty());
  it.TestThenVisit(visitor, *family.root);
  EXPECT_EQ(visitor.visited, (std::vector<std::string>{"c1", "c2", "c3", "c4"}));
  EXPECT_EQ(it.ObjectAbortedOn(), family.root->GetChild(3));
}

}  // namespace

}  // namespace tyrnvisitor_test
