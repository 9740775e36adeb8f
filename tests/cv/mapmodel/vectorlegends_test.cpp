/*
 * Checks how a vector layer remembers which style keys are hidden. Keys of the shared table become
 * items of the layer's legend, while keys of the default table change that table itself. The cases
 * hide and show keys one by one and all at once, then read the result from the layer, the legend
 * and its table. A log counts the visibility events over the whole first case, so each expected
 * count includes the earlier ones.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/omxrst/rstevents.h"
#include "cv/mapmodel/hashtable.h"
#include "cv/mapmodel/layerlegend.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/rstdefault.h"
#include "eventlog.h"
#include "testsupport.h"
#include "vectorlayerfixture.h"

namespace vectorlegends_test {
namespace {

using vectorlayertest::TreeBench;

// Names of the legend's items in child order; an item with no name gives an empty string, so the
// list is as long as the child count.
std::vector<std::string> ItemNames(TYRNLayerLegend* legend) {
  std::vector<std::string> names;
  for (int i = 0; i < legend->GetChildCount(); ++i)
    names.push_back(legend->GetChild(i)->GetNameRef() ? legend->GetChild(i)->GetNameRef() : "");
  return names;
}

TEST(TYRNMapVectorLayer, HiddenKeysLiveInTheLayersLegendAndTheDefaultTableKeepsItsOwn) {
  IN_FRESH_PROCESS([] {
    TreeBench bench("legends");
    vectorlayertest::TreeLayer* layer = bench.layer;
    RSTIndirect* shared = bench.table;
    TYRNLayerLegend* legend = layer->GetIndirectLegend();
    ASSERT_NE(legend, nullptr);
    ModelEventLog log;
    log.Watch(layer, RSTVisibilityChangedEvent::Code);

    // Hiding twice keeps one item.
    layer->SetRepCodeVisible(shared, "oak", 0, 0);
    layer->SetRepCodeVisible(shared, "oak", 0, 1);
    // The last argument asks for the event: the first call passed 0 and the second 1, so one event
    // is logged although the second call hid nothing new.
    EXPECT_EQ(ItemNames(legend), std::vector<std::string>{"TYRNVectorLayerItem_oak"});
    EXPECT_EQ(legend->GetTable()->GetCount(), 1);
    EXPECT_EQ(layer->IsRepCodeVisible(shared, "oak"), 0);
    EXPECT_EQ(layer->IsRepCodeVisible(shared, "elm"), 1);
    EXPECT_EQ(layer->IsRepCodeVisibleFor(0, "oak"), 0);
    EXPECT_EQ(layer->IsRepCodeVisibleFor(-1, "oak"), 1);
    EXPECT_EQ(log.codes.size(), 1u);
    EXPECT_EQ(layer->HasMixedItemVisibility(), 1);

    // Showing a key that is not hidden still clears the all-hidden flag
    // and tells when asked.
    legend->SetAllHidden(1);
    // The flag alone hides elm, which has no item of its own.
    EXPECT_EQ(layer->IsRepCodeVisible(shared, "elm"), 0);
    layer->SetRepCodeVisible(shared, "elm", 1, 0);
    EXPECT_EQ(legend->IsAllHidden(), 0);
    EXPECT_EQ(log.codes.size(), 1u);
    layer->SetRepCodeVisible(shared, "elm", 1, 1);
    EXPECT_EQ(log.codes.size(), 2u);
    EXPECT_EQ(layer->IsRepCodeVisible(shared, "oak"), 0) << "its item stays";

    // A key of the default table goes to the table, without an event.
    RSTDefault* defaults = layer->GetDefaultRST();
    ASSERT_NE(defaults, nullptr);
    // Key "1" turns off the default table's lines and leaves its points on. The legend still holds
    // only oak.
    layer->SetRepCodeVisible(defaults, "1", 0, 1);
    EXPECT_EQ(defaults->IsLineVisible(), 0);
    EXPECT_EQ(defaults->IsPointVisible(), 1);
    EXPECT_EQ(layer->IsRepCodeVisible(defaults, "1"), 0);
    EXPECT_EQ(log.codes.size(), 2u);
    EXPECT_EQ(legend->GetTable()->GetCount(), 1);

    // All off: every used key hidden, the default table's too.
    layer->SetAllItemsVisible(0);
    EXPECT_EQ(layer->IsRepCodeVisible(shared, "oak"), 0);
    EXPECT_EQ(layer->IsRepCodeVisible(shared, "elm"), 0);
    // Oak and elm now have an item each, and the whole change sends one event, the third.
    EXPECT_EQ(legend->GetTable()->GetCount(), 2);
    EXPECT_EQ(defaults->GetVisibility(), 0);
    EXPECT_EQ(layer->AreAllItemsHidden(), 1);
    EXPECT_EQ(layer->AreAllItemsVisible(), 0);
    EXPECT_EQ(log.codes.size(), 3u);
    layer->SetAllItemsVisible(1);
    EXPECT_EQ(legend->GetTable()->GetCount(), 0);
    EXPECT_EQ(ItemNames(legend), std::vector<std::string>{});
    EXPECT_EQ(layer->IsRepCodeVisible(shared, "oak"), 1);
    EXPECT_EQ(layer->AreAllItemsVisible(), 1);
    EXPECT_EQ(layer->HasMixedItemVisibility(), 0);

    // A renamed key shows again.
    layer->SetRepCodeVisible(shared, "oak", 0, 0);
    // The event is handled only once Pump runs. Oak's item is dropped and not moved to ash, so the
    // legend's table ends empty.
    shared->SendEvent(new RSTModifiedREPCodeKeyEvent("oak", "ash", nullptr, shared));
    Pump();
    EXPECT_EQ(layer->IsRepCodeVisible(shared, "oak"), 1);
    EXPECT_EQ(layer->IsRepCodeVisible(shared, "ash"), 1);
    EXPECT_EQ(legend->GetTable()->GetCount(), 0);
  });
}

// With 1 as its last argument the layer has no default table. Both questions then answer 0, even
// after everything was switched off, so neither answer is the opposite of the other.
TEST(TYRNMapVectorLayer, ALayerWithItsOwnTablesIsNeitherAllVisibleNorAllHidden) {
  IN_FRESH_PROCESS([] {
    vectorlayertest::TreeApp app;
    auto* layer = new TYRNMapVectorLayer(-1, -1, nullptr, 1);
    EXPECT_EQ(layer->GetDefaultRST(), nullptr);
    EXPECT_EQ(layer->AreAllItemsVisible(), 0);
    EXPECT_EQ(layer->AreAllItemsHidden(), 0);
    layer->SetAllItemsVisible(0);
    EXPECT_EQ(layer->AreAllItemsHidden(), 0);
    layer->DestroyNow();
  });
}

}  // namespace
}  // namespace vectorlegends_test
