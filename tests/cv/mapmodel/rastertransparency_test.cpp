/*
 * Checks how a raster layer's transparent value ranges are stored, switched on and restored. Each
 * test makes a set-up, feeds it ranges as text for one data type, and reads back the compressed
 * text, the visibility and the answers of the no-data object that the set-up hands out. That
 * object reflects the set-up's later changes, so one pointer to it serves a whole test. The last
 * two tests write a set-up to a parse tree and rebuild it, first with the direct creation function
 * and then through the class registry.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "base/low/heap.h"
#include "base/render/objects/tyrnnodata.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/xom/parsetree.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/rastertransparency.h"

namespace rastertransparency_test {

namespace {

// A set-up without ranges gives a null text, which becomes "(null)" here so that the case tables
// can compare it as a plain string. HeapText holds the returned text until the copy is made.
std::string RangeText(const TYRNMapRasterLayerTransparency& setup) {
  HeapText text(setup.GetRangeText());
  return text ? text.get() : "(null)";
}

// Serialize must report 1 even when the set-up has nothing to write, since the empty set-up below
// passes through here too.
std::unique_ptr<PTNSubTree> StoredNode(const TYRNMapRasterLayerTransparency& setup) {
  std::unique_ptr<PTNSubTree> tree(new PTNSubTree("InstanceInfo"));
  EXPECT_EQ(setup.Serialize(tree.get()), 1);
  return tree;
}

TEST(RasterLayerTransparency, ListsOfValuesComeBackCompressed) {
  // The text is sorted and neighbouring values are joined: 10,9,7,3,2,1,0 holds the runs 0 to 3
  // and 9 to 10 with 7 alone between them, hence "0:3,7,9:10". An empty list, the 1-bit type and
  // the unknown type 99 leave no ranges at all.
  struct Case {
    int dataType;
    const char* given;
    const char* text;
  } cases[] = {
      {TYRN_DATA_8U, "10,9,7,3,2,1,0", "0:3,7,9:10"},
      {TYRN_DATA_8U, "255,0:2", "0:2,255"},
      {TYRN_DATA_16S, "-3:-1,5", "-3:-1,5"},
      {TYRN_DATA_16U, "65535", "65535"},
      {TYRN_DATA_8U, "", "(null)"},
      {TYRN_DATA_1BIT, "0:1", "(null)"},
      {99, "1:4", "(null)"},
  };
  for (const Case& c : cases) {
    // A fresh set-up for each case keeps the ranges of the case before from showing through when a
    // list is refused.
    TYRNOwned<TYRNMapRasterLayerTransparency> setup(new TYRNMapRasterLayerTransparency(nullptr, "T"));
    setup->SetRanges(c.dataType, c.given);
    EXPECT_EQ(RangeText(*setup), c.text) << c.given;
  }
}

TEST(RasterLayerTransparency, OnlyDifferentRangesSwitchTheVisibilityOff) {
  TYRNOwned<TYRNMapRasterLayerTransparency> setup(new TYRNMapRasterLayerTransparency(nullptr, "T"));
  EXPECT_EQ(setup->SetRanges(TYRN_DATA_8U, "0:3,7"), 1) << "the first ranges always count as a change";
  EXPECT_EQ(setup->SetVisible(1), 1);
  EXPECT_EQ(setup->SetVisible(1), 0);
  // The pointer is kept across the range changes below, so the set-up must go on using this same
  // object and update it in place.
  TYRNTransparencyNoDataValue* noData = setup->GetNoDataTransparency();
  EXPECT_EQ(noData, setup->GetNoDataTransparency());
  EXPECT_TRUE(noData->IsTransparent(static_cast<unsigned char>(7)));
  EXPECT_FALSE(noData->IsTransparent(static_cast<unsigned char>(5)));

  // The order given does not matter: "7,0:3" compresses to the same "0:3,7", so the call returns 0
  // and has no side effect on the visibility.
  EXPECT_EQ(setup->SetRanges(TYRN_DATA_8U, "7,0:3"), 0);
  EXPECT_EQ(setup->IsVisible(), 1) << "the same values again keep the visibility";
  EXPECT_TRUE(noData->IsTransparent(static_cast<unsigned char>(7)));

  // A real change returns 1 and clears the visibility, so a caller who wants the new ranges shown
  // must call SetVisible(1) again afterwards.
  EXPECT_EQ(setup->SetRanges(TYRN_DATA_8U, "0:4,7"), 1);
  EXPECT_EQ(setup->IsVisible(), 0);
  EXPECT_FALSE(noData->IsTransparent(static_cast<unsigned char>(7))) << "off makes no value transparent";

  EXPECT_EQ(setup->SetRangeTransparency(nullptr), 1) << "a missing list differs from any";
  EXPECT_EQ(setup->SetRanges(TYRN_DATA_8U, "1"), 1);
  // A reset counts as a change here because it replaces the list "1" by the single value 0.
  EXPECT_EQ(setup->ResetRanges(TYRN_DATA_8U), 1);
  EXPECT_EQ(RangeText(*setup), "0");
}

TEST(RasterLayerTransparency, NoDataTransparencyFollowsTheFlag) {
  TYRNOwned<TYRNMapRasterLayerTransparency> setup(new TYRNMapRasterLayerTransparency(nullptr, "T"));
  // The value 9 is not in the range "1" set next, and the ranges are never made visible, so the
  // answers for 9 depend on the no-data flag alone.
  setup->GetNoDataTransparency()->ResetNoDataValue(FactoryGetNoDataValue(TYRN_DATA_8U, 9, 0));
  setup->SetRanges(TYRN_DATA_8U, "1");
  TYRNTransparencyNoDataValue* noData = setup->GetNoDataTransparency();
  EXPECT_TRUE(noData->IsTransparent(static_cast<unsigned char>(9)));
  setup->SetNoDataTransparent(0);
  EXPECT_FALSE(noData->IsTransparent(static_cast<unsigned char>(9)));
  setup->SetNoDataTransparent(1);
  EXPECT_TRUE(noData->IsTransparent(static_cast<unsigned char>(9)));
}

TEST(RasterLayerTransparency, SavedKeysRestoreTheSetUp) {
  TYRNOwned<TYRNMapRasterLayerTransparency> empty(new TYRNMapRasterLayerTransparency(nullptr, "T"));
  EXPECT_EQ(StoredNode(*empty)->GetChildren().GetCount(), 0) << "no ranges, nothing written";

  TYRNOwned<TYRNMapRasterLayerTransparency> setup(new TYRNMapRasterLayerTransparency(nullptr, "T"));
  // Given out of order on purpose: the stored string must be the compressed "9,300:302", not the
  // text passed in.
  setup->SetRanges(TYRN_DATA_16U, "300:302,9");
  setup->SetVisible(1);
  std::unique_ptr<PTNSubTree> tree = StoredNode(*setup);
  ASSERT_EQ(tree->GetChildren().GetCount(), 3);
  EXPECT_STREQ(static_cast<XOMParseTreeNode*>(tree->GetChildren()[0])->GetName(), "RasterLayerTransparencyString");
  EXPECT_STREQ(tree->GetChildAsString("RasterLayerTransparencyString"), "9,300:302");
  EXPECT_NE(tree->GetChild("RasterLayerTransparencyVisibility", "PTNBool"), nullptr);
  EXPECT_EQ(tree->GetChildAsInteger("RasterLayerTransparencyType"), TYRN_DATA_16U);

  // Restored into a layer that made its set-up already, the set-up is
  // reused rather than doubled.
  TYRNOwned<TYRNObject> layer(new TYRNObject(nullptr, "Layer"));
  // The set-up is a child of the layer under the very name passed to the creation function below,
  // which is how the existing one can be found.
  auto* own = new TYRNMapRasterLayerTransparency(layer.get(), "LAYER_TRANSPARENCY_SETUP_RedImage");
  TYRNObject* made = CreateRasterLayerTransparency(layer.get(), "LAYER_TRANSPARENCY_SETUP_RedImage", tree.get());
  EXPECT_EQ(made, own);
  EXPECT_EQ(layer->GetChildCount(), 1);
  EXPECT_EQ(RangeText(*own), "9,300:302");
  EXPECT_EQ(own->IsVisible(), 1);
  // The value 301 lies inside 300:302 without being an end of it, and is passed as unsigned short
  // to match the 16-bit type.
  EXPECT_TRUE(own->GetNoDataTransparency()->IsTransparent(static_cast<unsigned short>(301)));

  // Each pass leaves out one of the three keys. A partial node must give null and must not leave a
  // half-made child called "Other" in the layer.
  for (int missing = 0; missing < 3; ++missing) {
    PTNSubTree partial("InstanceInfo");
    if (missing != 0) partial.AddChild(new PTNString("RasterLayerTransparencyString", "1"));
    if (missing != 1) partial.AddChild(new PTNBool("RasterLayerTransparencyVisibility", 1));
    if (missing != 2) partial.AddChild(new PTNInteger("RasterLayerTransparencyType", TYRN_DATA_8U));
    EXPECT_EQ(CreateRasterLayerTransparency(layer.get(), "Other", &partial), nullptr) << missing;
  }
  EXPECT_EQ(layer->GetChildCount(), 1);
}

TEST(RasterLayerTransparency, AProjectTreeBringsTheSetUpBack) {
  // The registry recreates objects by their class, so the map model's classes are installed before
  // the tree is read back.
  TKVAppInstallMapModel();
  TYRNOwned<TYRNMapRasterLayerTransparency> setup(new TYRNMapRasterLayerTransparency(nullptr, "SETUP"));
  setup->SetRanges(TYRN_DATA_8U, "4:6");
  setup->SetVisible(1);
  std::unique_ptr<PTNSubTree> node(setup->SerializeTree());
  ASSERT_NE(node, nullptr);
  TYRNOwned<TYRNObject> layer(new TYRNObject(nullptr, "Layer"));
  // The new object becomes a child of the layer passed in, and takes its name from the tree, as
  // the checks below confirm.
  TYRNObject* made = GetTYRNRegistry()->RecreateSerializedObjects(node.get(), layer.get());
  auto* restored = dynamic_cast<TYRNMapRasterLayerTransparency*>(made);
  ASSERT_NE(restored, nullptr);
  EXPECT_EQ(restored->GetParent(), layer.get());
  EXPECT_STREQ(restored->GetNameRef(), "SETUP");
  EXPECT_EQ(RangeText(*restored), "4:6");
  EXPECT_EQ(restored->IsVisible(), 1);
}

}  // namespace

}  // namespace rastertransparency_test
