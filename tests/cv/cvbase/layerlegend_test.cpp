/*
 * Checks that a legend is created from its class name alone, and that the name decides the size of
 * its hash table and whether the keys are text. Names that are not known, and a null name, give no
 * legend.
 */
#include "cv/cvbase/layerlegend.h"

#include <gtest/gtest.h>

#include "base/render/objects/tyrnregistry.h"
#include "cv/cvbase/hashtable.h"

namespace layerlegend_test {
namespace {

TEST(TYRNLayerLegend, TheNameChoosesTheKeyTable) {
  struct Case {
    const char* name;
    int buckets;  // 0: no legend
    int textKeys;
  };
  // The whole name has to match: TYRNThemLegend gives nothing although TYRNThematicLayerLegend is
  // known.
  const Case cases[] = {{"TYRNIndirectRSTLayerLegend", 512, 1},
                        {"TYRNDirectRSTLayerLegend", 512, 1},
                        {"tyrnpctLayerLegend", 256, 0},
                        {"TYRNThematicLayerLegend", 512, 1},
                        {"TYRNRGBLayerLegend", 32, 0},
                        {"TYRNThemLegend", 0, 0},
                        {"SomeOtherLegend", 0, 0}};
  TYRNObject parent(nullptr, "Layer");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TYRNObject* made = TYRNLayerLegend::CreateByName(&parent, c.name, nullptr);
    if (!c.buckets) {
      EXPECT_EQ(made, nullptr);
      continue;
    }
    ASSERT_NE(made, nullptr);
    auto* legend = static_cast<TYRNLayerLegend*>(made);
    EXPECT_STREQ(legend->GetClassName(), "TYRNLayerLegend");
    EXPECT_EQ(legend->GetParent(), &parent);
    EXPECT_EQ(legend->GetTable()->GetBucketCount(), c.buckets);
    EXPECT_EQ(legend->GetTable()->IsTextKeyed(), c.textKeys);
    EXPECT_EQ(legend->IsAllHidden(), 0);
    // Destroyed in each round, so the shared parent has no legend left when the next one is made.
    legend->DestroyNow();
  }
  EXPECT_EQ(TYRNLayerLegend::CreateByName(&parent, nullptr, nullptr), nullptr);
  // The registry now recreates legends by name.
  EXPECT_EQ(GetTYRNRegistry()->GetCreateFunc("TYRNLayerLegend") != nullptr, true);
}

}  // namespace
}  // namespace layerlegend_test
