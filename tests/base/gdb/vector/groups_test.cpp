/*
 * Tests three ways of tying shapes together on an in-memory layer: groups by id, attachment trees
 * stored in child lists, and rings split into shapes and joined again. Group ids live in the shape
 * records, and a sorted index on the layer mirrors them, so the index has to be built after
 * records are written directly and kept in step by later calls. The tests therefore check both the
 * index and the records.
 */
#include "base/gdb/vector/groups.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "base/gdb/vector/rings.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/specialfields.h"
#include "vectorfakes.h"

namespace groups_test {

using namespace vecfakes;

namespace {

// The layer finds its special fields by these names; the checks in SetUp stop a test early if the
// group or child list field was not recognised.
class GroupsTest : public VectorTest {
 protected:
  void SetUp() override {
    VectorTest::SetUp();
    gNextFields = {{"Value", GDB_FIELD_INTEGER},
                   {"GroupId", GDB_FIELD_INTEGER},
                   {"ChildList", GDB_FIELD_COUNTED_INT},
                   {"RingStart", GDB_FIELD_COUNTED_INT}};
    layer_ = GDBGetLayer(Open("VEC:groups"), 1);
    ASSERT_NE(layer_, nullptr);
    ASSERT_GE(layer_->nGroupIdField, 0);
    ASSERT_GE(layer_->nChildListField, 0);
  }
  // Shapes 1.. in the given groups, then the index built over them.
  void Groups(std::vector<int> groups) {
    for (size_t k = 0; k < groups.size(); ++k) {
      const int id = static_cast<int>(k) + 1;
      Seed(layer_, id, {{double(k), 0, 0}}, id * 10);
      // Writing to the stored record bypasses the index, which is why it is built after the loop.
      SegmentOf(layer_).shapes[id]->pasRecord[layer_->nGroupIdField].i = groups[k];
    }
    GDBBuildGroupIndex(layer_);
  }
  std::vector<int> Order() {
    // Ids are listed as the index holds them, without sorting here, so a wrong order shows. A
    // layer without an index gives an empty list.
    auto* index = static_cast<GDBGroupIndex_t*>(layer_->psGroupIndex);
    std::vector<int> ids;
    for (int i = 0; index && i < index->nGroups; ++i) ids.push_back(index->pasGroups[i].nGroupId);
    return ids;
  }
  int NextFree() { return static_cast<GDBGroupIndex_t*>(layer_->psGroupIndex)->nNextFreeId; }
  GDBLayer_t* layer_ = nullptr;
};

TEST_F(GroupsTest, IndexStaysSortedAndTracksTheNextFreeId) {
  // 0 and -1 mean no group, so three groups remain and the next free id is 9 + 1 = 10.
  Groups({5, 2, 9, 0, -1});
  EXPECT_EQ(Order(), (std::vector<int>{2, 5, 9}));
  EXPECT_EQ(NextFree(), 10);
  EXPECT_EQ(GDBFindFreeGroupId(layer_, 0), 10);
  // A wanted id is granted if no group uses it, as with 3. The used 5 and the unspecified 0 both
  // get the next free id.
  EXPECT_EQ(GDBFindFreeGroupId(layer_, 3), 3);
  EXPECT_EQ(GDBFindFreeGroupId(layer_, 5), 10);
  EXPECT_EQ(GDBAddToGroup(layer_, 1), 1);  // already a member: not added twice
  EXPECT_EQ(GDBGetGroup(layer_, 5)->nMembers, 1);
  EXPECT_EQ(GDBGetGroup(layer_, 4), nullptr);
  EXPECT_EQ(GDBAddToGroup(layer_, 4), 0);  // group 0 is no group

  // Removing the only member dissolves the group; the next free id stays.
  EXPECT_EQ(GDBDeleteFromGroup(layer_, 3), 1);
  EXPECT_EQ(Order(), (std::vector<int>{2, 5}));
  EXPECT_EQ(GDBGetGroupId(layer_, 3), 0);
  EXPECT_EQ(NextFree(), 10);

  GDBLayer_t none = {};
  EXPECT_EQ(GDBFindFreeGroupId(&none, 0), 0);
}

TEST_F(GroupsTest, PackingDissolvesSingletonsAndRenumbers) {
  Groups({2, 9, 5, 2, 9});
  // Group 5 has one member and is dissolved; 2 and 9 keep their order and become 1 and 2, so the
  // next free id falls to 3. The return value tells whether anything changed, hence 0 the second
  // time.
  EXPECT_EQ(GDBPackGroups(layer_), 1);
  EXPECT_EQ(Order(), (std::vector<int>{1, 2}));
  EXPECT_EQ(NextFree(), 3);
  EXPECT_EQ(GDBGetGroupId(layer_, 1), 1);
  EXPECT_EQ(GDBGetGroupId(layer_, 4), 1);
  EXPECT_EQ(GDBGetGroupId(layer_, 2), 2);
  EXPECT_EQ(GDBGetGroupId(layer_, 3), 0);
  EXPECT_EQ(GDBPackGroups(layer_), 0);
}

TEST_F(GroupsTest, GroupingAndDeletingShapes) {
  Groups({4, 4, 4, 0});
  const int ids[] = {1, 4};
  const int group = GDBGroupEntities(layer_, ids, 2);
  // The new id is one above the highest in use, 4. Shape 1 leaves its old group for it, so group 4
  // keeps two members.
  EXPECT_EQ(group, 5);
  EXPECT_EQ(GDBGetGroup(layer_, 4)->nMembers, 2);
  EXPECT_EQ(GDBGetGroup(layer_, 5)->nMembers, 2);
  EXPECT_EQ(GDBGetGroupId(layer_, 4), 5);

  // A deleted shape leaves its group.
  GDBDeleteShape(layer_, 2);
  ASSERT_NE(GDBGetGroup(layer_, 4), nullptr);
  // A group left with one member by a deleted shape is kept.
  EXPECT_EQ(GDBGetGroup(layer_, 4)->nMembers, 1);
  EXPECT_EQ(GDBGetGroup(layer_, 4)->panMembers[0], 3);
  EXPECT_EQ(GDBUnGroup(layer_, 5), 1);
  EXPECT_EQ(GDBGetGroupId(layer_, 1), 0);
  EXPECT_EQ(GDBUnGroup(layer_, 5), 0);
}

TEST_F(GroupsTest, AttachmentTreesAreWalkedFromTheRootAndCyclesStop) {
  Groups({0, 0, 0, 0, 0});
  // Puts the number of entries in front. The first entry names the parent, or the shape itself at
  // the root, and the others are children: {1, 4} for shape 2 is stored as 2, 1, 4.
  auto list = [&](int id, std::vector<int32_t> entries) {
    entries.insert(entries.begin(), static_cast<int32_t>(entries.size()));
    GDBSetChildList(layer_, id, entries.data());
  };
  list(1, {1, 2, 3});  // root with children 2 and 3
  list(2, {1, 4});
  list(3, {1});
  list(4, {2});
  EXPECT_EQ(GDBFindChildListParent(layer_, 4), 1);
  int count = 0;
  // Starting from leaf 4 still gives the whole tree, because the walk first climbs to the root.
  // The order is depth first: child 2 and its child 4 come before child 3.
  int* tree = GDBGetAttachedEntities(layer_, 4, &count);
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(std::vector<int>(tree, tree + count), (std::vector<int>{1, 2, 4, 3}));
  std::free(tree);
  EXPECT_EQ(GDBGetChildListCopy(layer_, 2)[0], 2);
  EXPECT_EQ(GDBGetChildListCopy(layer_, 2)[2], 4);

  GDBDetachChildListEntities(layer_, 3);
  // Detaching one member clears the lists of the whole tree.
  for (int id : {1, 2, 3, 4}) EXPECT_EQ(GDBGetChildList(layer_, id)[0], 0) << id;
  EXPECT_EQ(GDBFindChildListParent(layer_, 2), -1);

  // Two shapes naming each other as parent never reach a root.
  list(1, {2});
  list(2, {1});
  EXPECT_EQ(GDBFindChildListParent(layer_, 1), -1);
  EXPECT_EQ(GDBGetAttachedEntities(layer_, 1, &count), nullptr);
}

TEST_F(GroupsTest, DetachingAndAttachingRings) {
  Groups({0});
  GDBShape* shape = GDBGetShape(layer_, 1);
  const GDBVertex a[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0}};
  const GDBVertex b[] = {{5, 5, 0}, {6, 5, 0}, {6, 6, 0}, {5, 5, 0}};
  const GDBVertex c[] = {{9, 9, 0}, {8, 9, 0}, {8, 8, 0}, {9, 9, 0}};
  std::free(shape->pasVertices);
  // The freed pointer and the count are reset so that the first ring is added to an empty shape.
  shape->pasVertices = nullptr;
  shape->nVertices = 0;
  for (const GDBVertex* ring : {a, b, c}) ASSERT_GE(GDBAddRingToShape(layer_, shape, ring, 4), 0);
  GDBSetShape(layer_, 1, shape);
  // The shape can be freed after being set, so the layer must hold its own copy.
  GDBShapeFree(layer_, shape);

  int count = 0;
  int* ids = GDBDetachEntities(layer_, 1, &count);
  ASSERT_EQ(count, 3);
  // The source shape keeps its id and one ring; the other rings become new shapes with copied
  // attributes.
  EXPECT_EQ(ids[0], 1);
  for (int k = 0; k < 3; ++k) {
    GDBShape* part = GDBGetShapeRef(layer_, ids[k]);
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->nVertices, 4);
    EXPECT_EQ(GDBGetRingCount(layer_, part, nullptr), 1);
    EXPECT_EQ(part->pasRecord[0].i, 10) << "attributes of the source";
  }
  EXPECT_DOUBLE_EQ(GDBGetShapeRef(layer_, ids[1])->pasVertices[0].x, 9);  // last ring first
  EXPECT_EQ(GDBDetachEntities(layer_, 1, &count), nullptr);               // one ring left

  // Attaching them again: one shape of three rings, the others deleted.
  GDBAttachEntities(layer_, ids, 3, 1);
  // The count includes the source shape, so 1 means that both shapes created by detaching are
  // gone.
  EXPECT_EQ(GDBGetNumShapes(layer_), 1);
  EXPECT_EQ(GDBGetRingCount(layer_, GDBGetShapeRef(layer_, 1), nullptr), 3);
  // A missing shape stops the attachment before anything is written.
  const int missing[] = {1, 77};
  GDBAttachEntities(layer_, missing, 2, 1);
  EXPECT_EQ(GDBGetRingCount(layer_, GDBGetShapeRef(layer_, 1), nullptr), 3);
  std::free(ids);
}

}  // namespace

}  // namespace groups_test
