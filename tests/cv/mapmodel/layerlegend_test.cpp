/*
 * Checks that the name a legend is asked for decides the size and key kind of its table, and that
 * items rebuilt from trees are filed in that table. The first test runs through a list of names;
 * the second makes one legend with text keys and one with integer keys, then reads items back
 * under each. The legends hang under a parent on the stack, so they are destroyed before the test
 * returns.
 */
#include "cv/mapmodel/layerlegend.h"

#include <gtest/gtest.h>

#include "base/render/objects/tyrnregistry.h"
#include "base/xom/parsetree.h"
#include "cv/mapmodel/hashtable.h"

namespace layerlegend_test {
namespace {

TEST(TYRNLayerLegend, TheNameChoosesTheKeyTable) {
  struct Case {
    const char* name;
    int buckets;  // 0: no legend
    int textKeys;
  };
  // The lower-case start of the third name shows that case does not matter. The last two names end
  // in Legend as well but must give nothing, so the ending alone is not enough.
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
    // For these names the null result is the whole check, and there is no legend to destroy.
    if (!c.buckets) {
      EXPECT_EQ(made, nullptr);
      continue;
    }
    ASSERT_NE(made, nullptr);
    auto* legend = static_cast<TYRNLayerLegend*>(made);
    // The class name is the same whichever name was asked for; the requested name shows only in
    // the table.
    EXPECT_STREQ(legend->GetClassName(), "TYRNLayerLegend");
    EXPECT_EQ(legend->GetParent(), &parent);
    EXPECT_EQ(legend->GetTable()->GetBucketCount(), c.buckets);
    EXPECT_EQ(legend->GetTable()->IsTextKeyed(), c.textKeys);
    EXPECT_EQ(legend->IsAllHidden(), 0);
    // Each pass removes its legend, so the next one starts with a parent that has no legend left
    // from before.
    legend->DestroyNow();
  }
  EXPECT_EQ(TYRNLayerLegend::CreateByName(&parent, nullptr, nullptr), nullptr);
  // The registry now recreates legends by name.
  EXPECT_EQ(GetTYRNRegistry()->GetCreateFunc("TYRNLayerLegend") != nullptr, true);
}

// Items come back from their trees under their legend and are filed in its
// key table, text keys as they stand and integer keys by value, each key
// once.
TEST(TYRNLayerItem, ItemsReadBackFromTheirTreesAreIndexedInTheirLegend) {
  TYRNObject parent(nullptr, "Layer");
  auto* vectors =
      static_cast<TYRNLayerLegend*>(TYRNLayerLegend::CreateByName(&parent, "TYRNDirectRSTLayerLegend", nullptr));
  auto* classes = static_cast<TYRNLayerLegend*>(TYRNLayerLegend::CreateByName(&parent, "TYRNPCTLayerLegend", nullptr));
  ASSERT_NE(vectors, nullptr);
  ASSERT_NE(classes, nullptr);
  TYRNLayerItem* noKey = nullptr;
  {
    // The tree has no key entry, and it is gone before the checks run, so the item cannot lean on
    // it. The item is still made and filed, with a null key.
    PTNSubTree bare("Item");
    noKey = static_cast<TYRNLayerItem*>(TYRNVectorLayerItem::CreateFromTree(vectors, "TYRNVectorLayerItem_", &bare));
  }
  ASSERT_NE(noKey, nullptr);
  EXPECT_STREQ(noKey->GetClassName(), "TYRNVectorLayerItem");
  EXPECT_EQ(noKey->GetKey(), nullptr);
  EXPECT_EQ(vectors->GetTable()->Find(""), noKey);
  EXPECT_EQ(TYRNVectorLayerItem::CreateFromTree(vectors, "X", nullptr), nullptr);

  // A key with odd characters keeps every one of them.
  const char* key = "Road.major 12 \"A\"";
  // Having no parent, the original is filed in no legend, so the lookup below can find only the
  // item that was read back.
  TYRNVectorLayerItem original(nullptr, "TYRNVectorLayerItem_x", key);
  PTNSubTree saved("Item");
  ASSERT_EQ(original.Serialize(&saved), 1);
  auto* back =
      static_cast<TYRNLayerItem*>(TYRNVectorLayerItem::CreateFromTree(vectors, "TYRNVectorLayerItem_x", &saved));
  ASSERT_NE(back, nullptr);
  EXPECT_STREQ(back->GetKey(), key);
  EXPECT_EQ(vectors->GetTable()->Find(key), back);
  EXPECT_EQ(back->GetParent(), vectors);

  TYRNPCTLayerItem twelve(nullptr, "TYRNPCTLayerItem_12", 12);
  PTNSubTree pct("Item");
  twelve.Serialize(&pct);
  TYRNObject* first = TYRNPCTLayerItem::CreateFromTree(classes, "TYRNPCTLayerItem_12", &pct);
  // The same tree is read twice on purpose. The first item takes key 12 in the table; the second
  // finds it taken and stays out, so the count is 1, but it still becomes a child of the legend.
  TYRNObject* second = TYRNPCTLayerItem::CreateFromTree(classes, "TYRNPCTLayerItem_12", &pct);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  // The integer argument searches by value, as this legend's table is not keyed by text.
  EXPECT_EQ(classes->GetTable()->Find(int64_t{12}), first);
  EXPECT_EQ(classes->GetTable()->GetCount(), 1);
  EXPECT_EQ(second->GetParent(), classes) << "made, only not filed";

  TYRNRGBLayerItem rgb(nullptr, "TYRNRGBLayerItem_3", 3);
  // An item made with an integer key also answers it as decimal text.
  EXPECT_STREQ(rgb.GetKey(), "3");
  EXPECT_STREQ(rgb.GetClassName(), "TYRNRGBLayerItem");
  TYRNThematicLayerItem thematic(nullptr, "TYRNThematicLayerItem_a", "a");
  EXPECT_STREQ(thematic.GetKey(), "a");
  // By now all four item classes must be known to the registry, or saved items could not be
  // recreated by name.
  for (const char* name : {"TYRNVectorLayerItem", "TYRNThematicLayerItem", "TYRNPCTLayerItem", "TYRNRGBLayerItem"})
    EXPECT_NE(GetTYRNRegistry()->GetCreateFunc(name), nullptr) << name;
  vectors->DestroyNow();
  classes->DestroyNow();
}

}  // namespace
}  // namespace layerlegend_test
