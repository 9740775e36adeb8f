// The thematic legend entry below a thematic layer's row: it keeps its own
// copy of the key (a null key is empty), its check mark follows and sets
// whether the layer shows the class, a rename becomes the code's
// description, and siblings sort by key with numbers by value.
#include "cv/viewer/thematiclegenditem.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/omxrst/artpart.h"
#include "base/omxrst/artregistry.h"
#include "base/omxrst/artstyle.h"
#include "base/omxrst/repbuilders.h"
#include "base/xom/omxcolor.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/mapthematiclayer.h"
#include "cv/mapmodel/rst.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/viewer/projectview.h"
#include "programstart.h"
#include "testsupport.h"
#include "wux/yxt/yxttree.h"

namespace thematiclegenditem_test {
namespace {

GenericItem* Row(const TYRNObject* object) {
  TYRNProjectView* view = TYRNGetProjectView(ViewerWindow());
  YXTTree* tree = view ? view->GetTree(0) : nullptr;
  auto* root = tree ? dynamic_cast<GenericItem*>(tree->GetRoot()) : nullptr;
  return root ? root->FindItemFor(object) : nullptr;
}

TEST(ThematicLegendItem, TheEntryFollowsItsKeyAndTheLayersClasses) {
  IN_FRESH_PROCESS([] {
    auto* dir = new TempDir();
    unsetenv("DISPLAY");
    TYRNMapRGBLayer* grey = programstart::StartOnNewImage(*dir, 8, 8, 1);
    ASSERT_NE(grey, nullptr);
    auto* table = new RST(0, "Classes", 0);
    if (!table->GetGroupById(0)) table->CreateGroup("Group", 0, 0);
    int code = 1;
    for (const char* key : {"1", "2", "10"}) {
      OMXColor2_t colour{};
      ARTPart_t* part = REPCreateRasterFillPart(1, &colour, 100);
      table->AddStyle(ARTBuildStyle(key, code++, 0, 1, &part), key, 0);
    }
    auto* thematic = new TYRNMapThematicLayer(nullptr, table);
    thematic->SetClassVisible(table, "2", 0, 0);
    grey->GetMap()->AddLayer(thematic, grey->GetArea(), 0, 1, 0);
    programstart::Settle();
    GenericItem* row = Row(thematic);
    ASSERT_NE(row, nullptr);
    TYRNProjectView* view = TYRNGetProjectView(ViewerWindow());

    char key[8] = "1";
    auto* one = new TYRNMapLayerThematicLegendTI(view, key, table, row, "tl_red.bmp", 1);
    std::strcpy(key, "2");
    EXPECT_STREQ(one->GetKey(), "1") << "the item's own copy";
    auto* two = new TYRNMapLayerThematicLegendTI(view, key, table, row, "tl_red.bmp", 1);
    auto* ten = new TYRNMapLayerThematicLegendTI(view, "10", table, row, "tl_red.bmp", 1);
    auto* none = new TYRNMapLayerThematicLegendTI(view, nullptr, table, row, "tl_red.bmp", 1);
    EXPECT_STREQ(none->GetKey(), "");
    EXPECT_EQ(none->HasSecondColour(), 0);
    EXPECT_EQ(one->GetItemType(), 14);
    EXPECT_NE(one->GetStylePart(0), nullptr);
    EXPECT_EQ(one->HasSecondColour(), 0) << "a fill has no second colour";
    EXPECT_EQ(one->IsChecked(), 1);
    EXPECT_EQ(two->IsChecked(), 0);

    // The check box shows and hides the class in the layer.
    two->ShowObject();
    EXPECT_EQ(thematic->IsClassValueUsed(table, "2"), 1);
    one->HideObject();
    EXPECT_EQ(thematic->IsClassValueUsed(table, "1"), 0);
    one->ShowObject();
    EXPECT_EQ(thematic->IsClassValueUsed(table, "1"), 1);

    // Numbers in keys compare by value: 2 before 10.
    EXPECT_LT(two->CompareOrder(ten), 0);
    EXPECT_GT(ten->CompareOrder(one), 0);
    EXPECT_EQ(one->CompareOrder(one), 0);

    one->SetText("Forest", 0);
    one->CommitRename();
    EXPECT_STREQ(table->GetDescriptionByKey("1"), "Forest");
    one->SetText("", 0);
    one->UpdateText();
    EXPECT_STREQ(one->GetText(), "Forest");

    // Without a layer item above it the entry has nothing to follow.
    GenericItem* mapRow = Row(grey->GetMap());
    ASSERT_NE(mapRow, nullptr);
    auto* loose = new TYRNMapLayerThematicLegendTI(view, "1", table, mapRow, "tl_red.bmp", 1);
    EXPECT_EQ(loose->IsChecked(), 0);
    EXPECT_EQ(loose->GetStylePart(0), nullptr);
  });
}

}  // namespace
}  // namespace thematiclegenditem_test
