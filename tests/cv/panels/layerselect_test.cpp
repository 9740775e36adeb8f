#include "cv/panels/layerselect.h"

#include <gtest/gtest.h>

#include "base/render/objects/tyrnobject.h"
#include "base/xom/dispatcher.h"
#include "wux/events.h"

namespace layerselect_test {

namespace {

int gPopups = 0;

const TYRNLayerSelectPanelHooks kStandIn = {
    [](WUXParent*, TYRNObject* owner, const char* name, const char*, const char* const*, int, int) {
      return new TYRNObject(owner, name);
    },
    [](TYRNObject*, int) { ++gPopups; },
};

TEST(FindOrCreateLayerSelectPanel, TheSameNameGivesTheSamePanelUntilItPopsDown) {
  TYRNObject owner(nullptr, "Owner");
  TYRNSetLayerSelectPanelHooks(nullptr);
  EXPECT_EQ(FindOrCreateLayerSelectPanel(nullptr, &owner, "Layers", "Title", nullptr, 0, 0), nullptr);
  TYRNSetLayerSelectPanelHooks(&kStandIn);
  gPopups = 0;
  TYRNObject* panel = FindOrCreateLayerSelectPanel(nullptr, &owner, "Layers", "Title", nullptr, 0, 0);
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->GetParent(), &owner);
  EXPECT_EQ(FindOrCreateLayerSelectPanel(nullptr, &owner, "Layers", "Title", nullptr, 0, 0), panel);
  EXPECT_EQ(gPopups, 2);
  panel->SendEvent(new WUXPopdownEvent(panel));
  gpoDispatcher->InstallAppDispatcher([](int) { return 0; });
  gpoDispatcher->DispatchLoop(EvAllButLowest);
  EXPECT_EQ(owner.GetNamedChild("Layers"), nullptr);
  TYRNSetLayerSelectPanelHooks(nullptr);
}

}  // namespace

}  // namespace layerselect_test
