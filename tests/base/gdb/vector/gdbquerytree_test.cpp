/*
 * Exercises the query tree without a layer: a callback supplies a truth value for each leaf by
 * field name and logs the call. Evaluation combines these values and skips leaves that cannot
 * change the result, while visiting goes through the leaves in order until the callback returns 0.
 * The log therefore matters as much as the result. The last test covers the data of a leaf, which
 * starts unbound and gets its field indices later through setters.
 */
#include "base/gdb/vector/gdbquerytree.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace gdbquerytree_test {

namespace {

// Leaf truths by field name; records the order of the calls.
struct Probe {
  std::map<std::string, int> truth;
  std::vector<std::string> calls;
};

// Serves evaluation and visiting alike: the first reads the return value as the truth of the leaf,
// the second as a sign to go on.
int LeafTruth(GDBQueryNode* leaf, void* data) {
  auto* probe = static_cast<Probe*>(data);
  probe->calls.push_back(leaf->fieldName);
  // A name that is not listed reads as 0, because operator[] inserts it. Cases can therefore omit
  // leaves that should not be reached; the call log shows if one was.
  return probe->truth[leaf->fieldName];
}

// Operator and value are arbitrary, since LeafTruth looks at the field name alone.
GDBQueryNode* Leaf(const char* name) { return GDBQueryLeafCreate(name, GDB_QOP_EQ, "1", 0); }

// Freeing the root releases its children as well, which is why the nested nodes below are passed
// on without owners of their own.
struct TreeFree {
  void operator()(GDBQueryNode* tree) const { GDBQueryTreeFree(tree); }
};
using TreePtr = std::unique_ptr<GDBQueryNode, TreeFree>;

TEST(GDBQueryTreeTest, EvaluationShortCutsAndNegates) {
  // In the nested case a is 0, so the right side is needed; b and c are 1, the "and" gives 1, the
  // "or" gives 1 and the "not" turns it into 0. An unknown node kind gives 0 without asking a
  // leaf.
  struct Case {
    const char* name;
    TreePtr tree;
    std::map<std::string, int> truth;
    int result;
    std::vector<std::string> calls;
  };
  Case cases[] = {
      {"not false", TreePtr(GDBQueryNodeCreate(GDB_QT_NOT, Leaf("a"), nullptr)), {{"a", 0}}, 1, {"a"}},
      {"not true", TreePtr(GDBQueryNodeCreate(GDB_QT_NOT, Leaf("a"), nullptr)), {{"a", 1}}, 0, {"a"}},
      {"or, left true", TreePtr(GDBQueryNodeCreate(GDB_QT_OR, Leaf("a"), Leaf("b"))), {{"a", 1}}, 1, {"a"}},
      {"or, left false",
       TreePtr(GDBQueryNodeCreate(GDB_QT_OR, Leaf("a"), Leaf("b"))),
       {{"a", 0}, {"b", 1}},
       1,
       {"a", "b"}},
      {"and, left false", TreePtr(GDBQueryNodeCreate(GDB_QT_AND, Leaf("a"), Leaf("b"))), {{"a", 0}}, 0, {"a"}},
      {"and, both true",
       TreePtr(GDBQueryNodeCreate(GDB_QT_AND, Leaf("a"), Leaf("b"))),
       {{"a", 1}, {"b", 1}},
       1,
       {"a", "b"}},
      {"and, right false",
       TreePtr(GDBQueryNodeCreate(GDB_QT_AND, Leaf("a"), Leaf("b"))),
       {{"a", 1}, {"b", 0}},
       0,
       {"a", "b"}},
      {"unknown kind", TreePtr(GDBQueryNodeCreate(9, Leaf("a"), Leaf("b"))), {{"a", 1}}, 0, {}},
      {"not (a or (b and c))",
       TreePtr(GDBQueryNodeCreate(
           GDB_QT_NOT, GDBQueryNodeCreate(GDB_QT_OR, Leaf("a"), GDBQueryNodeCreate(GDB_QT_AND, Leaf("b"), Leaf("c"))),
           nullptr)),
       {{"a", 0}, {"b", 1}, {"c", 1}},
       0,
       {"a", "b", "c"}},
  };
  for (Case& c : cases) {
    Probe probe{c.truth, {}};
    // Results are compared as truth values because a nonzero number other than 1 is also true.
    EXPECT_EQ(GDBQueryTreeEvaluate(c.tree.get(), LeafTruth, &probe) != 0, c.result != 0) << c.name;
    EXPECT_EQ(probe.calls, c.calls) << c.name;
  }
  TreePtr leaf(Leaf("a"));
  // A missing tree or callback gives -1. Being nonzero, it would pass for true in a bare truth
  // test, so callers have to compare the value.
  EXPECT_EQ(GDBQueryTreeEvaluate(nullptr, LeafTruth, nullptr), -1);
  EXPECT_EQ(GDBQueryTreeEvaluate(leaf.get(), nullptr, nullptr), -1);
}

TEST(GDBQueryTreeTest, VisitingGoesLeftToRightAndStopsOnZero) {
  // (a and b) or (not c and d)
  TreePtr tree(GDBQueryNodeCreate(
      GDB_QT_OR, GDBQueryNodeCreate(GDB_QT_AND, Leaf("a"), Leaf("b")),
      GDBQueryNodeCreate(GDB_QT_AND, GDBQueryNodeCreate(GDB_QT_NOT, Leaf("c"), nullptr), Leaf("d"))));
  Probe all{{{"a", 1}, {"b", 1}, {"c", 1}, {"d", 1}}, {}};
  // With a and b true, evaluation would stop before c. A visit ignores the operators and reaches
  // the four leaves.
  EXPECT_EQ(GDBQueryTreeVisitLeaves(tree.get(), LeafTruth, &all), 1);
  EXPECT_EQ(all.calls, (std::vector<std::string>{"a", "b", "c", "d"}));

  Probe stopAtB{{{"a", 1}, {"b", 0}, {"c", 1}, {"d", 1}}, {}};
  // The 0 from b ends the whole walk, not just the left branch.
  EXPECT_EQ(GDBQueryTreeVisitLeaves(tree.get(), LeafTruth, &stopAtB), 0);
  EXPECT_EQ(stopAtB.calls, (std::vector<std::string>{"a", "b"}));

  Probe stopAtC{{{"a", 1}, {"b", 1}, {"c", 0}, {"d", 1}}, {}};
  // The "not" above c does not invert its 0: for a visit the value means stop.
  EXPECT_EQ(GDBQueryTreeVisitLeaves(tree.get(), LeafTruth, &stopAtC), 0);
  EXPECT_EQ(stopAtC.calls, (std::vector<std::string>{"a", "b", "c"}));

  EXPECT_EQ(GDBQueryTreeVisitLeaves(nullptr, LeafTruth, &all), -1);
  EXPECT_EQ(GDBQueryTreeVisitLeaves(tree.get(), nullptr, &all), -1);
}

TEST(GDBQueryTreeTest, LeafMembersAndAccessors) {
  TreePtr quoted(GDBQueryLeafCreate("NAME", GDB_QOP_NE, "Lake", 1));
  const char* name = nullptr;
  const char* value = nullptr;
  int index = 0, op = 0;
  ASSERT_EQ(GDBQueryLeafGet(quoted.get(), &name, &index, &op, &value), 1);
  EXPECT_STREQ(name, "NAME");
  // The field index is -1 until a field is bound, and so is the index of the value field.
  EXPECT_EQ(index, -1);
  EXPECT_EQ(op, GDB_QOP_NE);
  EXPECT_STREQ(value, "Lake");
  EXPECT_TRUE(GDBQueryLeafValueIsQuoted(quoted.get()));
  EXPECT_FALSE(GDBQueryLeafValueIsField(quoted.get()));
  EXPECT_EQ(GDBQueryLeafValueFieldIndex(quoted.get()), -1);

  TreePtr plain(GDBQueryLeafCreate("AREA", GDB_QOP_GE, "OTHER", 0));
  EXPECT_FALSE(GDBQueryLeafValueIsQuoted(plain.get()));
  GDBQueryLeafSetFieldIndex(plain.get(), 3);
  // Binding the value to a field also replaces its text, so "OTHER" from the query becomes the
  // field's own spelling "Other".
  GDBQueryLeafSetValueField(plain.get(), "Other", 7);
  // Outputs that are not wanted may be null and are skipped.
  ASSERT_EQ(GDBQueryLeafGet(plain.get(), nullptr, &index, nullptr, &value), 1);
  EXPECT_EQ(index, 3);
  EXPECT_STREQ(value, "Other");
  EXPECT_TRUE(GDBQueryLeafValueIsField(plain.get()));
  EXPECT_EQ(GDBQueryLeafValueFieldIndex(plain.get()), 7);

  // Missing texts become empty ones; inner nodes are not leaves.
  TreePtr empty(GDBQueryLeafCreate(nullptr, GDB_QOP_EQ, nullptr, 0));
  EXPECT_STREQ(empty->fieldName, "");
  EXPECT_STREQ(empty->value, "");
  TreePtr inner(GDBQueryNodeCreate(GDB_QT_AND, nullptr, nullptr));
  // The setter must leave a node that is not a leaf unchanged, so its value stays null.
  GDBQueryLeafSetValueField(inner.get(), "x", 1);
  EXPECT_EQ(inner->value, nullptr);
  EXPECT_EQ(GDBQueryLeafGet(inner.get(), &name, &index, &op, &value), 0);
  EXPECT_EQ(GDBQueryLeafValueFieldIndex(inner.get()), -1);
}

}  // namespace

}  // namespace gdbquerytree_test
