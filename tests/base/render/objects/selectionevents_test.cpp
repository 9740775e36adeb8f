// Selection changes of a vector layer reach its layer object as events:
// 738 with the one id added (else -1) and 771 when the lock changes.
#include <gtest/gtest.h>

#include <vector>

#include "../../gdb/vector/vectorfakes.h"
#include "base/gdb/vector/layerselection.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnvectorlayer.h"

namespace selectionevents_test {

namespace {

// Checks which selection calls on a vector layer reach callbacks on its layer object, and in what
// order. Record appends one number per event to gEvents, which is global because the callback is
// registered without user data; the test therefore empties it before acting. The data access hooks
// must be installed before the file is opened.
std::vector<int> gEvents;  // 738 events by their value; 771 events as 771
void Record(XOMEvent* e) {
  gEvents.push_back(e->GetCode() == 738 ? static_cast<JSelectionChangeEvent*>(e)->value : e->GetCode());
}

class SelectionEventTest : public vecfakes::VectorTest {
 protected:
  void SetUp() override {
    VectorTest::SetUp();
    TYRNInstallDataAccessHooks();
  }
  void TearDown() override {
    VectorTest::TearDown();
    TYRNInstallDataAccessHooks();
  }
};

TEST_F(SelectionEventTest, ChangesAreSentToTheLayerObject) {
  FILE* fp = Open("VEC:selected");
  ASSERT_NE(fp, nullptr);
  TYRNLayer* object = fp2TYRNFile(fp)->GetLayerRef(116, 1);
  ASSERT_TRUE(object && object->IsA("TYRNVectorLayer"));
  GDBLayer_t* layer = static_cast<TYRNVectorLayer*>(object)->GetGDBLayer();
  object->AddCallback(738, Record, EvImmediate, nullptr, nullptr);
  object->AddCallback(771, Record, EvImmediate, nullptr, nullptr);
  gEvents.clear();

  const int ids[] = {2, 4};
  GDBSetLayerSelection(layer, ids, 2);
  GDBAddToLayerSelection(layer, 3);
  GDBSetLockLayerSelectionStatus(layer, 1);
  GDBAddToLayerSelection(layer, 9);
  GDBSetLockLayerSelectionStatus(layer, 0);
  GDBUnselectEntireLayer(layer);
  // Setting two ids gives -1, adding one id gives 3, and locking gives 771. Adding 9 under the
  // lock sends nothing, unlocking gives 771 again, and clearing the selection gives -1.
  EXPECT_EQ(gEvents, (std::vector<int>{-1, 3, 771, 771, -1}));
  object->RemoveCallback(-1, Record, EvAny, nullptr, nullptr);
}

}  // namespace

}  // namespace selectionevents_test
