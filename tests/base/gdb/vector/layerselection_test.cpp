// The selection of a vector layer: sorting and change announcements,
// adding and removing ids, locking, whole-layer selection, and deleted
// shapes leaving the selection.
#include "base/gdb/vector/layerselection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/vectorhooks.h"
#include "vectorfakes.h"

namespace layerselection_test {

using namespace vecfakes;

namespace {

// What the owner object was told: the id of each selection change, and
// "L" for each change of the lock.
std::vector<std::string> gTold;
// The value is the id when the new list is the old one plus a single entry, and -1 for other
// changes, as the table below shows.
void SelectionChanged(GDBLayer_t*, int value) { gTold.push_back(std::to_string(value)); }
void SelectableChanged(GDBLayer_t*) { gTold.push_back("L"); }

class SelectionTest : public VectorTest {
 protected:
  void SetUp() override {
    VectorTest::SetUp();
    fp_ = Open("VEC:selection");
    ASSERT_NE(fp_, nullptr);
    layer_ = GDBGetLayer(fp_, 1);
    ASSERT_NE(layer_, nullptr);
    GDBVectorLayerHooks hooks = {};
    hooks.SelectionChanged = SelectionChanged;
    hooks.SelectableChanged = SelectableChanged;
    GDBSetVectorLayerHooks(&hooks);
    // The announcements go to the owner object, which the hooks stand for.
    static int owner;
    // Only the address matters, since both hooks ignore the layer they are given. The int is
    // static so that the pointer stays valid after SetUp returns.
    layer_->poOwner = reinterpret_cast<TYRNVectorLayer*>(&owner);
    gTold.clear();
  }
  void TearDown() override {
    // poOwner points at a plain int, so it is cleared before the base fixture tears down and
    // anything could treat it as a real owner.
    layer_->poOwner = nullptr;
    VectorTest::TearDown();
  }
  // An empty selection has a null array and a count of 0, which makes an empty range and so an
  // empty vector.
  std::vector<int> Selection() {
    const int* ids = GDBGetLayerSelectionRef(layer_);
    return std::vector<int>(ids, ids + GDBGetLayerSelectionCount(layer_));
  }
  void Set(std::vector<int> ids) { GDBSetLayerSelection(layer_, ids.data(), static_cast<int>(ids.size())); }

  FILE* fp_ = nullptr;
  GDBLayer_t* layer_ = nullptr;
};

TEST_F(SelectionTest, SettingSortsAndTellsTheOneAddedId) {
  Set({3, 1, 2});
  EXPECT_EQ(Selection(), (std::vector<int>{1, 2, 3}));
  // Drops what the first Set announced, so that the silence after setting an equal list can be
  // checked.
  gTold.clear();
  Set({1, 2, 3});
  EXPECT_TRUE(gTold.empty());

  struct Case {
    std::vector<int> before, after;
    const char* told;
  } cases[] = {
      {{2, 4}, {2, 3, 4}, "3"}, {{2, 4}, {2, 4, 9}, "9"}, {{2, 4}, {1, 2, 4}, "1"}, {{2, 4}, {1, 2, 5}, "-1"},
      {{2, 4}, {2, 5}, "-1"},   {{2, 4}, {2}, "-1"},      {{}, {6}, "6"},           {{2, 4}, {2, 4, 4}, "4"},
  };
  // One id is told only if everything selected before is still there and one entry came in: {2, 4}
  // to {2, 4, 4} tells 4, as a repeat counts as an entry. {2, 4} to {2, 5} keeps the count but
  // loses 4, so it tells -1.
  for (const Case& c : cases) {
    Set(c.before);
    // Going from the previous case's list to this one's start is announced too and must not count.
    gTold.clear();
    Set(c.after);
    EXPECT_EQ(gTold, std::vector<std::string>{c.told}) << c.told;
  }
  GDBUnselectEntireLayer(layer_);
  gTold.clear();
  // The first call emptied what the last case left, so this one changes nothing and stays silent.
  GDBUnselectEntireLayer(layer_);
  EXPECT_TRUE(gTold.empty());
  EXPECT_EQ(GDBGetLayerSelectionRef(layer_), nullptr);
  EXPECT_EQ(GDBGetLayerSelectionCount(nullptr), 0);
}

TEST_F(SelectionTest, AddingSkipsWhatIsSelected) {
  const int twice[] = {7, 7};
  // The second 7 is skipped because the first is already in, so a single id is told. Set, by
  // contrast, keeps repeats.
  EXPECT_EQ(GDBAddToMultipleLayerSelection(layer_, twice, 2), 0);
  EXPECT_EQ(Selection(), (std::vector<int>{7}));
  EXPECT_EQ(gTold, (std::vector<std::string>{"7"}));

  const int more[] = {9, 1, 7, 5};
  EXPECT_EQ(GDBAddToMultipleLayerSelection(layer_, more, 4), 0);
  EXPECT_EQ(Selection(), (std::vector<int>{1, 5, 7, 9}));
  // 7 is already selected, but 9, 1 and 5 are new. Three additions give one announcement of -1,
  // not three ids.
  EXPECT_EQ(gTold.back(), "-1");

  gTold.clear();
  EXPECT_EQ(GDBAddToLayerSelection(layer_, 5), 0);
  EXPECT_TRUE(gTold.empty());
  EXPECT_EQ(GDBAddToMultipleLayerSelection(layer_, nullptr, 3), 0);
  EXPECT_EQ(GDBAddToLayerSelection(nullptr, 5), 0);
}

TEST_F(SelectionTest, RemovingTakesEveryCopy) {
  Set({4, 2, 4, 8});
  gTold.clear();
  const int absent = 3;
  EXPECT_EQ(GDBRemoveLayerSelection(layer_, &absent, 1), 0);
  EXPECT_TRUE(gTold.empty());
  const int four = 4;
  // Set kept both 4s, giving {2, 4, 4, 8}; one removal takes both and announces once.
  EXPECT_EQ(GDBRemoveLayerSelection(layer_, &four, 1), 0);
  EXPECT_EQ(Selection(), (std::vector<int>{2, 8}));
  EXPECT_EQ(gTold, (std::vector<std::string>{"-1"}));
  EXPECT_EQ(GDBRemoveLayerSelection(layer_, &four, 0), 0);
  // A negative count is handed back as the result and removes nothing.
  EXPECT_EQ(GDBRemoveLayerSelection(layer_, &four, -2), -2);
}

TEST_F(SelectionTest, LockedSelectionRefusesChanges) {
  Set({2});
  gTold.clear();
  EXPECT_EQ(GDBSetLockLayerSelectionStatus(layer_, 1), 1);
  Set({5, 6});
  // A refused add or remove returns the current lock count, so 0 means that the call was let
  // through.
  EXPECT_EQ(GDBAddToLayerSelection(layer_, 3), 1);
  const int two = 2;
  EXPECT_EQ(GDBRemoveLayerSelection(layer_, &two, 1), 1);
  GDBUnselectEntireLayer(layer_);
  EXPECT_EQ(Selection(), (std::vector<int>{2}));

  // Locks nest.
  GDBSetLockLayerSelectionStatus(layer_, 1);
  EXPECT_EQ(GDBAddToLayerSelection(layer_, 3), 2);
  GDBSetLockLayerSelectionStatus(layer_, 0);
  GDBSetLockLayerSelectionStatus(layer_, 0);
  // Two locks and two unlocks give four entries. The refused edits in between left no selection
  // entry.
  EXPECT_EQ(gTold, (std::vector<std::string>{"L", "L", "L", "L"}));
  EXPECT_EQ(GDBAddToLayerSelection(layer_, 3), 0);
  EXPECT_EQ(Selection(), (std::vector<int>{2, 3}));

  // One unlock too many does not make the next lock ineffective.
  GDBSetLockLayerSelectionStatus(layer_, 0);
  // The count stops at 0 instead of falling to -1, so the next lock brings it to 1 and holds.
  EXPECT_EQ(GDBGetLockLayerSelectionStatus(layer_), 0);
  GDBSetLockLayerSelectionStatus(layer_, 1);
  EXPECT_EQ(GDBAddToLayerSelection(layer_, 4), 1);
  EXPECT_EQ(Selection(), (std::vector<int>{2, 3}));
}

TEST_F(SelectionTest, WholeLayerAndDeletedShapes) {
  // Seeded out of order, so that the sorted result below does not just mirror the order of
  // creation.
  for (int id : {5, 1, 3}) Seed(layer_, id, {{1, 1, 0}});
  GDBSelectEntireLayer(layer_);
  EXPECT_EQ(Selection(), (std::vector<int>{1, 3, 5}));
  EXPECT_EQ(gTold, (std::vector<std::string>{"-1"}));

  EXPECT_EQ(GDBDeleteShape(layer_, 3), 1);
  EXPECT_EQ(Selection(), (std::vector<int>{1, 5}));
  GDBSelectEntireLayer(nullptr);
}

}  // namespace

}  // namespace layerselection_test
